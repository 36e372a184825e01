// One project file reached by two paths (a hard link stands in for a bind mount, which
// needs root) is one project: another instance holding it by one path keeps this window
// from opening it, saving over it, downloading or restoring over it by the other; and a
// save from the window over the file another program wrote asks, on every route that
// saves, and no answer loses either side's page.
#include "MainWindowFixture.h"

#include <cloud/personal/UCloudProtocol.h>
#include <controls/VaskAction.h>
#include <document/UZorvBackup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvFileIdentity.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

using zvtest::MainWindowFixture;

QByteArray Md5(const QByteArray &ABytes)
{
    return QCryptographicHash::hash(ABytes, QCryptographicHash::Md5).toHex();
}

QStringList BackupFiles()
{
    return QDir(GetBackupDir()).entryList({QStringLiteral("*.zbxbak")}, QDir::Files, QDir::Name);
}

/** The page titles of a project container. */
QStringList PageTitlesOf(const QByteArray &AContainer)
{
    QByteArray bytes = AContainer;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TZorvDocument doc;
    doc.SetDocumentType(dtBackup);
    doc.SuspendNotification();
    try {
        doc.Open(&buffer, omRead, QStringLiteral("read"));
    } catch (const std::exception &) {
        return {};
    }
    QStringList titles;
    for (TZorvPage *p : doc.GetAllPages())
        titles << p->Title();
    return titles;
}

/** The page titles of each backup in the folder. */
QList<QStringList> BackedUpPages()
{
    QList<QStringList> all;
    for (const QString &f : BackupFiles()) {
        QFile in(QDir(GetBackupDir()).filePath(f));
        if (in.open(QIODevice::ReadOnly))
            all << PageTitlesOf(TBackupManager::ProjectContainerOf(in.readAll()));
    }
    return all;
}

bool InABackup(const QString &APage)
{
    const QList<QStringList> all = BackedUpPages();
    return std::any_of(all.begin(), all.end(), [&](const QStringList &l) { return l.contains(APage); });
}

/** Another program adds a page to the project file through APath and writes it back in
 *  place (so every hard link of the file holds it, as every path of a bind mount would);
 *  the bytes it wrote. */
QByteArray AddPageOutside(const QString &APath, const QString &ATitle)
{
    QFile in(APath);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    in.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TZorvDocument doc;
    doc.SuspendNotification();
    doc.Open(&buffer, omReadWrite, QFileInfo(APath).completeBaseName());
    doc.AddPage(doc.MainModule(), ATitle);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    doc.Write(&out, true, true);
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out.data()) != out.data().size())
        return {};
    return out.data();
}

/** The real program's window in a process of its own, with data and runtime folders of
 *  its own (as another user's instance on the same machine has): it opens a project, adds
 *  a page with a button, saves nothing and waits to be ended. */
class TOtherInstance
{
public:
    explicit TOtherInstance(const QString &AProject)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZORVANE_DATA_DIR"), FData.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
        env.insert(QStringLiteral("ZV_CHILD_MAIN"), QStringLiteral("1"));
        env.insert(QStringLiteral("ZV_CHILD_EDIT"), AProject);
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QStringLiteral(ZV_BINARY_DIR "/tests/zv_shell_child"), {});
    }
    ~TOtherInstance() { End(); }
    /** Waits until the child has edited its project; false when it ended first. */
    bool WaitEdited()
    {
        for (;;) {
            while (FProcess.canReadLine()) {
                const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
                Lines << line;
                if (line == QLatin1String("edited"))
                    return true;
            }
            if (FProcess.state() == QProcess::NotRunning)
                return false;
            FProcess.waitForReadyRead(1000);
        }
    }
    void End()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            ::kill(pid_t(FProcess.processId()), SIGKILL);
            FProcess.waitForFinished(30000);
        }
    }
    QStringList Lines;

private:
    QTemporaryDir FData, FRuntime;
    QProcess FProcess;
};

class SameFileWindowTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QDir(GetBackupDir()).removeRecursively();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        QDir(GetBackupDir()).removeRecursively();
    }

    /** A hard link to AFile in the test's folder: the same file by another path. */
    QString LinkTo(const QString &AFile, const QString &AName)
    {
        const QString link = Dir.filePath(AName);
        EXPECT_EQ(::link(QFile::encodeName(AFile).constData(), QFile::encodeName(link).constData()), 0);
        EXPECT_TRUE(IsSameFile(AFile, link));
        return link;
    }
};

} // namespace

