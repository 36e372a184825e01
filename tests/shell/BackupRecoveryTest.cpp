// Backups through the real window and what a start after a killed instance offers:
// a backup holds what the window shows, the page on the canvas included, and marks
// nothing saved; an instance killed with a project open, saved or never saved, leaves
// it to the next start, which offers it back from its newest backup.
#include "MainWindowFixture.h"
#include "TeamFileSupport.h"
#include "ZvLocalService.h"

#include <ScopedAccount.h>
#include <TestSupport.h>
#include <ZvLocalService.h>

#include <components/ULibItems.h>
#include <controls/VaskControls.h>
#include <controls/VaskListBox.h>
#include <document/UZorvBackup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <shell/FormProjectHistory.h>
#include <shell/FrameProjectPanel.h>
#include <shell/UOpenProjectRecord.h>

#include <pugixml.hpp>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <csignal>

namespace {

using zvtest::MainWindowFixture;

/** What the pages of a project container hold: per page entry, its stored control
 *  count and the type IDs of its controls, in entry order. */
struct TStoredPage {
    QString Count;
    QStringList Types;
    bool operator==(const TStoredPage &) const = default;
};

QList<TStoredPage> StoredPages(const QString &AContainer)
{
    QList<TStoredPage> pages;
    TZipFileEx zip;
    zip.Open(AContainer, zmRead);
    for (const QString &name : zip.FileNames()) {
        if (!name.startsWith(QStringLiteral("ZBX/")))
            continue;
        QByteArray bytes;
        zip.Read(name, bytes);
        pugi::xml_document xml;
        EXPECT_TRUE(XmlLoadFromBytes(xml, bytes)) << name.toStdString();
        const pugi::xml_node controls = xml.document_element().child("controls");
        TStoredPage page;
        page.Count = QString::fromUtf8(controls.attribute("controlCount").value());
        for (pugi::xml_node c : controls.children("control"))
            page.Types << QString::fromUtf8(c.attribute("controlTypeID").value());
        pages << page;
    }
    zip.Close();
    return pages;
}

/** Whether one of the pages holds exactly one button (the page the test added). */
bool HoldsTheAddedButton(const QList<TStoredPage> &APages)
{
    return APages.contains(TStoredPage{QStringLiteral("1"), {QStringLiteral("Button")}});
}

QStringList BackupFiles()
{
    return QDir(GetBackupDir()).entryList({QStringLiteral("*.zbxbak")}, QDir::Files, QDir::Name);
}

class BackupRecoveryTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QDir(GetBackupDir()).removeRecursively();
        TOpenProjectRecord::TakeAbandoned();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        TOpenProjectRecord::TakeAbandoned();
        QDir(GetBackupDir()).removeRecursively();
    }

    /** The timer's backup, at an interval of a millisecond; its file. */
    QString TimedBackup(TFrm_Main &AWindow)
    {
        TBackupManager *backups = AWindow.ProjectManager()->BackupManager();
        std::optional<QString> made;
        backups->SetBackupDoneCallback([&](TBackupEntry *AEntry) { made = AEntry ? AEntry->BackupFilename() : QString(); });
        backups->SetBackupIntervalMs(1);
        EXPECT_TRUE(zvtest::WaitFor([&] { return made.has_value(); }));
        backups->SetBackupInterval(10);
        backups->SetBackupDoneCallback({});
        return made.value_or(QString());
    }
};

// ---- what a backup holds --------------------------------------------------------------------

struct TBackupCase {
    const char *Name;
    enum { Saved, NeverSaved, Team } Project;
    bool Forced;
};

class BackupHoldsTheCanvas : public BackupRecoveryTest, public ::testing::WithParamInterface<TBackupCase>
{
};

