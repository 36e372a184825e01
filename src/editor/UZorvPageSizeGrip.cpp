/*
 * Turns a press on the device frame's margin into a live page resize and paints the size label
 * over the view. Free functions compute the grip zones from the shell's rectangle and insets.
 * Press converts the view point to shell coordinates and stores it before HitSizeGrip tests it,
 * Move feeds the sizer, and Release ends the drag. Sizes handed to the worker are those of the
 * whole shell, while the label shows the page's content alone. The worker is held weakly, so
 * methods that need it check it first.
 */
#include "UZorvPageSizeGrip.h"

#include "UZorvPageWorker.h"
#include "UZorvWorkArea.h"

#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>

#include <QPainter>
#include <QScrollBar>

#include <cmath>

// The corner comes first because HitSizeGrip takes the first zone that matches and the zones
// overlap. With a 1000 × 800 shell at the origin, right inset 20, bottom inset 30 and grip size 8,
// the corner starts at (952, 740), while the right strip runs down to y = 770 and the bottom strip
// reaches x = 960.
std::vector<TPageGripZone> PageSizeGripZones(TZorvPlatform APlatform, const QRectF &AShell, const QMarginsF &APadding,
                                             double AGripSize2)
{
    const double L = AShell.left(), T = AShell.top(), R = AShell.right(), B = AShell.bottom();
    const double pw = APadding.right(), ph = APadding.bottom();
    auto rect = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); };
    std::vector<TPageGripZone> out;
    if (APlatform == MtWeb || APlatform == MtDesktop) {
        out.push_back({rect(R - 2 * pw - AGripSize2, B - 2 * ph, R, B), TPageGrip::RB});
        out.push_back({rect(R - pw, T + APadding.top(), R, B - ph), TPageGrip::R});
        out.push_back({rect(L + APadding.left(), B - ph, R - 2 * pw, B), TPageGrip::B});
    } else {
        // The frame's padding is already turned for a landscape page, so one rule serves both.
        out.push_back({rect(L + APadding.left(), B - ph, R, B), TPageGrip::B});
    }
    return out;
}

// Takes no grip size, and the right strip stops where the corner starts, so the zones share only
// their borders. With the same 1000 × 800 shell and insets 20 and 30, the corner starts at (960,
// 740), the right strip ends at y = 740 and the bottom strip at x = 960.
std::vector<TPageGripZone> PageHotGripZones(TZorvPlatform APlatform, const QRectF &AShell, const QMarginsF &APadding)
{
    const double L = AShell.left(), T = AShell.top(), R = AShell.right(), B = AShell.bottom();
    const double W = APadding.right(), H = APadding.bottom();
    auto rect = [](double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); };
    std::vector<TPageGripZone> out;
    if (APlatform == MtDesktop || APlatform == MtWeb) {
        out.push_back({rect(R - 2 * W, B - 2 * H, R, B), TPageGrip::RB});
        out.push_back({rect(R - W, T + APadding.top(), R, B - 2 * H), TPageGrip::R});
        out.push_back({rect(L + APadding.left(), B - H, R - 2 * W, B), TPageGrip::B});
    } else {
        out.push_back({rect(L + APadding.left(), B - H, R, B), TPageGrip::B});
    }
    return out;
}

bool IsPointOnFrameMargin(bool AIsMobile, const QRectF &AShell, const QMarginsF &APadding, const QRectF &AContent,
                          const QPointF &APoint)
{
    if (AIsMobile) {
        const QRectF strip(QPointF(AShell.left(), AShell.bottom() - APadding.bottom()), AShell.bottomRight());
        return strip.contains(APoint);
    }
    // Starting at the left and top insets keeps those two bands out. QRectF::contains includes the
    // border, so a point exactly on the page's edge counts as page, not margin.
    const QRectF r(QPointF(AShell.left() + APadding.left(), AShell.top() + APadding.top()), AShell.bottomRight());
    return r.contains(APoint) && !AContent.contains(APoint);
}

// ---- the grip ------------------------------------------------------------------------------------

