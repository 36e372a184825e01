#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class TMemoryDownload;

enum TLoadingStatus { LsNone, LsLoading, LsFailed, LsSuccess };

/** One cell of the photo grid: it downloads its picture once it is given an address and
 *  draws it fitted into its rounded box, or the progress or error text meanwhile. */
class TZorvImageGridItem : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvImageGridItem(QWidget *AOwner);
    ~TZorvImageGridItem() override;

    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    QString URL() const { return FURL; }
    /** A non-empty address starts its download (the running one is cancelled). */
    void SetURL(const QString &AValue);
    const QImage &ContentBmp() const { return FContentBmp; }
    TLoadingStatus Status() const { return FStatus; }
    QString HintText() const { return FHintText; }

    std::function<void()> RefreshEvent;
    /** Set by the grid: a click selects this cell. */
    std::function<void(TZorvImageGridItem *)> ClickAction;
    /** A double click: the cell is chosen at once (the dialog ends with OK). */
    std::function<void(TZorvImageGridItem *)> DoubleClickAction;

    /** Where a picture of APicture's size is drawn in AInner: fitted, centred, whole pixels. */
    static QRect FittedRect(const QSize &APicture, const QRect &AInner);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void Downloaded(const QByteArray &AData);
    void Failed();

    bool FSelected = false;
    QString FURL;
    QString FHintText;
    QImage FContentBmp;
    TLoadingStatus FStatus = LsNone;
    QPointer<TMemoryDownload> FDownloader;
};

/** One page of photos: two rows of three cells, the first selected. */
class TZorvImageGird : public QWidget
{
    Q_OBJECT
public:
    TZorvImageGird(QWidget *AOwner, int APadding, int ALineSpacing);

    const QList<TZorvImageGridItem *> &Items() const { return FItems; }
    /** Makes the six cells (when there is at least one address) and gives the first
     *  addresses to the first cells; earlier cells stay. */
    void AddURL(const QStringList &AURLs);
    void Clear();
    /** The picture of the first selected cell; null when none is selected. */
    QImage GetSelectedBitmap() const;
    QString GetSelectedURL() const;
    void OnItemSelected(TZorvImageGridItem *ASender);

    std::function<void()> OnItemDoubleClicked;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void Place();

    QList<TZorvImageGridItem *> FItems;
    int FLineSpacing;
    int FPadding;
};
