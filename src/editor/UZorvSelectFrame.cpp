/*
 * Draws and drives the selection box over the active group of a page: it fits itself to the
 * selected components, finds the grip, gap or component under the pointer, and turns mouse drags
 * into moves, resizes, copies and undo steps. A gesture runs from MouseDown, which picks what the
 * drag will do, through MouseMove, which shifts or sizes the frame with snapping, to MouseUp,
 * which lays the components out, records the undo step and calls Refresh. The gesture's shared
 * state is the press point, the drag flag of one grip and a cached snapshot of snap targets, which
 * has to be dropped when the gesture ends or changes sides. The frame lies in its parent's
 * coordinates and the components in their group's, so PosOffset stands between the two. The
 * outline is painted by the item itself, while grips, size tip and snap lines are drawn through
 * separate overlay methods.
 */
#include "editor/UZorvSelectFrame.h"

#include "components/UZorvGroup.h"
#include "editor/UUndo.h"
#include "editor/UUndoCommands.h"
#include "editor/UZorvPageWorker.h"
#include "foundation/UZorvaneOptions.h"
#include "foundation/UZorvServices.h"
#include "editor/UCanvasEditing.h"
#include "editor/UGroupSelection.h"
#include "editor/UTextInput.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
// Outline of a normal selection and, at 20 % opacity, the fill shown during a drag.
const QColor kSelColor = QColor::fromRgba(0xFF41C7D6);
// Marks a hovered grip, a size-locked component's outline and the centre snap lines.
const QColor kHotColor = QColor::fromRgba(0xFFFF0000);

// Read from the options on each call, so switching snapping on or off takes effect at the next
// mouse move, even within a drag whose snap targets are already cached.
TSnapSettings Settings()
{
    const auto *W = GetAppOption()->Worker();
    return TSnapSettings{W->IsSnapAlign, W->IsSnapToGrid, W->GridSize};
}
}  // namespace

TZorvSelectFrame::TZorvSelectFrame(TZorvPageWorker *AWorker, QGraphicsItem *AParent)
    : QGraphicsObject(AParent), FPageWorker(AWorker)
{
    FRestrictSize = true;
    FRestrictSizeWithParentControl = false;
    setZValue(1e6);  // above every component of the page
    setVisible(false);
    setFlag(QGraphicsItem::ItemIsFocusable, true);
    // The gaper asks for the size through a callback rather than holding a copy, so it sees the
    // current FSize after each resize without being told.
    FGaper = new TGaper(this, [this] { return FSize; });
    FGaper->OnGapChange = [this](TComSizeModes AMode, double AHori, double AVert) { DoGapChange(AMode, AHori, AVert); };
}

// The overlay layer was handed a plain pointer to this frame, so the frame has to leave its
// painters before it goes.
TZorvSelectFrame::~TZorvSelectFrame()
{
    if (FOverlay)
        FOverlay->RemoveOverlayPainter(this);
}

// Looks the layer up on first need, because the frame may not be in a scene yet when it is built.
// A failed lookup is tried again on the next call; a successful one is cached, which also keeps
// the frame from being registered twice.
TZorvAfterPaintLayer *TZorvSelectFrame::Overlay()
{
    if (!FOverlay)
    {
        FOverlay = TZorvAfterPaintLayer::Find(scene());
        if (FOverlay)
            FOverlay->AddOverlayPainter(this);
    }
    return FOverlay;
}

// Refreshes the item and the overlay, where the grips and the size tip are drawn. The overlay
// needs both the rectangle painted last and the present one: without the first, grips would stay
// behind at the place the frame has left.
void TZorvSelectFrame::Repaint()
{
    update();
    if (TZorvAfterPaintLayer *L = Overlay())
    {
        const QRectF Now = OverlaySceneRect();
        L->TouchRect(FLastOverlayRect);
        L->TouchRect(Now);
        FLastOverlayRect = Now;
    }
}

// Empty for a hidden frame, so a Repaint after hiding touches just the area that has to be wiped.
QRectF TZorvSelectFrame::OverlaySceneRect() const
{
    if (!isVisible() || !scene())
        return QRectF();
    return mapRectToScene(boundingRect());
}

// The strip to repaint for one snap line, across the whole parent. The margin is 2 screen pixels
// turned into page units: at scale 2 it is 1, so a vertical line at 100 gives a strip from 99 to
// 102, wide enough for the half-pixel shift used in drawing.
QRectF TZorvSelectFrame::SnapLineSceneRect(const TSnapLine &ALine) const
{
    if (!parentItem())
        return QRectF();
    const QRectF Area = parentItem()->boundingRect();
    const double M = 2 / Scale();
    const QRectF Local = ALine.Vertical ? QRectF(ALine.Pos - M, Area.top(), 2 * M + 1, Area.height())
                                        : QRectF(Area.left(), ALine.Pos - M, Area.width(), 2 * M + 1);
    return parentItem()->mapRectToScene(Local);
}

// Works on the lines now in FSnapLines, so it has to run before the list is cleared, to wipe the
// old lines, and again after it is filled, to show the new ones.
void TZorvSelectFrame::InvalidateSnapLines()
{
    if (QGraphicsScene *Sc = scene())
        for (const TSnapLine &L : FSnapLines)
            Sc->update(SnapLineSceneRect(L));
}

// A stored colour with alpha 0x30 is drawn opaque, and other alphas are kept: 0x30FF0000 becomes
// 0xFFFF0000, while 0x80FF0000 stays as it is.
quint32 SnapLineDrawColor(quint32 AStored)
{
    return (AStored >> 24) == 0x30 ? (AStored | 0xFF000000u) : AStored;
}

void TZorvSelectFrame::PaintSnapLines(QPainter &APainter, const QRectF &ASceneRect) const
{
    if (FSnapLines.isEmpty() || !parentItem())
        return;
    const QRectF Area = parentItem()->boundingRect();
    const double S = Scale();
    const QColor Edge = QColor::fromRgba(SnapLineDrawColor(GetAppOption()->Worker()->SnapLineColor));
    APainter.save();
    // Combined with the painter's present transform, not put in its place, so the lines can be
    // given in the parent's coordinates and still follow the view's scroll and zoom.
    APainter.setWorldTransform(parentItem()->sceneTransform(), true);
    // The last line of each kind is the one shown.
    for (qsizetype I = 0; I < FSnapLines.size(); ++I)
    {
        const auto &L = FSnapLines[I];
        bool Later = false;
        for (qsizetype J = I + 1; J < FSnapLines.size() && !Later; ++J)
            Later = FSnapLines[J].Vertical == L.Vertical && FSnapLines[J].Kind == L.Kind;
        // A line is dropped when a later one has the same direction and kind, or when its strip
        // lies outside the area being painted.
        if (Later || !SnapLineSceneRect(L).intersects(ASceneRect))
            continue;
        // Width and offset are divided by the scale, so the line stays one pixel thick at each
        // zoom; the half-pixel shift centres it on a pixel column or row instead of straddling
        // two.
        APainter.setPen(QPen(L.Kind == 1 ? kHotColor : Edge, 1 / S));
        if (L.Vertical)
            APainter.drawLine(QPointF(L.Pos + 0.5 / S, Area.top()), QPointF(L.Pos + 0.5 / S, Area.bottom()));
        else
            APainter.drawLine(QPointF(Area.left(), L.Pos + 0.5 / S), QPointF(Area.right(), L.Pos + 0.5 / S));
    }
    APainter.restore();
}

