#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

/** The title bar of a drawer: text, a small arrow, fill and border. */
class TZorvDrawerTitle : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvDrawerTitle(QWidget *parent = nullptr);
    QString TitleText() const;
    void SetTitleText(const QString &Value);
    int TitleTextSize() const;
    void SetTitleTextSize(int Value);
    void SetTitleTextColor(quint32 Value);
    bool IsOpen() const { return FIsOpen; }
    void SetIsOpen(bool Value);
    void SetArrowColor(quint32 Value);
    void SetFillColor(quint32 Value);
    quint32 FillColor() const { return FFill; }
    void SetStrokeColor(quint32 Value);
    /** Which sides carry the border line: bits 1 top, 2 left, 4 bottom, 8 right. */
    void SetSides(int Value);
    /** The arrow's corners in its own 5 x 5 box. */
    QPolygonF ArrowPoints() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *FText;
    bool FIsOpen = false;
    quint32 FArrowColor = 0xFF1A1A1Au;
    quint32 FFill = 0xFFFFFFFFu;
    quint32 FStroke = 0xFFFC272Au;
    int FSides = 15;
};

/** One drawer: a title bar and a content container under it. The content control is not owned. */
class TZorvDrawerItem : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvDrawerItem(QWidget *parent = nullptr);
    TZorvDrawerTitle *Title() const { return FDrawerTitle; }
    QString TitleText() const { return FDrawerTitle->TitleText(); }
    void SetTitleText(const QString &Value);
    int TitleTextSize() const { return FDrawerTitle->TitleTextSize(); }
    int TitleHeight() const { return FDrawerTitle->height(); }
    /** Sets the title's height and the drawer's own. */
    void SetTitleHeight(int Value);
    bool IsOpen() const { return FDrawerTitle->IsOpen(); }
    void SetIsOpen(bool Value);
    QWidget *ContentTargetCtrl() const { return FContentTargetCtrl; }
    /** Detaches the previous content control and puts this one into the container. */
    void SetContentTargetCtrl(QWidget *Value);
    std::function<void(QObject *)> TitleClick;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TZorvDrawerTitle *FDrawerTitle;
    QWidget *FContentContainer;
    QPointer<QWidget> FContentTargetCtrl;
};

/** A vertical stack of drawers of which at most one is open; the title bars slide. */
class TZorvDrawerGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvDrawerGroup(QWidget *parent = nullptr);
    ~TZorvDrawerGroup() override;
    const QList<TZorvDrawerItem *> &Items() const { return FDrawerList; }
    TZorvDrawerItem *AddItem(const QString &ATitle, QWidget *AContent);
    void AddItem(TZorvDrawerItem *AItem);
    void OnItemClick(QObject *Sender);
    /** Inverts the drawer, closes the others, lays out and reports it. */
    void OpenItem(TZorvDrawerItem *AItem);
    int OpenItemIndex() const;
    /** Opens exactly that drawer (none for -1 or out of range); no report. */
    void SetOpenItemIndex(int Value);
    double AnimationDuration() const { return FAniDuration; }
    void SetAnimationDuration(double Seconds) { FAniDuration = Seconds; }
    /** Runs every running slide to its end at once. */
    void FinishAnimations();
    bool Animating() const { return !FAnimations.isEmpty(); }

    std::function<void(QObject *)> OnItemOpened;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void LayoutItems();
    void ApplyFinalLayout();
    void AnimationStep(TZorvDrawerItem *D);
    QList<TZorvDrawerItem *> FDrawerList;
    QList<QPointer<QVariantAnimation>> FAnimations;
    double FAniDuration = 0.01;
};

/**
 * Drawers of which at most one is open, drawn by one widget: every title is painted and
 * hit-tested here, and only the open drawer's content is a visible child. The titles before
 * the open drawer stack from the top, the later ones against the bottom, the open content
 * between them; with none open they all stack from the top. For many drawers this is what a
 * group of drawer widgets costs several widgets per drawer for. Contents are not owned by the
 * caller once set: they become children of the strip.
 */
class TZorvDrawerStrip : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvDrawerStrip(QWidget *parent = nullptr);
    int Count() const { return int(FDrawers.size()); }
    /** Appends a closed drawer; @p ATag is the caller's key for it. */
    void AddItem(const QString &ATitle, const QString &ATag);
    QString TitleText(int AIndex) const;
    QString Tag(int AIndex) const;
    int TitleHeight() const { return FTitleHeight; }
    void SetTitleHeight(int Value);
    /** The title bar of that drawer in the strip's coordinates; empty out of range. */
    QRect TitleRect(int AIndex) const;
    /** The drawer whose title is under @p APoint, else -1. */
    int TitleAt(QPoint APoint) const;
    int OpenItemIndex() const { return FOpen; }
    /** Opens exactly that drawer (none for -1 or out of range); no report. */
    void SetOpenItemIndex(int Value);
    /** Opens the drawer, or closes it when open, and reports it as a title click does. */
    void OpenItem(int AIndex);
    QWidget *Content(int AIndex) const;
    void SetLineColor(quint32 Value)
    {
        FLineColor = Value;
        update();
    }
    /** Puts @p AContent under that drawer's title; the previous content goes. */
    void SetContent(int AIndex, QWidget *AContent);

    std::function<void(int AIndex)> OnItemOpened;
    /** A context menu asked for on a title, with the global point. */
    std::function<void(int AIndex, QPoint AGlobal)> OnTitleMenu;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct TDrawer
    {
        QString Title;
        QString Tag;
        QPointer<QWidget> Content;
    };
    void LayoutContent();
    QList<TDrawer> FDrawers;
    int FTitleHeight = 30;
    int FOpen = -1;
    int FPressed = -1;
    quint32 FLineColor = 0xFFFC272Au;
    quint32 FArrowColor = 0xFF1A1A1Au;
    quint32 FTextColor = 0xFF000000u;
};
