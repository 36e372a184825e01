/*
 * Turns a popup's requests and geometry into plain values: a command list, a content position, a
 * close-by-click test and default sizes. TPopupToggleState::Apply comes first, since it reduces a
 * toggle to the vbShow or vbHide that BuildPopupScript expects. The script opens with one backdrop
 * command; the content commands after it depend on their order, as an entry by move, scale or
 * resize sets the start state, shows the content and then animates it. PopupCloseArea and
 * IsCloseByClick work as a pair and need the same mode. Only the toggle state lasts between calls.
 */
#include "UZorvPopupLogic.h"

#include <foundation/ZvValueForms.h>

#include <cmath>

namespace {

QVariantMap NoAnimation()
{
    return {{"AniInterpolation", int(aiNone)}, {"AniDuration", 200}, {"AutoReverse", false}, {"Loop", false}};
}

QVariantMap Animated(float ADuration)
{
    return {{"AniInterpolation", int(aiLinear)}, {"AniDuration", int(RoundHalfEven(ADuration))}, {"AutoReverse", false},
            {"Loop", false}};
}

// A is a copy, and a key present in both maps takes B's value. In nested calls the outermost
// right-hand map therefore has the last word.
QVariantMap Merge(QVariantMap A, const QVariantMap &B)
{
    for (auto it = B.cbegin(); it != B.cend(); ++it)
        A.insert(it.key(), it.value());
    return A;
}

TPopupScriptCommand ContentCmd(const QString &AName, bool ASequence, const QVariantMap &AParams)
{
    TPopupScriptCommand c;
    c.CommandName = AName;
    c.InSequence = ASequence;
    c.Params = AParams;
    return c;
}

TPopupScriptCommand ShowCmd()
{
    return ContentCmd("Change Visibility", false,
                      Merge(NoAnimation(), {{"ForceFromInitValue", true}, {"ForceSetVisible", true}, {"Value", int(vbShow)}}));
}

// With a root 360 wide and a content 288 wide, a right drawer is parked at x 360, shown, and slid
// by -288 to x 72; a left one goes from -288 to 0. The delay is part of the slide map, so hiding
// carries it as well.
void AddDrawerScript(const TPopupScriptInput &I, QList<TPopupScriptCommand> &AOut)
{
    const qreal w = I.Content.width(), rw = I.Root.width(), y = I.Content.y();
    const bool right = I.DrawerDirection == sdRight;
    const QVariantMap slide{{"MoveMode", 0}, {"AniInterpolation", int(aiLinear)}, {"AniDuration", 200},
                            {"Delay", I.DelayBeforePopup}, {"FromY", y}, {"ByY", 0}};
    if (I.Visibility == vbHide)
    {
        // Hiding moves the content out by its own width from where it is now; no visibility
        // command for the content follows.
        AOut << ContentCmd("Move", false, Merge(slide, {{"ValueFromCurrent", true}, {"ByX", right ? w : -w}}));
        return;
    }
    AOut << ContentCmd("Move", true,
                       Merge(NoAnimation(), {{"ValueFromCurrent", true}, {"MoveMode", 1}, {"ToX", right ? rw : -w}}));
    AOut << ShowCmd();
    AOut << ContentCmd("Move", false,
                       Merge(slide, {{"ValueFromCurrent", false}, {"FromX", right ? rw : -w}, {"ByX", right ? -w : w}}));
}

} // namespace

TCommandVisibility TPopupToggleState::Apply(TCommandVisibility ARequest)
{
    // The request is kept as it was asked, not as it is resolved below, because IsPopupShowing()
    // treats vbShow and vbToggle differently.
    FHasRequest = true;
    FLast = ARequest;
    switch (ARequest)
    {
    case vbShow:
        FIsToggled = true;
        return vbShow;
    case vbHide:
        FIsToggled = false;
        return vbHide;
    // Explicit requests set the same flag, so a toggle after vbShow hides and one after vbHide
    // shows. Toggles alone on a fresh state give show, hide, show.
    default: {
        const TCommandVisibility v = FIsToggled ? vbHide : vbShow;
        FIsToggled = !FIsToggled;
        return v;
    }
    }
}

bool TPopupToggleState::IsPopupShowing() const
{
    // FLast starts as vbShow, so without FHasRequest a popup that was never asked for would count
    // as showing.
    return FHasRequest && (FLast == vbShow || (FLast == vbToggle && FIsToggled));
}

