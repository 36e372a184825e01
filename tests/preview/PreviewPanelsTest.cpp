// The frames and layers around the played page, and the controller's display
// and input: options, layout per platform, keys, presses, remarks and copying.

#include "PreviewTestSupport.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <controls/UZorvPercentCombo.h>
#include <controls/ZorvColorboxs.h>
#include <panels/UZorvSimpleProject.h>
#include <panels/UZorvTreeView.h>
#include <interactions/UPreview.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariantAnimation>

using namespace ptest;

// The options are shared by the whole process. The old values are kept aside, the panel lives in
// an inner block so that it is gone before they are put back, and only then are they restored.
TEST(PreviewSidePanelTest, AlwaysShowLinkChecksAndDisablesTheHoverRowAndDisablesTheHighlightRow)
{
    TPreviewData *o = GetAppOption()->Preview();
    const bool oldLinks = o->IsPreviewDisplayLinkArea, oldHover = o->IsPreviewLinkAreaWhenHover;
    const quint32 oldColor = o->PreviewBackgroundColor;
    o->IsPreviewDisplayLinkArea = false;
    o->IsPreviewLinkAreaWhenHover = false;
    // Has to be stored before the panel is made, because making the panel is what replaces this
    // grey.
    o->PreviewBackgroundColor = 0xFF707070;
    {
        QWidget host;
        host.resize(800, 600);
        TFrame_PreviewControllerPanel panel(&host);
        EXPECT_EQ(o->PreviewBackgroundColor, 0xFFC4C4C4u) << "the old grey comes up as the new default";
        host.show();
        int changes = 0;
        panel.OnRunConfigChange = [&](QObject *) { ++changes; };
        EXPECT_TRUE(panel.Chk_ShowLinksWhenHovered->isEnabled());
        EXPECT_TRUE(panel.Chk_HintLinks->isEnabled());
        // Clicked 6 pixels from the left, on the box itself: a check box can be wider than its
        // mark and text, and a click in the empty rest does not toggle it.
        QTest::mouseClick(panel.Chk_ShowLinks, Qt::LeftButton, {}, QPoint(6, panel.Chk_ShowLinks->height() / 2));
        EXPECT_TRUE(panel.Chk_ShowLinks->isChecked());
        EXPECT_TRUE(panel.Chk_ShowLinksWhenHovered->isChecked());
        EXPECT_FALSE(panel.Chk_ShowLinksWhenHovered->isEnabled());
        EXPECT_FALSE(panel.Chk_HintLinks->isEnabled());
        EXPECT_TRUE(o->IsPreviewDisplayLinkArea);
        // One click changes two boxes, so the test asks for at least one notice and does not fix
        // the number.
        EXPECT_GE(changes, 1);
        // "Markup roll with the page" is a phone's and a tablet's only.
        EXPECT_FALSE(panel.Chk_ScrollComments->isEnabled());
        panel.SetZorvPlatform(MtMobile);
        EXPECT_TRUE(panel.Chk_ScrollComments->isEnabled());
        // With the markup switched off there is nothing left to roll, so the other box is disabled
        // even on a phone.
        QTest::mouseClick(panel.Chk_ShowCommentComs, Qt::LeftButton, {}, QPoint(6, panel.Chk_ShowCommentComs->height() / 2));
        EXPECT_FALSE(panel.Chk_ScrollComments->isEnabled());
    }
    o->IsPreviewDisplayLinkArea = oldLinks;
    o->IsPreviewLinkAreaWhenHover = oldHover;
    o->PreviewBackgroundColor = oldColor;
    o->IsPreviewDisplayCommentComs = true;
}