TZorvGroup *TZorvSelectFrame::Group() const
{
    return FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
}

// Falls back to 1 without a worker or with a scale of zero or less, because callers divide by the
// result.
double TZorvSelectFrame::Scale() const
{
    const double S = FPageWorker ? FPageWorker->ScaleValue() : 1;
    return S > 0 ? S : 1;
}

// The active group's origin in the coordinates of the frame's parent. Add it to go from a
// component's position to the frame's, subtract it to go back. It is (0, 0) when there is no group
// or parent.
QPointF TZorvSelectFrame::PosOffset() const
{
    TZorvGroup *G = Group();
    return G && parentItem() ? G->mapToItem(parentItem(), QPointF(0, 0)) : QPointF();
}

QSizeF TZorvSelectFrame::ParentSize() const
{
    return parentItem() ? parentItem()->boundingRect().size() : QSizeF();
}

// The point carries width in x and height in y. The scene must be told before FSize changes, since
// boundingRect is computed from it and the scene would otherwise keep a stale index entry. The
// repaint happens even for an equal size, but SizeChanged is emitted just for a real change.
void TZorvSelectFrame::SetControlSize(QPointF ASize)
{
    const QSizeF size(ASize.x(), ASize.y());
    const bool changed = size != FSize;
    prepareGeometryChange();
    FSize = size;
    Repaint();
    if (changed)
        emit SizeChanged();
}

// Half the side of a grip's hit square and the radius of its circle, in page units: an FGripSize
// of 4 gives 2 at scale 2, so grips keep their size on screen.
double TZorvSelectFrame::GetGripSize2() const
{
    return FGripSize / Scale();
}

// Grips are centred on the frame's edges and stick out by their half size; 4 more screen pixels
// leave room for pens and smoothing.
QRectF TZorvSelectFrame::boundingRect() const
{
    const double M = GetGripSize2() + 4 / Scale();
    return QRectF(QPointF(0, 0), FSize).adjusted(-M, -M, M, M);
}

// ---- selection ----------------------------------------------------------

void TZorvSelectFrame::HideFrame()
{
    WatchSelection({});
    setVisible(false);
    setPos(0, 0);
    // Comes after hiding: the Repaint inside then finds an empty new rectangle and wipes the old
    // overlay area.
    SetControlSize(QPointF(0, 0));
}

// Replaces the watched set: the old connections are cut by their stored handles first, so a
// component that stays selected across several calls is not connected twice. An empty list just
// stops watching.
void TZorvSelectFrame::WatchSelection(const QList<TZorvComponent *> &AComs)
{
    for (const QMetaObject::Connection &C : std::as_const(FWatches))
        disconnect(C);
    FWatches.clear();
    for (TZorvComponent *C : AComs)
        for (auto Signal : {&QGraphicsObject::xChanged, &QGraphicsObject::yChanged, &QGraphicsObject::widthChanged,
                            &QGraphicsObject::heightChanged, &QGraphicsObject::rotationChanged})
            FWatches << connect(C, Signal, this, &TZorvSelectFrame::ScheduleFollow);
}

void TZorvSelectFrame::ScheduleFollow()
{
    // One refit for however many components moved in one step, after the step
    // has placed them all (a frame drag's release lays them out one by one).
    if (FFollowPending)
        return;
    FFollowPending = true;
    // Queued, so it runs once control is back in the event loop and the current step has placed
    // its components. Qt drops the call if the frame is destroyed before then.
    QMetaObject::invokeMethod(this, &TZorvSelectFrame::FollowSelection, Qt::QueuedConnection);
}

void TZorvSelectFrame::FollowSelection()
{
    // Cleared before the early returns below; otherwise one skipped refit would block the later
    // ones.
    FFollowPending = false;
    // A drag owns the frame until its release, which fits it anew.
    if (!FPageWorker || !isVisible() || FIsMouseDown || FOriginIsMouseDown || FCloning || FSizing || FGapDragging)
        return;
    TZorvGroup *G = Group();
    if (!G || G->SelItems().isEmpty())
        return;
    // Compares the selection's box, moved into the parent's coordinates, with the frame. After
    // Refresh the two agree, so the change signals that a release itself sets off end here.
    const QRectF R = G->GetAvailableComsRect(G->SelItems()).translated(PosOffset());
    if (R.topLeft() == pos() && R.size() == FSize)
        return;
    FPageWorker->FollowSelectionBox();
}

// Fits the frame to the current selection and rebuilds what depends on it: watched components,
// minimum size, ratios and hovered grip. Call it after a change of selection or geometry. With no
// group or nothing selected it hides the frame instead.
void TZorvSelectFrame::Refresh(bool ATakeFocus)
{
    TZorvGroup *G = Group();
    if (!G || G->SelItems().isEmpty())
    {
        HideFrame();
        return;
    }
    WatchSelection(G->SelItems());
    const QRectF R = G->GetAvailableComsRect(G->SelItems()).translated(PosOffset());
    setPos(R.topLeft());
    SetControlSize(QPointF(R.width(), R.height()));
    ConfirmSizeModeAndMinSize();
    // Children follow a resized frame by their place in it.
    FRatios.clear();
    const QPointF O = PosOffset();
    for (TZorvComponent *C : G->SelItems())
    {
        const double W = R.width() > 0 ? R.width() : 1, H = R.height() > 0 ? R.height() : 1;
        // Place and size as fractions of the frame, for LayOutSelectionInFrame. In a frame at
        // (100, 50) of 200 x 100, a component at (150, 75) of 50 x 25 gets 0.25 four times. A
        // frame side of zero counts as 1 to avoid dividing by zero.
        FRatios.insert(C, TRatios{(C->X() + O.x() - R.x()) / W, (C->Y() + O.y() - R.y()) / H, C->Width() / W,
                                  C->Height() / H});
    }
    // The grip under the pointer is the one at the pointer's last place over the frame as it
    // lies now: moved from under the pointer (an undo, a value typed in), the grip it left
    // kept its hover and the size tip stayed drawn with it.
    if (!FIsMouseDown && !FSizing && !IsSizingByGrip())
        UpdateHotGrip(mapFromScene(FLastScenePos));
    setVisible(true);
    Repaint();
    // Focus is left alone while a value is coming from the inspector, so that typing there is not
    // interrupted by the refit it causes.
    if (ATakeFocus && FPageWorker && !FPageWorker->IsValueFromInspector() && scene())
        setFocus();
}