// The content starts just outside one edge and travels by its own size, so it ends flush with that
// edge whatever its stored place on that axis. For aniMoveLeft with a root 360 wide and a content
// 300 wide, it starts at x 360 and ends at 60; aniMoveRight ends at x 0.
TPopupMoveIn PopupMoveIn(TPopupPanelAniType_Mobile AKind, const QRectF &C, const QSizeF &R)
{
    switch (AKind)
    {
    case aniMoveLeft:
        return {QPointF(R.width(), C.y()), QPointF(-C.width(), 0)};
    case aniMoveRight:
        return {QPointF(-C.width(), C.y()), QPointF(C.width(), 0)};
    case aniMoveUp:
        return {QPointF(C.x(), R.height()), QPointF(0, -C.height())};
    case aniMoveDown:
        return {QPointF(C.x(), -C.height()), QPointF(0, C.height())};
    default:
        return {C.topLeft(), QPointF(0, 0)};
    }
}

QList<TPopupScriptCommand> BuildPopupScript(const TPopupScriptInput &I)
{
    QList<TPopupScriptCommand> out;
    TPopupScriptCommand backdrop;
    backdrop.IsBackdrop = true;
    backdrop.CommandName = "Change Visibility";
    backdrop.Params = {{"ExecMode", int(emParallel)},
                       {"ForceFromInitValue", true},
                       {"ForceSetVisible", true},
                       {"Value", int(I.Visibility == vbShow ? vbShow : vbHide)},
                       {"AniInterpolation", int(I.IsBackgroundFade ? aiLinear : aiNone)}};
    out << backdrop;

    // A drawer leaves here: the animation kind and AniDuration do not affect it, though
    // IsBackgroundFade has already shaped its backdrop.
    if (I.IsSlidingDrawer)
    {
        AddDrawerScript(I, out);
        return out;
    }
    if (I.Visibility != vbShow)
    {
        // Hiding is never animated.
        out << ContentCmd("Change Visibility", false,
                          Merge(NoAnimation(), {{"ForceSetVisible", true}, {"Value", int(vbHide)}}));
        return out;
    }

    // The kind on mobile and pad, mapped onto the same table elsewhere.
    TPopupPanelAniType_Mobile kind = I.AniTypeMobile;
    // The move and expand kinds can be reached only with IsMobile set; an AniType other than fade
    // or zoom shows the content at once.
    if (!I.IsMobile)
        kind = I.AniType == dnFade ? aniFade : I.AniType == dnZoomIn ? aniZoomIn : aniNone;
    // Merged into the first content command alone, so the later steps add no delay of their own.
    const QVariantMap delay{{"Delay", I.DelayBeforePopup}};
    switch (kind)
    {
    case aniNone:
    case aniFade:
        out << ContentCmd("Change Visibility", false,
                          Merge(Merge(kind == aniFade ? Animated(I.AniDuration) : NoAnimation(), delay),
                                {{"ForceFromInitValue", true}, {"ForceSetVisible", true}, {"Value", int(vbShow)}}));
        break;
    case aniZoomIn: {
        const QVariantMap scale{{"ValueFromCurrent", true}, {"ValueMode", 1}, {"ScaleDirection", 0}};
        // Scaled to nothing before ShowCmd(), so that the content does not appear at full size
        // ahead of the zoom.
        out << ContentCmd("Scale", true, Merge(Merge(Merge(NoAnimation(), delay), scale), {{"ToScaleX", 0}, {"ToScaleY", 0}}));
        out << ShowCmd();
        out << ContentCmd("Scale", false, Merge(Merge(Animated(I.AniDuration), scale), {{"ToScaleX", 1}, {"ToScaleY", 1}}));
        break;
    }
    case aniMoveLeft:
    case aniMoveRight:
    case aniMoveUp:
    case aniMoveDown: {
        const TPopupMoveIn m = PopupMoveIn(kind, I.Content, I.Root);
        // The start place is absolute (ToX, ToY) while the entry below is relative (ByX, ByY), so
        // the entry relies on this command having run.
        out << ContentCmd("Move", true,
                          Merge(Merge(NoAnimation(), delay), {{"ValueFromCurrent", true}, {"MoveMode", 1},
                                                              {"ToX", m.Start.x()}, {"ToY", m.Start.y()}}));
        out << ShowCmd();
        out << ContentCmd("Move", false,
                          Merge(Animated(I.AniDuration), {{"ValueFromCurrent", true}, {"MoveMode", 0},
                                                          {"ByX", m.Offset.x()}, {"ByY", m.Offset.y()}}));
        break;
    }
    case aniExpandDown:
    case aniExpandRight: {
        const QVariantMap resize{{"ValueFromCurrent", true}, {"ValueMode", 1}, {"ResizeDirection", 0}};
        const bool right = kind == aniExpandRight;
        // Only the growing side starts at its minimum. A content of 300 x 400 with a minimum of 40
        // x 20 starts at 300 x 20 for aniExpandDown and at 40 x 400 for aniExpandRight.
        const QVariantMap collapsed{{"ToWidth", right ? I.ContentMinSize.width() : I.Content.width()},
                                    {"ToHeight", right ? I.Content.height() : I.ContentMinSize.height()}};
        out << ContentCmd("Resize", true, Merge(Merge(Merge(NoAnimation(), delay), resize), collapsed));
        out << ShowCmd();
        out << ContentCmd("Resize", false,
                          Merge(Merge(Animated(I.AniDuration), resize),
                                {{"ToWidth", I.Content.width()}, {"ToHeight", I.Content.height()}}));
        break;
    }
    }
    return out;
}