TZorvPageSizeGrip::TZorvPageSizeGrip(QWidget *AParent) : QWidget(AParent)
{
    // The work area hands the mouse on; the grip itself only paints.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    FRestrictSize = false;
    FMinSize = QSizeF(200, 200);
    // A point that reaches MaxSize on either axis is dropped whole rather than clamped.
    FSizer.OnSizing = [this](const QPointF &APoint) {
        if (APoint.x() < TPageWorkerSizer::MaxSize && APoint.y() < TPageWorkerSizer::MaxSize)
            DoSizing(APoint, true);
    };
    // A handler set from outside replaces the worker's own scrolling. The scroll bar takes whole
    // numbers, so the step is rounded first.
    FSizer.OnScrollAlong = [this](double ADY) {
        if (OnScrollAlong)
            OnScrollAlong(ADY);
        else if (FWorker)
            FWorker->verticalScrollBar()->setValue(FWorker->verticalScrollBar()->value() + int(std::nearbyint(ADY)));
    };
    hide();
}

QRectF TZorvPageSizeGrip::ShellRect() const
{
    return FWorker ? QRectF(QPointF(0, 0), FWorker->ShellSize()) : QRectF();
}

QPointF TZorvPageSizeGrip::ViewToShell(const QPointF &AViewPoint) const
{
    if (!FWorker)
        return AViewPoint;
    // Only the origin is subtracted, so one shell unit is one scene unit. Without a shell frame
    // the page's own origin serves instead.
    const QPointF scene = MapWorkPoint(FWorker, AViewPoint, TZorvCoordSpace::Viewport, TZorvCoordSpace::Scene);
    const QGraphicsItem *shell = FWorker->ShellFrame();
    const QPointF origin = shell ? shell->scenePos() : FWorker->Content()->scenePos();
    return scene - origin;
}

QSizeF TZorvPageSizeGrip::ControlSize() const
{
    return FWorker ? FWorker->ShellSize() : QSizeF();
}

// Dividing by the zoom keeps the grip equally large on screen: a size of 8 at 50 % covers 16 shell
// units. A zoom of 0 or less counts as 1.
double TZorvPageSizeGrip::GetGripSize2() const
{
    const double zoom = FWorker ? FWorker->ScaleValue() : 1.0;
    return FGripSize / (zoom > 0 ? zoom : 1.0);
}

void TZorvPageSizeGrip::ShowOver(const QRect &AViewRect)
{
    if (!FWorker)
        return;
    const TZorvProjectParams &pp = FWorker->ProjectParams();
    if (pp.IsMobilePlatform()) {
        // A phone or pad page only grows: never shorter than its default height.
        QSize def = pp.FDefaultPageSize;
        TZorvPage *page = FWorker->CurrentPage();
        // The default size follows the project's orientation, so a page turned the other way swaps
        // its sides: 360 × 640 becomes 640 × 360. The IsLoaded test comes first because asking for
        // the document can read the page's content.
        if (page && page->IsLoaded() && page->PageDocument()->ScreenOrientation() != pp.ScreenOrientation)
            def.transpose();
        // The minimum applies to the whole shell, so the insets are added: a height of 360 with
        // insets of 24 above and below gives 408. The width has no minimum.
        const QMarginsF pad = FWorker->ShellFramePadding();
        FMinSize = QSizeF(0, std::nearbyint(def.height() + pad.top() + pad.bottom()));
    } else {
        // Set again on each call, since an earlier one for a mobile project may have left a zero
        // width here.
        FMinSize = QSizeF(200, 200);
    }
    setGeometry(AViewRect);
    show();
    raise();
}

// Tests FMouseDownPos, so Press must store the point before calling this.
bool TZorvPageSizeGrip::HitSizeGrip()
{
    if (!FWorker || !FCanSize)
        return false;
    const QMarginsF pad = FWorker->ShellFramePadding();
    for (const TPageGripZone &z : PageSizeGripZones(FWorker->ProjectPlatform(), ShellRect(), pad, GetGripSize2())) {
        QRectF r = z.Rect;
        InflateGripRect(r);
        if (!r.contains(FMouseDownPos))
            continue;
        // One flag is set and the other two cleared, even when the press is then refused.
        // PressedGrip therefore looks at FIsMouseDown before it reads them.
        FCanSize_RB = z.Grip == TPageGrip::RB;
        FCanSize_R = z.Grip == TPageGrip::R;
        FCanSize_B = z.Grip == TPageGrip::B;
        // No page resize while a group is edited in place, nor under the team lock.
        return !FWorker->ActiveGroupIsInEdit() && FWorker->CheckCanEdit("resizing the page");
    }
    return false;
}

