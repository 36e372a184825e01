// Export ▸ HTML on the real window: its dialog asks the folder, the package is written
// under the overlay with the chosen settings, then the success alert or the error.
#include "MainWindowFixture.h"
#include "ExportChoices.h"
#include "ScopedLanguage.h"
#include "ZvLocalService.h"

#include <controls/UPromptWindows.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <cloud/publish/FrameHtmlOptions.h>
#include <export/html/FormExportHtml.h>
#include <export/pictures/FormExportSettingDlg.h>
#include <export/html/UExportHtml.h>
#include <export/UExportUtils.h>
#include <export/snapshots/UZorvCache.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/UProgramCommandServices.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs the HTML export through the window's menu and judges it by the written archive and the
// message boxes. TScriptedFolder replaces the folder chooser: it returns Answer, where an empty
// one stands for a cancelled choice, and records the start folder and how often it was asked. The
// fixture installs it along with a snapshot cache and a small template archive, both in the test's
// directory. A test calls Open for a project with known remembered settings, sets Folder.Answer,
// and lets ClickExportHtml carry out one whole export. The last test repeats that for each choice
// the dialog offers and compares the output.
class TScriptedFolder : public IExportFileDialogs
{
public:
    QString ChooseFolder(QWidget *, const QString &, const QString &AStart) override
    {
        Start = AStart;
        ++Asked;
        return Answer;
    }
    QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString Answer, Start;
    int Asked = 0;
};

class MainExportHtmlTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterProgramCommands();
        // Installed by address, so the member must be taken out again in TearDown before the
        // fixture is destroyed.
        FOldDialogs = SetExportFileDialogs(&Folder);
        ASSERT_TRUE(CreateZorvCacheManager(Dir.filePath(QStringLiteral("cache"))));
        Template = Dir.filePath(QStringLiteral("Html.zip"));
        TZipFileEx zip;
        // A minimal template: a page and a script, each with a marker comment, and one plain
        // asset.
        zip.Open(Template, zmWrite);
        zip.Add(QByteArray("<html><!-- DATA --></html>"), QStringLiteral("index.html"));
        zip.Add(QByteArray("<!-- CONFIG -->"), QStringLiteral("js/config.js"));
        zip.Add(QByteArray("LOGO"), QStringLiteral("assets/logo.png"));
        zip.Close();
        FOldTemplate = TZorvExportHtmlResource::SetDefaultTemplatePath(Template);
    }
    void TearDown() override
    {
        // Closing the project and destroying the window come first, while the cache, the template
        // path and the commands are still in place.
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        TZorvExportHtmlResource::SetDefaultTemplatePath(FOldTemplate);
        ReleaseZorvCacheManager();
        SetExportFileDialogs(FOldDialogs);
        UnregisterProgramCommands();
        MainWindowFixture::TearDown();
    }

    /** Opens a saved two-page project in the shown window. */
    TFrm_Main &Open()
    {
        const QString file = MakeProject("web.zv", {"Home", "Second"}, {}, MtMobile);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        // These settings belong to the application's options and not to the window, so each value
        // the tests rely on is set here.
        TExportData &h = *GetAppOption()->ExportData();
        // Keeps a test run from opening a file manager window.
        h.IsHtmlAfterOpenFolder = false;
        h.IsHtmlCompressZip = true;
        h.IsHtmlScopeAll = true;
        // A recognisable value: one test expects the chooser to start there, another expects it
        // unchanged after a cancel.
        h.HtmlTargetDir = QStringLiteral("/remembered");
        return w;
    }

    /** Export ▸ HTML clicked in the window's export menu, its dialog answered the way a user
     *  does (Browse, then OK, or Cancel when the chooser was cancelled); whether the overlay
     *  showed meanwhile. */
    bool ClickExportHtml(TFrm_Main &AWindow, const std::function<void(TFrm_ExportHtml &)> &AStep = {})
    {
        auto *menu = AWindow.findChild<QMenu *>(QStringLiteral("Mu_Export"));
        // EXPECT followed by a return, since ASSERT cannot be used in a function returning bool.
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return false;
        QAction *act = AWindow.Action(QStringLiteral("Act_ExportHtml"));
        menu->popup(AWindow.mapToGlobal(QPoint(10, 10)));
        // The click further down needs the action's geometry, so the menu has to be on screen
        // first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu, zvtest::WaitCeilingMs));
        bool overlay = false;
        bool answered = false;
        // The menu click does not return while the modal dialog is open. A timer still fires
        // inside the dialog's own event loop, so the answering is done from there.
        QTimer driver;
        driver.setInterval(5);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // The cast ignores ticks without a modal widget and ticks where another kind of modal
            // window, such as a message box, is on top.
            auto *dlg = qobject_cast<TFrm_ExportHtml *>(QApplication::activeModalWidget());
            if (!dlg || answered)
                return;
            // Set before the clicks below, so that a tick arriving while they are handled returns
            // at once.
            answered = true;
            QTest::mouseClick(dlg->Btn_OpenFloder, Qt::LeftButton);
            // An empty answer ends in a reject, and AStep is not called on that path.
            if (Folder.Answer.isEmpty()) {
                dlg->reject();
                return;
            }
            // A folder that is not there yet is typed, as the chooser only gives existing ones.
            if (QDir::fromNativeSeparators(dlg->Edt_ExportFolder->text()) != Folder.Answer) {
                dlg->Edt_ExportFolder->clear();
                QTest::keyClicks(dlg->Edt_ExportFolder, Folder.Answer);
            }
            // Runs after the folder is filled in and before OK, so a step can change the other
            // choices without losing the folder.
            if (AStep)
                AStep(*dlg);
            // Queued before the OK click, so it runs at the first chance the export gives the
            // event loop, when the overlay should be up. A window counts only if it is visible and
            // carries some text.
            QTimer::singleShot(0, [&] {
                for (auto *o : AWindow.findChildren<TFullScreenAlertWindow *>())
                    overlay = overlay ||
                              (o->isVisible() && o->InfoTitle()->text() + o->PromptDetail()->text() != QString());
            });
            QTest::mouseClick(dlg->ButtonOK(), Qt::LeftButton);
        });
        driver.start();
        // Blocks until the dialog has closed and the export begun by OK has finished.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(act).center());
        // Drains what is still queued while the locals captured by reference exist.
        QApplication::processEvents();
        EXPECT_TRUE(answered);
        return overlay;
    }

    TScriptedFolder Folder;
    QString Template;

