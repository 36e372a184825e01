/*
 * Runs the real main window inside a test process and undoes what it changes there. SetUp notes
 * the process-wide state and swaps in scripted file dialogs and an instance manager working in a
 * temporary folder; TearDown destroys the window first and then puts everything back. Between the
 * two, a test usually writes a project with MakeProject, shows a window and opens the file in it.
 * The second instance manager shares the first one's folder, so a change made through one can be
 * read by the other.
 */
#include "MainWindowFixture.h"

#include "../editor/ProjectShellStubs.h"

#include <shell/UHistoryProjectManager.h>

#include <components/ZvComponentsRegistration.h>
#include <document/UZorvComModels.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvStrArrays.h>
#include <foundation/UZorvaneOptions.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

namespace zvtest {

QString TScriptedFileDialogs::AskOpenProjectFileName(QWidget *) { return Take(OpenAnswers); }
QString TScriptedFileDialogs::AskSaveProjectFileName(QWidget *, const QString &AProposed)
{
    SaveProposals << AProposed;
    return Take(SaveAnswers);
}
QString TScriptedFileDialogs::AskExportFragmentFileName(QWidget *, const QString &) { return Take(SaveAnswers); }
QString TScriptedFileDialogs::AskImportFragmentFileName(QWidget *) { return Take(OpenAnswers); }
QString TScriptedFileDialogs::AskExportComFragmentFileName(QWidget *, const QString &) { return Take(SaveAnswers); }
QString TScriptedFileDialogs::AskImportComFragmentFileName(QWidget *) { return Take(OpenAnswers); }
QString TScriptedFileDialogs::AskSavePngFileName(QWidget *, const QString &AProposed)
{
    PngProposals << AProposed;
    return Take(SaveAnswers);
}
// Each request is counted, even when no answer is left; the empty string then reads like a
// cancelled dialog. Saving, exporting and pictures draw from the same list, so a test must queue
// their answers in the order the dialogs will come.
QString TScriptedFileDialogs::Take(QStringList &AList)
{
    ++Asked;
    return AList.isEmpty() ? QString() : AList.takeFirst();
}

namespace {

/** The catalogue's platform when the test began: opening a project gives the catalogue
 *  that project's platform, and the next test begins with the one this one found. */
TZorvPlatform GCataloguePlatform = MtMobile;

} // namespace

MainWindowFixture::MainWindowFixture() = default;
MainWindowFixture::~MainWindowFixture() = default;

void MainWindowFixture::SetUp()
{
    ZvRegisterComponents();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    FOldType = CurrentProjectType;
    FOldViewer = IsPreviewApp;
    GCataloguePlatform = ComModelManager().Platforms();
    FHadHistory = HasHistoryProjectManager();
    FOptionsFile = QDir(GetAppDataDir()).filePath(QStringLiteral("options2.zvo"));
    // Left unset when there is no options file, which tells TearDown to delete the file instead of
    // writing it back.
    if (QFile::exists(FOptionsFile))
        FOldOptions = ReadFile(FOptionsFile);
    // Asked before the next line creates the manager; in the other order TearDown would never
    // release it.
    FHadEnumTexts = HasEnumStrManager();
    EnumStrManager(); // the program makes it at start-up
    FOldDialogs = SetShellFileDialogs(&Dialogs);
    FOldInstances = MultiInstanceManager();
    Instances = std::make_unique<TMultiInstanceManager>(InstanceDir.path(), false);
    SetMultiInstanceManager(Instances.get());
}

void MainWindowFixture::TearDown()
{
    // The window goes first, while the dialogs and the instance manager it works with are still in
    // place.
    Window.reset();
    // The former manager is put back before the test's own one is destroyed, so the global pointer
    // never refers to a dead object.
    SetMultiInstanceManager(FOldInstances);
    Others.reset();
    Instances.reset();
    SetShellFileDialogs(FOldDialogs);
    ReleaseFactoryInstance();
    CurrentProjectType = FOldType;
    IsPreviewApp = FOldViewer;
    if (ComModelManager().Platforms() != GCataloguePlatform)
        ComModelManager().SetPlatforms(GCataloguePlatform);
    if (!FHadHistory && HasHistoryProjectManager()) {
        ReleaseHistoryProjectManager();
        QFile::remove(THistoryOption().GetFileName());
    }
    // Freed before the file is restored, so anything written on the way out is replaced by the old
    // contents.
    FreeAppOption();
    if (FOldOptions) {
        QFile f(FOptionsFile);
        if (f.open(QIODevice::WriteOnly))
            f.write(*FOldOptions);
    } else {
        QFile::remove(FOptionsFile);
    }
    TFrm_Main::SetProgramStarter(nullptr);
    if (!FHadEnumTexts)
        ReleaseEnumStrManager();
}

QByteArray MainWindowFixture::ReadFile(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString MainWindowFixture::MakeProject(const QString &AName, const QStringList &APages,
                                       const std::function<void(TZorvDocument *)> &AShape, TZorvPlatform APlatform)
{
    TProjectManager pm;
    TTestProjectShell shell;
    pm.SetShell(&shell);
    TZorvProjectParams params(APlatform, APlatform == MtWeb ? QSizeF(1200, 800) : QSizeF(375, 667));
    params.SetDefaultPageSize(APlatform == MtWeb ? QSize(1200, 800) : QSize(375, 667));
    // EXPECT instead of ASSERT, because ASSERT can only be used in functions that return nothing.
    EXPECT_TRUE(pm.CreateNew(nullptr, nullptr, params));
    TZorvDocument *doc = pm.Document();
    TZorvPage *home = doc->GetFirstPage();
    // For {"S1", "S2"} the default page is renamed to S1 and S2 is added to the main module.
    // Without a default page, S1 would be added as well.
    for (int i = 0; i < APages.size(); ++i) {
        if (i == 0 && home)
            home->SetTitle(APages[0]);
        else
            doc->AddPage(doc->GetMainModule(), APages[i]);
    }
    if (AShape)
        AShape(doc);
    shell.Answer = Dir.filePath(AName);
    EXPECT_TRUE(pm.Save());
    // Read while the project is still open, before closing can clear it.
    const QString file = pm.FileName();
    pm.CloseProject();
    return file;
}

TFrm_Main &MainWindowFixture::ShowWindow()
{
    // The new window is built before the old one is destroyed, so tests that loop reset Window
    // themselves to avoid having two at once.
    Window = std::make_unique<TFrm_Main>();
    Window->SetCommandLineProject(QString());
    Window->resize(1200, 800);
    Window->show();
    QCoreApplication::processEvents();
    return *Window;
}

TZorvDocument *MainWindowFixture::Doc() const
{
    return Window && Window->ProjectManager() ? Window->ProjectManager()->Document() : nullptr;
}

QString MainWindowFixture::ShownPage() const
{
    TZorvPageWorker *w = Window ? Window->PageWorker() : nullptr;
    return w && w->CurrentPage() ? w->CurrentPage()->Title() : QString();
}

bool MainWindowFixture::OpenElsewhere(const QString &APath)
{
    // Reads the shared state again first, so the answer includes what the window has written
    // since.
    OtherInstance().CheckService();
    return OtherInstance().IsProjectOpened(APath);
}

TMultiInstanceManager &MainWindowFixture::OtherInstance()
{
    if (!Others)
        Others = std::make_unique<TMultiInstanceManager>(InstanceDir.path(), false);
    return *Others;
}

bool ClickMenuPath(QMenu *AMenu, const QStringList &APath)
{
    QMenu *menu = AMenu;
    for (const QString &name : APath) {
        QAction *entry = nullptr;
        // A null menu yields an empty list, so the search ends in false instead of a crash.
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->objectName() == name)
                entry = a;
        if (!entry || !menu->isVisible())
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        if (QMenu *sub = entry->menu()) {
            // A submenu may open with a delay, so the next name is looked up only once it is
            // visible, with ten seconds as the limit.
            if (!QTest::qWaitFor([sub] { return sub->isVisible(); }, 10000))
                return false;
            menu = sub;
        }
    }
    QCoreApplication::processEvents();
    return true;
}

} // namespace zvtest