TEST_P(BackupHoldsTheCanvas, ThePageOnTheCanvasIsInTheBackupAndNothingIsMarkedSaved)
{
    const TBackupCase &C = GetParam();
    // A team project's pages are edited by a signed-in member.
    std::optional<zvtest::TScopedAccount> member;
    if (C.Project == TBackupCase::Team)
        member.emplace(QStringLiteral("me@example.test"));
    TFrm_Main &w = ShowWindow();
    if (C.Project == TBackupCase::Saved) {
        w.OpenProjectFromFile(MakeProject(QStringLiteral("Shown.zv"), {QStringLiteral("Home")}), true);
    } else if (C.Project == TBackupCase::Team) {
        // A team project not uploaded yet: its pages are the member's to edit without a lock.
        const QString file = Dir.filePath(QStringLiteral("Shown.zvt"));
        zvtest::WriteTeamProjectFile(file, QString(), 42, 0, {QStringLiteral("Home")});
        if (HasFailure())
            return;
        w.OpenProjectFromFile(file, true);
        ASSERT_NE(w.ProjectManager(), nullptr);
        ASSERT_EQ(w.ProjectManager()->Document()->ProjectParam().ProjectType, ptTeamProject);
    } else {
        TZorvProjectParams params(MtWeb, QSizeF(1200, 800));
        params.SetDefaultPageSize(QSize(1200, 800));
        w.DoCreateNewProject(params, true, ptPersonalProject);
    }
    ASSERT_NE(w.ProjectManager(), nullptr);
    AddPageWithButton(w);
    if (HasFailure())
        return;

    QString backup;
    if (C.Forced) {
        TBackupEntry *e = w.ProjectManager()->BackupManager()->ForceBackup(bmSynchronize);
        ASSERT_NE(e, nullptr);
        backup = e->BackupFilename();
    } else {
        backup = TimedBackup(w);
    }
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_TRUE(HoldsTheAddedButton(StoredPages(backup)));
    // Still to be saved, as the window shows it.
    EXPECT_TRUE(w.ProjectManager()->CanSave());
    EXPECT_TRUE(w.PageWorker()->CurrentPage()->IsModified());
    w.UpdateActionsNow();
    EXPECT_TRUE(w.Act_ProjectSave->isEnabled());
    EXPECT_EQ(w.PageWorker()->RootGroup()->GetComCount(), 1);
    Boxes.Answers << arNo;
    w.CloseProject(true);
}

INSTANTIATE_TEST_SUITE_P(Projects, BackupHoldsTheCanvas,
                         ::testing::Values(TBackupCase{"SavedTimed", TBackupCase::Saved, false},
                                           TBackupCase{"SavedForced", TBackupCase::Saved, true},
                                           TBackupCase{"NeverSavedTimed", TBackupCase::NeverSaved, false},
                                           TBackupCase{"TeamTimed", TBackupCase::Team, false}),
                         [](const ::testing::TestParamInfo<TBackupCase> &AInfo) { return std::string(AInfo.param.Name); });

// ---- a killed instance ------------------------------------------------------------------------

/** The real program's window in a process of its own, sharing this test's data folder. */
class TKilledChild
{
public:
    explicit TKilledChild(const QString &AEdit)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZORVANE_DATA_DIR"), GetAppDataDir());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
        env.insert(QStringLiteral("ZV_CHILD_MAIN"), QStringLiteral("1"));
        env.insert(QStringLiteral("ZV_CHILD_EDIT"), AEdit);
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QStringLiteral(ZV_BINARY_DIR "/tests/zv_shell_child"), {});
    }
    ~TKilledChild()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(30000);
        }
    }
    /** Waits for the child's timed backup; its file, or empty when the child ended first. */
    QString WaitForBackup()
    {
        for (;;) {
            while (FProcess.canReadLine()) {
                const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
                Lines << line;
                if (line.startsWith(QStringLiteral("backed-up ")))
                    return line.mid(10);
            }
            if (FProcess.state() == QProcess::NotRunning)
                return {};
            FProcess.waitForReadyRead(1000);
        }
    }
    /** SIGKILL, and the process reaped: it is gone, as after a crash. */
    void Kill()
    {
        ::kill(pid_t(FProcess.processId()), SIGKILL);
        FProcess.waitForFinished(30000);
    }
    QStringList Lines;

private:
    QTemporaryDir FRuntime;
    QProcess FProcess;
};

struct TKillCase {
    const char *Name;
    bool Saved;
};

class KilledInstance : public BackupRecoveryTest, public ::testing::WithParamInterface<TKillCase>
{
};