// An axis that the chosen policy and mode do not set keeps the content's own coordinate.
QPointF CalcPopupPosition(const TPopupPlacementInput &I)
{
    qreal x = I.Content.x(), y = I.Content.y();
    const qreal w = I.Content.width(), h = I.Content.height();
    switch (I.Policy)
    {
    case ppFree:
        if (I.IsMobile && I.HasClipArea)
        {
            // A content placed for a source inside the scroll view follows the scrolling.
            // Otherwise it is only pulled up when it overflows: at y 500 and 300 high on a screen
            // of 667 it moves to 367, and one taller than the screen stops at 0.
            if (I.ClipAreaHoldsSource)
                y -= I.ClipAreaScrollY;
            else if (y + h > I.Screen.height())
                y = std::max<qreal>(0, I.Screen.height() - h);
        }
        break;
    case ppScreenFix:
        switch (I.ScreenMode)
        {
        case psTop:
            y = I.Margin;
            break;
        case psCenter:
            // The free space is rounded before it is halved, unlike in CentredContentPos, which
            // rounds the result. Margin plays no part here.
            x = RoundHalfEven(I.Screen.width() - w) / 2;
            y = RoundHalfEven(I.Screen.height() - h) / 2;
            break;
        case psBottom:
            y = I.Screen.height() - I.Margin - h;
            break;
        }
        break;
    case ppSourceCom:
        switch (I.ComMode)
        {
        case pcTop:
            // With a source top of 100, a margin of 8 and a height of 50, y becomes 42. The result
            // is not held within the screen.
            y = I.Source.top() - I.Margin - h;
            break;
        case pcBottom:
            y = I.Source.bottom() + I.Margin;
            break;
        case pcLeft:
            x = I.Source.left() - I.Margin - w;
            break;
        case pcRight:
            x = I.Source.right() + I.Margin;
            break;
        }
        break;
    }
    return QPointF(x, y);
}

QRectF PopupCloseArea(TPopupPanelCloseByClickMode AMode, const QRectF &APopupRect, const QRectF &AContentAbs,
                      const QRectF &AEditorContentAbs)
{
    switch (AMode)
    {
    case cmClickAllArea:
        return APopupRect;
    case cmClickOutSizeArea:
        // This is the part of the content in view, where a click does not close the popup;
        // IsCloseByClick tests for points outside it. If nothing is in view the rectangle is
        // empty, and a click anywhere closes.
        return AContentAbs.intersected(AEditorContentAbs);
    default:
        return QRectF();
    }
}

bool IsCloseByClick(TPopupPanelCloseByClickMode AMode, const QRectF &ACloseArea, const QPointF &APoint)
{
    switch (AMode)
    {
    case cmClickAllArea:
        return true;
    case cmClickOutSizeArea:
        return !ACloseArea.contains(APoint);
    default:
        return false;
    }
}

QSizeF AlertWindowContentSize(const QSizeF &ARoot, bool AIsLandscape)
{
    // A root of 360 x 640, or 640 x 360 in landscape, gives 240 x 156. The height is worked out
    // from the rounded width.
    const qreal w = RoundHalfEven((AIsLandscape ? ARoot.height() : ARoot.width()) * 2 / 3);
    return QSizeF(w, RoundHalfEven(w * 0.65));
}

QSizeF SlidingDrawerContentSize(const QSizeF &ARoot)
{
    return QSizeF(RoundHalfEven(ARoot.width() * 4 / 5), ARoot.height());
}

QPointF CentredContentPos(const QSizeF &ARoot, const QSizeF &ASize)
{
    // A content larger than the root gets a negative coordinate: 400 on 360 gives -20.
    return QPointF(RoundHalfEven(ARoot.width() / 2 - ASize.width() / 2), RoundHalfEven(ARoot.height() / 2 - ASize.height() / 2));
}
