// The export entry points on the real window: Export ▸ HTML and Export ▸ demo package
// open their dialogs, the phone preview first shows the download hint, and a team
// project saved as a personal file opens as one.
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include <controls/VaskControls.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <export/phone/FormDownloadApp.h>
#include <export/packages/FormExportApp.h>
#include <export/html/FormExportHtml.h>
#include <export/phone/ULocalWbSvr.h>
#include <export/phone/ULocalWebServerPresenter.h>
#include <export/UFunctionModules.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/UMainToolMenus.h>
#include <shell/UProgramCommandServices.h>

#include <QPushButton>

#include <pugixml.hpp>

#include <sstream>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the main window with simulated clicks and checks which dialogs, preview presenters and
// files result. Each test starts with the program commands registered and the preview server's
// address lister replaced by one that gives a loopback address. Tests usually open a phone project
// through OpenPhoneProject, then click while a TModalAnswer object is already in place, since the
// click does not return until the dialog has closed. The last test takes another path: it rewrites
// the index inside a saved project archive, converts the file and opens the result. TearDown
// undoes the setup in reverse order.
class MainEntryPointsTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The previous lister is kept so that TearDown can put it back; it is set on the manager
        // class itself and would otherwise outlive the test.
        FOldLister = TLocalWebServerManager::SetDefaultAddressLister(
            [] { return QStringList{zvtest::OwnLoopbackAddress()}; });
        RegisterProgramCommands();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early with the project still open, so the closing
        // is done here. Window is null when a test never showed one.
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        // The window goes before the commands are unregistered, the reverse of the order in which
        // they came.
        Window.reset();
        UnregisterProgramCommands();
        TLocalWebServerManager::SetDefaultAddressLister(FOldLister);
        MainWindowFixture::TearDown();
    }

    // Returns a reference, so the page worker is checked with EXPECT: the ASSERT macros need a
    // function returning void. A project that fails to open is therefore recorded, but the test
    // runs on.
    TFrm_Main &OpenPhoneProject()
    {
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(MakeProject(QStringLiteral("phone.zv"), {"Home", "Second"}, {}, MtMobile), true);
        EXPECT_NE(w.PageWorker(), nullptr);
        return w;
    }

private:
    TLocalWebServerManager::TAddressLister FOldLister;
};

