/*
 * Checks the popup calculations that need no page and no component: the toggle state, move-in
 * paths, command scripts, placement, closing by click and content sizes. Each test passes plain
 * rectangles and modes to a function and compares the numbers it returns. Some tests reuse one
 * input record and change a few fields between calls, so settings from earlier cases stay in force
 * and the order of the cases matters.
 */
#include <components/UZorvPopupLogic.h>

#include <gtest/gtest.h>

namespace {

TEST(PopupLogic, ThreeTogglesShowHideShow)
{
    // Apply turns a request into a definite show or hide and remembers it, so the next toggle
    // gives the opposite.
    TPopupToggleState s;
    EXPECT_FALSE(s.IsPopupShowing());
    EXPECT_EQ(s.Apply(vbToggle), vbShow);
    EXPECT_TRUE(s.IsPopupShowing());
    EXPECT_EQ(s.Apply(vbToggle), vbHide);
    EXPECT_FALSE(s.IsPopupShowing());
    EXPECT_EQ(s.Apply(vbToggle), vbShow);

    // Explicit requests update the same state, so a toggle afterwards reacts to them and not just
    // to earlier toggles.
    TPopupToggleState a, b;
    a.Apply(vbShow);
    EXPECT_EQ(a.Apply(vbToggle), vbHide) << "show then toggle hides";
    b.Apply(vbHide);
    EXPECT_EQ(b.Apply(vbToggle), vbShow) << "hide then toggle shows";
}

TEST(PopupLogic, MoveInEntriesStartOutsideAndEndFlushWithTheEdge)
{
    const QSizeF root(360, 640);
    const QRectF content(30, 100, 300, 200);
    struct Row
    {
        TPopupPanelAniType_Mobile Kind;
        QPointF End;
    } rows[] = {
        {aniMoveUp, QPointF(30, 640 - 200)},
        {aniMoveDown, QPointF(30, 0)},
        {aniMoveLeft, QPointF(360 - 300, 100)},
        {aniMoveRight, QPointF(0, 100)},
    };
    for (const Row &r : rows) {
        const TPopupMoveIn m = PopupMoveIn(r.Kind, content, root);
        // Start plus offset must put the content against the edge it moves to. For aniMoveUp it
        // starts at (30, 640), just below the root, and moves by -200 to (30, 440).
        EXPECT_EQ(m.Start + m.Offset, r.End) << r.Kind;
    }
    EXPECT_EQ(PopupMoveIn(aniMoveUp, content, root).Start, QPointF(30, 640)) << "starts at the root height";
}

TEST(PopupLogic, ScriptsOfTheEntryKinds)
{
    TPopupScriptInput in;
    in.Content = QRectF(30, 100, 300, 200);
    in.Root = QSizeF(360, 640);
    in.AniDuration = 300;
    in.DelayBeforePopup = 500;
    in.AniTypeMobile = aniZoomIn;
    const auto zoom = BuildPopupScript(in);
    // One backdrop command comes first, followed by three for the content: scale to 0, make
    // visible, scale to 1. Shrinking before showing keeps the content from flashing up at full
    // size.
    ASSERT_EQ(zoom.size(), 4);
    EXPECT_TRUE(zoom[0].IsBackdrop);
    EXPECT_EQ(zoom[0].Params["AniInterpolation"].toInt(), int(aiNone)) << "no fade by default";
    EXPECT_EQ(zoom[1].CommandName, "Scale");
    EXPECT_TRUE(zoom[1].InSequence);
    // The delay sits on the first content command; as the commands run in sequence, the later ones
    // wait with it.
    EXPECT_EQ(zoom[1].Params["Delay"].toFloat(), 500);
    EXPECT_EQ(zoom[1].Params["ToScaleX"].toInt(), 0);
    EXPECT_EQ(zoom[1].Params["AniInterpolation"].toInt(), int(aiNone));
    EXPECT_EQ(zoom[2].CommandName, "Change Visibility");
    EXPECT_EQ(zoom[3].Params["ToScaleX"].toInt(), 1);
    EXPECT_EQ(zoom[3].Params["AniDuration"].toInt(), 300);
    EXPECT_EQ(zoom[3].Params["AniInterpolation"].toInt(), int(aiLinear));

    // The zoom setting is still in place, yet hiding ignores it and needs one command each for
    // backdrop and content.
    in.Visibility = vbHide;
    in.IsBackgroundFade = true;
    const auto hide = BuildPopupScript(in);
    ASSERT_EQ(hide.size(), 2) << "hiding is one unanimated command";
    EXPECT_EQ(hide[0].Params["AniInterpolation"].toInt(), int(aiLinear)) << "only the backdrop fades";
    EXPECT_EQ(hide[1].Params["AniInterpolation"].toInt(), int(aiNone));
    EXPECT_EQ(hide[1].Params["Value"].toInt(), int(vbHide));

    in.Visibility = vbShow;
    in.AniTypeMobile = aniMoveUp;
    const auto up = BuildPopupScript(in);
    ASSERT_EQ(up.size(), 4);
    // The content is first placed at y = 640, out of sight, and after being shown moves by -200,
    // its own height.
    EXPECT_EQ(up[1].Params["ToY"].toFloat(), 640);
    EXPECT_EQ(up[3].Params["ByY"].toFloat(), -200);

    // Off mobile the other animation type counts, so the mobile setting left from the previous
    // case has no effect.
    in.IsMobile = false;
    in.AniType = dnNone;
    const auto plain = BuildPopupScript(in);
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain[1].Params["AniInterpolation"].toInt(), int(aiNone));