// Follows a colour in both directions: from the option into the box when the panel is made, and
// from a swatch or the box back into the option. Each choice must give exactly one notice.
TEST(PreviewSidePanelTest, TheColourBoxShowsTheStoredColourFollowsTheSwatchesAndSetsTheBackground)
{
    TPreviewData *o = GetAppOption()->Preview();
    const quint32 oldColor = o->PreviewBackgroundColor;
    o->PreviewBackgroundColor = 0xFF707070;
    {
        QWidget host;
        host.resize(800, 600);
        TFrame_PreviewControllerPanel panel(&host);
        host.show();
        ASSERT_NE(panel.Cbx_Color, nullptr);
        EXPECT_EQ(panel.Cbx_Color->Color(), 0xFFC4C4C4u);
        EXPECT_FALSE(panel.Cbx_Color->IsUseGradient());
        EXPECT_FALSE(panel.Cbx_Color->IsUseAlpha());
        EXPECT_FALSE(panel.Cbx_Color->ShowPicker());
        int changes = 0;
        panel.OnRunConfigChange = [&](QObject *) { ++changes; };
        QTest::mouseClick(panel.ColorSwatches.at(0), Qt::LeftButton);
        EXPECT_EQ(o->PreviewBackgroundColor, 0xFFFFFFFFu);
        EXPECT_EQ(panel.Cbx_Color->Color(), 0xFFFFFFFFu);
        // The swatch also recolours the box. That must not count as a second change, hence exactly
        // one.
        EXPECT_EQ(changes, 1);
        // A colour chosen in the box's drop-down (its commit path).
        panel.Cbx_Color->UpdateColor(panel.Cbx_Color, 0xFF336699, cmChanged, false);
        EXPECT_EQ(o->PreviewBackgroundColor, 0xFF336699u);
        EXPECT_EQ(changes, 2);
    }
    o->PreviewBackgroundColor = oldColor;
}

// Counts slides to tell a real change of state from a repeated request. FinishSlide brings a slide
// to its end, so the test does not have to wait for the animation.
TEST(PreviewPageRemarkTest, ShowingTwiceSlidesOnceHidingAHiddenRemarkDoesNothingAndTheCloseButtonHides)
{
    TPreviewData *o = GetAppOption()->Preview();
    const bool oldShown = o->IsPreviewDisplayPageRemark;
    o->IsPreviewDisplayPageRemark = true;
    {
        QWidget host;
        host.resize(800, 600);
        TFrm_PageRemark remark(&host);
        remark.InitBounds();
        host.show();
        // Hidden means parked just beyond the right edge of the 800 wide host. Slid in, the 280
        // wide remark starts at 800 - 280 = 520.
        EXPECT_EQ(remark.geometry(), QRect(800, 0, 280, 600));
        int moves = 0;
        remark.OnPositionChanged = [&](QObject *) { ++moves; };
        remark.Hide();
        EXPECT_EQ(remark.SlideCount(), 0);
        remark.Show(true);
        remark.Show(true);
        EXPECT_EQ(remark.SlideCount(), 1);
        remark.FinishSlide();
        EXPECT_EQ(remark.x(), 800 - 280);
        EXPECT_GT(moves, 0);
        // Its own close button: hidden (after the pause and the slide) and the option off.
        QTest::mouseClick(remark.CloseButton(), Qt::LeftButton);
        // The state changes before the slide out has ended. The Hide below therefore finds the
        // remark hidden already and adds no slide: the count of 2 is one slide in and one out.
        EXPECT_FALSE(remark.IsShow());
        EXPECT_FALSE(o->IsPreviewDisplayPageRemark);
        remark.Hide();
        EXPECT_EQ(remark.SlideCount(), 2);
        remark.FinishSlide();
        EXPECT_EQ(remark.x(), 800);
        EXPECT_FALSE(remark.isVisible());
        // Without animation it is at once in place.
        remark.Show(false);
        EXPECT_EQ(remark.x(), 800 - 280);
        // Showing without animation does not count as a slide, so the number stays as it was.
        EXPECT_EQ(remark.SlideCount(), 2);
    }
    o->IsPreviewDisplayPageRemark = oldShown;
}

