// Every way the program ends, and what the next start finds: the system's requests to end
// (SIGTERM at a logout or shutdown, SIGHUP), the session manager's end of a session and a
// quit that no close of the window came before put what is unsaved into a backup that the
// next start offers; a killed instance (kill -9) leaves its project to the next start,
// which offers that file's own backup, never one of another file of the same project (a
// Save As copy keeps the project's ID).
#include "MainWindowFixture.h"

#include <TestSupport.h>
#include <ZvLocalService.h>

#include <components/ULibItems.h>
#include <document/UZorvBackup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvOptionCompatible.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/FormProjectHistory.h>
#include <shell/UOpenProjectRecord.h>
#include <shell/UStartApplication.h>

#include <pugixml.hpp>

#include <QtGui/private/qguiapplication_p.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <csignal>

namespace {

using zvtest::MainWindowFixture;

/** Whether a page of the container holds exactly one control, a button (the page the
 *  edits add). */
bool HoldsTheAddedButton(const QString &AContainer)
{
    TZipFileEx zip;
    zip.Open(AContainer, zmRead);
    bool found = false;
    for (const QString &name : zip.FileNames()) {
        if (!name.startsWith(QStringLiteral("ZBX/")))
            continue;
        QByteArray bytes;
        zip.Read(name, bytes);
        pugi::xml_document xml;
        if (!XmlLoadFromBytes(xml, bytes))
            continue;
        const pugi::xml_node controls = xml.document_element().child("controls");
        QStringList types;
        for (pugi::xml_node c : controls.children("control"))
            types << QString::fromUtf8(c.attribute("controlTypeID").value());
        found = found || types == QStringList{QStringLiteral("Button")};
    }
    zip.Close();
    return found;
}

QStringList BackupFiles()
{
    QStringList files;
    for (const QString &f : QDir(GetBackupDir()).entryList({QStringLiteral("*.zbxbak")}, QDir::Files, QDir::Name))
        files << QDir(GetBackupDir()).filePath(f);
    return files;
}

std::unique_ptr<TBackupEntry> ReadBackup(const QString &AFile)
{
    return TBackupManager().ReadBackupFile(AFile);
}

class SessionEndTest : public MainWindowFixture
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
};

/** The program's real window in a process of its own, over this test's data folder. */
class TProgramChild
{
public:
    TProgramChild(const QString &AEdit, const QStringList &AEnv = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZORVANE_DATA_DIR"), GetAppDataDir());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
        env.insert(QStringLiteral("ZV_CHILD_MAIN"), QStringLiteral("1"));
        env.insert(QStringLiteral("ZV_CHILD_EDIT"), AEdit);
        for (const QString &pair : AEnv)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QStringLiteral(ZV_BINARY_DIR "/tests/zv_shell_child"), {});
    }
    ~TProgramChild()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(30000);
        }
    }
    /** Waits for a line starting with APrefix; the rest of it, or none when the child
     *  ended first. */
    std::optional<QString> WaitForLine(const QString &APrefix)
    {
        for (;;) {
            while (FProcess.canReadLine()) {
                const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
                Lines << line;
                if (line.startsWith(APrefix))
                    return line.mid(APrefix.size());
            }
            if (FProcess.state() == QProcess::NotRunning && !FProcess.canReadLine())
                return std::nullopt;
            FProcess.waitForReadyRead(1000);
        }
    }
    void Signal(int ASignal) { ::kill(pid_t(FProcess.processId()), ASignal); }
    /** Waits for the end (the shared ceiling, doubled for a slow machine); its exit code. */
    int WaitForEnd()
    {
        EXPECT_TRUE(FProcess.waitForFinished(60000)) << Lines.join(QLatin1Char('\n')).toStdString();
        Lines += QString::fromUtf8(FProcess.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    }
    QStringList Lines;

private:
    QTemporaryDir FRuntime;
    QProcess FProcess;
};

// ---- the system's requests to end -------------------------------------------------------------

