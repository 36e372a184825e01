/*
 * Builds the real main window around a project and checks that a click on a page row in the tree
 * reaches the page worker. The click runs from the tree into the callback given to
 * ZvProjectTreeBeside, which notes the title and hands the page to ZvShowPageInWorkArea;
 * worker->CurrentPage() then tells whether it arrived. The worker has to know the document and the
 * container its worker before a page is shown.
 */
#include "TreeFixture.h"

#include <components/ZvComponentsRegistration.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>

#include <QFile>
#include <QMainWindow>
#include <QSplitter>

namespace {

using zvtest::TreeFixture;

/** The program's window as it starts with a project: the tree beside the work area. */
using ProjectTreeWindowTest = TreeFixture;

TEST_F(ProjectTreeWindowTest, AClickOnAPageShowsItInTheWorkArea)
{
    ZvRegisterComponents();
    Open([](TZorvDocument *D) {
        TZorvModule *m = D->AddModule(D->GetMainModule(), QStringLiteral("Folder"));
        D->AddPage(m, QStringLiteral("P2"));
        m->SetIsExpanded(true);
    });
    // For a look by hand at the program: ZV_KEEP_PROJECT=<file> keeps the fixture.
    if (qEnvironmentVariableIsSet("ZV_KEEP_PROJECT")) {
        // QFile::copy refuses to overwrite, so an earlier copy has to go first.
        QFile::remove(qEnvironmentVariable("ZV_KEEP_PROJECT"));
        QFile::copy(PM->FileName(), qEnvironmentVariable("ZV_KEEP_PROJECT"));
    }
    QMainWindow window;
    window.resize(1000, 600);
    auto *container = new TZorvPageWorkContainer(&window);
    auto *worker = new TZorvPageWorker(Doc()->ProjectParam().Params, container);
    worker->SetDocument(Doc());
    container->SetWorker(worker);
    QStringList shown;
    QWidget *centre = ZvProjectTreeBeside(PM.get(), container, [&](TZorvPage *P) {
        shown << P->Title();
        ZvShowPageInWorkArea(container, P);
    });
    window.setCentralWidget(centre);
    // The first page is shown directly and not through the callback, so the list of titles holds
    // just P2 after the click below.
    ASSERT_TRUE(ZvShowPageInWorkArea(container, Tree()->GetCurrentOpenPage()));
    Host.hide();
    window.show();
    QCoreApplication::processEvents();
    auto *splitter = qobject_cast<QSplitter *>(centre);
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->widget(0), Tree());
    EXPECT_EQ(splitter->widget(1), container);
    EXPECT_EQ(worker->CurrentPage(), Page("P1"));

    Click(Item("P2"));
    EXPECT_EQ(shown, QStringList{"P2"});
    EXPECT_EQ(worker->CurrentPage(), Page("P2"));
    Click(Item("Folder")); // a folder shows nothing new
    EXPECT_EQ(worker->CurrentPage(), Page("P2"));
    // The listener leaves with the window.
    window.setCentralWidget(nullptr);
    // A splitter owns its widgets, so this destroys the tree and the container as well, before the
    // listener is checked.
    delete centre;
    EXPECT_EQ(PM->Events().Listener(), nullptr);
}

} // namespace