// Checks that the bar changes its width about a fixed right edge, unless that would take it past
// the left side of the form, and that a drag is held inside the form. The position and the
// expanded state are shared options, so both are put back at the end.
TEST(PreviewNavigateBarTest, CollapsingKeepsTheRightEdgeAndDraggingStopsAtTheFormsEdges)
{
    TPreviewData *o = GetAppOption()->Preview();
    const QPoint oldPos = o->ControllerQuickToolBarPos;
    const bool oldExpanded = o->IsControllerQuickToolbarExpanded;
    o->IsControllerQuickToolbarExpanded = true;
    {
        QWidget form;
        form.resize(900, 600);
        TFrame_navigateBar bar(&form);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, zvtest::WaitCeilingMs));
        bar.move(500, 100);
        const int right = bar.geometry().right();
        QTest::mouseClick(bar.Btn_Sys, Qt::LeftButton);
        EXPECT_FALSE(bar.IsExpanded());
        EXPECT_EQ(bar.width(), TFrame_navigateBar::CollapsedWidth);
        EXPECT_EQ(bar.geometry().right(), right);
        QTest::mouseClick(bar.Btn_Sys, Qt::LeftButton);
        EXPECT_EQ(bar.width(), TFrame_navigateBar::ExpandedWidth);
        EXPECT_EQ(bar.geometry().right(), right);
        // Near the left edge it grows against X 0.
        QTest::mouseClick(bar.Btn_Sys, Qt::LeftButton);
        // With its right edge held, the wider bar would begin left of the form from here. It is
        // placed at 0 instead and the right edge gives way.
        bar.move(10, 100);
        QTest::mouseClick(bar.Btn_Sys, Qt::LeftButton);
        EXPECT_EQ(bar.x(), 0);
        EXPECT_TRUE(bar.IsExpanded());
        // Dragged by its title strip far beyond the right and bottom edges.
        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 5));
        QTest::mouseMove(&bar, QPoint(2000, 2000));
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(2000, 2000));
        // QRect's right and bottom name the last pixel inside, so a bar flush with the 900 by 600
        // form ends at 899 and 599.
        EXPECT_EQ(bar.geometry().right(), form.width() - 1);
        EXPECT_EQ(bar.geometry().bottom(), form.height() - 1);
        // The drag also stores the place where the bar came to rest, after it was held back at the
        // edges.
        EXPECT_EQ(o->ControllerQuickToolBarPos, bar.pos());
    }
    o->ControllerQuickToolBarPos = oldPos;
    o->IsControllerQuickToolbarExpanded = oldExpanded;
}

TEST(PreviewRemarkLayerTest, ALongRemarkIsCutAt400AndTheBubbleFlipsNearTheEdges)
{
    QWidget host;
    host.resize(800, 600);
    TRemarkLayer layer(&host);
    QString text;
    // Ten characters 200 times make 2000, more than a bubble limited to a height of 400 can show.
    // The last row is then "..." in place of text.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("xxxxxxxxx ");
    ASSERT_EQ(text.size(), 2000);
    layer.ShowLayer(text, 100, 100);
    EXPECT_EQ(layer.height(), 400);
    EXPECT_EQ(layer.LastRowText(), QStringLiteral("..."));
    EXPECT_EQ(layer.pos(), QPoint(100, 100));
    // The vertical position comes first: 50, 60 puts the bubble at X 60 and Y 50. The equal
    // numbers of the call above could not show that order.
    layer.ShowLayer(QStringLiteral("short"), 50, 60);
    EXPECT_TRUE(layer.LastRowText().isEmpty());
    EXPECT_EQ(layer.pos(), QPoint(60, 50));
    // Taken from the bubble with the same text, so the flipped position can be worked out
    // beforehand. At X 790 and Y 590 only 10 pixels are left on either side of an 800 by 600 host.
    const QSize s = layer.size();
    layer.ShowLayer(QStringLiteral("short"), 590, 790);
    EXPECT_EQ(layer.pos(), QPoint(790 - s.width(), 590 - s.height())) << "left of and above the pointer";
    zvtest::SaveShot(layer.grab().toImage(), QStringLiteral("remark-bubble.png"));
}

