// The preview in the stand-alone viewer and outside it: F11 and the bar's full-screen
// button, Escape, and the side panel as the project's own preview settings want it.

#include "PreviewTestSupport.h"

#include <document/UZorvTypes.h>

using namespace ptest;

namespace {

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
        FOldViewer = IsPreviewApp;
        IsPreviewApp = true;
        PreviewFixture::SetUp();
    }
    void TearDown() override
    {
        PreviewFixture::TearDown();
        IsPreviewApp = FOldViewer;
    }

private:
    bool FOldViewer = false;
};

class PreviewEditorKeysTest : public PreviewFixture
{
};

QString Hint(bool AFull)
{
    return (AFull ? MessageTable[msgExitFullscreen] : MessageTable[msgFullscreen]) + QStringLiteral(" (F11)");
}

} // namespace

TEST_F(PreviewViewerTest, F11AndTheFullScreenButtonSwitchTheWindowAndTheHintFollows)
{
    TZorvPreviewController *c = StartPreview();
    TFrame_navigateBar *bar = c->NavigateBar();
    EXPECT_TRUE(bar->Btn_FullScreen->isVisibleTo(bar));
    EXPECT_FALSE(bar->Btn_Exit->isVisibleTo(bar)) << "the viewer ends with its window";
    ASSERT_FALSE(Form->isFullScreen());
    EXPECT_EQ(bar->Btn_FullScreen->toolTip(), Hint(false));

    struct Step
    {
        const char *Name;
        std::function<void()> Act;
        bool Full;
    };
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
    ASSERT_TRUE(WaitUntil([&] { return Ended == 1; }));
    EXPECT_FALSE(Worker->GetIsPreview());
}
