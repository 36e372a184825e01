/*
 * Paints pages and components of the live page editor into images. Both page painters save the
 * editor's state, change flags, visibility, shell or preview mode, work out the picture's
 * rectangle, render the scene and put the editor back. TExportEditorState carries that saved state
 * and also restores it on destruction, so early returns are covered, but a component has to be
 * kept before it is first changed. SnapBitmapWithImg measures top-level components and caps the
 * picture's size; SnapBitmapWithExport paints the preview's look, reports an offset and can leave
 * components out. Since they work on the editor's own items, two shots of one editor must not
 * overlap.
 */
#include "UZorvPageworkerExportBitmapUtil.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <editor/UUserLibTransfer.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvShellFrame.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/UZorvaneOptions.h>

#include <QGraphicsScene>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Limit in pixels for either side in SnapBitmapWithImg, which lowers the scale to stay within it.
constexpr double MaxPictureSide = 6000;
constexpr quint32 BorderColor = 0xFF303030;

bool IsPhoneLike(TZorvPlatform P) { return P == MtMobile || P == MtPad || P == MtDesktop; }

bool IsHotspot(const TZorvComponent *C) { return C->TypeID() == QLatin1String("HotSpot"); }

bool IsInvisual(const TZorvComponent *C) { return TZorvFactory::IsInvisualInteractiveCom(C->TypeID()); }

// Visits a component before its children, which is the order TExportEditorState::Restore counts
// on. The group passed in is not visited itself, and a null group is an empty one.
void ForEachBelow(TZorvGroupBase *AGroup, const std::function<void(TZorvComponent *)> &AProc)
{
    if (!AGroup)
        return;
    for (TZorvComponent *c : AGroup->Items()) {
        AProc(c);
        if (auto *g = qobject_cast<TZorvGroupBase *>(c))
            ForEachBelow(g, AProc);
    }
}

void SetFlags(TZorvComponent *C, bool AVisible)
{
    C->SetLinkFlagVisible(AVisible);
    C->SetInteractiveFlagVisible(AVisible);
    C->SetRemarkFlagVisible(AVisible);
}

/** The area the editor control covers: the device frame when there is one, else the page. */
QRectF EditorSceneRect(TZorvPageWorker &W)
{
    if (QGraphicsItem *f = W.ShellFrame())
        return f->sceneBoundingRect();
    return W.Content()->sceneBoundingRect();
}

QSizeF EditorSize(TZorvPageWorker &W) { return EditorSceneRect(W).size(); }

// Null when there is no frame or it is of another type, so callers test the result.
TZorvShellFrame *Frame(TZorvPageWorker &W) { return dynamic_cast<TZorvShellFrame *>(W.ShellFrame()); }

/**
 * Paints the scene region ASource onto ATarget: the page's components and,
 * when asked, the frame and the page's own background; never the editing aids
 * (selection, marquee, bezel cover, rotate button) that live beside them.
 */
void RenderScene(TZorvPageWorker &W, QPainter &APainter, const QRectF &ATarget, const QRectF &ASource, bool APaintFrame,
                 bool APaintPageBackground)
{
    QGraphicsScene *scene = W.Scene();
    TZorvPageWorkerContent *content = W.Content();
    QGraphicsItem *frame = W.ShellFrame();
    // Holds only what was visible on entry; showing everything again at the end would bring up
    // aids that were hidden before.
    QList<QGraphicsItem *> hidden;
    auto hide = [&hidden](QGraphicsItem *AItem) {
        if (AItem->isVisible()) {
            AItem->setVisible(false);
            hidden << AItem;
        }
    };
    for (QGraphicsItem *child : content->childItems())
        if (child != W.RootGroup())
            hide(child);
    if (frame)
        for (QGraphicsItem *child : frame->childItems())
            if (child != content)
                hide(child);
    // Top-level items are enough, because hiding an item hides its children with it.
    for (QGraphicsItem *item : scene->items())
        if (!item->parentItem() && item != frame && item != content)
            hide(item);
    // The page can sit inside the frame, so hiding the frame would hide the page as well. This
    // flag drops only an item's own painting and leaves its children painted. The old values are
    // read first because either item may already have it set.
    const bool frameNoContents = frame && frame->flags().testFlag(QGraphicsItem::ItemHasNoContents);
    const bool contentNoContents = content->flags().testFlag(QGraphicsItem::ItemHasNoContents);
    if (frame && !APaintFrame)
        frame->setFlag(QGraphicsItem::ItemHasNoContents, true);
    if (!APaintPageBackground)
        content->setFlag(QGraphicsItem::ItemHasNoContents, true);
    try {
        APainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        // The source is stretched to fill the target exactly, so the picture's scale is the ratio
        // of the two rectangles. Callers have to pass them in the same proportion or the page is
        // distorted.
        scene->render(&APainter, ATarget, ASource, Qt::IgnoreAspectRatio);
    } catch (...) {
        // The same steps as after a good render: without them a failed one would leave the editor
        // with its frame, page background or selection aids missing.
        if (frame)
            frame->setFlag(QGraphicsItem::ItemHasNoContents, frameNoContents);
        content->setFlag(QGraphicsItem::ItemHasNoContents, contentNoContents);
        for (QGraphicsItem *i : hidden)
            i->setVisible(true);
        throw;
    }
    if (frame)
        frame->setFlag(QGraphicsItem::ItemHasNoContents, frameNoContents);
    content->setFlag(QGraphicsItem::ItemHasNoContents, contentNoContents);
    for (QGraphicsItem *i : hidden)
        i->setVisible(true);
}