// Finds how small the frame may get and whether its components can be sized at all. Needs an
// active group; Refresh calls it just with a selection that is not empty.
void TZorvSelectFrame::ConfirmSizeModeAndMinSize()
{
    const QList<TZorvComponent *> Sel = Group()->SelItems();
    if (Sel.size() == 1)
    {
        FAllComsIsFixedSize = Sel.first()->SizeModes().IsEmpty();
        FMinSize = Sel.first()->GetMinSize();
        return;
    }
    // Assumed until one component with a size mode turns up. The minimum is the largest demand on
    // each axis: a sizable component with minimum 20 x 10 beside a fixed one of 80 x 30 gives 80 x
    // 30.
    FAllComsIsFixedSize = true;
    double W = 0, H = 0;
    for (TZorvComponent *C : Sel)
    {
        const TComSizeModes M = C->SizeModes();
        const QSizeF Min = C->GetMinSize();
        const bool Ho = M.Contains(SmHori), Ve = M.Contains(SmVert);
        if (!Ho && !Ve)
        {
            W = std::max(W, double(C->Width()));
            H = std::max(H, double(C->Height()));
            continue;
        }
        FAllComsIsFixedSize = false;
        // On an axis the component can't be sized on, its present size counts as its minimum,
        // since the frame can't shrink below it.
        W = std::max(W, Ho ? Min.width() : std::max(double(C->Width()), Min.width()));
        H = std::max(H, Ve ? Min.height() : std::max(double(C->Height()), Min.height()));
    }
    FMinSize = QSizeF(W, H);
}

// ---- grips --------------------------------------------------------------

QPointF TZorvSelectFrame::GripCentre(TGrip AGrip) const
{
    const double W = FSize.width(), H = FSize.height();
    switch (AGrip)
    {
    case GL: return {0, H / 2};
    case GR: return {W, H / 2};
    case GT: return {W / 2, 0};
    case GB: return {W / 2, H};
    case GLT: return {0, 0};
    case GRT: return {W, 0};
    case GLB: return {0, H};
    // The bottom right grip, GRB, is handled here.
    default: return {W, H};
    }
}

QRectF TZorvSelectFrame::GripHitRect(TGrip AGrip) const
{
    const double G = GetGripSize2();
    QRectF R(GripCentre(AGrip) - QPointF(G, G), QSizeF(2 * G, 2 * G));
    InflateGripRect(R);
    return R;
}

// The grip is used as an index, so this table has to keep the order of TGrip's values, and
// GripCount itself must not be passed in. DragFlag relies on the same order.
bool &TZorvSelectFrame::HotFlag(TGrip AGrip)
{
    bool *F[] = {&FHot_L, &FHot_R, &FHot_T, &FHot_B, &FHot_LT, &FHot_RT, &FHot_LB, &FHot_RB};
    return *F[AGrip];
}

bool &TZorvSelectFrame::DragFlag(TGrip AGrip)
{
    bool *F[] = {&FCanSize_L, &FCanSize_R, &FCanSize_T, &FCanSize_B, &FCanSize_LT, &FCanSize_RT, &FCanSize_LB,
                 &FCanSize_RB};
    return *F[AGrip];
}

// Tells whether a grip can start a resize. Edges need the size mode of their axis and drop out
// during proportional sizing, which takes a corner; corners need both modes. With several
// components selected, one sizable component is enough to enable all the grips.
bool TZorvSelectFrame::GripTakesPart(TGrip AGrip) const
{
    const QList<TZorvComponent *> &Sel = Group()->SelItems();
    const bool Many = Sel.size() >= 2 && !FAllComsIsFixedSize;
    const TComSizeModes S = Sel.isEmpty() ? TComSizeModes() : Sel.first()->SizeModes();
    switch (AGrip)
    {
    case GL:
    case GR: return (Many || S.Contains(SmHori)) && !FIsProportionSizing;
    case GT:
    case GB: return (Many || S.Contains(SmVert)) && !FIsProportionSizing;
    default: return Many || (S.Contains(SmHori) && S.Contains(SmVert));
    }
}

// The painting counterpart of GripTakesPart. Edge grips vanish here for a single component that is
// always proportional, not while Shift is held, and a single arrow shows no grips at all.
bool TZorvSelectFrame::GripShown(TGrip AGrip) const
{
    const QList<TZorvComponent *> &Sel = Group()->SelItems();
    if (Sel.isEmpty())
        return false;
    const bool Several = Sel.size() >= 2 && !FAllComsIsFixedSize;
    const TComSizeModes S = Sel.first()->SizeModes();
    if (Sel.size() == 1 && Sel.first()->inherits("TZorvArrowBase"))
        return false;
    switch (AGrip)
    {
    case GL:
    case GR: return (Several || S.Contains(SmHori)) && !(Sel.size() == 1 && Sel.first()->IsProportionAlways());
    case GT:
    case GB: return (Several || S.Contains(SmVert)) && !(Sel.size() == 1 && Sel.first()->IsProportionAlways());
    default: return Several || (S.Contains(SmHori) && S.Contains(SmVert));
    }
}

// The grips are tested apart from the frame's rectangle because their outer halves lie beyond it.
// A hidden frame takes no point.
bool TZorvSelectFrame::PointInObjectLocal(QPointF APos) const
{
    if (!isVisible())
        return false;
    if (QRectF(QPointF(0, 0), FSize).contains(APos))
        return true;
    const double G = GetGripSize2();
    for (int I = 0; I < GripCount; ++I)
        if (QRectF(GripCentre(TGrip(I)) - QPointF(G, G), QSizeF(2 * G, 2 * G)).contains(APos))
            return true;
    return false;
}

bool TZorvSelectFrame::HitSizeGrip()
{
    if (!Group())
        return false;
    // Edges come before corners, so on a frame so small that hit areas overlap an edge wins; in
    // proportional sizing the edges take no part and the corner gets the press. The search stops
    // at the first hit, so a press sets one drag flag. It tests FMouseDownPos, which must be set
    // beforehand.
    static constexpr TGrip Order[] = {GL, GT, GR, GB, GLT, GRT, GRB, GLB};
    for (TGrip G : Order)
        if (GripTakesPart(G) && GripHitRect(G).contains(FMouseDownPos))
        {
            DragFlag(G) = true;
            return true;
        }
    return false;
}

