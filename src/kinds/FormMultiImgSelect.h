#pragma once

// The dialog in which the designer picks, orders and removes the pictures of
// an image carousel and chooses the one it shows: square tiles in one row,
// followed by an add tile that opens the file dialog. At most eight pictures.

#include <controls/UDialogForm.h>

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

class TVaskSpeedButton;
class TForm_MultiImgSelected;
class QProgressBar;

/** One tile of the dialog: a picture, or (without a path) the add tile. */
class TImgItem : public QWidget
{
    Q_OBJECT
public:
    explicit TImgItem(QWidget *AParent = nullptr);

    /** The path the tile stands for; a missing picture keeps it. */
    QString URL() const { return FURL; }
    /** Decodes the picture at tile size (unless ADecoded is given); the delete button comes with a path. */
    void SetURL(const QString &AValue, const QImage &ADecoded = QImage());
    bool HasPicture() const { return !FBitmap.isNull(); }
    bool IsAddTile() const { return FURL.isEmpty(); }
    bool IsChecked() const { return FIsChecked; }
    void SetIsChecked(bool AValue);
    int ItemIndex() const { return FItemIndex; }
    /** Positions from eight on are disabled (the add tile, too, when eight pictures are present). */
    void SetItemIndex(int AValue);
    bool TileEnabled() const { return FItemIndex < 8; }
    TVaskSpeedButton *DeleteButton() const { return Btn_Del; }
    std::function<void(TImgItem *)> OnDelImg;

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    QString FURL;
    QImage FBitmap;
    bool FIsChecked = false;
    int FItemIndex = 0;
    TVaskSpeedButton *Btn_Del = nullptr;
};

/** The row of tiles: presses choose, drags reorder, the wheel scrolls by a tile. */
class TImgBox : public QWidget
{
    Q_OBJECT
public:
    explicit TImgBox(TForm_MultiImgSelected *ADialog, QWidget *AParent);
    int FirstVisible() const { return FFirst; }
    void SetFirstVisible(int AValue);
    TImgItem *TileAt(const QPoint &APos) const;
    TImgItem *Selected() const { return FSelected; }
    void SetSelected(TImgItem *AValue) { FSelected = AValue; }

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    TForm_MultiImgSelected *FDialog;
    TImgItem *FSelected = nullptr;
    TImgItem *FPressed = nullptr;
    QPoint FDownPos;
    bool FDragging = false;
    int FFirst = 0;
};

class TForm_MultiImgSelected : public TFrm_Dialog
{
    Q_OBJECT
public:
    static constexpr int MaxCount = 8;

    explicit TForm_MultiImgSelected(QWidget *AParent = nullptr);

    /** The pictures' paths in tile order. */
    QStringList ImgList() const;
    /** Appends a tile for each path. */
    void SetImgList(const QStringList &AValue);
    int Count() const { return FCount; }
    void SetCount(int AValue);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int AValue);

    QList<TImgItem *> Tiles() const;
    TImgItem *AddTile() const { return FAddItm; }
    TImgBox *ImgBox() const { return FImgBox; }
    /** Asks the user for files; tests put their own chooser here. */
    std::function<QStringList(QWidget *AParent)> OnBrowseFiles;
    /** Told of every file that becomes a tile, as it does, with the path of the copy made of
     *  it (empty when no copies are asked for); the copy is then the receiver's. */
    std::function<void(const QString &AFile, const QString &ACopy)> OnPictureTaken;
    /** Every file taken gets a copy no larger than ABound at a path of ANewPath (none when it
     *  gives an empty one), decoded once with its tile. */
    void SetCopies(const QSize &ABound, std::function<QString()> ANewPath)
    {
        FCopyBound = ABound;
        FNewCopyPath = std::move(ANewPath);
    }

    void Renumber();
    void LayoutTiles();
    void DeleteImageTile(TImgItem *ATile);
    /** Moves a tile to another tile's place; refused onto the add tile. */
    bool MoveTile(TImgItem *ATile, TImgItem *ADest);
    /** A click on the add tile: the file dialog, or the limit toast when eight pictures are present. */
    void ClickAddTile();
    /** Takes files as the file dialog returns them. */
    void AddFiles(const QStringList &AFiles);
    /** Shown while files are taken (more than one). */
    QProgressBar *ImportProgress() const { return FProgress; }

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    /** A tile for APath showing APicture (decoded by the tile itself when empty). */
    TImgItem *AddImageTile(const QString &APath, const QImage &APicture);
    void BrowseImages();

    TImgBox *FImgBox = nullptr;
    QProgressBar *FProgress = nullptr;
    TImgItem *FAddItm = nullptr;
    QList<TImgItem *> FItems;
    int FCount = 0;
    int FItemIndex = -1;
    QSize FCopyBound;
    std::function<QString()> FNewCopyPath;
};