TEST(PreviewCommentLayerTest, HidingKeepsTheCommentsAttachedAndShowingBringsThemBack)
{
    // The layer's own rules over components of a page worker are in the controller's tests;
    // here the list alone.
    TPreviewCommontLayer layer;
    EXPECT_TRUE(layer.ComList().isEmpty());
    layer.HideLayer();
    EXPECT_FALSE(layer.IsVisible());
    layer.ShowLayer();
    EXPECT_TRUE(layer.IsVisible());
}

namespace {

// Gives page One what the tests below look for: a link on A, a remark with spaces around it on C,
// a markup component N and a text box TX. The platform is a parameter so that a derived fixture
// can play the same page as a phone's.
class PreviewDisplayTest : public PreviewFixture
{
protected:
    explicit PreviewDisplayTest(TZorvPlatform P = MtWeb) : PreviewFixture(P) {}
    void ShapePages() override
    {
        // The base's own components come first; SetUp relies on A and C being there beside the two
        // added here.
        PreviewFixture::ShapePages();
        AddControls(P1, pagexml::SizedControl("N", "Button", 3, 500, 20, 100, 40) +
                            pagexml::SizedControl("TX", "TextInput", 4, 500, 300, 100, 30));
    }
    void SetUp() override
    {
        PreviewFixture::SetUp();
        AddLink(QStringLiteral("A"), P2->ID());
        Com(QStringLiteral("C"))->SetRemarkText(QStringLiteral("  a remark  "));
        Com(QStringLiteral("N"))->SetIsCommentCom(true);
        static_cast<TZorvTextComponent *>(Com(QStringLiteral("TX")))->SetMultilineText(QStringLiteral("page text"));
        // The remark, the markup flag and the text were set on the components on show. Saving puts
        // them into the page, and showing it again starts the tests from what was stored.
        Worker->SavePageComsData(false);
        ASSERT_TRUE(ZvShowPageInWorkArea(Container, P1));
    }
    /** Where the page's shell lies in the viewport. */
    QRect ShellInViewport() const
    {
        // The scene's rectangle is mapped to the viewport because zoom and scrolling decide where
        // the page appears there.
        return MapWorkRect(Worker, Worker->Scene()->sceneRect(), TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport)
            .toRect();
    }
};

class PreviewMobileDisplayTest : public PreviewDisplayTest
{
protected:
    PreviewMobileDisplayTest() : PreviewDisplayTest(MtMobile) {}
};

// Sends one press and one release. With Hold, three repeats come in between, as from a key kept
// down.
void PressKey(QWidget *W, Qt::Key K, bool Hold = false)
{
    QTest::keyPress(W, K);
    if (Hold) {
        // Held: the window system repeats the press.
        for (int i = 0; i < 3; ++i) {
            // The last argument marks the event as an automatic repeat, which is how a receiver
            // can tell it from a new press. Key codes of letters are the capitals, so the text is
            // put into lower case.
            QKeyEvent repeat(QEvent::KeyPress, K, Qt::NoModifier, QString(QChar(K)).toLower(), true);
            QApplication::sendEvent(W, &repeat);
        }
    }
    QTest::keyRelease(W, K);
}

} // namespace