/** The frame item alone (no page inside it) into ATarget. */
void PaintFrame(TZorvPageWorker &W, QPainter &APainter, const QRectF &ATarget)
{
    QGraphicsItem *frame = W.ShellFrame();
    if (!frame)
        return;
    const QRectF r = frame->boundingRect();
    // An empty frame would make the scale below divide by zero.
    if (r.isEmpty())
        return;
    APainter.save();
    APainter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Read from the last call to the first: move the frame's corner to the origin, scale, then
    // move to the target. A frame of (-10, 0, 200, 400) painted into (0, 0, 400, 800) has its
    // corner (-10, 0) land on (0, 0) and (190, 400) on (400, 800).
    APainter.translate(ATarget.topLeft());
    APainter.scale(ATarget.width() / r.width(), ATarget.height() / r.height());
    APainter.translate(-r.topLeft());
    QStyleOptionGraphicsItem option;
    // Paint is called directly, without the scene that would fill in the option, so the whole
    // frame is named as exposed.
    option.exposedRect = r;
    // The device as the preview shows it: its own pieces, not the editor's drag indicator.
    auto *shell = dynamic_cast<TZorvShellFrame *>(frame);
    if (shell)
        shell->SetPaintsAsPreview(true);
    try {
        frame->paint(&APainter, &option, nullptr);
    } catch (...) {
        if (shell)
            shell->SetPaintsAsPreview(false);
        throw;
    }
    if (shell)
        shell->SetPaintsAsPreview(false);
    APainter.restore();
}

void DrawBorder(QPainter &APainter, const QSize &ASize, double AScale)
{
    // Follows the scale but stays at least one pixel: a scale of 2.5 gives 3, and 0.4 rounds to 0
    // and is raised to 1.
    const int t = std::max(1, int(std::lround(AScale)));
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor::fromRgba(BorderColor));
    pen.setWidthF(t);
    pen.setJoinStyle(Qt::MiterJoin);
    APainter.setPen(pen);
    APainter.setBrush(Qt::NoBrush);
    // A pen paints half its width to each side of the line, so the rectangle is drawn in by half.
    // For a picture of 100 by 50 and a width of 2 it is (1, 1, 98, 48), and the stroke covers
    // exactly the outer two pixels.
    APainter.drawRect(QRectF(t / 2.0, t / 2.0, ASize.width() - t, ASize.height() - t));
    APainter.restore();
}

QImage NewPicture(QSize ASize, const TExportOptions &AOptions)
{
    QImage img(ASize, QImage::Format_ARGB32_Premultiplied);
    // QImage reports a size it cannot allocate by being null; throwing here sends the painters
    // down their restoring paths.
    if (img.isNull())
        throw std::runtime_error("The picture is too large.");
    // JPG has no transparency, so parts left unpainted come out white there.
    img.fill(AOptions.BitmapType() == BtJPG ? QColor(Qt::white) : QColor(Qt::transparent));
    return img;
}

/** What a picture side is taken as whole pixels within: a product of sizes and scales is rarely exact. */
constexpr double PixelSlack = 1e-6;

/** The valid rectangle of the page: what its top-level components cover, out to whole pixels of the
 *  picture (see SnapBitmapWithImg). */
QRectF ValidRect(TZorvPageWorker &W, const TExportOptions &O)
{
    const TZorvPlatform platform = W.ProjectPlatform();
    const QSizeF cs = W.Content()->Size();
    const QRectF grown(-1, -1, cs.width() + 2, cs.height() + 2);
    // The start values are inside out, so with no component counted the width is negative and the
    // result empty. Right and bottom start at 0, so the rectangle reaches at least to the page's
    // origin: a lone component from -50 to -10 gives the range -50 to 0.
    double l = 10000, t = 10000, r = 0, b = 0;
    for (TZorvComponent *c : W.RootGroup()->Items()) {
        // Hidden by design, a component is not in the picture and takes no room in it.
        if (IsInvisual(c) || IsHotspot(c) || !c->IsShow())
            continue;
        if (c->IsCommentCom() && !O.IsIncludeCommentComs)
            continue;
        const QRectF v = c->GetValidBound();
        // Beyond the page of a device only what the options take counts.
        if (IsPhoneLike(platform) && !grown.contains(v)
            && !(c->IsCommentCom() ? O.IsIncludeOverBoundsCommentComs : O.IsIncludeOverBoundsComs))
            continue;
        l = std::min(l, v.left());
        t = std::min(t, v.top());
        r = std::max(r, v.right());
        b = std::max(b, v.bottom());
    }
    if (r - l <= 0 || b - t <= 0)
        return QRectF();
    // Out to whole pixels of the picture: a fractional edge cut at its pixel would take off the
    // part of the outermost border lying in that pixel.
    const double s = O.Scale > 0 ? O.Scale : 1;
    // At scale 1.5 a left edge at 10.2 is pixel 15.3, goes down to 15 and gives 10. A right edge
    // at 20 may come out a hair above 30; the slack keeps it at 30 where a plain ceil would add a
    // pixel column.
    const auto down = [s](double v) { return std::floor(v * s + PixelSlack) / s; };
    const auto up = [s](double v) { return std::ceil(v * s - PixelSlack) / s; };
    return QRectF(QPointF(down(l), down(t)), QPointF(up(r), up(b)));
}

} // namespace