TEST_F(SameFileWindowTest, AnotherInstanceHoldingTheFileByAnotherPathKeepsEveryWriteOfThisWindowOff)
{
    const QString file = MakeProject(QStringLiteral("Plan.zv"), {QStringLiteral("Home")});
    const QString link = LinkTo(file, QStringLiteral("Link.zv"));
    const QString other = MakeProject(QStringLiteral("Other.zv"), {QStringLiteral("Elsewhere")});
    const QByteArray before = Md5(ReadFile(file));

    TOtherInstance instance(link);
    ASSERT_TRUE(instance.WaitEdited()) << instance.Lines.join(QLatin1Char('\n')).toStdString();
    // No state is shared with it (another user's, another runtime folder): the file itself tells.
    EXPECT_TRUE(TProjectManager::IsProjectFileOpen(file));

    TFrm_Main &w = ShowWindow();
    // Opening it by this path is refused, and the window stays without a project.
    Boxes.Texts.clear();
    w.OpenProjectFromFile(file, true);
    EXPECT_EQ(w.ProjectManager(), nullptr);
    EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectIsOpenedError, {QStringLiteral("Plan")})});

    // Save As of another project onto it is refused (told through the project's alert).
    w.OpenProjectFromFile(other, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    Dialogs.SaveAnswers = {file};
    w.Act_ProjectSaveAs->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Dialogs.SaveAnswers.isEmpty()) << "the save dialog was asked";
    EXPECT_TRUE(IsSameFile(w.ProjectManager()->FileName(), other));

    // A cloud download and a restore from the backups onto it are refused.
    EXPECT_THROW(CloudSync::WriteDownloadedProject(file, ReadFile(other)), ECloudSyncError);
    TBackupEntry *backup = w.ProjectManager()->BackupManager()->ForceBackup(bmNormal);
    ASSERT_NE(backup, nullptr);
    struct TPickPlan : IBackupRestoreTarget {
        QString Path;
        QString PickRestorePath(const TBackupEntry &, const QString &) override { return Path; }
    } pick;
    pick.Path = file;
    TBackupManager all;
    all.SetRestoreTarget(&pick);
    Boxes.Texts.clear();
    EXPECT_FALSE(all.RestoreProjectByGlobal(backup, {}));
    EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectFileOpenNotReplaced, {QStringLiteral("Plan.zv")})});
    all.SetRestoreTarget(nullptr);

    EXPECT_EQ(Md5(ReadFile(file)), before);
    EXPECT_EQ(Md5(ReadFile(link)), before);

    // Once the other instance is gone, the file is this window's to open.
    instance.End();
    EXPECT_FALSE(TProjectManager::IsProjectFileOpen(file));
    Boxes.Answers = {arNo};
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    EXPECT_TRUE(IsSameFile(w.ProjectManager()->FileName(), file));
    Boxes.Answers = {arNo};
    w.CloseProject(true);
}

TEST_F(SameFileWindowTest, TheWindowsOwnFileByAnotherPathIsItsProject)
{
    const QString file = MakeProject(QStringLiteral("Own.zv"), {QStringLiteral("Home")});
    const QString link = LinkTo(file, QStringLiteral("OwnLink.zv"));
    TFrm_Main &w = ShowWindow();
    // Another window of this program, made before the first one's project has components:
    // a window made loads the catalogue of component models afresh for the process.
    auto second = std::make_unique<TFrm_Main>();
    second->SetCommandLineProject(QString());
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    TProjectManager *pm = w.ProjectManager();
    // Opening it again by the other path keeps the open project as it is.
    AddPageWithButton(w);
    Boxes.Texts.clear();
    w.OpenProjectFromFile(link, true);
    EXPECT_EQ(w.ProjectManager(), pm);
    EXPECT_TRUE(pm->CanSave());
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    // The other window refuses it by either path.
    Boxes.Texts.clear();
    second->OpenProjectFromFile(link, true);
    EXPECT_EQ(second->ProjectManager(), nullptr);
    EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectIsOpenedError, {QStringLiteral("OwnLink")})});
    Boxes.Answers = {arNo};
    w.CloseProject(true);
    second.reset();
}