void TZorvSelectFrame::UpdateHotGrip(QPointF APoint)
{
    TZorvGroup *Gr = Group();
    if (!Gr)
        return;
    const QList<TZorvComponent *> &Sel = Gr->SelItems();
    const TComSizeModes S = Sel.isEmpty() ? TComSizeModes() : Sel.first()->SizeModes();
    const bool One = Sel.size() == 1;
    // For a single component its size modes decide which grips react; for several, all of them are
    // tested.
    const bool HoriTested = !One || S.Contains(SmHori), VertTested = !One || S.Contains(SmVert);
    bool Changed = false;
    // Notes whether a flag really changed, so that moving the pointer without crossing a grip
    // costs no repaint.
    auto Set = [&Changed](bool &AFlag, bool AValue) {
        Changed = Changed || AFlag != AValue;
        AFlag = AValue;
    };
    Set(FHot_L, HoriTested && !FIsProportionSizing && GripHitRect(GL).contains(APoint));
    Set(FHot_R, HoriTested && !FIsProportionSizing && GripHitRect(GR).contains(APoint));
    Set(FHot_T, VertTested && !FIsProportionSizing && GripHitRect(GT).contains(APoint));
    Set(FHot_B, VertTested && !FIsProportionSizing && GripHitRect(GB).contains(APoint));
    struct TCorner
    {
        TGrip Grip;
        bool &Hot, &Old;
    } Corners[] = {{GLT, FHot_LT, FHot_LT_Old}, {GRT, FHot_RT, FHot_RT_Old}, {GLB, FHot_LB, FHot_LB_Old},
                   {GRB, FHot_RB, FHot_RB_Old}};
    for (TCorner &C : Corners)
    {
        if (!(HoriTested && VertTested))
        {
            Set(C.Hot, false);
            continue;
        }
        if (!(FIsProportionSizing && FSizing))
        {
            // The remembered hit is refreshed while no proportional resize runs. During one the
            // pointer can drift off the corner, and this value then keeps the corner hot.
            C.Old = GripHitRect(C.Grip).contains(APoint);
            Set(C.Hot, C.Old);
        }
        else if (C.Old)
            Set(C.Hot, true);  // the corner being dragged proportionally stays hot
    }
    if (One)
    {
        // The cursor follows the hot grip, corners before edges, as long as the component has the
        // size modes for it and allows a proportional resize when one is asked for. With no such
        // grip the gap handling gets its turn.
        const bool Both = S.Contains(SmHori) && S.Contains(SmVert);
        const bool Allowed = !FIsProportionSizing || IsProportionalSizing();
        if ((FHot_LT || FHot_RB) && Both && Allowed)
            SetHoverCursor(Qt::SizeFDiagCursor);
        else if ((FHot_RT || FHot_LB) && Both && Allowed)
            SetHoverCursor(Qt::SizeBDiagCursor);
        else if ((FHot_L || FHot_R) && S.Contains(SmHori) && Allowed)
            SetHoverCursor(Qt::SizeHorCursor);
        else if ((FHot_T || FHot_B) && S.Contains(SmVert) && Allowed)
            SetHoverCursor(Qt::SizeVerCursor);
        else
            UpdateGapHot(APoint);
    }
    else
    {
        // Gaps are not offered for a selection that isn't a single component, so a gap left hot
        // from before is cleared.
        FGaper->UpdateRect(gmNone, 0);
        SetHoverCursor((FHot_LT || FHot_RB)   ? Qt::SizeFDiagCursor
                       : (FHot_RT || FHot_LB) ? Qt::SizeBDiagCursor
                       : (FHot_L || FHot_R)   ? Qt::SizeHorCursor
                       : (FHot_T || FHot_B)   ? Qt::SizeVerCursor
                                              : Qt::ArrowCursor);
    }
    if (Changed)
        Repaint();
}

bool TZorvSelectFrame::IsProportionalSizing() const
{
    const TZorvGroup *G = Group();
    return G && G->SelItems().size() == 1 && FIsProportionSizing && G->SelItems().first()->IsSizingProportionAllowed();
}

// ---- snapping -------------------------------------------------------------

void TZorvSelectFrame::BuildGesture()
{
    // Takes a snapshot of the group for snapping, built at the first move that needs it and reused
    // until FGesture is reset. Moves of a drag therefore don't walk the group's components again,
    // but a change in them during the drag goes unseen.
    TZorvGroup *G = Group();
    TSnapGesture S;
    const QSizeF Content = ParentSize();
    S.PageW = Content.width();
    S.PageH = Content.height();
    S.Margin = FPageWorker->SnapAlignMargin();
    // Children of a non-root group with relative coordinates align to that group's size and to
    // both its centres. Otherwise the page's size counts, and the platform decides about the
    // centres: web has the horizontal one but not the vertical one.
    if (G->ChildrenCoordinateMode() == cmRelative && !G->IsRootGroup())
    {
        S.CW = G->Width();
        S.CH = G->Height();
        S.HoriCentre = S.VertCentre = true;
    }
    else
    {
        S.CW = S.PageW;
        S.CH = S.PageH;
        const TZorvPlatform P = FPageWorker->ProjectPlatform();
        S.HoriCentre = P == MtMobile || P == MtPad || P == MtWeb || P == MtDesktop;
        S.VertCentre = P == MtMobile || P == MtPad || P == MtDesktop;
    }
    S.PosOffset = PosOffset();
    S.Children.reserve(size_t(G->Items().size()));
    for (TZorvComponent *C : G->Items())
    {
        TSnapTarget T;
        T.X = C->X();
        T.Y = C->Y();
        T.W = C->Width();
        T.H = C->Height();
        // Selected components are in the list too, marked, so the calculation can tell them from
        // the ones that stand still.
        T.Selected = C->IsSelected();
        T.HasInnerRect = C->IsSnapAlignInnerRect();
        if (T.HasInnerRect)
            T.Inner = C->GetSnapAlignInnerRect();
        S.Children.push_back(T);
    }
    FGesture = std::move(S);
}

QPointF TZorvSelectFrame::CalcMovePosition(double dX, double dY)
{
    if (!FGesture)
        BuildGesture();
    // The leading :: picks the free function; the plain name would find this method. It refills
    // FSnapAlignList, from which UpdateSnapLines then makes the lines to show.
    return ::CalcMovePosition(Settings(), &*FGesture, pos(), FSize.width(), FSize.height(), dX, dY, FSnapAlignList);
}

