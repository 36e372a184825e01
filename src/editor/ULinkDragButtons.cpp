/*
 * Paints the link handle and turns its mouse events into callbacks, wraps it in a bar of fixed
 * size, and shows a link's target page in a small panel. A bar forwards the link and the entry it
 * is given to its handle, which looks at both again at each paint. The widgets decide nothing
 * about a drag: press, move and release go out through std::function members, which may be unset
 * and are tested before each call. The panel reports a click the same way, through OnSkip.
 */
#include "ULinkDragButtons.h"

#include <document/UZorvAbstractDocument.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <foundation/UMessageTable.h>
#include <foundation_ui/UZorvHints.h>
#include <foundation_ui/ZvUiHelpers.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Whatever is neither right nor middle comes out as mbLeft.
TMouseButton ToButton(Qt::MouseButton B)
{
    return B == Qt::RightButton ? mbRight : B == Qt::MiddleButton ? mbMiddle : mbLeft;
}

// The button flags come from buttons(), the state after the event: a press includes its own
// button, a release no longer does.
TShiftState ToShift(const QMouseEvent *e)
{
    TShiftState s;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    if (e->buttons() & Qt::LeftButton)
        s |= ssLeft;
    if (e->buttons() & Qt::RightButton)
        s |= ssRight;
    if (e->buttons() & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

} // namespace

// ---- TZorvLinkDragButton -----------------------------------------------------------

TZorvLinkDragButton::TZorvLinkDragButton(QWidget *AParent) : QWidget(AParent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void TZorvLinkDragButton::SetLink(TZorvLink *ALink)
{
    FLink = ALink;
    update();
}

void TZorvLinkDragButton::SetEntry(TInteractiveEntry *AEntry)
{
    FEntry = AEntry;
    update();
}

void TZorvLinkDragButton::paintEvent(QPaintEvent *)
{
    // Without a link (none made yet) the handle looks like that of a link leading nowhere.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor stroke = QColor::fromRgba(FLink && FLink->IsValidLink() ? LinkColor : 0xFF000000);
    // In a 13 x 13 handle the square starts at (13 - 11) / 2 = 1. Without hover it shrinks to 9 x
    // 9 at (2, 2), so the handle grows by one pixel on each side under the pointer.
    QRectF r(std::nearbyint((width() - 11) / 2.0), std::nearbyint((height() - 11) / 2.0), 11, 11);
    if (!FIsHovered)
        r.adjust(1, 1, -1, -1);
    // A valid entry wins over hover: such a handle keeps LinkColor under the pointer and shows the
    // hover by its size alone.
    const QColor fill = QColor::fromRgba(FEntry && FEntry->IsValidEntry() ? LinkColor
                                         : FIsHovered                     ? HoverColor
                                                                          : 0x60000000u);
    const QPen outer(stroke, 1), inner(Qt::white, 1);
    auto shrink = [](QRectF R, double d) { return R.adjusted(d, d, -d, -d); };
    if (FLink && FLink->LinkType == ltIncludePage) {
        // The half-pixel inset puts the 1 px outline on whole pixels: 9 x 9 at (2, 2) becomes 8 x
        // 8 at (2.5, 2.5).
        r = shrink(r, 0.5);
        p.setPen(outer);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        r = shrink(r, 0.5);
        p.setPen(inner);
        p.drawRect(r);
        r = shrink(r, 1);
        p.fillRect(r, fill);
    } else {
        // At rest the circles measure 9, 7 and 5 pixels, so the fill ends up as large as that of
        // the square.
        p.setPen(outer);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        r = shrink(r, 1);
        p.setPen(inner);
        p.drawEllipse(r);
        r = shrink(r, 1);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(r);
    }
}

void TZorvLinkDragButton::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    // Set before the callback, so a handler that asks IsHovered() gets the new state.
    FIsHovered = true;
    update();
    if (OnDragMouseEnter)
        OnDragMouseEnter(this);
}

void TZorvLinkDragButton::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    FIsHovered = false;
    update();
    if (OnDragMouseLeave)
        OnDragMouseLeave(this);
}

void TZorvLinkDragButton::mousePressEvent(QMouseEvent *e)
{
    // An ignored press would go on to the parent widget, and the handle would miss the moves and
    // the release.
    e->accept();
    if (OnDragMouseDown)
        OnDragMouseDown(this, ToButton(e->button()), ToShift(e), e->position());
}