// T is the dialog class expected behind the action. The handler runs while the dialog is modal and
// passes its finding out through a captured flag; the counts are checked after the click has
// returned. A failed ASSERT in here leaves this helper only, not the calling test.
template <typename T>
void ExpectMenuOpens(TFrm_Main &AWindow, const char *AAction, const char *AShot)
{
    bool listed = false;
    zvtest::TModalAnswer<T> answer([&](T &ADialog) {
        // The dialog has to be registered while it runs, and the list has to be empty again once
        // it has closed, so both moments are checked.
        listed = FunctionModules().ModalForms().contains(&ADialog);
        // Lets the event loop run for 50 ms so that the dialog can lay out and paint before it is
        // grabbed.
        QTest::qWait(50);
        zvtest::SaveShot(ADialog.grab(), QLatin1String(AShot));
        ADialog.reject();
    });
    // popup() returns at once, whereas exec() would block here and the path could not be clicked.
    AWindow.Mnu_App->popup(AWindow.mapToGlobal(QPoint(10, 10)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(zvtest::ClickMenuPath(AWindow.Mnu_App, {QStringLiteral("Mu_Export"), QLatin1String(AAction)}));
    // Exactly one: a dialog that opened twice fails as well as one that never came.
    EXPECT_EQ(answer.Shown, 1) << AAction;
    EXPECT_TRUE(listed) << AAction;
    EXPECT_TRUE(FunctionModules().ModalForms().isEmpty()) << AAction;
}

} // namespace

TEST_F(MainEntryPointsTest, TheExportMenuOpensTheHtmlAndDemoPackageDialogs)
{
    TFrm_Main &w = OpenPhoneProject();
    ExpectMenuOpens<TFrm_ExportHtml>(w, "Act_ExportHtml", "export-html-dialog.png");
    ExpectMenuOpens<TFrmExportApp>(w, "Act_ExportApp", "export-app-dialog.png");
    // Cancelled: nothing was told and the remembered folders stay.
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join('\n').toStdString();
}

// Follows one window through two projects: the hint confirmed with OK, a repeated click, the
// adapter removed, then the hint dismissed for good and a preview without it.
TEST_F(MainEntryPointsTest, ThePhonePreviewFirstShowsTheDownloadHint)
{
    // Set explicitly, because the hint depends on this stored option and the second half of the
    // test turns it off.
    GetAppOption()->IsShowDownloadAppForm = true;
    TFrm_Main &w = OpenPhoneProject();
    QToolButton *qr = w.ToolMenus()->Btn_QRCode;
    {
        zvtest::TModalAnswer<TForm_DownloadApp> answer([](TForm_DownloadApp &AHint) {
            QTest::qWait(50);
            zvtest::SaveShot(AHint.grab(), QStringLiteral("download-app-hint.png"));
            QTest::mouseClick(AHint.Btn_OK, Qt::LeftButton);
        });
        QTest::mouseClick(qr, Qt::LeftButton);
        EXPECT_EQ(answer.Shown, 1);
    }
    // Kept to compare after the second click: the same pointer means the running presenter was
    // left in place.
    TLocalWebServerPresenter *panel = FunctionModules().MobilePreviewPresenter();
    ASSERT_NE(panel, nullptr);
    // A second click while it shows changes nothing and asks nothing.
    QTest::mouseClick(qr, Qt::LeftButton);
    EXPECT_EQ(FunctionModules().MobilePreviewPresenter(), panel);
    // Removing the project's adapter stops the preview.
    ASSERT_NE(FunctionModules().Adapter(), nullptr);
    FunctionModules().RegisterAdapter(nullptr);
    EXPECT_EQ(FunctionModules().MobilePreviewPresenter(), nullptr);
    EXPECT_EQ(FunctionModules().Adapter(), nullptr);
    w.CloseProject(false);

    // Told not to show again: the next preview starts at once.
    w.OpenProjectFromFile(MakeProject(QStringLiteral("again.zv"), {"Home"}, {}, MtMobile), true);
    TFrm_Main &again = w;
    {
        zvtest::TModalAnswer<TForm_DownloadApp> answer([](TForm_DownloadApp &AHint) {
            // Clicks 8 pixels from the left edge at half height, where the check mark is; the
            // centre of a wide check box can lie beyond its text.
            QTest::mouseClick(AHint.Chk_NoShow, Qt::LeftButton, {}, QPoint(8, AHint.Chk_NoShow->height() / 2));
            // The hint is left by Escape, not by OK, so the option checked below shows that the
            // tick counts either way.
            QTest::keyClick(&AHint, Qt::Key_Escape);
        });
        QTest::mouseClick(again.ToolMenus()->Btn_QRCode, Qt::LeftButton);
        EXPECT_EQ(answer.Shown, 1);
    }
    EXPECT_FALSE(GetAppOption()->IsShowDownloadAppForm);
    // Ends any preview the dismissed hint led to, so the presenter found at the end comes from the
    // last click.
    FunctionModules().StopMobilePreview();
    // Expected to stay unused; should the hint appear after all, it is rejected, so the test fails
    // on the count and does not hang.
    zvtest::TModalAnswer<TForm_DownloadApp> none([](TForm_DownloadApp &AHint) { AHint.reject(); });
    QTest::mouseClick(again.ToolMenus()->Btn_QRCode, Qt::LeftButton);
    EXPECT_EQ(none.Shown, 0);
    EXPECT_NE(FunctionModules().MobilePreviewPresenter(), nullptr);
}

TEST_F(MainEntryPointsTest, PublishNowEndsTheHintAndStartsNoPreview)
{
    GetAppOption()->IsShowDownloadAppForm = true;
    TFrm_Main &w = OpenPhoneProject();
    zvtest::TModalAnswer<TForm_DownloadApp> answer(
        [](TForm_DownloadApp &AHint) { QTest::mouseClick(AHint.Btn_Publish, Qt::LeftButton); });
    QTest::mouseClick(w.ToolMenus()->Btn_QRCode, Qt::LeftButton);
    EXPECT_EQ(answer.Shown, 1);
    EXPECT_EQ(FunctionModules().MobilePreviewPresenter(), nullptr);
}

// Builds the team project by hand: a plain project is saved, its index is edited inside the
// archive, and the result goes through ExportZVFile. "Gone" carries the deletion mark and must be
// missing from the personal file.
TEST_F(MainEntryPointsTest, ATeamProjectSavedAsAPersonalFileOpensAsOne)
{
    const QString team = MakeProject(QStringLiteral("team.zvt"), {"Home", "Gone", "Kept"});
    // The saved index made a team one: the team element, its attributes and a deleted page.
    {
        TZipFileEx zip;
        zip.Open(team, zmReadWrite);
        QByteArray index;
        zip.Read(QStringLiteral("Main.zvk"), index);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_buffer(index.constData(), size_t(index.size())));
        pugi::xml_node root = doc.document_element();
        bool marked = false;
        // A std::function, because the lambda calls itself by name. It visits an element before
        // its children and marks the first one with an attribute valued "Gone"; the flag keeps
        // later matches untouched.
        const std::function<void(pugi::xml_node)> mark = [&](pugi::xml_node ANode) {
            for (pugi::xml_node c : ANode.children()) {
                for (pugi::xml_attribute a : c.attributes())
                    if (QLatin1String(a.value()) == QLatin1String("Gone") && !marked) {
                        c.append_attribute("isdeleted") = "True";
                        c.append_attribute("author") = "a";
                        marked = true;
                    }
                mark(c);
            }
        };
        mark(root);
        // Without this check an index that stores titles differently would leave nothing deleted,
        // and the title list at the end would fail for a misleading reason.
        ASSERT_TRUE(marked);
        if (pugi::xml_node param = root.child("params").child("projectParam"))
            param.append_attribute("projectType") = "ptTeamProject";
        root.append_child("enterprise").append_attribute("projectId") = "T1";
        std::ostringstream out;
        doc.save(out);
        const QString text = QString::fromStdString(out.str());
        // The old entry is removed first, so the archive holds one index under that name.
        zip.Delete(QStringLiteral("Main.zvk"));
        zip.Add(text.toUtf8(), QStringLiteral("Main.zvk"));
        zip.Close();
    }
    // Read after the archive is closed, so the copy includes the edits and the later comparison
    // shows only what the export did.
    const QByteArray before = ReadFile(team);
    TFrm_Main &w = ShowWindow();
    // The target is given without an extension; the file is then expected as "mine.zv".
    FunctionModules().ExportZVFile(&w, team, Dir.filePath(QStringLiteral("mine")));
    const QString personal = Dir.filePath(QStringLiteral("mine.zv"));
    ASSERT_TRUE(QFileInfo(personal).isFile()) << Boxes.Texts.join('\n').toStdString();
    // The conversion must leave its source byte for byte as it was.
    EXPECT_EQ(ReadFile(team), before);
    w.OpenProjectFromFile(personal, true);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(Doc()->ProjectParam().ProjectType, ptPersonalProject);
    QStringList titles;
    for (TZorvAbstractNode *n : Doc()->GetMainModule()->NodeItems())
        titles << n->Title();
    EXPECT_EQ(titles, (QStringList{"Home", "Kept"}));
}