TEST_P(KilledInstance, TheNextStartOffersTheNewestBackupAndRestoresTheCanvasPage)
{
    const bool saved = GetParam().Saved;
    const QString project = saved ? MakeProject(QStringLiteral("Killed.zv"), {QStringLiteral("Home")}) : QString();
    const QByteArray before = saved ? ReadFile(project) : QByteArray();
    QString backup;
    {
        TKilledChild child(saved ? project : QStringLiteral("new"));
        backup = child.WaitForBackup();
        ASSERT_FALSE(backup.isEmpty()) << child.Lines.join(QLatin1Char('\n')).toStdString();
        // The child's own backup already holds the button placed on its canvas.
        EXPECT_TRUE(HoldsTheAddedButton(StoredPages(backup)));
        child.Kill();
    }
    const QString made = TFrmProjectHistory::FormatTime(TBackupManager().ReadBackupFile(backup)->BackupTime());
    if (saved) {
        ASSERT_EQ(ReadFile(project), before); // nothing was saved
    }

    const QString restored = saved ? project : Dir.filePath(QStringLiteral("Recovered.zv"));
    Dialogs.SaveAnswers = {restored};
    Boxes.Answers = {arYes};
    TFrm_Main &w = ShowWindow();
    ASSERT_EQ(Boxes.Texts.size(), 1) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Boxes.Texts.first(), saved ? FormatMsg(msgMainProjectRecoverFromBackup, {QStringLiteral("Killed.zv"), made})
                                         : FormatMsg(msgMainNewProjectRecoverFromBackup, {MessageTable[msgProject], made}));
    EXPECT_EQ(Dialogs.SaveProposals.size(), saved ? 0 : 1);

    // Open in the window, and on disk read apart from it.
    ASSERT_NE(w.ProjectManager(), nullptr);
    EXPECT_EQ(QFileInfo(w.ProjectManager()->FileName()).absoluteFilePath(), QFileInfo(restored).absoluteFilePath());
    EXPECT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 2);
    EXPECT_TRUE(HoldsTheAddedButton(StoredPages(restored)));
    if (saved) {
        // The file it replaced stays among the project's backups.
        bool kept = false;
        for (const QString &f : BackupFiles()) {
            const QList<TStoredPage> pages = StoredPages(QDir(GetBackupDir()).filePath(f));
            kept = kept || (pages.size() == 1 && !HoldsTheAddedButton(pages));
        }
        EXPECT_TRUE(kept);
    }

    // Taken once: the next start asks nothing.
    w.CloseProject(true);
    Window.reset();
    Boxes.Texts.clear();
    ShowWindow();
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Projects, KilledInstance,
                         ::testing::Values(TKillCase{"Saved", true}, TKillCase{"NeverSaved", false}),
                         [](const ::testing::TestParamInfo<TKillCase> &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(BackupRecoveryTest, AProjectSavedAfterItsNewestBackupOrStillOpenIsNotOffered)
{
    const QString file = MakeProject(QStringLiteral("Saved.zv"), {QStringLiteral("Home")});
    {
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        AddPageWithButton(w);
        ASSERT_FALSE(TimedBackup(w).isEmpty());
        // Asked while the window is open: the record is its owner's.
        EXPECT_TRUE(TOpenProjectRecord::TakeAbandoned().isEmpty());
        // Saved after the backup, then left as a killed instance leaves it.
        QTest::keyClick(w.PageWorker(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(w.ProjectManager()->CanSave());
        w.OpenProjectRecord().Abandon();
        Window.reset();
    }
    Boxes.Texts.clear();
    TFrm_Main &w = ShowWindow();
    // Nothing newer than the file: nothing to offer, and no general notice either.
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.ProjectManager(), nullptr);
}

TEST_F(BackupRecoveryTest, ARestoreFromTheBackupsFirstKeepsWhatTheCanvasHeld)
{
    const QString file = MakeProject(QStringLiteral("Restore.zv"), {QStringLiteral("Home")});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.ProjectManager()->BackupManager()->ForceBackup(bmNormal), nullptr); // the project as opened
    AddPageWithButton(w);
    if (HasFailure())
        return;
    const QStringList before = BackupFiles();

    // Backups… ▸ the older backup ▸ Restore, confirmed with the typed word.
    Boxes.Inputs = {QStringLiteral("ok")};
    Boxes.Answers = {arOk};
    int records = 0;
    zvtest::TModalAnswer<TFrmProjectHistory> answer([&](TFrmProjectHistory &ADlg) {
        ASSERT_TRUE(zvtest::WaitFor([&] { return ADlg.Lay_Content->isVisible(); }));
        records = ADlg.Lst_HistoryRecord->count();
        QTest::mouseClick(ADlg.Btn_Ok, Qt::LeftButton);
        if (ADlg.isVisible())
            ADlg.reject();
    });
    w.Action(QStringLiteral("Act_ProjectHistory"))->trigger();
    ASSERT_EQ(answer.Shown, 1);
    EXPECT_EQ(records, 1);
    // The project is the backup's again ...
    ASSERT_NE(w.ProjectManager(), nullptr);
    EXPECT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 1);
    EXPECT_EQ(StoredPages(file).size(), 1);
    // ... and what the window held before, the button on its canvas included, is a backup.
    QStringList made = BackupFiles();
    for (const QString &f : before)
        made.removeAll(f);
    ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(HoldsTheAddedButton(StoredPages(QDir(GetBackupDir()).filePath(made.first()))));
}

} // namespace