// ---- the editor's state -------------------------------------------------------------

TExportEditorState::TExportEditorState(TZorvPageWorker &AWorker) : FWorker(AWorker)
{
    if (TZorvShellFrame *f = Frame(AWorker)) {
        FGrid = f->IsShowGrid();
        FShellOS = f->ShellOS();
        FShellDrawMode = f->ShellDrawModel();
    }
    FClip = AWorker.Content()->flags().testFlag(QGraphicsItem::ItemClipsChildrenToShape);
    if (AWorker.RootGroup())
        FDrawNoShow = AWorker.RootGroup()->IsDrawNoShowState();
    if (QGraphicsItem *b = AWorker.RotateButton())
        FRotateVisible = b->isVisible();
    FPreview = AWorker.GetIsPreview();
    FBackground = AWorker.Content()->BackgroundColor();
}

TExportEditorState::~TExportEditorState() { Restore(); }

void TExportEditorState::Keep(TZorvComponent *ACom)
{
    if (!ACom)
        return;
    // The first record wins. The painters and PrepareGroupForExport keep the same component more
    // than once, and a later record would hold the changed values as if they were the editor's
    // own.
    for (const TKept &k : FKept)
        if (k.Com == ACom)
            return;
    auto *panel = qobject_cast<TZorvPanelGroupBase *>(ACom);
    // The border value of a component that is no panel is a filler; Restore reads it only for
    // panels.
    FKept.append({ACom, ACom->isVisible(), ACom->LinkFlagVisible(), ACom->InteractiveFlagVisible(),
                  ACom->RemarkFlagVisible(), panel ? panel->VirtualBorderVisible() : true, ACom->opacity()});
}

void TExportEditorState::ApplyShell(TShellOS AShellOS, TShellDrawMode ADrawMode)
{
    TZorvShellFrame *f = Frame(FWorker);
    if (!f || !IsShellDevicePlatform(f->ProjectPlatform()))
        return;
    // The shell is rebuilt only when it differs, and the mark tells Restore that there is one to
    // put back.
    if (f->ShellOS() != AShellOS || f->ShellDrawModel() != ADrawMode) {
        FShellApplied = true;
        f->UpdateShellFace(f->ContentSize().toSize(), f->ScreenOrientation(), f->ScreenOrientation(), AShellOS,
                           ADrawMode);
    }
    // Pictures included: the shot is painted before the frame's deferred picture step.
    f->FlushShellChanges();
}

void TExportEditorState::Restore()
{
    // The painters restore explicitly and the destructor calls this again. The second call has to
    // do nothing, or it would undo changes made to the editor in between. One object therefore
    // serves one shot.
    if (FRestored)
        return;
    FRestored = true;
    // Preview mode first: leaving it shows comment components again, which the kept values then correct.
    if (FWorker.GetIsPreview() != FPreview)
        FWorker.SetIsPreview(FPreview);
    // After the preview mode, which sets a shell of its own on device pages; the page is placed in
    // the editor's shell again at once, not at the frame's deferred step.
    if (TZorvShellFrame *f = Frame(FWorker)) {
        if (FShellApplied && (f->ShellOS() != FShellOS || f->ShellDrawModel() != FShellDrawMode))
            f->UpdateShellFace(f->ContentSize().toSize(), f->ScreenOrientation(), f->ScreenOrientation(), FShellOS,
                               FShellDrawMode);
        if (FShellApplied)
            f->FlushShellChanges();
    }
    // Last kept first, so children get their values before their parents. A child set visible
    // under a hidden parent appears when the parent does, while one set hidden stays hidden when
    // its parent is shown.
    for (auto it = FKept.crbegin(); it != FKept.crend(); ++it) {
        TZorvComponent *c = it->Com.data();
        if (!c)
            continue;
        c->setVisible(it->Visible);
        c->setOpacity(it->Opacity);
        c->SetLinkFlagVisible(it->LinkFlag);
        c->SetInteractiveFlagVisible(it->InteractiveFlag);
        c->SetRemarkFlagVisible(it->RemarkFlag);
        if (auto *panel = qobject_cast<TZorvPanelGroupBase *>(c))
            panel->SetVirtualBorderVisible(it->VirtualBorder);
    }
    if (TZorvShellFrame *f = Frame(FWorker))
        f->SetIsShowGrid(FGrid);
    FWorker.Content()->setFlag(QGraphicsItem::ItemClipsChildrenToShape, FClip);
    if (FWorker.RootGroup())
        FWorker.RootGroup()->SetIsDrawNoShowState(FDrawNoShow);
    if (QGraphicsItem *b = FWorker.RotateButton())
        b->setVisible(FRotateVisible);
    // A transparent shot replaces the page's colour with a clear one, so it has to be set back on
    // the page itself.
    FWorker.Content()->SetBackgroundColor(FBackground);
}