QPointF TZorvSelectFrame::CalcSizePoint(double X, double Y)
{
    if (!FGesture)
        BuildGesture();
    // 1 for a left or right edge, 2 for a top or bottom edge, 3 for a corner. The side bits below
    // are combined because a corner pulls two edges at once.
    const int Kind = (FCanSize_L || FCanSize_R) ? 1 : (FCanSize_T || FCanSize_B) ? 2 : 3;
    unsigned Side = 0;
    if (IsLeftSizingDirection())
        Side |= unsigned(TSnapSizeSide::Left);
    if (IsRightSizingDirection())
        Side |= unsigned(TSnapSizeSide::Right);
    if (IsTopSizingDirection())
        Side |= unsigned(TSnapSizeSide::Top);
    if (IsBottomSizingDirection())
        Side |= unsigned(TSnapSizeSide::Bottom);
    return ::CalcSizePoint(Settings(), &*FGesture, QRectF(pos(), FSize), X, Y, Kind, Side, FSnapAlignList);
}

void TZorvSelectFrame::HideSnapLines()
{
    if (FSnapLines.isEmpty())
        return;
    InvalidateSnapLines();
    FSnapLines.clear();
}

void TZorvSelectFrame::UpdateSnapLines(bool IsSizing)
{
    // Wipes the old lines while they are still listed; the second call at the end brings up the
    // new ones.
    InvalidateSnapLines();
    FSnapLines.clear();
    for (const TSnapAlignRec &R : FSnapAlignList)
    {
        if (!R.IsShowLine)
            continue;
        // While sizing, just the left and top records become lines; a move shows the others as
        // well.
        const bool Edge = R.Align == AlLeft || R.Align == AlTop;
        if (IsSizing && !Edge)
            continue;
        const bool Vertical = R.Align == AlLeft || R.Align == AlCenter || R.Align == AlRight;
        // Centre lines get 1 and are drawn in the hot colour, left and top get 0, right and bottom
        // 2. PaintSnapLines also uses the kind to let a later line replace an earlier one.
        const int Kind = (R.Align == AlCenter || R.Align == AlMiddle) ? 1
                         : (R.Align == AlLeft || R.Align == AlTop)  ? 0
                                                                                    : 2;
        FSnapLines.append(TSnapLine{Vertical, double(R.Value), Kind});
    }
    InvalidateSnapLines();
}

// ---- mouse ------------------------------------------------------------------

bool TZorvSelectFrame::HitAvailable(TShiftState AShift) const
{
    // True for presses that move, size, copy or open a menu: left or right alone, Alt in
    // combination with others, or Shift on a hot corner for a proportional resize. Shift with the
    // left button away from a corner, or Ctrl with it, gives false and goes on to toggle the
    // selection.
    const bool CornerHot = FHot_LT || FHot_RT || FHot_LB || FHot_RB;
    return AShift == TShiftState(ssLeft) || AShift == TShiftState(ssRight) || AShift.testFlag(ssAlt) ||
           (AShift.testFlag(ssShift) && CornerHot);
}

TZorvComponent *TZorvSelectFrame::TopComAt(QPointF AFramePos) const
{
    return GetTopZOrderCom(Group(), mapToScene(AFramePos), true);
}

void TZorvSelectFrame::MouseDown(TMouseButton AButton, TShiftState AShift, QPointF APos)
{
    TZorvGroup *G = Group();
    if (FPageWorker)
        FRestrictSizeRect = FPageWorker->GetComsAvailablePositionArea();
    if (!G || G->SelItems().isEmpty())
        return;
    FMousePos = APos;
    // In preview the frame is hidden and the components take their own presses.
    if (FPageWorker->GetIsPreview())
        return;
    emit MousePressed();
    // Kept in scene coordinates because the frame's own coordinates travel with it during the
    // drag. MouseUp compares against this point to see whether the pointer moved.
    FPressScenePos = FLastScenePos = mapToScene(APos);
    FMouseDownPos = FOldMouseDownPos = APos;
    FOldPositionPoint = pos();
    // Snap targets of an earlier gesture may be out of date, so the next move builds them anew.
    FGesture.reset();
    FSnapAlignList.clear();
    if (AShift.testFlag(ssDouble))
    {
        if (AShift.testFlag(ssLeft))
            DoSelFrameDblClick();
        return;
    }
    if (HitAvailable(AShift))
    {
        TZorvComponent *C = TopComAt(APos);
        if (!FPageWorker->CheckCanEdit("moving or sizing components"))
        {
            // Under the team lock a click still selects; nothing moves, sizes or copies.
            SetMouseDown(false);
            if (C && !C->IsSelected())
            {
                G->SelOneItem(C);
                Refresh();
            }
            return;
        }
        const bool AnyHot = FHot_L || FHot_R || FHot_T || FHot_B || FHot_LT || FHot_RT || FHot_LB || FHot_RB;
        // The press is on an unselected component. A hot grip takes precedence over a component
        // lying beneath it.
        const bool Other = C && !C->IsSelected() && !AnyHot;
        if (Other && AShift != TShiftState(ssRight))
        {
            // The press selects C and drags it: the frame now stands where C is.
            G->SelOneItem(C);
            Refresh();
            // Refresh has moved the frame, so the press point is taken again in its new
            // coordinates; otherwise the first move would jump. With the press at scene x 300, a
            // frame going from 100 to 280 turns the local 200 into 20.
            FMouseDownPos = FOldMouseDownPos = mapFromScene(FPressScenePos);
            FOldPositionPoint = pos();
        }
        FRatio = FSize.height() > 0 ? FSize.width() / FSize.height() : 0;
        // One component that can't move holds back the whole selection; MouseMove checks this for
        // resizes too.
        FCanMove = std::all_of(G->SelItems().begin(), G->SelItems().end(),
                               [](TZorvComponent *S) { return S->CanMove(); });
        // A press that has just selected another component drags it and is not tested against the
        // new frame's grips.
        if (!Other && HitSizeGrip())
            return;  // a resize begins
        // A hot gap takes a plain left press before a move can start, and from here MouseMove and
        // MouseUp pass the gesture on to the gaper.
        if (FGaper && FGaper->Mode() != gmNone && AShift == TShiftState(ssLeft))
        {
            FGaper->ShowSelf();
            FGaper->MouseDown(FGaper->mapFromParent(APos));
            FGapDragging = true;
            Repaint();
            return;
        }
        if (AShift == TShiftState(ssRight))
        {
            SetMouseDown(false);
            // A right click on a component of the selection keeps the selection: the menu it
            // opens acts on all of it (a master made of several components, say).
            if (!C || !C->IsSelected())
                G->SelOneItem(C);
        }
        else if (AShift.testFlag(ssAlt))
            FCloning = true;
        else if (!Other)
            SetMouseDown(true);
        else
            SetMouseDown(C->CanMove());
        return;
    }
    if (AShift.testFlag(ssShift) || AShift.testFlag(ssCtrl))
    {
        // Set by an earlier Ctrl move over a link flag. The press then follows the link and leaves
        // the selection as it is, even when no handler is set.
        if (FIsHoveredLinkFlag)
        {
            if (FPageWorker->OnSkipToTargetPage && G->GetSelOneItem())
                FPageWorker->OnSkipToTargetPage(FPageWorker, G->GetSelOneItem()->ID(), FIsHoveredLinkTargetPageID);
            return;
        }
        if (TZorvComponent *C = TopComAt(APos))
        {
            if (C->IsSelected())
            {
                G->RemoveComToSelItems(C);
                C->update();
            }
            else
                G->AddComToSelItems(C);
            G->SelCurrentItems();
            Refresh();
        }
    }
}