TEST_F(PreviewDisplayTest, AWebPageIsCentredAcrossAndLeftAtTheTop)
{
    TZorvPreviewController *c = StartPreview();
    const QRect r = ShellInViewport();
    // The page is centred in the space beside the side panel, so the panel's width counts only
    // while it is visible.
    const int left = c->LeftPanel()->isVisible() ? c->LeftPanel()->width() : 0;
    // Compares the gaps on both sides. The right edge is the last pixel inside, hence the 1: in a
    // width of 800, a page ending at 699 leaves 800 - 699 - 1 = 100. Two pixels are allowed for
    // rounding.
    EXPECT_NEAR(r.left() - left, c->width() - r.right() - 1, 2);
    EXPECT_EQ(r.top(), 0);
    zvtest::SaveShot(Form->grab().toImage(), QStringLiteral("preview-web.png"));
}

TEST_F(PreviewMobileDisplayTest, AMobilePageIsCentredBothWays)
{
    // Played at half size, to leave room above and below the page in which it can be centred.
    GetAppOption()->Preview()->PreviewScale = 0.5f;
    TZorvPreviewController *c = StartPreview();
    const QRect r = ShellInViewport();
    const int left = c->LeftPanel()->isVisible() ? c->LeftPanel()->width() : 0;
    EXPECT_NEAR(r.left() - left, c->width() - r.right() - 1, 2);
    // The same comparison of gaps, here from top to bottom. A web page stays at the top instead.
    EXPECT_NEAR(r.top(), c->height() - r.bottom() - 1, 2);
    zvtest::SaveShot(Form->grab().toImage(), QStringLiteral("preview-mobile.png"));
}

TEST_F(PreviewDisplayTest, LetterKeysActOncePerPressAndNotInATextBox)
{
    TZorvPreviewController *c = StartPreview();
    ASSERT_TRUE(c->hasFocus() || QApplication::focusWidget() == c);
    const bool panelShown = c->LeftPanel()->isVisible();
    PressKey(c, Qt::Key_W, true);
    // The panel slides, so its visibility is settled only once the slide has ended.
    c->LeftPanel()->FinishSlide();
    // Four presses arrive in all. If each of them toggled, the panel would end as it began, and
    // this check would fail.
    EXPECT_EQ(c->LeftPanel()->isVisible(), !panelShown) << "one toggle for a held key";
    const bool remark = GetAppOption()->Preview()->IsPreviewDisplayPageRemark;
    PressKey(c, Qt::Key_P, true);
    EXPECT_EQ(GetAppOption()->Preview()->IsPreviewDisplayPageRemark, !remark);
    EXPECT_EQ(c->PageRemark()->SlideCount(), 1);
    // In a text box the letters are the box's.
    QLineEdit box(Form.get());
    box.show();
    // The focus moves to the box, so the next P must be typed into it and leave the remark option
    // as the held key left it.
    box.setFocus();
    PressKey(&box, Qt::Key_P);
    EXPECT_EQ(GetAppOption()->Preview()->IsPreviewDisplayPageRemark, !remark);
    EXPECT_EQ(box.text(), QStringLiteral("p"));
    // "C" copies every text of the page.
    c->setFocus();
    // Emptied first, so that text copied earlier cannot make the check pass.
    QApplication::clipboard()->clear();
    PressKey(c, Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("page text"));
    // Arrows and Home navigate while the controller has the focus.
    ClickOn(QStringLiteral("A"));
    ASSERT_TRUE(WaitUntil([&] { return Shown() == "Two"; }));
    // The click on A went to the page, so the focus is handed back before the navigation keys are
    // tried.
    c->setFocus();
    PressKey(c, Qt::Key_Left);
    EXPECT_EQ(Shown(), "One");
    PressKey(c, Qt::Key_Right);
    EXPECT_EQ(Shown(), "Two");
    PressKey(c, Qt::Key_Home);
    EXPECT_EQ(Shown(), "One");
}

