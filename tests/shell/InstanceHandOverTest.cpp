// A second start with a project another instance has open: that instance comes
// forward as it was left, and the second one ends quietly only when the
// hand-over was answered.
#include "MainWindowFixture.h"

#include <foundation/UMultiInstanceService.h>
#include <shell/UStartApplication.h>

#include <QApplication>
#include <QFile>

namespace {

using zvtest::MainWindowFixture;
using InstanceHandOverTest = MainWindowFixture;

TEST_F(InstanceHandOverTest, TheWindowComesForwardInTheStateItWasLeft)
{
    TFrm_Main &w = ShowWindow();
    struct TCase
    {
        Qt::WindowState Left;
        const char *Name;
    };
    for (const TCase &c : {TCase{Qt::WindowMaximized, "maximised"}, TCase{Qt::WindowNoState, "normal"},
                           TCase{Qt::WindowFullScreen, "full screen"}}) {
        w.setWindowState(c.Left);
        QCoreApplication::processEvents();
        // Put away in the task bar, then asked to come forward.
        w.setWindowState(w.windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents();
        BringWindowForward(&w);
        QCoreApplication::processEvents();
        EXPECT_FALSE(w.isMinimized()) << c.Name;
        EXPECT_EQ(w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen),
                  Qt::WindowStates(c.Left) & (Qt::WindowMaximized | Qt::WindowFullScreen))
            << c.Name;
        EXPECT_TRUE(w.isVisible()) << c.Name;
    }
    w.setWindowState(Qt::WindowNoState);
}

TEST_F(InstanceHandOverTest, AHolderThatDoesNotAnswerLetsTheSecondStartGoOn)
{
    const QString file = Dir.filePath(QStringLiteral("held.zv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The shared state names an instance holding the project, but no instance answers for it.
    OtherInstance().SetOpenProject(file);
    Instances->CheckService();
    ASSERT_TRUE(Instances->IsProjectOpened(file));
    EXPECT_FALSE(HandOverToRunningInstance({QStringLiteral("zorvane"), file}))
        << "no answer: this start goes on and says what stands in the way";
    // Nothing to hand over without a project.
    EXPECT_FALSE(HandOverToRunningInstance({QStringLiteral("zorvane")}));
    OtherInstance().SetCloseProject(file);
}

} // namespace
