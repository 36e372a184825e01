// The preview in the stand-alone viewer and outside it: F11 and the bar's full-screen
// button, Escape, and the side panel as the project's own preview settings want it.

#include "PreviewTestSupport.h"

#include <document/UZorvTypes.h>

using namespace ptest;

namespace {

// Sends the stroke straight to W rather than to whatever has the focus, and lets go of the key so
// that the next press is a new stroke.
void PressKey(QWidget *W, Qt::Key K)
{
    QTest::keyPress(W, K);
    QTest::keyRelease(W, K);
}

/** The same project, the program running as the stand-alone viewer. */
class PreviewViewerTest : public PreviewFixture
{
protected:
    void SetUp() override
    {
        // The old flag is kept and the new one set before the base fixture builds anything, so all
        // it creates already sees the viewer.
        FOldViewer = IsPreviewApp;
        IsPreviewApp = true;
        PreviewFixture::SetUp();
    }
    void TearDown() override
    {
        // The base is torn down with the flag still as it was during the test. The flag goes back
        // last, because it outlives the test and the next one would inherit it.
        PreviewFixture::TearDown();
        IsPreviewApp = FOldViewer;
    }

private:
    bool FOldViewer = false;
};

// A type of its own gives these tests the plain fixture, in which IsPreviewApp is left as the
// process has it.
class PreviewEditorKeysTest : public PreviewFixture
{
};

// The tooltip names what the next click would do, so a window that is full screen expects the text
// for leaving it.
QString Hint(bool AFull)
{
    return (AFull ? MessageTable[msgExitFullscreen] : MessageTable[msgFullscreen]) + QStringLiteral(" (F11)");
}

} // namespace

TEST_F(PreviewViewerTest, F11AndTheFullScreenButtonSwitchTheWindowAndTheHintFollows)
{
    TZorvPreviewController *c = StartPreview();
    TFrame_navigateBar *bar = c->NavigateBar();
    // isVisibleTo(bar) asks about the button within its bar, so the answer does not depend on the
    // bar itself being on screen.
    EXPECT_TRUE(bar->Btn_FullScreen->isVisibleTo(bar));
    EXPECT_FALSE(bar->Btn_Exit->isVisibleTo(bar)) << "the viewer ends with its window";
    ASSERT_FALSE(Form->isFullScreen());
    EXPECT_EQ(bar->Btn_FullScreen->toolTip(), Hint(false));

    // Full is the state wanted after Act, not a toggle, so the order of the steps matters.
    struct Step
    {
        const char *Name;
        std::function<void()> Act;
        bool Full;
    };
    // Key and button take turns at entering and leaving. If each kept a state of its own, "button
    // after F11" would enter again instead of leaving.
    const QList<Step> steps = {
        {"F11", [&] { PressKey(c, Qt::Key_F11); }, true},
        {"F11 again", [&] { PressKey(c, Qt::Key_F11); }, false},
        {"button", [&] { QTest::mouseClick(bar->Btn_FullScreen, Qt::LeftButton); }, true},
        {"F11 after the button", [&] { PressKey(c, Qt::Key_F11); }, false},
        {"F11 then", [&] { PressKey(c, Qt::Key_F11); }, true},
        {"button after F11", [&] { QTest::mouseClick(bar->Btn_FullScreen, Qt::LeftButton); }, false},
    };
    for (const Step &s : steps) {
        s.Act();
        QCoreApplication::processEvents();
        EXPECT_EQ(Form->isFullScreen(), s.Full) << s.Name;
        EXPECT_EQ(bar->IsFullScreen(), s.Full) << s.Name;
        EXPECT_EQ(bar->Btn_FullScreen->toolTip(), Hint(s.Full)) << s.Name;
    }
    // Escape leaves the viewer's preview alone.
    PressKey(c, Qt::Key_Escape);
    // An end that Escape had queued would be delivered here, before Ended is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(c->IsStarted());
    EXPECT_EQ(Ended, 0);
}

