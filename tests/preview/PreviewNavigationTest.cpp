// The preview controller on the real page worker and run time: starting,
// following links, the back and forward lists, transitions and stopping.

#include "PreviewTestSupport.h"

#include <editor/UZorvShellFrame.h>
#include <interactions/UPreview.h>

#include <QMenu>

using namespace ptest;

namespace {

// Lays a chain of links from One over Two to Three, plus a link to a page that a test can delete.
// D gets its link only while Two is on show, and One is shown last because the previews of these
// tests start from it.
class PreviewNavigationTest : public PreviewFixture
{
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        // One: A links to Two, B to a page that will be deleted; Two: D links to Three.
        AddLink(QStringLiteral("A"), P2->ID());
        Gone = Doc->AddPage(Doc->GetMainModule(), QStringLiteral("Gone"));
        AddLink(QStringLiteral("B"), Gone->ID());
        ASSERT_TRUE(ZvShowPageInWorkArea(Container, P2));
        AddLink(QStringLiteral("D"), P3->ID());
        ASSERT_TRUE(ZvShowPageInWorkArea(Container, P1));
    }
    // Set to null by the test that removes the page, so that nothing reaches the page through it
    // afterwards.
    TZorvPage *Gone = nullptr;
};

// One step and the state it must leave behind. Both lists grow at their end, so the last title is
// the one that back or forward takes next.
struct TNavStep
{
    const char *Action; ///< "click X", "home", "back", "forward", "playback"
    const char *Shown;
    QStringList Back, Next;
};

} // namespace