private:
    IExportFileDialogs *FOldDialogs = nullptr;
    QString FOldTemplate;
};

} // namespace

// Covers the full successful run: the folder question, the remembered folder, the entries of the
// archive, the closing message and the page shown afterwards.
TEST_F(MainExportHtmlTest, ExportHtmlWritesThePackageIntoTheChosenFolderUnderTheOverlay)
{
    TFrm_Main &w = Open();
    // The name holds a space and the folder does not exist yet, so the export has to create it.
    const QString out = Dir.filePath(QStringLiteral("web out"));
    Folder.Answer = out;
    EXPECT_TRUE(ClickExportHtml(w));
    EXPECT_EQ(Folder.Asked, 1);
    EXPECT_EQ(Folder.Start, QStringLiteral("/remembered"));
    EXPECT_EQ(GetAppOption()->ExportData()->HtmlTargetDir, out);
    // The archive is named after the project, passed through SafeExportFileTitle.
    const QString zipPath = QDir(out).filePath(SafeExportFileTitle(w.ProjectManager()->Name()) + ".zip");
    ASSERT_TRUE(QFileInfo(zipPath).isFile()) << zipPath.toStdString();
    TZipFileEx zip;
    zip.Open(zipPath, zmRead);
    // A picture description for every page document of the project.
    QStringList pages, described;
    for (const QString &name : zip.FileNames()) {
        // Both lists hold base names: "app/ZBX/x.xml" and "render/x.json" each give "x", so equal
        // lists mean one description per page. The shell description belongs to no page and is
        // skipped.
        if (name.startsWith("app/ZBX/") && name.endsWith(".xml"))
            pages << QFileInfo(name).completeBaseName();
        if (name.startsWith("render/") && name.endsWith(".json") && name != "render/shell.json")
            described << QFileInfo(name).completeBaseName();
    }
    pages.sort();
    described.sort();
    // Guards the comparison below, which two empty lists would also pass.
    EXPECT_GE(pages.size(), 2);
    EXPECT_EQ(described, pages);
    EXPECT_GE(zip.IndexOf(QStringLiteral("render/shell.json")), 0); // a phone project shows the remembered iPhone
    EXPECT_GE(zip.IndexOf(QStringLiteral("app/Main.xml")), 0);
    // value() gives an empty string when no box came, so a missing message fails the comparison
    // without an out-of-range access.
    EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), MessageTable[msgExportHtmlSuccess]);
    EXPECT_EQ(w.PageWorker()->CurrentPage()->Title(), "Home"); // the page open before comes back
}

// Two exports that must write nothing. The first is cancelled and must also stay silent and keep
// the remembered folder; the second has its template deleted and must end in a message without
// creating the target folder.
TEST_F(MainExportHtmlTest, ACancelledFolderWritesNothingAndAMissingTemplateIsTold)
{
    TFrm_Main &w = Open();
    Folder.Answer.clear();
    const int boxes = Boxes.Texts.size();
    ClickExportHtml(w);
    EXPECT_EQ(Folder.Asked, 1);
    EXPECT_EQ(Boxes.Texts.size(), boxes);
    EXPECT_EQ(GetAppOption()->ExportData()->HtmlTargetDir, QStringLiteral("/remembered"));

    QFile::remove(Template);
    Folder.Answer = Dir.filePath(QStringLiteral("out"));
    ClickExportHtml(w);
    EXPECT_EQ(Boxes.Texts.value(Boxes.Texts.size() - 1), MessageTable[msgExportAppTemplateFileMissing]);
    EXPECT_FALSE(QFileInfo::exists(Folder.Answer));
}