// Opposes two presses: one where the page has nothing, which lights up the link areas for a
// moment, and one on a component with a link, which must not.
TEST_F(PreviewDisplayTest, AnEmptySpotFlashesTheHotspotsALinkedComponentDoesNot)
{
    TZorvPreviewController *c = StartPreview();
    ASSERT_TRUE(GetAppOption()->Preview()->IsHintLinksWhenClick);
    // A point 200 to the right of C's centre and 100 below it, clear of the components.
    const QPoint empty = CentreOf(QStringLiteral("C")) + QPoint(200, 100);
    QTest::mouseClick(Worker->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(c->IsFlashing());
    Clock.Advance(400);
    // About a quarter opaque at 400 and nothing left at 1300. The tolerance allows for the steps
    // in which the animation moves.
    EXPECT_NEAR(Worker->RootGroup()->LinkAreaOpacity(), 0.25, 0.05);
    Clock.Advance(900);
    EXPECT_FALSE(c->IsFlashing());
    EXPECT_NEAR(Worker->RootGroup()->LinkAreaOpacity(), 0.0, 0.01);
    QTest::mousePress(Worker->viewport(), Qt::LeftButton, {}, CentreOf(QStringLiteral("A")));
    // Checked between press and release, because the release completes the click, which would
    // follow A's link and leave the page.
    EXPECT_FALSE(c->IsFlashing());
    QTest::mouseRelease(Worker->viewport(), Qt::LeftButton, {}, CentreOf(QStringLiteral("A")));
}

TEST_F(PreviewDisplayTest, HoveringAComponentWithARemarkShowsItTrimmed)
{
    TZorvPreviewController *c = StartPreview();
    QTest::mouseMove(Worker->viewport(), CentreOf(QStringLiteral("C")));
    ASSERT_TRUE(c->RemarkLayer()->isVisible());
    // The stored remark has two spaces at either end; the bubble shows it without them.
    EXPECT_EQ(c->RemarkLayer()->Text(), QStringLiteral("a remark"));
    // Moving on to B must take the bubble down again.
    QTest::mouseMove(Worker->viewport(), CentreOf(QStringLiteral("B")));
    EXPECT_FALSE(c->RemarkLayer()->isVisible());
}

TEST_F(PreviewDisplayTest, TheCommentLayerCarriesMarkupAboveThePageAndGivesItBack)
{
    TZorvPreviewController *c = StartPreview();
    TZorvComponent *n = Com(QStringLiteral("N"));
    ASSERT_EQ(c->CommontLayer().ComList(), QList<TZorvComponent *>({n}));
    // Markup lies above the page's own components but takes no part in hit testing, so it does not
    // catch the mouse in their place.
    EXPECT_FALSE(n->HitTest());
    EXPECT_GT(n->zValue(), Com(QStringLiteral("C"))->zValue());
    QTest::mouseClick(c->LeftPanel()->Chk_ShowCommentComs, Qt::LeftButton, {},
                      QPoint(6, c->LeftPanel()->Chk_ShowCommentComs->height() / 2));
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(c->CommontLayer().ComList().size(), 1) << "hidden, still carried";
    QTest::mouseClick(c->LeftPanel()->Chk_ShowCommentComs, Qt::LeftButton, {},
                      QPoint(6, c->LeftPanel()->Chk_ShowCommentComs->height() / 2));
    EXPECT_TRUE(n->isVisible());
    ClickOn(QStringLiteral("A"));
    ASSERT_TRUE(WaitUntil([&] { return Shown() == "Two"; }));
    // The list holds bare pointers to components of the page being played. It must be empty once
    // Two is shown, as that page has no markup.
    EXPECT_TRUE(c->CommontLayer().ComList().isEmpty());
}

// Each press of the copy button brings up the band for one selection. The release of a mouse
// button hides it again, even when no selection was begun, so the button is clicked anew for the
// second part.
TEST_F(PreviewDisplayTest, TheSelectionBandCopiesTheTextsUnderIt)
{
    TZorvPreviewController *c = StartPreview();
    QTest::mouseClick(c->NavigateBar()->Btn_copySelText, Qt::LeftButton);
    TSelectLayer *band = c->SelectLayer();
    ASSERT_TRUE(band->isVisible());
    // A right button starts nothing, and the layer hides on release.
    QTest::mousePress(band, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(band->IsSelecting());
    QTest::mouseRelease(band, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_FALSE(band->isVisible());
    // Released without a move: an empty band.
    QTest::mouseClick(c->NavigateBar()->Btn_copySelText, Qt::LeftButton);
    // Starts as a rectangle that is not empty, so an empty one at the end proves that the handler
    // was called.
    QRectF got(1, 1, 1, 1);
    // The handler already set is kept and called from the new one, so the preview still does its
    // own work with the band.
    auto old = band->OnSelected;
    band->OnSelected = [&](QObject *S, const QRectF &R) {
        got = R;
        old(S, R);
    };
    // Press and release at the same point give a band without any area, which must still be
    // reported.
    QTest::mouseClick(band, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(got.isEmpty());
}

// Goes through the tree in the side panel rather than a link on the page. The step is recorded in
// the back list all the same, and the label follows the page.
TEST_F(PreviewDisplayTest, AClickOnAPageOfTheSidePanelsListShowsItWithoutATransition)
{
    TZorvPreviewController *c = StartPreview();
    TZorvSimpleProjectTree *tree = c->LeftPanel()->Tree();
    ASSERT_NE(tree, nullptr);
    // The tree may get its items after the preview has started, so the test waits for the one it
    // needs.
    ASSERT_TRUE(WaitUntil([&] { return tree->FindTreeViewItem(P2) != nullptr; }));
    TZorvTreeViewItem *item = tree->FindTreeViewItem(P2);
    // The item has to be scrolled into view before its rectangle is taken, since the click is sent
    // to the viewport at that place.
    tree->scrollToItem(item);
    QCoreApplication::processEvents();
    const QRect r = tree->visualItemRect(item);
    ASSERT_FALSE(r.isEmpty());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    EXPECT_EQ(Shown(), "Two");
    EXPECT_EQ(Titles(c->BackPageList()), QStringList({"One"}));
    // No view for transitions was even created.
    EXPECT_EQ(c->PageView(), nullptr);
    EXPECT_EQ(c->LeftPanel()->PageNameLabel()->text(), QStringLiteral("Two"));
}

// Puts a counter in the place of the project's listener and clicks a page in the preview's list.
// The page must be shown without the project hearing of an opened page or marking it as the last
// open one.
TEST_F(PreviewDisplayTest, PagesOpenedInTheSidePanelsListAreNotReportedToTheProject)
{
    // Counts what the project hears; the fixture's manager is the test's own.
    struct TCounter : IProjectSimpleEvents
    {
        void DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode) override
        {
            // PmNone is the mode counted as opening a page; notices with another mode are ignored.
            if (AMode == PmNone)
                Opened << APage;
        }
        QList<TZorvPage *> Opened;
    } counter;
    // RegisterEvents sets the one listener, so the present one is remembered. It goes back at the
    // end, before the local counter is destroyed and leaves a dangling pointer behind.
    IProjectSimpleEvents *old = PM->Events().Listener();
    PM->Events().RegisterEvents(&counter);
    // Cleared first, so that a mark found at the end can only have come from the preview.
    P2->SetIsLastOpen(false);
    TZorvPreviewController *c = StartPreview();
    TZorvSimpleProjectTree *tree = c->LeftPanel()->Tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return tree->FindTreeViewItem(P2) != nullptr; }));
    TZorvTreeViewItem *item = tree->FindTreeViewItem(P2);
    tree->scrollToItem(item);
    QCoreApplication::processEvents();
    const QRect r = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    // Lets queued events run, so that a notice sent late would still be counted before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(), "Two");
    EXPECT_TRUE(counter.Opened.isEmpty()) << "the preview's list opened a page in the editor";
    EXPECT_FALSE(P2->IsLastOpen()) << "a page looked at in the preview became the one the project opens with";
    PM->Events().RegisterEvents(old);
}