void TZorvLinkDragButton::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
    if (OnDragMouseMove)
        OnDragMouseMove(this, ToShift(e), e->position());
}

void TZorvLinkDragButton::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    if (OnDragMouseUp)
        OnDragMouseUp(this, ToButton(e->button()), ToShift(e), e->position());
}

QImage TZorvLinkDragButton::MakeScreenshotWithNotScenceScale()
{
    // The leading :: picks the free helper; the plain name would find this method, which takes no
    // argument.
    return ::MakeScreenshotWithNotScenceScale(this);
}

QImage TZorvLinkDragButton::MakeScreenshotScaleSize(QSizeF AScale)
{
    return ::MakeScreenshotScaleSize(this, AScale);
}

// ---- TZorvLinkDragButtonBar --------------------------------------------------------

TZorvLinkDragButtonBar::TZorvLinkDragButtonBar(QWidget *AParent, TZorvPage *ACurrentPage)
    : QWidget(AParent), FCurrentPage(ACurrentPage)
{
    resize(BarSize, BarSize);
    FDragBtn = new TZorvLinkDragButton(this);
    FDragBtn->setGeometry(0, 0, BarSize, BarSize);
    GetHintManager()->SetHint(FDragBtn, MessageTable[msgInteractionDragHereSetTarget], QString(), 1000);
}

void TZorvLinkDragButtonBar::SetLink(TZorvLink *ALink)
{
    // Bar and handle each track the link themselves, so a new link has to reach both.
    FLink = ALink;
    FDragBtn->SetLink(ALink);
}

void TZorvLinkDragButtonBar::SetInteractiveEntry(TInteractiveEntry *AEntry)
{
    FEntry = AEntry;
    FDragBtn->SetEntry(AEntry);
}

QImage TZorvLinkDragButtonBar::MakeScreenshotWithNotScenceScale()
{
    return ::MakeScreenshotWithNotScenceScale(this);
}

QImage TZorvLinkDragButtonBar::MakeScreenshotScaleSize(QSizeF AScale)
{
    return ::MakeScreenshotScaleSize(this, AScale);
}

// ---- TZorvLinkTargetPageThumbPanel -------------------------------------------------

TZorvLinkTargetPageThumbPanel::TZorvLinkTargetPageThumbPanel(QWidget *AParent) : QWidget(AParent)
{
    resize(220, 220);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 10, 10, 10);
    lay->setSpacing(10);
    FLabel = new QLabel(this);
    FLabel->setFixedHeight(34);
    FLabel->setWordWrap(true);
    FLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FThumbImage = new QLabel(this);
    FThumbImage->setAlignment(Qt::AlignCenter);
    // An explicit minimum replaces the label's pixmap-sized hint, so the layout may give the image
    // less room than its pixmap has.
    FThumbImage->setMinimumSize(1, 1);
    lay->addWidget(FLabel);
    lay->addWidget(FThumbImage, 1);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void TZorvLinkTargetPageThumbPanel::ShowPage(TZorvPage *ATargetPage, QPointF APos)
{
    // Stored before the null test. A panel already on screen stays there with its old title and
    // image when the page is null.
    FTargetPage = ATargetPage;
    if (!ATargetPage)
        return;
    // The image is fitted into 200 x 166 with its proportions kept: 400 x 800 becomes 83 x 166. A
    // page without a thumbnail clears the image left by the previous page.
    const QImage &thumb = ATargetPage->Thumb();
    if (thumb.isNull() || thumb.width() == 0 || thumb.height() == 0)
        FThumbImage->clear();
    else
        FThumbImage->setPixmap(QPixmap::fromImage(thumb.scaled(200, 166, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    FLabel->setText(ATargetPage->Title());
    move(APos.toPoint());
    show();
    raise();
}

QString TZorvLinkTargetPageThumbPanel::LabelText() const
{
    return FLabel->text();
}

bool TZorvLinkTargetPageThumbPanel::HasThumb() const
{
    return !FThumbImage->pixmap().isNull();
}

void TZorvLinkTargetPageThumbPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

void TZorvLinkTargetPageThumbPanel::mouseReleaseEvent(QMouseEvent *e)
{
    QWidget::mouseReleaseEvent(e);
    // A press that is dragged off the panel before the release does not count as a click. If the
    // page has been deleted meanwhile, the ID goes out empty.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnSkip)
        OnSkip(this, QString(), FTargetPage ? FTargetPage->ID() : QString());
}