struct TSignalCase {
    const char *Name;
    int Signal;
    bool Saved;
};

class EndSignal : public SessionEndTest, public ::testing::WithParamInterface<TSignalCase>
{
};

TEST_P(EndSignal, WhatIsUnsavedIsKeptAndTheNextStartOffersIt)
{
    const TSignalCase &C = GetParam();
    const QString project = C.Saved ? MakeProject(QStringLiteral("Ended.zv"), {QStringLiteral("Home")}) : QString();
    const QByteArray before = C.Saved ? ReadFile(project) : QByteArray();
    {
        // No timed backup runs: only the end can keep the edit.
        TProgramChild child(C.Saved ? project : QStringLiteral("new"), {QStringLiteral("ZV_CHILD_NO_TIMED=1")});
        ASSERT_TRUE(child.WaitForLine(QStringLiteral("edited"))) << child.Lines.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(BackupFiles().isEmpty());
        child.Signal(C.Signal);
        EXPECT_EQ(child.WaitForEnd(), 0) << "it ends as after a close, not killed by the signal";
        EXPECT_TRUE(child.Lines.contains(QStringLiteral("exit 0"))) << child.Lines.join(QLatin1Char('\n')).toStdString();
    }
    if (C.Saved) {
        EXPECT_EQ(ReadFile(project), before) << "nothing is marked saved or written";
    }
    const QStringList backups = BackupFiles();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(HoldsTheAddedButton(backups.first())) << "the page on the canvas is in the backup";
    const std::unique_ptr<TBackupEntry> kept = ReadBackup(backups.first());
    EXPECT_EQ(kept->BackupMode(), bmSessionEnd);
    const QString made = TFrmProjectHistory::FormatTime(kept->BackupTime());

    // The next start offers it as after a crash.
    const QString restored = C.Saved ? project : Dir.filePath(QStringLiteral("Recovered.zv"));
    Dialogs.SaveAnswers = {restored};
    Boxes.Answers = {arYes};
    TFrm_Main &w = ShowWindow();
    ASSERT_EQ(Boxes.Texts.size(), 1) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Boxes.Texts.first(), C.Saved ? FormatMsg(msgMainProjectRecoverFromBackup, {QStringLiteral("Ended.zv"), made})
                                           : FormatMsg(msgMainNewProjectRecoverFromBackup, {MessageTable[msgProject], made}));
    ASSERT_NE(w.ProjectManager(), nullptr);
    EXPECT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 2);
    EXPECT_TRUE(HoldsTheAddedButton(restored));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignal,
                         ::testing::Values(TSignalCase{"TermSaved", SIGTERM, true}, TSignalCase{"HupSaved", SIGHUP, true},
                                           TSignalCase{"TermNeverSaved", SIGTERM, false}),
                         [](const ::testing::TestParamInfo<TSignalCase> &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(SessionEndTest, WithNothingUnsavedASignalEndsTheProgramAndTheNextStartAsksNothing)
{
    const QString project = MakeProject(QStringLiteral("Clean.zv"), {QStringLiteral("Home")});
    const QByteArray before = ReadFile(project);
    {
        TProgramChild child(project, {QStringLiteral("ZV_CHILD_UNCHANGED=1")});
        ASSERT_TRUE(child.WaitForLine(QStringLiteral("edited"))) << child.Lines.join(QLatin1Char('\n')).toStdString();
        child.Signal(SIGTERM);
        EXPECT_EQ(child.WaitForEnd(), 0);
    }
    EXPECT_EQ(ReadFile(project), before);
    EXPECT_TRUE(BackupFiles().isEmpty());
    // The options it left say no project was left open (the crash notice of the next start).
    const std::unique_ptr<TAppOption> left = LoadAppOptionFile(GetOptionFileName());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->OpenProjectFilename, QString());
    ShowWindow();
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(SessionEndTest, ARequestToEndWhileADialogRunsClosesTheDialogAndTheWindow)
{
    // The sign-in of the window's first show runs its own loop before the main one: the
    // request closes it as its Cancel would, and the main loop is not to start.
    TZorvAppStatusManager *status = ZorvAppStatusManager();
    const TZorvAppStatus statusBefore = status->AppStatus();
    TFrm_Main &window = ShowWindow();
    const TEndRequestProc proc = SetEndRequestProc(nullptr);
    SetEndRequestProc(proc);
    ASSERT_TRUE(proc);
    {
        QDialog dialog(&window);
        QTimer::singleShot(0, &dialog, [&] { proc(SIGTERM); });
        QTimer::singleShot(zvtest::WaitCeilingMs, &dialog, [&] {
            ADD_FAILURE() << "the dialog stayed open";
            dialog.done(2);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_FALSE(window.isVisible());
    }
    Window.reset();
    status->SetAppStatus(statusBefore);
}

// ---- the session's end and a quit without a close ----------------------------------------------

TEST_F(SessionEndTest, TheSessionsEndKeepsWhatIsUnsavedAndTheWindowStaysOpen)
{
    const QString project = MakeProject(QStringLiteral("Session.zv"), {QStringLiteral("Home")});
    const QByteArray before = ReadFile(project);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(project, true);
    AddPageWithButton(w);
    if (HasFailure())
        return;
    // What the session manager's request to save runs in the program.
    static_cast<QGuiApplicationPrivate *>(QObjectPrivate::get(qApp))->commitData();
    const QStringList backups = BackupFiles();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(ReadBackup(backups.first())->BackupMode(), bmSessionEnd);
    EXPECT_TRUE(HoldsTheAddedButton(backups.first()));
    EXPECT_EQ(ReadFile(project), before);
    // The session may still be cancelled: the window keeps its project, unsaved, and its
    // record is its own.
    ASSERT_NE(w.ProjectManager(), nullptr);
    EXPECT_TRUE(w.ProjectManager()->CanSave());
    EXPECT_TRUE(TOpenProjectRecord::TakeAbandoned().isEmpty());
    Boxes.Answers << arNo;
    w.CloseProject(true);
}

struct TLoopEndCase {
    const char *Name;
    void (*End)();
};

class LoopEnd : public SessionEndTest, public ::testing::WithParamInterface<TLoopEndCase>
{
};

TEST_P(LoopEnd, WithoutTheUsersCloseWhatIsUnsavedIsKeptForTheNextStart)
{
    const QString project = MakeProject(QStringLiteral("Quit.zv"), {QStringLiteral("Home")});
    const QByteArray before = ReadFile(project);
    {
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(project, true);
        AddPageWithButton(w);
        if (HasFailure())
            return;
        QTimer::singleShot(0, qApp, GetParam().End);
        QCoreApplication::exec();
        // Nobody was asked anything.
        EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
        Window.reset();
    }
    EXPECT_EQ(ReadFile(project), before);
    const QStringList backups = BackupFiles();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(ReadBackup(backups.first())->BackupMode(), bmSessionEnd);
    EXPECT_TRUE(HoldsTheAddedButton(backups.first()));

    Boxes.Texts.clear();
    Boxes.Answers = {arYes};
    TFrm_Main &w = ShowWindow();
    ASSERT_EQ(Boxes.Texts.size(), 1) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(w.ProjectManager(), nullptr);
    EXPECT_TRUE(HoldsTheAddedButton(project));
}

// The session manager's end of a session asks the program to quit (its windows are closed
// by that request); an exit after a fatal error ends the loop without any close.
INSTANTIATE_TEST_SUITE_P(Ends, LoopEnd,
                         ::testing::Values(TLoopEndCase{"Quit", [] { QCoreApplication::quit(); }},
                                           TLoopEndCase{"Exit", [] { QCoreApplication::exit(0); }}),
                         [](const ::testing::TestParamInfo<TLoopEndCase> &AInfo) { return std::string(AInfo.param.Name); });

TEST_F(SessionEndTest, AQuitAfterTheWindowClosedKeepsNothingMoreAndAsksNothingNext)
{
    const QString project = MakeProject(QStringLiteral("Closed.zv"), {QStringLiteral("Home")});
    {
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(project, true);
        AddPageWithButton(w);
        if (HasFailure())
            return;
        // The user answered the save question: No. Nothing is kept behind his back.
        Boxes.Answers << arNo;
        ASSERT_TRUE(w.close());
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        Window.reset();
    }
    EXPECT_TRUE(BackupFiles().isEmpty());
    Boxes.Texts.clear();
    ShowWindow();
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
}

// ---- a killed instance and a Save As copy ------------------------------------------------------

TEST_F(SessionEndTest, AKilledSaveAsCopyIsOfferedItsOwnBackupNeverTheOriginals)
{
    const QString other = MakeProject(QStringLiteral("Other.zv"), {QStringLiteral("Home")});
    const QString copy = Dir.filePath(QStringLiteral("OtherCopy.zv"));
    {
        // Save As keeps the project's ID.
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(other, true);
        Dialogs.SaveAnswers = {copy};
        ASSERT_TRUE(w.ProjectManager()->SaveAs());
        ASSERT_EQ(QFileInfo(w.ProjectManager()->FileName()).fileName(), QStringLiteral("OtherCopy.zv"));
        w.CloseProject(true);
        Window.reset();
    }
    const QByteArray otherBefore = ReadFile(other), copyBefore = ReadFile(copy);
    QString copyBackup;
    {
        // The copy is edited, backed up on the timer, and killed.
        TProgramChild child(copy);
        copyBackup = child.WaitForLine(QStringLiteral("backed-up ")).value_or(QString());
        ASSERT_FALSE(copyBackup.isEmpty()) << child.Lines.join(QLatin1Char('\n')).toStdString();
        child.Signal(SIGKILL);
        child.WaitForEnd();
    }
    const QString made = TFrmProjectHistory::FormatTime(ReadBackup(copyBackup)->BackupTime());
    {
        // Later, the original gets a backup of its own, newer than the copy's, of other pages.
        TFrm_Main &w = ShowWindow();
        Boxes.Answers = {arNo}; // the copy's offer, declined here
        w.OpenProjectFromFile(other, true);
        ASSERT_EQ(QFileInfo(w.ProjectManager()->FileName()).fileName(), QStringLiteral("Other.zv"));
        AddPageWithButton(w, false);
        ASSERT_NE(w.ProjectManager()->BackupManager()->ForceBackup(bmNormal), nullptr);
        Boxes.Answers = {arNo};
        w.CloseProject(true);
        Window.reset();
    }
    ASSERT_EQ(BackupFiles().size(), 2);
    // The first start above took the copy's record: leave it again, as the kill did.
    {
        TOpenProjectRecord record;
        TOpenProjectRecord::TEntry entry;
        entry.ID = TBackupManager::ProjectInfoOf(copyBefore)->ID;
        entry.Name = QStringLiteral("OtherCopy");
        entry.FileName = copy;
        record.SetProject(entry);
        record.Abandon();
    }

    Boxes.Texts.clear();
    Boxes.Answers = {arYes};
    TFrm_Main &w = ShowWindow();
    ASSERT_EQ(Boxes.Texts.size(), 1) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Boxes.Texts.first(), FormatMsg(msgMainProjectRecoverFromBackup, {QStringLiteral("OtherCopy.zv"), made}));
    ASSERT_NE(w.ProjectManager(), nullptr);
    EXPECT_EQ(QFileInfo(w.ProjectManager()->FileName()).fileName(), QStringLiteral("OtherCopy.zv"));
    EXPECT_TRUE(HoldsTheAddedButton(copy)) << "the copy's own page is back";
    EXPECT_EQ(ReadFile(other), otherBefore) << "the original is not touched";
}

} // namespace