TPageGrip TZorvPageSizeGrip::PressedGrip() const
{
    if (!FIsMouseDown)
        return TPageGrip::None;
    return FCanSize_RB ? TPageGrip::RB : FCanSize_R ? TPageGrip::R : FCanSize_B ? TPageGrip::B : TPageGrip::None;
}

bool TZorvPageSizeGrip::Press(const QPointF &AViewPoint)
{
    const QPointF p = ViewToShell(AViewPoint);
    FMouseDownPos = FOldMouseDownPos = p;
    FSizer.MouseMovePos = p;
    FSizer.Top = 0;
    FIsMouseDown = HitSizeGrip();
    update();
    return FIsMouseDown;
}

void TZorvPageSizeGrip::Move(const QPointF &AViewPoint, bool ALeftHeld, bool ACtrl)
{
    if (!FWorker || !FIsMouseDown || !ALeftHeld)
        return;
    const QPointF p = ViewToShell(AViewPoint);
    const QWidget *vp = FWorker->viewport();
    // Grow on its own only when the page already fills the view and the pointer is at the view's bottom.
    const TZorvPlatform pf = FWorker->ProjectPlatform();
    // In a view 600 high, a shell of 1000 at 50 % is only 500 high and does not grow; at 60 % it
    // fills the view, and growing begins once the pointer is below y = 580. Web pages are left
    // out.
    const bool grow = (pf == MtMobile || pf == MtPad || pf == MtDesktop) &&
                      vp->height() <= FWorker->ShellSize().height() * FWorker->ScaleValue() &&
                      AViewPoint.y() > vp->height() - 20;
    if (FSizer.IsAutoGrowing())
        FSizer.CtrlPress = ACtrl;
    FSizer.DragMove(p, grow, ACtrl);
    update();
}

void TZorvPageSizeGrip::Release()
{
    // Growing stops before the drag state is cleared, so it does not carry on after the release.
    FSizer.StopAutoGrow();
    if (FIsMouseDown) {
        FIsMouseDown = false;
        ClearSizingGrips();
    }
    if (FSizing) {
        FSizing = false;
        if (FWorker) {
            FWorker->StopAutoScroll();
            // Passes the size already reached, so the release itself does not change the page's
            // dimensions.
            FWorker->RefreshSize(FWorker->ShellSize());
        }
    }
    hide();
}

// ASize carries the width in x and the height in y, insets included, matching what ControlSize
// returns.
void TZorvPageSizeGrip::SetControlSize(QPointF ASize)
{
    if (FWorker)
        FWorker->RefreshSize(QSizeF(ASize.x(), ASize.y()));
    update();
}

QString TZorvPageSizeGrip::SizeLabelText() const
{
    const QSizeF c = FWorker ? FWorker->Content()->Size() : QSizeF();
    // nearbyint does the rounding, halves to even by default, so 360.5 shows as 360; llround then
    // only converts to an integer.
    return QStringLiteral("%1 * %2")
        .arg(std::llround(std::nearbyint(c.width())))
        .arg(std::llround(std::nearbyint(c.height())));
}

QRectF TZorvPageSizeGrip::SizeLabelRect() const
{
    const QPointF c(width() / 2.0, height() / 2.0);
    // Centres a 140 × 50 box on whole pixels: an 800 × 600 view puts it at (330, 275).
    return QRectF(std::nearbyint(c.x() - 70), std::nearbyint(c.y() - 25), 140, 50);
}

void TZorvPageSizeGrip::paintEvent(QPaintEvent *)
{
    // The overlay is already visible after ShowOver but stays blank until a press takes a zone.
    if (!FWorker || (!FIsMouseDown && !FSizing))
        return;
    QPainter p(this);
    const QRectF box = SizeLabelRect();
    p.setOpacity(0.2);
    p.fillRect(box, Qt::black);
    // Only the box is translucent; the text needs full opacity again.
    p.setOpacity(1);
    QFont f = font();
    f.setPixelSize(16);
    f.setBold(false);
    f.setItalic(false);
    p.setFont(f);
    p.setPen(QColor::fromRgba(0xFFD73300));
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, SizeLabelText());
}
