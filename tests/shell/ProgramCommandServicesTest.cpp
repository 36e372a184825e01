/*
 * Registers a handler for one action name and checks that both the key press and a direct trigger
 * reach it, and that an empty handler brings back the services that were in place before.
 */
#include "MainWindowFixture.h"

#include <shell/UMainCommandServices.h>
#include <shell/UProgramCommandServices.h>

#include <QAction>
#include <QTest>

namespace {

using zvtest::MainWindowFixture;

class ProgramCommandServicesTest : public MainWindowFixture
{
};

} // namespace

TEST_F(ProgramCommandServicesTest, AnActionGoesToTheHandlerItsLibraryRegistered)
{
    IMainCommandServices *before = &MainCommandServices();
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(MakeProject(QStringLiteral("routed.zv"), {"Home"}), true);
    TProgramCommandServices &services = TProgramCommandServices::Instance();
    int syncs = 0;
    services.Register(QStringLiteral("Act_CloudProjectSync"), [&](TFrm_Main &AWindow) {
        EXPECT_EQ(&AWindow, &w);
        ++syncs;
    });
    EXPECT_EQ(&MainCommandServices(), &services);
    QTest::keyClick(&w, Qt::Key_F5, Qt::ControlModifier);
    w.Action(QStringLiteral("Act_CloudProjectSync"))->trigger();
    // One call comes from Ctrl+F5 and one from trigger(), so the shortcut has to lead to this same
    // action.
    EXPECT_EQ(syncs, 2);

    // The last handler gone, the services in place before come back.
    services.Register(QStringLiteral("Act_CloudProjectSync"), {});
    EXPECT_EQ(&MainCommandServices(), before);
}