TEST_F(PreviewViewerTest, TheSidePanelFollowsTheProjectsOwnPreviewSetting)
{
    Doc->PreviewParam().SetIsShowControllerPanel(false);
    TZorvPreviewController *c = StartPreview();
    EXPECT_FALSE(c->LeftPanel()->isVisible());
    // "W" still brings it in.
    QTest::keyClick(c, Qt::Key_W);
    EXPECT_TRUE(c->LeftPanel()->isVisible());
}

TEST_F(PreviewEditorKeysTest, OutsideTheViewerF11DoesNothingAndEscapeEndsThePreview)
{
    Doc->PreviewParam().SetIsShowControllerPanel(false);
    TZorvPreviewController *c = StartPreview();
    EXPECT_TRUE(c->LeftPanel()->isVisible()) << "the project's setting is the viewer's";
    TFrame_navigateBar *bar = c->NavigateBar();
    EXPECT_FALSE(bar->Btn_FullScreen->isVisibleTo(bar));
    PressKey(c, Qt::Key_F11);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Form->isFullScreen());
    EXPECT_FALSE(bar->IsFullScreen());
    EXPECT_TRUE(c->IsStarted());
    PressKey(c, Qt::Key_Escape);
    // The end may come after the key event has returned, so the count is polled.
    ASSERT_TRUE(WaitUntil([&] { return Ended == 1; }));
    EXPECT_FALSE(Worker->GetIsPreview());
}

TEST_F(PreviewEditorKeysTest, TheBarStartsWhereItWasLeftPulledBackInsideAndStaysInsideAsTheAreaShrinks)
{
    TPreviewData *o = GetAppOption()->Preview(); // put back by the fixture
    // Expected is a function because the sizes of area and bar are known only once the preview
    // runs.
    struct Case
    {
        QPoint Stored;
        std::function<QPoint(QSize Area, QSize Bar)> Expected;
    };
    // Zero means "not placed yet", for x and y apart: in an area 1000 wide a bar of 300 starts at
    // x = 1000 - 300 - 30 = 670. A negative value is pulled to 0, one too large to the far edge.
    // The last case mixes both: default x, clamped y.
    const QList<Case> cases = {
        {{0, 0}, [](QSize A, QSize B) { return QPoint(A.width() - B.width() - 30, 100); }},
        {{200, 150}, [](QSize, QSize) { return QPoint(200, 150); }},
        {{-50, -20}, [](QSize, QSize) { return QPoint(0, 0); }},
        {{5000, 4000}, [](QSize A, QSize B) { return QPoint(A.width() - B.width(), A.height() - B.height()); }},
        {{0, 4000}, [](QSize A, QSize B) { return QPoint(A.width() - B.width() - 30, A.height() - B.height()); }},
    };
    for (const Case &k : cases) {
        o->ControllerQuickToolBarPos = k.Stored;
        TZorvPreviewController *c = StartPreview();
        TFrame_navigateBar *bar = c->NavigateBar();
        EXPECT_EQ(bar->pos(), k.Expected(c->size(), bar->size())) << k.Stored.x() << "," << k.Stored.y();
        Session->Stop();
        // The session must have stopped before it is dropped, and the next case then starts from
        // its own stored position.
        ASSERT_TRUE(WaitUntil([&] { return !Session->IsRunning(); }));
        Session.reset();
    }
    // The window shrinks under a bar near its right bottom corner: the bar comes along.
    o->ControllerQuickToolBarPos = QPoint(5000, 4000);
    TZorvPreviewController *c = StartPreview();
    Form->resize(700, 500);
    QCoreApplication::processEvents();
    const QRect bar = c->NavigateBar()->geometry();
    // QRect::right() is left + width - 1, so in an area 700 wide the last column inside is 699.
    EXPECT_LE(bar.right(), c->width() - 1);
    EXPECT_LE(bar.bottom(), c->height() - 1);
    EXPECT_GE(bar.left(), 0);
}