namespace {

/** A route by which the window saves. */
struct TSaveRoute {
    const char *Name;
    std::function<void(TFrm_Main &, zvtest::TScriptedFileDialogs &, const QString &ALink)> Save;
};

const QList<TSaveRoute> &SaveRoutes()
{
    static const QList<TSaveRoute> routes = {
        {"CtrlS", [](TFrm_Main &w, zvtest::TScriptedFileDialogs &, const QString &) {
             QTest::keyClick(w.PageWorker(), Qt::Key_S, Qt::ControlModifier);
         }},
        {"SaveAsOntoItsOtherPath", [](TFrm_Main &w, zvtest::TScriptedFileDialogs &d, const QString &link) {
             d.SaveAnswers.prepend(link);
             w.Act_ProjectSaveAs->trigger();
         }},
        {"Close", [](TFrm_Main &w, zvtest::TScriptedFileDialogs &, const QString &) {
             w.Act_ProjectClose->trigger();
         }},
    };
    return routes;
}

} // namespace

TEST_F(SameFileWindowTest, ASaveOverTheFileAnotherProgramWroteAsksOnEveryRouteAndNoAnswerLosesAPage)
{
    struct TChoice {
        const char *Name;
        int Index; // keep theirs, save mine, save as, cancel
    };
    for (const TSaveRoute &route : SaveRoutes()) {
        for (const TChoice &choice : {TChoice{"KeepTheirs", 0}, TChoice{"SaveMine", 1}, TChoice{"SaveAs", 2},
                                      TChoice{"Cancel", 3}}) {
            const QString name = QString::fromLatin1(route.Name) + QString::fromLatin1(choice.Name);
            SCOPED_TRACE(name.toStdString());
            QDir(GetBackupDir()).removeRecursively();
            const QString file = MakeProject(name + QStringLiteral(".zv"), {QStringLiteral("Home")});
            const QString link = LinkTo(file, name + QStringLiteral("Link.zv"));
            TFrm_Main &w = ShowWindow();
            w.OpenProjectFromFile(file, true);
            ASSERT_NE(w.ProjectManager(), nullptr);
            AddPageWithButton(w);
            if (HasFailure())
                return;
            QString myPage;
            for (TZorvPage *p : w.ProjectManager()->Document()->GetAllPages())
                if (p->Title() != QLatin1String("Home"))
                    myPage = p->Title();
            ASSERT_FALSE(myPage.isEmpty());
            // Another program writes its own new page into the file, by the other path.
            const QByteArray theirs = AddPageOutside(link, QStringLiteral("Theirs"));
            ASSERT_FALSE(theirs.isEmpty());

            Boxes.Texts.clear();
            Boxes.ChoiceButtons.clear();
            Boxes.Choices = {choice.Index};
            Boxes.Answers = {arYes}; // the close's save question
            const QString copy = Dir.filePath(name + QStringLiteral("Copy.zv"));
            Dialogs.SaveAnswers = {copy};
            route.Save(w, Dialogs, link);
            QCoreApplication::processEvents();
            ASSERT_EQ(Boxes.ChoiceButtons.size(), 1) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(Boxes.ChoiceButtons.first().size(), 4);

            const bool closing = QLatin1String(route.Name) == QLatin1String("Close");
            switch (choice.Index) {
            case 0: // theirs stays in the file; the window's page went into a backup first
                EXPECT_EQ(ReadFile(file), theirs);
                EXPECT_TRUE(InABackup(myPage));
                if (closing)
                    EXPECT_EQ(w.ProjectManager(), nullptr);
                else
                    EXPECT_TRUE(PageTitlesOf(w.ProjectManager()->MemoryCopy()).contains(QStringLiteral("Theirs")));
                break;
            case 1: { // the window's page in the file; theirs in a backup
                const QString saved = closing || !w.ProjectManager() ? file : w.ProjectManager()->FileName();
                EXPECT_TRUE(PageTitlesOf(ReadFile(saved)).contains(myPage));
                EXPECT_TRUE(InABackup(QStringLiteral("Theirs")));
                break;
            }
            case 2: // the window's page in a file of its own; theirs untouched
                EXPECT_TRUE(PageTitlesOf(ReadFile(copy)).contains(myPage));
                EXPECT_EQ(ReadFile(file), theirs);
                break;
            default: // nothing written, nothing closed: the page still in the window, unsaved
                EXPECT_EQ(ReadFile(file), theirs);
                ASSERT_NE(w.ProjectManager(), nullptr);
                EXPECT_TRUE(w.ProjectManager()->CanSave());
                break;
            }
            Boxes.Answers = {arNo};
            Boxes.Choices = {0};
            if (w.ProjectManager())
                w.CloseProject(true);
            Window.reset();
        }
    }
}
