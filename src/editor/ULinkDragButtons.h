#pragma once

#include <document/UZorvInteractiveTypes.h>
#include <platform/ZvInput.h>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class TZorvLink;
class TInteractiveEntry;
class TZorvPage;

/**
 * The round (page link) or square (included page) handle from which a link
 * is dragged. Its outline tells whether the link leads somewhere, its fill
 * whether the interaction entry of the same index does anything.
 *
 * Qt hands every move and the release of a press to the pressed widget, so the
 * handle passes them on (OnDragMouseMove, OnDragMouseUp) to whoever runs the
 * drag; points are in the handle's coordinates.
 */
class TZorvLinkDragButton : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvLinkDragButton(QWidget *AParent = nullptr);

    TZorvLink *Link() const { return FLink.data(); }
    void SetLink(TZorvLink *ALink);
    TInteractiveEntry *Entry() const { return FEntry.data(); }
    void SetEntry(TInteractiveEntry *AEntry);
    bool IsHovered() const { return FIsHovered; }
    bool IsDragToPageAllowed = true;
    bool IsDragToComAllowed = true;

    std::function<void(QObject *Sender, TMouseButton AButton, TShiftState AShift, QPointF APos)> OnDragMouseDown;
    std::function<void(QObject *Sender)> OnDragMouseEnter;
    std::function<void(QObject *Sender)> OnDragMouseLeave;
    std::function<void(QObject *Sender, TShiftState AShift, QPointF APos)> OnDragMouseMove;
    std::function<void(QObject *Sender, TMouseButton AButton, TShiftState AShift, QPointF APos)> OnDragMouseUp;

    /** The handle at scale 1, or at its size times AScale, whatever the screen scale. */
    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF AScale);

    static constexpr quint32 LinkColor = 0xFFFF461F;
    static constexpr quint32 HoverColor = 0xFF41C7D6;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    TTrackedPtr<TZorvLink> FLink;
    TTrackedPtr<TInteractiveEntry> FEntry;
    bool FIsHovered = false;
};

/**
 * The 13 x 13 bar beside one link area of the selected component, holding the
 * one drag handle of that link. It keeps its screen size at every zoom: it is
 * a widget over the canvas's viewport, placed by the bar list.
 */
class TZorvLinkDragButtonBar : public QWidget
{
    Q_OBJECT
public:
    TZorvLinkDragButtonBar(QWidget *AParent, TZorvPage *ACurrentPage);

    TZorvLink *Link() const { return FLink.data(); }
    void SetLink(TZorvLink *ALink);
    TInteractiveEntry *InteractiveEntry() const { return FEntry.data(); }
    void SetInteractiveEntry(TInteractiveEntry *AEntry);
    TZorvPage *CurrentPage() const { return FCurrentPage.data(); }
    TZorvLinkDragButton *DragBtn() const { return FDragBtn; }
    bool IsCanShow() const { return FIsCanShow; }
    void SetIsCanShow(bool AValue) { FIsCanShow = AValue; }
    bool IsVertLayout() const { return FIsVertLayout; }
    void SetIsVertLayout(bool AValue) { FIsVertLayout = AValue; }
    /** The zoom compensation (1 / zoom); the widget already keeps its screen size, so it is only kept. */
    void SetScale(double Sx, double Sy) { FScale = QPointF(Sx, Sy); }
    QPointF Scale() const { return FScale; }
    /** Where the bar goes in the selected component's coordinates (set by the layout). */
    QPointF ComPos() const { return FComPos; }
    void SetComPos(QPointF APos) { FComPos = APos; }

    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF AScale);

    static constexpr int BarSize = 13;

private:
    QPointer<TZorvPage> FCurrentPage;
    TTrackedPtr<TZorvLink> FLink;
    TTrackedPtr<TInteractiveEntry> FEntry;
    TZorvLinkDragButton *FDragBtn = nullptr;
    bool FIsCanShow = true;
    bool FIsVertLayout = false;
    QPointF FScale{1, 1};
    QPointF FComPos;
};

/**
 * A white 220 x 220 panel with a link's target page: its title on top, its
 * thumbnail below. A click asks to open the page (OnSkip with an empty
 * component ID and the page's ID).
 */
class TZorvLinkTargetPageThumbPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvLinkTargetPageThumbPanel(QWidget *AParent);

    /** Nothing for a null page (the page is still remembered as the target). */
    void ShowPage(TZorvPage *ATargetPage, QPointF APos);
    void HidePanel() { hide(); }
    TZorvPage *TargetPage() const { return FTargetPage.data(); }
    QString LabelText() const;
    bool HasThumb() const;

    std::function<void(QObject *Sender, const QString &AComID, const QString &ATargetPageID)> OnSkip;

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QPointer<TZorvPage> FTargetPage;
    QLabel *FLabel = nullptr;
    QLabel *FThumbImage = nullptr;
};