TEST_F(PreviewNavigationTest, EachStepLeavesBothListsAsExpected)
{
    TZorvPreviewController *c = StartPreview();
    ASSERT_TRUE(c->IsStarted());
    ASSERT_EQ(Shown(), "One");
    // The rows run on one preview, each from the state the row before left. Home counts as a new
    // visit: from Two, with One behind it and Three ahead, it adds Two to the back list and
    // empties the forward list. Playback then takes Two off again and puts One on the forward
    // list.
    const QList<TNavStep> steps = {
        {"click A", "Two", {"One"}, {}},
        {"click D", "Three", {"One", "Two"}, {}},
        {"back", "Two", {"One"}, {"Three"}},
        {"back", "One", {}, {"Three", "Two"}},
        {"back", "One", {}, {"Three", "Two"}}, // no previous step
        {"forward", "Two", {"One"}, {"Three"}},
        {"home", "One", {"One", "Two"}, {}},
        {"home", "One", {"One", "Two"}, {}}, // on the first page already
        {"playback", "Two", {"One"}, {"One"}}, // the page left is the back list's last: a back step
        {"forward", "One", {"One", "Two"}, {}},
        {"forward", "One", {"One", "Two"}, {}}, // no next step
    };
    TFrame_navigateBar *bar = c->NavigateBar();
    for (const TNavStep &s : steps) {
        const QString action = QString::fromLatin1(s.Action);
        SCOPED_TRACE(action.toStdString());
        const QString before = Shown();
        if (action.startsWith(QLatin1String("click "))) {
            // Cutting the six characters of "click " leaves the component's name.
            ClickOn(action.mid(6));
            // A click on a component may change the page a little later, so this waits. The
            // buttons below get no wait: their page and lists must be right when the click
            // returns, and several rows expect no change at all.
            ASSERT_TRUE(WaitUntil([&] { return Shown() != before; }));
        } else {
            // Whatever is not one of the first three names presses Playback, so a new action needs
            // a branch of its own here.
            QToolButton *b = action == "home"       ? bar->Btn_home
                             : action == "back"     ? bar->Btn_back
                             : action == "forward"  ? bar->Btn_Forward
                                                    : bar->Btn_Playback;
            QTest::mouseClick(b, Qt::LeftButton);
        }
        EXPECT_EQ(Shown(), QString::fromLatin1(s.Shown));
        EXPECT_EQ(Titles(c->BackPageList()), s.Back);
        EXPECT_EQ(Titles(c->NextPageList()), s.Next);
    }
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

// The page is removed while the preview already plays, so B's link still names the ID of a page
// that is gone. Following it must give exactly one message, stay on One and add nothing to the
// back list.
TEST_F(PreviewNavigationTest, ALinkToADeletedPageAlertsEmptiesTheLinkAndKeepsTheLists)
{
    TZorvPreviewController *c = StartPreview();
    Doc->GetMainModule()->RemoveNode(Gone, true, true);
    Gone = nullptr;
    ClickOn(QStringLiteral("B"));
    ASSERT_TRUE(WaitUntil([&] { return !Boxes.Texts.isEmpty(); }));
    EXPECT_EQ(Boxes.Texts, QStringList({MessageTable[msgPreviewPageNotExist]}));
    EXPECT_EQ(Shown(), "One");
    EXPECT_TRUE(c->BackPageList().isEmpty());
    EXPECT_FALSE(Com(QStringLiteral("B"))->HasAvailablePageLink());
    // The emptied link was the played component's: the stored page still holds it.
    c->Stop();
    ASSERT_FALSE(c->IsStarted());
    EXPECT_TRUE(Com(QStringLiteral("B"))->Links().Count() > 0);
}

// Gives the menus, the zoom and the zoom handler values that can be recognised, notes the shell's
// draw mode and the background, plays and leaves, then compares each of them.
TEST_F(PreviewNavigationTest, StopGivesTheEditorBackAsItWasAndThePageSavesTheSame)
{
    QMenu comMenu, pageMenu;
    Worker->SetComPopupMenu(&comMenu);
    Worker->SetPageContentPopupMenu(&pageMenu);
    Worker->SetScaleValue(0.75);
    int zoomCalls = 0;
    Worker->OnZoomChange = [&](TZorvPageWorker *, double, double) { ++zoomCalls; };
    // Saved before the text is taken, so that the comparison at the end is between the results of
    // two saves.
    Worker->SavePageComsData(false);
    const QString stored = pagexml::NodeXml(P1->PageDocument()->ControlsData());
    auto *shell = dynamic_cast<TZorvShellFrame *>(Worker->ShellFrame());
    ASSERT_NE(shell, nullptr);
    const TShellDrawMode drawMode = shell->ShellDrawModel();
    const QColor background = Container->BackgroundColor();

    TZorvPreviewController *c = StartPreview();
    EXPECT_TRUE(Worker->GetIsPreview());
    EXPECT_EQ(Worker->ComPopupMenu(), nullptr);
    EXPECT_DOUBLE_EQ(Worker->ScaleValue(), 1.0) << "the preview plays at its own zoom";
    // Moves away from One first; otherwise the check that the editor shows One again would pass
    // without anything being restored.
    ClickOn(QStringLiteral("A"));
    ASSERT_TRUE(WaitUntil([&] { return Shown() == "Two"; }));
    ASSERT_TRUE(RootUI().Manager()->HookCount() > 0);

    QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
    EXPECT_FALSE(c->IsStarted());
    EXPECT_EQ(Ended, 1);
    EXPECT_FALSE(Worker->GetIsPreview());
    EXPECT_EQ(Shown(), "One") << "the editor shows the page it showed before";
    EXPECT_DOUBLE_EQ(Worker->ScaleValue(), 0.75);
    EXPECT_EQ(Worker->ComPopupMenu(), &comMenu);
    EXPECT_EQ(Worker->PageContentPopupMenu(), &pageMenu);
    EXPECT_EQ(shell->ShellDrawModel(), drawMode);
    EXPECT_EQ(Container->BackgroundColor(), background) << "the work area's own background again";
    EXPECT_FALSE(RootUI().Manager()->IsStopHook());
    // Counting starts afresh here, so zoom changes made by the preview or by leaving it do not
    // matter. One change must then give one call.
    zoomCalls = 0;
    Worker->SetScaleValue(0.5);
    EXPECT_EQ(zoomCalls, 1) << "the editor's own zoom handler is back, alone";
    Worker->SavePageComsData(false);
    EXPECT_EQ(pagexml::NodeXml(P1->PageDocument()->ControlsData()), stored);
    // Fails only if Two is marked as modified while One is not.
    EXPECT_FALSE(P2->IsModified() && !P1->IsModified());
}

// A link from One to One, given straight to SkipPage without a click. Nothing is waited for, so
// the checks see the state that the call itself leaves: the same page, no recorded step and
// IsBlockMoveProc off.
TEST_F(PreviewNavigationTest, ALinkToTheShownPageLoadsNothingAndFreesTheRemarkBubble)
{
    TZorvPreviewController *c = StartPreview();
    TZorvComponent *a = Com(QStringLiteral("A"));
    TZorvLink *self = a->____AddLink(P1->ID(), nullptr);
    c->SkipPage(self);
    EXPECT_EQ(Shown(), "One");
    EXPECT_FALSE(c->IsBlockMoveProc());
    EXPECT_TRUE(c->BackPageList().isEmpty());
}

// ---- transitions -----------------------------------------------------------------------------

namespace {

// Both links ask for the same push to the left, but Three is landscape. A difference between the
// two tests therefore comes from the orientation and not from the link.
class PreviewTransitionTest : public PreviewFixture
{
protected:
    PreviewTransitionTest() : PreviewFixture(MtMobile) {}
    void SetUp() override
    {
        PreviewFixture::SetUp();
        P3->PageDocument()->SetScreenOrientation(MoLandscape);
        AddLink(QStringLiteral("A"), P2->ID(), AmPushLeft);
        AddLink(QStringLiteral("B"), P3->ID(), AmPushLeft);
        // The interaction belongs to E on Two, so that page has to be on show while it is added. A
        // duration of 0 hides E as soon as the interaction runs, with no animation of its own to
        // wait for.
        ASSERT_TRUE(ZvShowPageInWorkArea(Container, P2));
        // Two hides E as it loads.
        AddInteraction(QStringLiteral("E"), QStringLiteral("atLoad"), QStringLiteral("E"),
                       QStringLiteral("Change Visibility"), {{"Value", uchar(vbHide)}, {"AniDuration", 0}});
        ASSERT_TRUE(ZvShowPageInWorkArea(Container, P1));
    }
};

} // namespace

// The fixture's clock is moved by hand. At 100 the transition still plays and E is visible; at 700
// it is over; 100 more let the held interaction hide E.
TEST_F(PreviewTransitionTest, AMobileLinkPlaysItsTransitionAndTheLoadInteractionsStartAfterIt)
{
    TZorvPreviewController *c = StartPreview();
    ClickOn(QStringLiteral("A"));
    ASSERT_TRUE(WaitUntil([&] { return Shown() == "Two"; }));
    // The new page already counts as shown while the transition is still playing, so these checks
    // describe a transition under way, with a picture for each of its two sides.
    ASSERT_NE(c->PageView(), nullptr);
    EXPECT_TRUE(c->PageView()->isVisible());
    EXPECT_TRUE(c->IsDelayStartLoadInteractive());
    EXPECT_FALSE(c->PageView()->CurrentImg()->Bitmap().isNull());
    EXPECT_FALSE(c->PageView()->NextImg()->Bitmap().isNull());
    Clock.Advance(100);
    EXPECT_TRUE(Com(QStringLiteral("E"))->IsShow()) << "no load interaction during the transition";
    Clock.Advance(600);
    EXPECT_FALSE(c->PageView()->isVisible());
    Clock.Advance(100);
    EXPECT_FALSE(Com(QStringLiteral("E"))->IsShow()) << "the load interaction ran after the transition";
}

TEST_F(PreviewTransitionTest, ALinkBetweenOrientationsPlaysNoTransition)
{
    TZorvPreviewController *c = StartPreview();
    ClickOn(QStringLiteral("B"));
    ASSERT_TRUE(WaitUntil([&] { return Shown() == "Three"; }));
    // Either no view was made or it stays hidden; both mean that nothing was played.
    EXPECT_TRUE(c->PageView() == nullptr || !c->PageView()->isVisible());
    EXPECT_FALSE(c->IsDelayStartLoadInteractive());
}

namespace {

// Repeats the link and the load interaction of the mobile fixture on the base fixture's default
// platform. The link still asks for a push, so its absence is the platform's doing.
class PreviewWebLinkTest : public PreviewFixture
{
protected:
    void SetUp() override
    {
        PreviewFixture::SetUp();
        AddLink(QStringLiteral("A"), P2->ID(), AmPushLeft);
        ASSERT_TRUE(ZvShowPageInWorkArea(Container, P2));
        AddInteraction(QStringLiteral("E"), QStringLiteral("atLoad"), QStringLiteral("E"),
                       QStringLiteral("Change Visibility"), {{"Value", uchar(vbHide)}, {"AniDuration", 0}});
        ASSERT_TRUE(ZvShowPageInWorkArea(Container, P1));
    }
};

} // namespace

TEST_F(PreviewWebLinkTest, AWebLinkPlaysNoTransitionAndStartsTheLoadInteractionsAtOnce)
{
    TZorvPreviewController *c = StartPreview();
    ClickOn(QStringLiteral("A"));
    ASSERT_TRUE(WaitUntil([&] { return Shown() == "Two"; }));
    EXPECT_EQ(c->PageView(), nullptr);
    // A short step is enough, as there is no transition to hold the interaction back.
    Clock.Advance(50);
    EXPECT_FALSE(Com(QStringLiteral("E"))->IsShow());
}