// When preview is not wanted or is already on, no state is made and there is nothing to undo.
// Otherwise the components are kept before the switch, because the mode itself changes what is
// visible, and the kept state leaves the mode again when it is destroyed.
TExportPreviewScope::TExportPreviewScope(TZorvPageWorker &AWorker, bool AWanted)
{
    if (!AWanted || AWorker.GetIsPreview())
        return;
    FState = std::make_unique<TExportEditorState>(AWorker);
    ForEachBelow(AWorker.RootGroup(), [this](TZorvComponent *c) { FState->Keep(c); });
    AWorker.SetIsPreview(true);
}

// ---- components ---------------------------------------------------------------------

QImage TExportBitmapUtil::SnapBitmap(TZorvComponent *AControl, double AScale)
{
    if (!AControl || AScale <= 0)
        return QImage();
    try {
        // The flag marks are editing aids and not part of the picture, so they are noted, turned
        // off for the shot and set back one by one.
        const bool link = AControl->LinkFlagVisible(), inter = AControl->InteractiveFlagVisible(),
                   remark = AControl->RemarkFlagVisible();
        SetFlags(AControl, false);
        QImage img = SnapComponentsBitmap({AControl}, false, AScale);
        AControl->SetLinkFlagVisible(link);
        AControl->SetInteractiveFlagVisible(inter);
        AControl->SetRemarkFlagVisible(remark);
        return img;
    } catch (...) {
        return QImage();
    }
}

// Null entries are dropped. Components without a look of their own are dropped only when asked,
// and the picture is at scale 1.
QImage TExportBitmapUtil::SnapBitmap(const QList<TZorvComponent *> &AControls, bool AIgnoreInVisibleComs)
{
    QList<TZorvComponent *> coms;
    for (TZorvComponent *c : AControls)
        if (c && (!AIgnoreInVisibleComs || !IsInvisual(c)))
            coms << c;
    return SnapComponentsBitmap(coms, AIgnoreInVisibleComs, 1.0);
}

std::unique_ptr<TZorvComSnapBmpData> TExportBitmapUtil::SnapComBmpData(TZorvComponent *ACom, double AScale)
{
    if (!ACom || !ACom->IsCommentCom())
        return nullptr;
    // The position is the one within the component's parent.
    return std::make_unique<TZorvComSnapBmpData>(SnapBitmap(ACom, AScale), ACom->pos());
}