void TZorvSelectFrame::UpdateLinkFlagHover(QPointF APos)
{
    TZorvGroup *G = Group();
    TZorvComponent *C = G ? G->GetSelOneItem() : nullptr;
    // Reset first, so a flag the pointer has left, or a selection that is no longer a single
    // component, leaves no old target page behind.
    FIsHoveredLinkFlag = false;
    FIsHoveredLinkTargetPageID.clear();
    if (C)
    {
        // The flag rectangles are tested in the component's own coordinates, so the point goes
        // from the frame through the scene. The first link with a target page that contains it
        // wins.
        const QPointF P = C->mapFromScene(mapToScene(APos));
        for (int I = 0; I < C->Links().Count(); ++I)
        {
            TZorvLink *L = C->Links().Items(I);
            if (!L->TargetPageID().isEmpty() && C->GetLinkFlagRect(L).contains(P))
            {
                FIsHoveredLinkFlag = true;
                FIsHoveredLinkTargetPageID = L->TargetPageID();
                break;
            }
        }
    }
    SetHoverCursor(FIsHoveredLinkFlag ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Routes a move in a fixed order: a gap drag, Alt switching to copying, Ctrl pausing, auto
// scrolling, hovering, and last sizing or moving. Each early return leaves the later stages out,
// so their order matters.
void TZorvSelectFrame::MouseMove(TShiftState AShift, QPointF APos)
{
    TZorvGroup *G = Group();
    if (!G)
        return;
    FMousePos = APos;
    if (FGapDragging)
    {
        FGaper->MouseMove(AShift, FGaper->mapFromParent(APos));
        Repaint();
        return;
    }
    if (FIsMouseDownDispatchedFromCom)
    {
        // The first move after a press handed on by a component never drags.
        FIsMouseDown = false;
        FIsMouseDownDispatchedFromCom = false;
    }
    else
        FIsMouseDown = FOriginIsMouseDown;
    if (FPageWorker->GetIsPreview())
        return;
    if (FCloning || FIsMouseDown)
    {
        // Alt during a drag switches between copying and moving.
        FCloning = AShift.testFlag(ssAlt);
        SetMouseDown(!FCloning);
    }
    if (AShift.testFlag(ssCtrl))
    {
        // Ctrl pauses a drag and points at link flags.
        UpdateLinkFlagHover(APos);
        return;
    }
    // Not reached while Ctrl is held, so the place Refresh uses to find the hovered grip is that
    // of the last move without Ctrl.
    FLastScenePos = mapToScene(APos);
    // When the drag scrolls the view, that is all this move does; the frame is not placed as well.
    if (FIsMouseDown && AShift.testFlag(ssLeft) && AutoScrollByDrag(*FPageWorker, mapToScene(APos)))
        return;
    const QList<TZorvComponent *> &Sel = G->SelItems();
    FIsProportionSizing = AShift.testFlag(ssShift) || (Sel.size() == 1 && Sel.first()->IsProportionAlways());
    // Hovering is tracked with nothing held, or with Shift, which previews proportional sizing.
    const bool NoState = (AShift & ~TShiftState(ssShift)) == TShiftState() || AShift.testFlag(ssShift);
    if (NoState && !FIsMouseDown && !FCloning)
        UpdateHotGrip(APos);
    if (!AShift.testFlag(ssLeft) || !FCanMove)
        return;
    if (!FIsMouseDown && !FCloning)
    {
        if (!IsSizingByGrip())
            return;
        // Turning over comes first because it may change the frame's place, its size and the
        // dragged grip, and the snapping below reads all three.
        const QPointF At = TurnOverPastOppositeEdges(APos);
        const QPointF P = CalcSizePoint(At.x(), At.y());
        // The second argument tells whether snapping left the point where the pointer is.
        DoSizing(P, P == At);
        UpdateSnapLines(true);
    }
    else
    {
        // APos is in the frame's coordinates, so the difference is what remains to be moved, not
        // the whole way since the press. Pressed at 10 with the pointer now at 15, a frame at 100
        // goes to 105 without snapping, and the pointer is at 10 again. The selected components
        // are not placed here; MouseUp does that.
        const QPointF P = CalcMovePosition(APos.x() - FMouseDownPos.x(), APos.y() - FMouseDownPos.y());
        setPos(P);
        UpdateSnapLines(false);
        // An open text editor would stay at the old place, so its text is committed and it is
        // hidden.
        if (ITextInputer *T = WorkerTextInputer(*FPageWorker))
            if (T->IsVisible())
                HideTextInputer(*FPageWorker, *T, ticCommit);
    }
    Repaint();
}

QPointF TZorvSelectFrame::TurnOverPastOppositeEdges(QPointF APos)
{
    // A grip dragged past the edge that stands still turns the frame over: that
    // edge stays where it is and the grip on its other side is dragged from
    // there, so the frame is always the rectangle between the still edge and
    // the pointer instead of stopping at the minimum size.
    auto swap = [](bool &AFrom, bool &ATo) {
        // A one-way handover: just one drag flag is set in a resize, so the target's old value
        // need not be kept.
        ATo = AFrom;
        AFrom = false;
    };
    QPointF At = APos;
    QPointF Pos = pos();
    QSizeF Size = FSize;
    bool Turned = false;
    // The left edge stands still at local 0, so a negative x is past it. The width collapses to
    // zero there and the left grip takes over; the frame's position and the pointer's local point
    // stay valid.
    if ((FCanSize_R || FCanSize_RT || FCanSize_RB) && APos.x() < 0)
    {
        Size.setWidth(0);
        FMouseDownPos.setX(0);
        swap(FCanSize_R, FCanSize_L);
        swap(FCanSize_RT, FCanSize_LT);
        swap(FCanSize_RB, FCanSize_LB);
        Turned = true;
    }
    else if ((FCanSize_L || FCanSize_LT || FCanSize_LB) && APos.x() - FMouseDownPos.x() > FSize.width())
    {
        // The still edge is the right one, so the frame's origin jumps to it and the point is
        // shifted back by as much. With the frame at 100, 50 wide, and the pointer at local 60,
        // the origin becomes 150 and the point 10: still 160 in the parent.
        Pos.rx() += FSize.width();
        At.rx() -= FSize.width();
        Size.setWidth(0);
        swap(FCanSize_L, FCanSize_R);
        swap(FCanSize_LT, FCanSize_RT);
        swap(FCanSize_LB, FCanSize_RB);
        Turned = true;
    }
    // Tested apart from the horizontal case, so a corner can turn over on both axes in one move.
    // The flags may already have changed sides, which is why both corners of each edge are listed.
    if ((FCanSize_B || FCanSize_LB || FCanSize_RB) && APos.y() < 0)
    {
        Size.setHeight(0);
        FMouseDownPos.setY(0);
        swap(FCanSize_B, FCanSize_T);
        swap(FCanSize_LB, FCanSize_LT);
        swap(FCanSize_RB, FCanSize_RT);
        Turned = true;
    }
    else if ((FCanSize_T || FCanSize_LT || FCanSize_RT) && APos.y() - FMouseDownPos.y() > FSize.height())
    {
        Pos.ry() += FSize.height();
        At.ry() -= FSize.height();
        Size.setHeight(0);
        swap(FCanSize_T, FCanSize_B);
        swap(FCanSize_LT, FCanSize_LB);
        swap(FCanSize_RT, FCanSize_RB);
        Turned = true;
    }
    if (Turned)
    {
        // The snapping gathered for the old sides no longer applies.
        FGesture.reset();
        FSnapAlignList.clear();
        setPos(Pos);
        SetControlSize(QPointF(Size.width(), Size.height()));
    }
    // The pointer in the coordinates of the frame as it now lies, ready for CalcSizePoint.
    return At;
}

// Ends the gesture. The old geometry is noted before anything is laid out, then the components are
// placed, the group is fitted, one undo command collects the differences, and Refresh fits the
// frame to the result. A gap drag ends early and records nothing here.
void TZorvSelectFrame::MouseUp(TMouseButton AButton, TShiftState AShift, QPointF APos)
{
    Q_UNUSED(AButton);
    Q_UNUSED(AShift);
    TZorvGroup *G = Group();
    if (!G)
        return;
    FMousePos = APos;
    if (FGapDragging)
    {
        FGapDragging = false;
        FGaper->MouseUp();
        Repaint();
        return;
    }
    FIsHoveredLinkFlag = false;
    FIsHoveredLinkTargetPageID.clear();
    FIsProportionSizing = false;
    // A copy, so that its indexes keep matching Old and OldGeometry through all the steps below.
    const QList<TZorvComponent *> Sel = G->SelItems();
    QList<QRectF> Old;
    QList<QVariant> OldGeometry;
    for (TZorvComponent *C : Sel) {
        Old << QRectF(C->X(), C->Y(), C->Width(), C->Height());
        OldGeometry << ComGeometryContent(C);
    }
    // Left and top grips count as moving because they change the components' position. This must
    // be worked out before ClearSizingGrips resets the flags it reads.
    const bool Moved = (FIsMouseDown || FCanSize_L || FCanSize_LT || FCanSize_LB || FCanSize_T || FCanSize_RT) &&
                       mapToScene(APos) != FPressScenePos;
    const bool WasSizing = FSizing;
    if (FIsMouseDown || IsSizingByGrip())
        ClearSizingGrips();
    SetMouseDown(false);
    // How far the frame has gone since the press. The same shift is applied to moved components
    // and given to CloneCom for the copies.
    const QPointF D = pos() - FOldPositionPoint;
    if (FPageWorker->IsAutoScrolling())
        FPageWorker->StopAutoScroll();
    // A resize sets sizes and positions from the frame, so the plain shift must not be added on
    // top of it.
    if (FSizing)
    {
        FSizing = false;
        LayOutSelectionInFrame();
    }
    else if (Moved)
        for (TZorvComponent *C : Sel)
            C->setPos(C->pos() + D);
    // A group that grows around its children (a scroll view's content) fits them now;
    // what that moves or resizes joins the step, so one undo puts all of it back.
    const QRectF GroupBefore(G->X(), G->Y(), G->Width(), G->Height());
    // Noted before AdjustChildRect, which may shift unselected children; only those found
    // displaced afterwards go into the undo step.
    QList<std::pair<TZorvComponent *, QPointF>> Others;
    for (TZorvComponent *C : G->Items())
        if (!Sel.contains(C))
            Others.append({C, C->pos()});
    if (Moved || WasSizing)
        G->AdjustChildRect();
    FSnapAlignList.clear();
    // Has to precede the clearing, as it reads the list to know where to wipe.
    InvalidateSnapLines();
    FSnapLines.clear();
    FGesture.reset();
    auto Cmd = std::make_unique<TPropertyCmd>();
    for (qsizetype I = 0; I < Sel.size(); ++I)
    {
        TZorvComponent *C = Sel[I];
        Cmd->AddPropValue(C, QStringLiteral("X"), Old[I].x(), double(C->X()), false, false);
        Cmd->AddPropValue(C, QStringLiteral("Y"), Old[I].y(), double(C->Y()), false, false);
        Cmd->AddPropValue(C, QStringLiteral("Width"), Old[I].width(), double(C->Width()), false, false);
        Cmd->AddPropValue(C, QStringLiteral("Height"), Old[I].height(), double(C->Height()), false, false);
        AddGeometryContent(*Cmd, C, OldGeometry[I]);
    }
    for (const auto &[C, P] : Others)
        if (C->pos() != P) {
            Cmd->AddPropValue(C, QStringLiteral("X"), P.x(), double(C->X()), false, false);
            Cmd->AddPropValue(C, QStringLiteral("Y"), P.y(), double(C->Y()), false, false);
        }
    if (QRectF(G->X(), G->Y(), G->Width(), G->Height()) != GroupBefore) {
        Cmd->AddPropValue(G, QStringLiteral("X"), GroupBefore.x(), double(G->X()), false, false);
        Cmd->AddPropValue(G, QStringLiteral("Y"), GroupBefore.y(), double(G->Y()), false, false);
        Cmd->AddPropValue(G, QStringLiteral("Width"), GroupBefore.width(), double(G->Width()), false, false);
        Cmd->AddPropValue(G, QStringLiteral("Height"), GroupBefore.height(), double(G->Height()), false, false);
    }
    // Without an undo manager the command is simply destroyed with its pointer, and the changes
    // stand.
    if (TUndoManager *U = FPageWorker->UndoManager())
        U->AddCommand(std::move(Cmd));
    // A grip dragged past the opposite edge turns the frame over: the grip the drag ends
    // with may be one that moves no edge at the top or left, and the position changed all
    // the same.
    bool Placed = Moved;
    for (qsizetype I = 0; I < Sel.size() && !Placed; ++I)
        Placed = Sel[I]->X() != Old[I].x() || Sel[I]->Y() != Old[I].y();
    if (Placed)
        FPageWorker->NotifyPropertiesChange(nullptr, {QStringLiteral("X"), QStringLiteral("Y")}, false);
    if (WasSizing)
        FPageWorker->NotifyPropertiesChange(nullptr, {QStringLiteral("Width"), QStringLiteral("Height")}, false);
    if (FCloning)
    {
        FCloning = false;
        G->CloneCom(D);
    }
    // The components may not have ended exactly where the frame was, so the frame, the ratios and
    // the minimum size are taken afresh from them.
    Refresh();
    if (parentItem())
        parentItem()->update();
}

void TZorvSelectFrame::LayOutSelectionInFrame()
{
    TZorvGroup *G = Group();
    if (!G)
        return;
    const QPointF O = PosOffset();
    const QRectF F(pos() - O, FSize);
    for (TZorvComponent *C : G->SelItems())
    {
        // A component without stored fractions would fill the whole frame.
        const TRatios R = FRatios.value(C, TRatios{0, 0, 1, 1});
        const TComSizeModes M = C->SizeModes();
        // On an axis without a size mode the component keeps its size, yet its position still
        // scales with the frame.
        const double W = M.Contains(SmHori) ? R.W * F.width() : C->Width();
        const double H = M.Contains(SmVert) ? R.H * F.height() : C->Height();
        C->SetSize(QSizeF(W, H));
        C->setPos(F.x() + R.X * F.width(), F.y() + R.Y * F.height());
    }
}

// ---- painting -----------------------------------------------------------------

void TZorvSelectFrame::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    TZorvGroup *G = Group();
    if (!G || G->SelItems().isEmpty() || FPageWorker->GetIsPreview())
        return;
    const QList<TZorvComponent *> &Sel = G->SelItems();
    const double S = Scale();
    // Drawn half a pixel inside, so the one-pixel outline stays within the frame instead of lying
    // across its edge.
    const QRectF R = QRectF(QPointF(0, 0), FSize).adjusted(0.5 / S, 0.5 / S, -0.5 / S, -0.5 / S);
    APainter->save();
    if (FIsMouseDown || FCloning || FSizing)
    {
        QColor Fill = kSelColor;
        Fill.setAlphaF(0.2);
        APainter->fillRect(R, Fill);
    }
    QColor Outline = kSelColor;
    if (Sel.size() == 1)
    {
        // The lock takes precedence over auto size when both hold. For several components the
        // outline keeps the normal colour.
        if (Sel.first()->SizeLocked())
            Outline = kHotColor;
        else if (Sel.first()->IsAutoSize())
            Outline = QColor::fromRgba(0xFF0000FF);
    }
    if (!(Sel.size() == 1 && Sel.first()->inherits("TZorvArrowBase")))
    {
        APainter->setPen(QPen(Outline, 1 / S));
        APainter->setBrush(Qt::NoBrush);
        APainter->drawRect(R);
    }
    APainter->restore();
}

// Draws the grips and the size tip in the frame's coordinates on top of the layer's own transform.
// The area it covers has to stay within OverlaySceneRect, since that is what Repaint refreshes.
void TZorvSelectFrame::PaintOverlay(QPainter &APainter)
{
    TZorvGroup *G = Group();
    if (!G || G->SelItems().isEmpty() || FPageWorker->GetIsPreview() || !isVisible())
        return;
    const QList<TZorvComponent *> &Sel = G->SelItems();
    const double S = Scale();
    APainter.setWorldTransform(sceneTransform(), true);
    // Grips are left out while moving or copying but stay during a resize.
    if (!FIsMouseDown && !FCloning)
    {
        const bool CanMove = Sel.size() > 1 || Sel.first()->CanMove();
        const double Gs = GetGripSize2();
        APainter.setRenderHint(QPainter::Antialiasing, true);
        for (int I = 0; I < GripCount; ++I)
        {
            const TGrip Gr = TGrip(I);
            if (!GripShown(Gr))
                continue;
            const bool Hot = HotFlag(Gr);
            if (!CanMove)
                continue;  // invisible grips
            APainter.setPen(QPen(QColor::fromRgba(0xFF000000), 1 / S));
            APainter.setBrush(Hot ? kHotColor : QColor(Qt::white));
            APainter.drawEllipse(GripCentre(Gr), Gs, Gs);
        }
    }
    const bool GapSizing = FGapDragging && FGaper->Mode() != gmNone;
    // The tip also shows when the pointer merely rests on the bottom right grip, and during a gap
    // drag it gives just the gap's width or height.
    if (FSizing || FHot_RB || GapSizing)
    {
        // Sizes are rounded to whole units, halves going to the even neighbour in the default
        // rounding mode: 100.5 shows as 100 and 101.5 as 102.
        const QString Text =
            GapSizing ? QString::number(qint64(std::nearbyint(FGaper->Mode() == gmHori ? FGaper->ControlSize().width()
                                                                                      : FGaper->ControlSize().height())))
                      : QStringLiteral("%1 * %2")
                            .arg(qint64(std::nearbyint(FSize.width())))
                            .arg(qint64(std::nearbyint(FSize.height())));
        QFont F = APainter.font();
        F.setPointSizeF(14 / S);
        const QFontMetricsF M(F);
        QRectF L(0, 0, M.horizontalAdvance(Text), M.height());
        L.moveCenter(QRectF(QPointF(0, 0), FSize).center());
        L.adjust(-3.5 / S, 0, 3.5 / S, 0);
        // The tip is left out when the frame has not at least 4 screen pixels to spare around it
        // on both axes.
        if (L.width() < FSize.width() - 4 / S && L.height() < FSize.height() - 4 / S)
        {
            APainter.setRenderHint(QPainter::Antialiasing, false);
            QColor Back = QColor::fromRgba(0xFF000000);
            Back.setAlphaF(0.4);
            APainter.fillRect(L.translated(0.5, 0.5), Back);
            QFont T = APainter.font();
            // Kept at 1 or more because Qt does not accept a point size of zero: a 9 point font at
            // scale 20 gives 0.45, which rounds to 0.
            T.setPointSizeF(std::max(1.0, std::nearbyint(T.pointSizeF() / S)));
            APainter.setFont(T);
            APainter.setPen(Qt::white);
            APainter.drawText(L, Qt::AlignCenter, Text);
        }
    }
}