// Spoils the stored pages behind the open project and expects the export still to succeed, with
// the pages it left out named in the closing message.
TEST_F(MainExportHtmlTest, APageThatCannotBeEmbeddedIsNamedAfterTheSuccess)
{
    TScopedLanguage language; // the sentence's place for the titles comes from the table
    ASSERT_TRUE(language.Loaded);
    TFrm_Main &w = Open();
    // A processing instruction is copied as stored, so one holding "</script" cannot be embedded.
    const QString file = w.ProjectManager()->FileName();
    {
        TZipFileEx zip;
        zip.Open(file, zmReadWrite);
        for (const QString &name : zip.FileNames()) {
            if (!name.endsWith(QStringLiteral(".zbx")))
                continue;
            QByteArray bytes;
            // An entry is replaced by reading it, deleting it and adding the extended bytes under
            // the same name.
            zip.Read(name, bytes);
            zip.Delete(name);
            zip.Add(bytes + "<?zv </script ?>", name);
        }
        zip.Close();
    }
    Folder.Answer = Dir.filePath(QStringLiteral("out"));
    ClickExportHtml(w);
    const QString text = Boxes.Texts.value(Boxes.Texts.size() - 1);
    // Formatted with an empty title, the sentence gives just its opening words. That works as a
    // prefix because the titles come last in it.
    const QString leadIn = FormatMsg(msgExportHtmlPagesLeftOut, {QString()});
    // The HTML package's own success, not the demo package's.
    EXPECT_TRUE(text.startsWith(QStringLiteral("The HTML package has been exported.\r\n") + leadIn)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Second"))) << text.toStdString();
}

// Exports once with no extra choice as the baseline, then once for each offered choice, and
// expects the written files to differ from the baseline each time.
TEST_F(MainExportHtmlTest, EveryChoiceOfTheDialogWritesAnotherPackage)
{
    TFrm_Main &w = Open();
    TExportData &h = *GetAppOption()->ExportData();
    h.IsAppScopeSelectedPromptAgain = false; // the selection is exported without the question
    const QString icon = Dir.filePath(QStringLiteral("icon.png"));
    {
        QImage square(64, 64, QImage::Format_ARGB32);
        square.fill(0xFF20A060);
        ASSERT_TRUE(square.save(icon));
    }
    // Gives each export a folder of its own, sweep1, sweep2 and so on, so no output mixes with an
    // earlier one.
    int n = 0;
    // The dialog opened on the same remembered choices each time, the choice taken, OK.
    const auto exported = [&](const QString &AChoice, QStringList *AOffered) {
        // An export can change the remembered choices, so they are reset before each run;
        // otherwise one choice would carry over into the next comparison.
        h.IsHtmlShowControllerPanel = h.IsHtmlShowIOSGuide = h.IsHtmlShowQRCode = false;
        h.IsHtmlScopeAll = true;
        h.HtmlBrowserIcon.clear();
        Folder.Answer = Dir.filePath(QStringLiteral("sweep%1").arg(++n));
        ClickExportHtml(w, [&](TFrm_ExportHtml &ADialog) {
            // Replaces the file question with a fixed answer, so picking an icon opens no chooser.
            ADialog.Frame_HtmlOptions->AskIconFile = [&](QWidget *, const QString &) { return icon; };
            if (AOffered) {
                *AOffered = zvtest::Offered(&ADialog, {QStringLiteral("Chk_OpenFolderAfterExport")});
                // The launcher icon is chosen through its button.
                if (auto *b = ADialog.findChild<QWidget *>(QStringLiteral("FIconControl")); b && b->isVisible())
                    *AOffered << b->objectName();
            }
            if (!AChoice.isEmpty())
                zvtest::Choose(&ADialog, AChoice);
        });
        return zvtest::Written(Folder.Answer);
    };
    QStringList offered;
    const QMap<QString, QByteArray> plain = exported(QString(), &offered);
    ASSERT_FALSE(plain.isEmpty());
    // The comparisons below mean something only if two equal exports give equal bytes; a time
    // stamp in the output, for instance, would make each choice seem to have an effect.
    EXPECT_TRUE(exported(QString(), nullptr) == plain) << "the same choices write the same";
    EXPECT_TRUE(offered.contains(QStringLiteral("Chk_ShowControlPanel"))) << offered.join(u',').toStdString();
    for (const QString &choice : std::as_const(offered))
        EXPECT_TRUE(exported(choice, nullptr) != plain) << choice.toStdString() << " writes what was written without it";
}