QImage TExportBitmapUtil::SnapPageworkerBitmap(TZorvPageWorker &APageWorker, QSize ABitmapSize)
{
    if (ABitmapSize.isEmpty())
        return QImage();
    QImage img(ABitmapSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // Only the child widgets are drawn, without the window background, so uncovered parts stay
    // transparent. Nothing is scaled: the bitmap's size decides how much of the editor fits in.
    // The cast selects QWidget's own render.
    static_cast<QWidget &>(APageWorker).render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

void TExportBitmapUtil::ChangeAdditionalVisible(TZorvGroupBase *AGroup, bool AVisible)
{
    // Showing needs both the caller's wish and the user's option; hiding happens whatever the
    // option says.
    const bool show = AVisible && GetAppOption()->Worker()->IsShowComLinkFlag;
    ForEachBelow(AGroup, [show](TZorvComponent *c) { SetFlags(c, show); });
}

// With AValue false it prepares the group and those nested in it; with true it restores everything
// the state holds, not just this group.
void TExportBitmapUtil::PrepareGroupForExport(TZorvPageWorker &AWorker, TZorvGroupBase *AGroup, bool AValue,
                                              const TExportOptions &AOptions, TExportEditorState &AState)
{
    if (!AGroup)
        return;
    if (AValue) {
        AState.Restore();
        return;
    }
    if (QGraphicsItem *b = AWorker.RotateButton())
        b->setVisible(false);
    const QSizeF cs = AWorker.Content()->Size();
    // One unit of slack at the right and bottom only: on a page 100 wide a comment ending at 101
    // stays, one ending at 102 or starting at -1 is hidden.
    const QRectF page(0, 0, cs.width() + 1, cs.height() + 1);
    // A component's bound is relative to its parent, so only those directly in the root group can
    // be compared with the page.
    const bool root = AGroup == AWorker.RootGroup();
    // The HTML package shows a page as the preview first draws it: what the preview hides (a
    // closed popup's panel, its backdrop) stays hidden.
    const bool asPreviewShows = AOptions.UseType == UsHtml;
    for (TZorvComponent *c : AGroup->Items()) {
        AState.Keep(c);
        SetFlags(c, false);
        if (!asPreviewShows)
            c->setVisible(true);
        // Has to follow the general showing above, which would otherwise bring the comment back.
        // Its children need no preparing, as they are hidden with it.
        if (!AOptions.IsIncludeCommentComs && c->IsCommentCom()) {
            c->setVisible(false);
            continue;
        }
        if (AOptions.IsIncludeOverBoundsCommentComs)
            c->setOpacity(1);
        else if (root && c->IsCommentCom() && !page.contains(c->GetValidBound()))
            c->setVisible(false);
        if (auto *g = qobject_cast<TZorvGroupBase *>(c))
            PrepareGroupForExport(AWorker, g, false, AOptions, AState);
    }
}

// ---- page pictures ------------------------------------------------------------------

QImage TExportBitmapUtil::SnapBitmapWithImg(TZorvPageWorker &APageWorker, const TExportOptions &AOptions)
{
    // For callers that do not need to know whether the scale was lowered.
    double used = 0;
    return SnapBitmapWithImg(APageWorker, AOptions, used);
}

// Lays the picture out in page units first and scales only when painting. C is the page's area
// within the picture, O_ the whole picture, of which only the size is used, and S the device
// frame. Each platform sets these in its own way; the painting below is common to them. AImgScale
// gets the scale really used and is left untouched when a null image is returned.
QImage TExportBitmapUtil::SnapBitmapWithImg(TZorvPageWorker &W, const TExportOptions &O, double &AImgScale)
{
    TZorvRootGroup *rootGroup = W.RootGroup();
    if (!rootGroup)
        return QImage();
    const TZorvPlatform platform = W.ProjectPlatform();
    const bool phoneLike = IsPhoneLike(platform);
    const bool withShell = O.IsIncludeDeviceShell && phoneLike && W.ShellFrame();
    TExportEditorState state(W);
    // The shot's shell first: its insets place the page.
    if (withShell)
        state.ApplyShell(O.ShellOS, O.ShellDrawMode);
    const QSizeF cs = W.Content()->Size();
    const QRectF V = ValidRect(W, O);
    const QMarginsF m = O.Margin;
    const QMarginsF pad = W.ShellFramePadding();
    const QSizeF editor = EditorSize(W);

    QRectF C(0, 0, cs.width(), cs.height());
    QRectF O_;
    QRectF S;
    bool pageAreaIsWhole = false;
    switch (platform) {
    case MtCustom:
        // A page of 100 by 50 with margins of 10 gives a picture of 120 by 70, with the page
        // starting at (10, 10).
        O_ = QRectF(QPointF(-m.left(), -m.top()), QPointF(C.right() + m.right(), C.bottom() + m.bottom()));
        C.translate(m.left(), m.top());
        pageAreaIsWhole = true;
        break;
    case MtBlank:
        if (O.IsExportValidRect) {
            // The page is moved so that the valid rectangle starts at the margin: with its left at
            // 30 and a margin of 10 the page starts at -20, and a component at 30 lands at 10.
            C.translate(-V.topLeft());
            C.translate(m.left(), m.top());
            O_ = V.marginsAdded(m);
        } else
            O_ = C;
        pageAreaIsWhole = true;
        break;
    case MtWeb:
        if (O.IsExportValidRect) {
            if (V.left() < 0)
                C.translate(-V.left(), 0);
            // At least as wide as the editor, widened for components beyond the left edge. With an
            // editor of 1000 and components from -40 to 900 the width is 1040 and the page starts
            // at 40. The side margins play no part here.
            const double width = std::max(V.right(), editor.width()) - std::min(V.left(), 0.0);
            const double height = V.bottom() + m.top() + m.bottom();
            O_ = QRectF(0, 0, width, height);
            C.translate(0, m.top());
        } else
            O_ = C;
        pageAreaIsWhole = true;
        break;
    default: {
        double right, bottom, leftExtra, topExtra;
        const double pl = std::trunc(pad.left()), pt = std::trunc(pad.top());
        if (withShell) {
            S = QRectF(QPointF(0, 0), editor);
            C.translate(pl, pt);
            right = std::max(pl + V.right(), S.right());
            bottom = std::max(pt + V.bottom(), S.bottom());
            // Room is added only for what reaches the frame's outer edge. With an inset of 20, a
            // component at -50 adds 50, while one at -10 still lies within the bezel and adds
            // nothing.
            leftExtra = V.left() + pad.left() <= 0 ? V.left() : 0;
            topExtra = V.top() + pad.top() <= 0 ? V.top() : 0;
        } else {
            right = std::max(C.right(), V.right());
            bottom = std::max(C.bottom(), V.bottom());
            leftExtra = std::min(V.left(), 0.0);
            topExtra = std::min(V.top(), 0.0);
        }
        O_ = QRectF(0, 0, right - leftExtra, bottom - topExtra);
        if (V.left() < 0)
            C.translate(-V.left(), 0);
        if (platform == MtDesktop && V.top() < 0)
            C.translate(0, -V.top());
        if (withShell) {
            // The page may just have been moved to make room on its left; the frame is placed one
            // inset before it again, so the page stays in the frame's opening.
            S.moveLeft(std::trunc(C.left() - pad.left()));
            if (platform == MtDesktop)
                S.moveTop(std::trunc(C.top() - pad.top()));
        }
        break;
    }
    }
    const QPointF P = C.topLeft();
    double s = O.Scale;
    const quint32 pageColor = W.Content()->BackgroundColor();

    if ((O_.width() <= 0 || O_.height() <= 0) && (platform == MtWeb || platform == MtBlank)) {
        // An empty page: nothing to paint, a plain picture of the page's colour.
        const QSize size = platform == MtWeb
                               ? QSize(int(std::ceil(editor.width() * s)), int(std::ceil(100 * s)))
                               : QSize(100, 100);
        AImgScale = s;
        QImage img = NewPicture(size, O);
        if (O.BitmapType() != BtJPG && !O.IsTransparentBackground())
            img.fill(QColor::fromRgba(pageColor));
        return img;
    }
    if (O_.width() <= 0 || O_.height() <= 0 || s <= 0)
        return QImage();
    // One factor for both sides keeps the proportions: 8000 by 3000 at scale 1 takes the smaller
    // of 0.75 and 2 and becomes 6000 by 2250.
    if (O_.width() * s > MaxPictureSide || O_.height() * s > MaxPictureSide)
        s = std::min(MaxPictureSide / O_.width(), MaxPictureSide / O_.height());
    AImgScale = s;

    // Cut down to whole pixels, with the slack so that a product like 199.9999999 still gives 200
    // and no column is lost.
    QImage img = NewPicture(QSize(int(O_.width() * s + PixelSlack), int(O_.height() * s + PixelSlack)), O);
    try {
        rootGroup->SelNone(true);
        if (TZorvShellFrame *f = Frame(W))
            f->SetIsShowGrid(false);
        QPainter p(&img);
        if (withShell) {
            if (QGraphicsItem *b = W.RotateButton())
                b->setVisible(false);
            // The frame goes in first, the page's colour over it and the components last; another
            // order would cover the page with the device.
            PaintFrame(W, p, QRectF(S.topLeft() * s, S.size() * s));
        }
        if (!O.IsTransparentBackground()) {
            // On a device only the page's own area gets its colour, so the surroundings stay as
            // they were. On the other layouts the colour fills the margins as well.
            const QRectF area = pageAreaIsWhole ? QRectF(QPointF(0, 0), O_.size()) : C;
            p.fillRect(QRectF(area.topLeft() * s, area.size() * s), QColor::fromRgba(pageColor));
        }
        // Prepare: no panel borders, hotspots or indicator flags, hidden components not drawn. A
        // component hidden by design is left out as the preview leaves it out: the editor's mark
        // for it (a dashed box) is no part of a picture.
        QList<TZorvComponent *> items;
        ForEachBelow(rootGroup, [&](TZorvComponent *c) {
            state.Keep(c);
            SetFlags(c, false);
            if (auto *panel = qobject_cast<TZorvPanelGroupBase *>(c))
                panel->SetVirtualBorderVisible(false);
            if (IsHotspot(c) || !c->IsShow())
                c->setVisible(false);
        });
        rootGroup->SetIsDrawNoShowState(false);
        // The list gathers what is left to paint at the top level. It has to be built after the
        // hiding above, since it takes only components that are still visible.
        for (TZorvComponent *c : rootGroup->Items()) {
            c->SetIsSelected(false);
            c->SetIsHovered(false);
            if (IsInvisual(c) || IsHotspot(c) || (c->IsCommentCom() && !O.IsIncludeCommentComs))
                c->setVisible(false);
            else if (c->isVisible())
                items << c;
        }
        const QRectF target(0, 0, O_.width() * s, O_.height() * s);
        // The region starts as far before the page as the page starts within the picture. With the
        // page at (300, 200) in the scene and at (10, 10) in the picture, it starts at (290, 190).
        // Its size is unscaled, so rendering it into the target applies the scale.
        const QRectF source(W.Content()->scenePos() - P, O_.size());
        if (!withShell) {
            // With clipping on, components reaching beyond the page would be cut off even though
            // the picture has room for them.
            W.Content()->setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
            RenderScene(W, p, target, source, false, false);
        } else {
            // Runs of page components are painted clipped to the page, comment components alone and
            // unclipped: the device's bezel hides what lies beyond the page, but not the comments.
            for (TZorvComponent *c : items)
                c->setVisible(false);
            qsizetype i = 0;
            // For components A, B, a comment N and D, this makes three renders: A with B clipped,
            // N unclipped, D clipped. Each goes over the ones before it, so the list order is kept
            // in the picture. Every run is hidden again afterwards, or the next render would paint
            // it twice.
            while (i < items.size()) {
                const bool comment = items[i]->IsCommentCom();
                qsizetype j = i + 1;
                if (!comment)
                    while (j < items.size() && !items[j]->IsCommentCom())
                        ++j;
                for (qsizetype k = i; k < j; ++k)
                    items[k]->setVisible(true);
                W.Content()->setFlag(QGraphicsItem::ItemClipsChildrenToShape, !comment);
                RenderScene(W, p, target, source, false, false);
                for (qsizetype k = i; k < j; ++k)
                    items[k]->setVisible(false);
                i = j;
            }
        }
        if (O.IsIncludeBorderLine)
            DrawBorder(p, img.size(), s);
        p.end();
    } catch (...) {
        state.Restore();
        throw;
    }
    state.Restore();
    return img;
}

// Works in page units: w and h are the picture's size, and R is where the editor or the page lies
// in it. AOffset returns the page point taken as the picture's corner, which callers subtract to
// place components on it. Unlike SnapBitmapWithImg it uses the scale as given, without lowering it
// for large pictures, and returns a null image for a scale of zero or less.
QImage TExportBitmapUtil::SnapBitmapWithExport(TZorvPageWorker &W, const TExportOptions &O, QPointF &AOffset,
                                               const QList<TZorvComponent *> &ALeftOut)
{
    TZorvRootGroup *rootGroup = W.RootGroup();
    if (!rootGroup)
        return QImage();
    const TZorvPlatform platform = W.ProjectPlatform();
    const bool phoneLike = IsPhoneLike(platform);
    const double p = O.Scale;
    if (p <= 0)
        return QImage();
    const bool withShell = O.IsIncludeDeviceShell && W.ShellFrame();
    TExportEditorState state(W);
    // Kept before the preview's look changes them, so the editor gets its own back.
    ForEachBelow(rootGroup, [&state](TZorvComponent *c) { state.Keep(c); });
    // The preview's look and then the shot's shell: both before the frame's insets are read.
    if (!W.GetIsPreview())
        W.SetIsPreview(true);
    if (withShell)
        state.ApplyShell(O.ShellOS, O.ShellDrawMode);
    const QSizeF cs = W.Content()->Size();
    const QSizeF editor = EditorSize(W);
    const QMarginsF pad = W.ShellFramePadding();
    const bool transparent = O.IsTransparentBackground();

    // U: what all components cover, groups by their children. For the HTML package only what
    // the preview draws at first: a closed popup's panel and backdrop, hidden until shown, and
    // components hidden by design are no part of the page's picture.
    const bool asPreviewShows = O.UseType == UsHtml;
    // The start values are inside out, so if nothing counts the width stays negative and the page
    // is treated as empty.
    double ul = 6000, ut = 6000, ur = -1, ub = -1;
    std::function<void(TZorvGroupBase *, QPointF)> unite = [&](TZorvGroupBase *g, QPointF off) {
        for (TZorvComponent *c : g->Items()) {
            if (asPreviewShows && (!c->isVisible() || !c->IsShow()))
                continue;
            // Bounds are relative to the group, so its corner is added on the way down: a child at
            // (10, 5) in a group at (100, 50) counts at (110, 55). A group with children counts
            // only through them; one without counts itself.
            const QRectF v = c->GetValidBound().translated(off);
            auto *cg = qobject_cast<TZorvGroupBase *>(c);
            if (cg && cg->ItemCount() > 0) {
                unite(cg, v.topLeft());
                continue;
            }
            ul = std::min(ul, v.left());
            ut = std::min(ut, v.top());
            ur = std::max(ur, v.right());
            ub = std::max(ub, v.bottom());
        }
    };
    QRectF U;
    if (rootGroup->ItemCount() > 0) {
        unite(rootGroup, QPointF());
        U = QRectF(QPointF(ul, ut), QPointF(ur, ub));
    }
    const bool uEmpty = U.width() <= 0 || U.height() <= 0;
    QPointF offset = U.topLeft();

    double w = 0, h = 0;
    QRectF R;
    bool xIsEditor = false;
    if (phoneLike) {
        if (O.IsIncludeOverBoundsComs && withShell) {
            const double pl = pad.left(), pt = pad.top();
            // To the left the picture takes the bezel or, if it reaches further, the overhang.
            // With an inset of 20, an editor of 400 and components from -50 to 300, the width is
            // 380 plus 50, and the frame starts 30 units in.
            w = std::max(editor.width() - pl, U.right()) + (U.left() < -pl ? std::abs(U.left()) : pl);
            h = std::max(editor.height() - pt, U.bottom()) + (U.top() < -pt ? std::abs(U.top()) : pt);
            R.setTopLeft(QPointF(U.left() + pl < 0 ? std::abs(U.left()) - pl : 0,
                                 U.top() + pt < 0 ? std::abs(U.top()) - pt : 0));
            offset = QPointF(-pl, -pt);
            xIsEditor = true;
            R.setSize(editor);
        } else if (O.IsIncludeOverBoundsComs) {
            // Without a frame the page itself is the base: a page 300 wide with components from
            // -50 to 320 gives 370, and the page starts at 50.
            w = std::max(cs.width(), U.right()) - std::min(U.left(), 0.0);
            h = std::max(cs.height(), U.bottom()) - std::min(U.top(), 0.0);
            R.setTopLeft(QPointF(U.left() < 0 ? std::abs(U.left()) : 0, U.top() < 0 ? std::abs(U.top()) : 0));
            // The offset began as the components' corner. If that lies inside the page nothing
            // hangs out on this side, and the picture starts at the page's edge instead.
            if (U.left() > 0)
                offset.setX(0);
            if (U.top() > 0)
                offset.setY(0);
            R.setSize(cs);
        } else if (withShell) {
            w = editor.width();
            h = editor.height();
            offset = QPointF(-pad.left(), -pad.top());
            xIsEditor = true;
            R = QRectF(0, 0, w, h);
        } else {
            w = cs.width();
            h = cs.height();
            offset = QPointF();
            R = QRectF(0, 0, w, h);
        }
    } else if (platform == MtWeb) {
        h = uEmpty ? 100 : std::max(U.bottom(), 1.0);
        // The preview shows the whole page, its colour below the last component included.
        if (asPreviewShows)
            h = std::max(h, cs.height());
        w = editor.width();
        R = QRectF(QPointF(0, 0), editor);
        offset = QPointF();
        if (O.IsIncludeCommentComs || O.IsIncludeOverBoundsComs) {
            // Components left of the page widen the picture and move the page right: with the
            // leftmost at -40 the page starts at 40 and the offset is -40.
            const double minLeft = uEmpty ? 0 : std::min(U.left(), 0.0);
            w = std::max(editor.width(), uEmpty ? 0 : U.right()) - minLeft;
            R.translate(std::abs(minLeft), 0);
            offset.setX(minLeft);
        }
        // When set, the scene paints the frame and page background itself; a transparent picture
        // takes the components alone.
        xIsEditor = !transparent;
    } else if (platform == MtBlank) {
        if (uEmpty) {
            w = h = 100;
            R.setTopLeft(QPointF());
        } else {
            w = std::max(U.width(), 1.0);
            h = std::max(U.height(), 1.0);
            // The picture is just the area covered by components: if that starts at (30, 40), the
            // page's origin falls at (-30, -40), outside the picture.
            R.setTopLeft(-U.topLeft());
        }
        R.setSize(editor);
        xIsEditor = !transparent;
    } else {
        w = cs.width();
        h = cs.height();
        R = QRectF(0, 0, w, h);
        xIsEditor = !transparent;
    }
    if (uEmpty && platform != MtBlank && platform != MtWeb)
        offset = phoneLike ? offset : QPointF();
    AOffset = offset;

    const QSize size(int(std::lround(w * p)), int(std::lround(h * p)));
    if (size.isEmpty())
        return QImage();
    QImage img = NewPicture(size, O);
    try {
        if (transparent)
            W.Content()->SetBackgroundColor(0x00FFFFFF);
        PrepareGroupForExport(W, rootGroup, false, O, state);
        // Comes after the preparation, which can make components visible again. They are kept
        // first so that the restore brings them back.
        for (TZorvComponent *c : ALeftOut) {
            state.Keep(c);
            c->setVisible(false);
        }
        rootGroup->SelNone(true);
        if (TZorvShellFrame *f = Frame(W))
            f->SetIsShowGrid(false);
        QPainter painter(&img);
        const QRectF Xscene = xIsEditor ? EditorSceneRect(W) : W.Content()->sceneBoundingRect();
        // Here the scene leaves out the page's background, so its colour is filled in by hand
        // before the components are painted.
        if (!xIsEditor && !transparent)
            painter.fillRect(QRectF(R.topLeft() * p, R.size() * p), QColor::fromRgba(W.Content()->BackgroundColor()));
        // The region is taken back from the rounded pixel size and not from w and h, so the scale
        // stays exact. A width of 100.3 at scale 2 is rounded to 201 pixels, and 100.5 units are
        // rendered into them.
        const QRectF source(Xscene.topLeft() - R.topLeft(), QSizeF(size) / p);
        RenderScene(W, painter, QRectF(QPointF(0, 0), QSizeF(size)), source, xIsEditor, xIsEditor);
        if (O.IsIncludeBorderLine)
            DrawBorder(painter, size, p);
        if (!O.Watermark.trimmed().isEmpty()) {
            painter.save();
            // From here on the text is measured in page units and grows with the picture. At scale
            // 2 a picture 800 pixels high is 400 units, so the text's box ends at 370.
            painter.scale(p, p);
            QFont font = painter.font();
            font.setPixelSize(36);
            painter.setFont(font);
            painter.setPen(QColor::fromRgba(0x88FFFFFF));
            const double textH = QFontMetricsF(font).height();
            const double bottom = size.height() / p - 30;
            painter.drawText(QRectF(30, bottom - textH, size.width() / p - 60, textH),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, O.Watermark.trimmed());
            painter.restore();
        }
        painter.end();
    } catch (const std::exception &e) {
        // Logged here and passed on, so the caller still learns of the failure. An exception of
        // another type does not come through here; the state's destructor puts the editor back in
        // that case.
        TZorvLogger::Submit(QStringLiteral("UZorvPageworkerExportBitmapUtil.SnapBitmapWithExport"), QString::fromUtf8(e.what()));
        state.Restore();
        throw;
    }
    state.Restore();
    return img;
}

QImage TExportSnapshotExporter::SnapBitmapForExport(TZorvPageWorker &AWorker, const TExportOptions &AOptions)
{
    QPointF offset;
    // The offset is dropped: with no components left out, there are no separate pictures to place
    // on this one.
    return TExportBitmapUtil::SnapBitmapWithExport(AWorker, AOptions, offset);
}