    in.IsSlidingDrawer = true;
    in.DrawerDirection = sdRight;
    const auto drawer = BuildPopupScript(in);
    ASSERT_EQ(drawer.size(), 4);
    // The drawer slides although the type is still dnNone: it starts at the right edge, 360, and
    // moves by its width to 360 - 300 = 60.
    EXPECT_EQ(drawer[3].Params["FromX"].toFloat(), 360);
    EXPECT_EQ(drawer[3].Params["ByX"].toFloat(), -300);
    EXPECT_EQ(drawer[3].Params["AniDuration"].toInt(), 200) << "the drawer always slides in 200 ms";
}

TEST(PopupLogic, Placement)
{
    TPopupPlacementInput in;
    in.Content = QRectF(10, 20, 100, 51);
    in.Screen = QSizeF(360, 640);
    in.Source = QRectF(50, 300, 80, 40);
    in.Margin = 8;
    EXPECT_EQ(CalcPopupPosition(in), QPointF(10, 20)) << "free stays";
    in.Policy = ppScreenFix;
    // (360 - 100) / 2 = 130 and (640 - 51) / 2 = 294.5; the odd height shows that nothing is
    // rounded.
    EXPECT_EQ(CalcPopupPosition(in), QPointF(130, 294.5)) << "centre: the halves may be fractional";
    in.ScreenMode = psTop;
    EXPECT_EQ(CalcPopupPosition(in), QPointF(10, 8));
    in.ScreenMode = psBottom;
    EXPECT_EQ(CalcPopupPosition(in), QPointF(10, 640 - 8 - 51));
    in.Policy = ppSourceCom;
    // Next to the source one axis changes and the other keeps the content's own value. Below, y is
    // 300 + 40 + 8 = 348; at the left, x is 50 - 8 - 100 = -58, so this policy does not pull the
    // popup back onto the screen.
    struct Row { TPopupPositoinComMode Mode; QPointF Pos; } rows[] = {
        {pcTop, {10, 300 - 8 - 51}}, {pcBottom, {10, 348}}, {pcLeft, {50 - 8 - 100, 20}}, {pcRight, {138, 20}}};
    for (const Row &r : rows) {
        in.ComMode = r.Mode;
        EXPECT_EQ(CalcPopupPosition(in), r.Pos) << r.Mode;
    }
    // A free popup on a scrolled mobile page.
    in.Policy = ppFree;
    in.IsMobile = in.HasClipArea = in.ClipAreaHoldsSource = true;
    in.ClipAreaScrollY = 15;
    // The scroll offset is taken off the content's position: 20 - 15 = 5.
    EXPECT_EQ(CalcPopupPosition(in), QPointF(10, 5));
    in.ClipAreaHoldsSource = false;
    in.Content = QRectF(0, 620, 100, 51);
    // At y = 620 the popup would end at 671, below the 640 high screen, so it moves up until its
    // bottom edge fits.
    EXPECT_EQ(CalcPopupPosition(in).y(), 640 - 51);
    in.Content = QRectF(0, 620, 100, 700);
    // Content taller than the screen would end up at 640 - 700 = -60; the top edge takes
    // precedence and stays at 0.
    EXPECT_EQ(CalcPopupPosition(in).y(), 0);
}

TEST(PopupLogic, CloseByClickAreas)
{
    const QRectF popup(0, 0, 360, 640), content(30, 100, 300, 200), editor(0, 0, 360, 500);
    const QPointF inside(50, 150), outside(10, 10);
    // The area and the mode go together: the area is computed for a mode and then passed with that
    // same mode to the click check.
    const QRectF out = PopupCloseArea(cmClickOutSizeArea, popup, content, editor);
    EXPECT_FALSE(IsCloseByClick(cmClickOutSizeArea, out, inside));
    EXPECT_TRUE(IsCloseByClick(cmClickOutSizeArea, out, outside));
    EXPECT_TRUE(IsCloseByClick(cmClickAllArea, PopupCloseArea(cmClickAllArea, popup, content, editor), inside));
    EXPECT_FALSE(IsCloseByClick(cmNone, PopupCloseArea(cmNone, popup, content, editor), outside));
}

TEST(PopupLogic, ContentSizes)
{
    EXPECT_EQ(AlertWindowContentSize(QSizeF(360, 640), false), QSizeF(240, 156));
    // A landscape page with the flag set gives the same size as the portrait page with its sides
    // swapped.
    EXPECT_EQ(AlertWindowContentSize(QSizeF(640, 360), true), QSizeF(240, 156));
    EXPECT_EQ(SlidingDrawerContentSize(QSizeF(360, 640)), QSizeF(288, 640));
    EXPECT_EQ(CentredContentPos(QSizeF(360, 640), QSizeF(300, 200)), QPointF(30, 220));
}

} // namespace
