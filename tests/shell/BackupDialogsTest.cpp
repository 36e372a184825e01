/*
 * Drives the backup dialogs with simulated clicks over real files in the backup folder: the prompt
 * about the folder's size, the clean-up of old projects, the browser that restores a backup, and
 * the question about a save that was stopped before its last step. A modal dialog blocks the call
 * that opens it, so a TModalAnswer has to exist before that call; its handler works the dialog and
 * stores what it saw, and the checks follow once the call has returned. The size check is waited
 * for and events are processed before its prompts are counted. Backups are made with a chosen
 * clock, so their age is part of each test's data.
 */
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include <ZvLocalService.h>
#include "../editor/PageXmlHelpers.h"
#include "ZvLocalService.h"

#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvShellFrame.h>
#include <kinds/ZvKindsRegistration.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvOwnFiles.h>
#include <shell/FormCleanBackup.h>
#include <shell/FormProjectHistory.h>
#include <shell/UBackupUtils.h>
#include <shell/UMainStartHooks.h>

#include <controls/UAlert.h>
#include <controls/VaskControls.h>
#include <document/UZorvBackup.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zvtest;

namespace {

// Starts with no backup folder and replaces two process-wide hooks, the save picker and the opener
// of links. Both replacements capture this, so TearDown has to take them out before the fixture is
// gone.
class BackupDialogsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The folder itself goes too, so a test that writes there by hand first needs mkpath or a
        // call of Backup().
        QDir(GetBackupDir()).removeRecursively();
        // SaveAnswer is read when the picker is called, so a test can change it between two
        // dialogs. The picker that was set before comes back as the result and is kept for
        // TearDown.
        FOldPicker = TBackupUtils::SetSavePathPicker([this](QWidget *, const QString &ASuggested) {
            Suggestions << ASuggested;
            return SaveAnswer;
        });
        // No browser starts: the address is only noted, and true reports the link as opened.
        FOldOpener = SetShellOpenHandler([this](const QUrl &AUrl) {
            Opened << AUrl.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // A check still under way would read the folder while it is being removed, and its queued
        // prompt could reach the next test. Both are finished before the hooks and the folder go.
        TBackupUtils::WaitForSizeCheck();
        QCoreApplication::processEvents();
        TBackupUtils::SetSavePathPicker(FOldPicker);
        SetShellOpenHandler(FOldOpener);
        QDir(GetBackupDir()).removeRecursively();
        MainWindowFixture::TearDown();
    }

    /** A backup of the small web project, made at the given time for a project ID and name. */
    QString Backup(const QString &AID, const QString &AName, const QDateTime &ATime,
                   TZorvProjectType AType = ptPersonalProject)
    {
        // The project is zipped at the first call and used again by later ones, so the backups of
        // one test differ in ID, name, type and time but not in content.
        if (FProjectFile.isEmpty()) {
            FProjectFile = Dir.filePath(QStringLiteral("source.zv"));
            TZipFileEx::ZipDirectoryContents(FProjectFile, DataPath(QStringLiteral("../../document/data/projects/basic")));
        }
        // The manager asks this function whose backup it makes, so no project has to be open.
        // FileName is built from the name and need not exist on disk; the bytes come from
        // FProjectFile.
        TBackupManager m([=, this] {
            TBackupProjectInfo info;
            info.ID = AID;
            info.Name = AName;
            info.ProjectType = AType;
            info.FileName = Dir.filePath(AName + QStringLiteral(".zv"));
            return info;
        });
        // The clock decides the time the backup bears, which is how the tests make one that is
        // weeks or years old.
        m.SetClock([=] { return ATime; });
        // The file name is copied out while the manager still lives. A failed backup is reported
        // here and gives an empty string.
        TBackupEntry *e = m.ForceBackup(FProjectFile);
        EXPECT_NE(e, nullptr);
        return e ? e->BackupFilename() : QString();
    }

    QString SaveAnswer;
    QStringList Suggestions, Opened;

private:
    QString FProjectFile;
    TBackupUtils::TSavePathPicker FOldPicker;
    TShellOpenHandler FOldOpener;
};

// Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
// list. The row has to exist.
void ClickRow(QListWidget *AList, int ARow)
{
    const QRect r = AList->visualItemRect(AList->item(ARow));
    QTest::mouseClick(AList->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

TEST_F(BackupDialogsTest, SizePromptAtTheLimitAndNotBelowAndItsNoMoreTickSticks)
{
    struct TCase
    {
        qint64 Bytes;
        bool Prompt;
    };
    // The setting counts megabytes of 1048576 bytes: 200 * 1048576 = 209715200, the first case
    // below. One byte less must stay silent.
    GetAppOption()->Project()->CleanBackupDirSize = 200;
    // Both cases use the same file name. Opening with WriteOnly empties the file, so the second
    // size replaces the first and does not add to it.
    for (const TCase c : {TCase{209715200, true}, TCase{209715199, false}}) {
        QDir().mkpath(GetBackupDir());
        {
            // Sparse: the size counts, the disk does not fill.
            QFile f(QDir(GetBackupDir()).filePath(QStringLiteral("big.zbxbak")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(c.Bytes));
        }
        QString text;
        // Answering No leaves the folder alone. The handler does not run in the case below the
        // limit, and then Shown stays 0.
        TModalAnswer<TFrmCheckAlert> answer([&](TFrmCheckAlert &AAlert) {
            text = AAlert.Lab_Content->text();
            QTest::mouseClick(AAlert.Btn_No, Qt::LeftButton);
        });
        TBackupUtils::CheckBackupDiskSizeAndClean();
        // Waiting ends the check itself; processing events then lets a prompt it has queued
        // appear. Without both, a count of 0 would prove nothing.
        TBackupUtils::WaitForSizeCheck();
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.Shown, c.Prompt ? 1 : 0) << c.Bytes;
        if (c.Prompt) {
            EXPECT_EQ(text, FormatMsg(msgBackupMoreThanSettingSizeAlert, {QStringLiteral("200")}));
        }
    }

    // "Do not prompt cleanup" ticked, then No: later starts do not look at the folder.
    QFile(QDir(GetBackupDir()).filePath(QStringLiteral("big.zbxbak"))).resize(300 * 1048576);
    bool ticked = false;
    TModalAnswer<TFrmCheckAlert> answer([&](TFrmCheckAlert &AAlert) {
        // The click lands 8 pixels from the left edge, on the box, because the middle of a wide
        // check box may be neither box nor text.
        QTest::mouseClick(AAlert.Chk_NoAlert, Qt::LeftButton, {}, QPoint(8, AAlert.Chk_NoAlert->height() / 2));
        ticked = AAlert.Chk_NoAlert->isChecked();
        QTest::mouseClick(AAlert.Btn_No, Qt::LeftButton);
    });
    TBackupUtils::CheckBackupDiskSizeAndClean();
    TBackupUtils::WaitForSizeCheck();
    QCoreApplication::processEvents();
    ASSERT_EQ(answer.Shown, 1);
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(GetAppOption()->Project()->IsCleanBackupMoreThanSettingSize);
    // If the prompt came again after all, this handler would close it, and the test would fail on
    // the count below instead of hanging. The file is still 300 MB against a limit of 200.
    TModalAnswer<TFrmCheckAlert> again([](TFrmCheckAlert &AAlert) { AAlert.reject(); });
    TBackupUtils::CheckBackupDiskSizeAndClean();
    TBackupUtils::WaitForSizeCheck();
    QCoreApplication::processEvents();
    EXPECT_EQ(again.Shown, 0);
}

TEST_F(BackupDialogsTest, SizePromptYesOpensTheCleanUpOfEveryProjectAndItsLinkOpensHelp)
{
    GetAppOption()->Project()->CleanBackupDirSize = 100;
    // Gives the clean-up one real project to list. The large file made next has a backup's ending
    // but adds weight only; it does not show up as a project.
    Backup(QStringLiteral("P1"), QStringLiteral("Shop"), QDateTime::currentDateTime().addDays(-2));
    QFile f(QDir(GetBackupDir()).filePath(QStringLiteral("big.zbxbak")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Exactly the limit of 100 MB by itself, and the small backup beside it puts the folder just
    // above.
    ASSERT_TRUE(f.resize(100 * 1048576));
    f.close();
    // Starts at -1 so that a handler that never ran cannot pass for an empty list.
    int listed = -1;
    // This answer is set up before the prompt's own, since Yes in the prompt opens the clean-up
    // before the code here gets control back.
    TModalAnswer<TFrmCleanBackup> clean([&](TFrmCleanBackup &ADlg) {
        ASSERT_TRUE(zvtest::WaitFor([&] { return ADlg.IsFilled(); }));
        listed = ADlg.Lst_Projects->count();
        ADlg.reject();
    });
    TModalAnswer<TFrmCheckAlert> answer([&](TFrmCheckAlert &AAlert) {
        SaveShot(AAlert.grab(), QStringLiteral("backup-size-prompt.png"));
        // The link comes first because Yes closes the prompt. The opener set in SetUp notes the
        // address.
        QTest::mouseClick(AAlert.Lab_MoreClean, Qt::LeftButton);
        QTest::mouseClick(AAlert.Btn_Yes, Qt::LeftButton);
    });
    TBackupUtils::CheckBackupDiskSizeAndClean();
    TBackupUtils::WaitForSizeCheck();
    QCoreApplication::processEvents();
    EXPECT_EQ(answer.Shown, 1);
    EXPECT_EQ(clean.Shown, 1);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(Opened, QStringList{TURLHelper::CheckAlertHelpUrl});
}

TEST_F(BackupDialogsTest, CleanUpTicksByCalendarDaysWhateverTheHour)
{
    // The dialog knows only the date a backup's name carries, so a project is old from the
    // 30th calendar day on, at any time of today and of the day it was backed up.
    const QDate today(2026, 3, 15);
    // Thirty days before 15 March 2026 is 13 February. At 00:30 Late30 is barely 29 days and half
    // an hour old and still has to be ticked, while at 23:30 Early29 is 29 days and 23.5 hours old
    // and must not be.
    for (const QTime hour : {QTime(0, 30), QTime(12, 0), QTime(23, 30)}) {
        SCOPED_TRACE(hour.toString().toStdString());
        const QDateTime now(today, hour);
        Backup(QStringLiteral("P-29-EARLY"), QStringLiteral("Early29"), QDateTime(today.addDays(-29), QTime(0, 0)));
        Backup(QStringLiteral("P-29-LATE"), QStringLiteral("Late29"), QDateTime(today.addDays(-29), QTime(23, 59, 59)));
        Backup(QStringLiteral("P-30-EARLY"), QStringLiteral("Early30"), QDateTime(today.addDays(-30), QTime(0, 0)));
        Backup(QStringLiteral("P-30-LATE"), QStringLiteral("Late30"), QDateTime(today.addDays(-30), QTime(23, 59, 59)));
        TFrmCleanBackup dlg;
        // The clock has to be set before the dialog is shown, since the ticks are worked out while
        // it fills.
        dlg.SetClock([=] { return now; });
        dlg.show();
        ASSERT_TRUE(zvtest::WaitFor([&] { return dlg.IsFilled(); }));
        // Keyed by the first line of the item's text, the project's name, so the order of the rows
        // does not matter.
        QMap<QString, Qt::CheckState> states;
        for (int i = 0; i < dlg.Lst_Projects->count(); ++i)
            states[dlg.Lst_Projects->item(i)->text().section(QLatin1Char('\n'), 0, 0)] =
                dlg.Lst_Projects->item(i)->checkState();
        const QMap<QString, Qt::CheckState> expected{{QStringLiteral("Early29"), Qt::Unchecked},
                                                     {QStringLiteral("Late29"), Qt::Unchecked},
                                                     {QStringLiteral("Early30"), Qt::Checked},
                                                     {QStringLiteral("Late30"), Qt::Checked}};
        EXPECT_EQ(states, expected);
        dlg.close();
        // The next hour makes the same four projects again and must find none of this round's
        // files.
        QDir(GetBackupDir()).removeRecursively();
    }
}

// The rule alone, without dialog or files, so a plain TEST does.
TEST(BackupAgeRule, CountsCalendarDaysNotSpansOfTwentyFourHours)
{
    const QDate today(2026, 3, 15);
    struct TCase
    {
        QDateTime Newest;
        QTime Now;
        bool Outdated;
    };
    // The first case spans 29 days and 2 minutes and counts as old; the third spans 29 days, 23
    // hours and 59 minutes and does not. Comparing elapsed seconds would get both the wrong way
    // round.
    for (const TCase &c : {TCase{QDateTime(today.addDays(-30), QTime(23, 59)), QTime(0, 1), true},
                           TCase{QDateTime(today.addDays(-30), QTime(0, 0)), QTime(23, 59), true},
                           TCase{QDateTime(today.addDays(-29), QTime(0, 0)), QTime(23, 59), false},
                           TCase{QDateTime(today.addDays(-29), QTime(23, 59)), QTime(0, 1), false}})
        EXPECT_EQ(TBackupUtils::IsOutdatedBackup(c.Newest, QDateTime(today, c.Now)), c.Outdated)
            << c.Newest.toString(Qt::ISODate).toStdString() << " at " << c.Now.toString().toStdString();
}

// Goes through one clean-up from the first ticks to the list after deletion, with one backup that
// cannot be removed.
TEST_F(BackupDialogsTest, CleanUpChecksFromThirtyDaysAndGoesOnPastAFileItCannotDelete)
{
    // With now at 00:30, going back 29 days and 1800 seconds gives 14 February 00:00, the earliest
    // moment that is still 29 days ago. Old lies 30 days and an hour back, on 12 February at
    // 23:30.
    const QDateTime now(QDate(2026, 3, 15), QTime(0, 30));
    const QString fresh = Backup(QStringLiteral("P-FRESH"), QStringLiteral("Fresh"), now.addDays(-29).addSecs(-1800));
    const QString old = Backup(QStringLiteral("P-OLD"), QStringLiteral("Old"), now.addDays(-30).addSecs(-3600));
    // Two files under one project ID make one line in the list, so one can fail while the other
    // still has to go.
    const QString stuck1 = Backup(QStringLiteral("P-STUCK"), QStringLiteral("Stuck"), now.addDays(-40));
    const QString stuck2 = Backup(QStringLiteral("P-STUCK"), QStringLiteral("Stuck"), now.addDays(-41));

    TFrmCleanBackup dlg;
    dlg.SetClock([=] { return now; });
    dlg.show();
    ASSERT_TRUE(zvtest::WaitFor([&] { return dlg.IsFilled(); }));
    ASSERT_EQ(dlg.Lst_Projects->count(), 3);
    QMap<QString, Qt::CheckState> states;
    for (int i = 0; i < 3; ++i)
        states[dlg.Lst_Projects->item(i)->text().section(QLatin1Char('\n'), 0, 0)] = dlg.Lst_Projects->item(i)->checkState();
    EXPECT_EQ(states.value("Fresh"), Qt::Unchecked);
    EXPECT_EQ(states.value("Old"), Qt::Checked);
    EXPECT_EQ(states.value("Stuck"), Qt::Checked);
    // The row is looked up by its text because the order of the lines is not what is tested here.
    const int freshRow = [&] {
        for (int i = 0; i < 3; ++i)
            if (dlg.Lst_Projects->item(i)->text().startsWith(QStringLiteral("Fresh")))
                return i;
        return -1;
    }();
    // The second part of a line gives the date of the newest backup without its hour, which is all
    // that the age rule needs.
    EXPECT_TRUE(dlg.Lst_Projects->item(freshRow)->text().endsWith(
        FormatMsg(msgBackupLastBackupTime, {now.addDays(-29).addSecs(-1800).toString(QStringLiteral("yyyy-MM-dd"))})));
    SaveShot(dlg.grab(), QStringLiteral("backup-clean.png"));
    // A click toggles a line; "Select all" sets them all.
    ClickRow(dlg.Lst_Projects, freshRow);
    EXPECT_EQ(dlg.Lst_Projects->item(freshRow)->checkState(), Qt::Checked);
    ClickRow(dlg.Lst_Projects, freshRow);
    EXPECT_EQ(dlg.Lst_Projects->item(freshRow)->checkState(), Qt::Unchecked);
    // Two clicks: whatever the lines were before, the first ticks them all and the second clears
    // them all. From there the loops below tick Old and Stuck by hand and leave Fresh out.
    QTest::mouseClick(dlg.Chk_SelectAll, Qt::LeftButton, {}, QPoint(8, dlg.Chk_SelectAll->height() / 2));
    QTest::mouseClick(dlg.Chk_SelectAll, Qt::LeftButton, {}, QPoint(8, dlg.Chk_SelectAll->height() / 2));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dlg.Lst_Projects->item(i)->checkState(), Qt::Unchecked);
    for (int i = 0; i < 3; ++i)
        if (i != freshRow)
            ClickRow(dlg.Lst_Projects, i);

    // One file of the stuck project turns into a folder that holds a file: it cannot go.
    ASSERT_TRUE(QFile::remove(stuck1));
    // The folder takes the very path of the backup, so the dialog, which listed a file there,
    // tries to delete it. Neither removing a file nor removing an empty folder works on it.
    ASSERT_TRUE(QDir().mkpath(stuck1));
    QFile(stuck1 + QStringLiteral("/keep")).open(QIODevice::WriteOnly);
    // Both backups of Stuck are due here, and the failure of stuck1 must not end the run.
    QTest::mouseClick(dlg.ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible()) << "Clean keeps the dialog open";
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(QFile::exists(stuck2)) << "the clean-up went on past the stuck file";
    ASSERT_EQ(Boxes.Texts.size(), 1) << "the failures are told once";
    EXPECT_TRUE(Boxes.Texts[0].contains(stuck1));
    // Three projects less Old leaves two: Fresh was not ticked, and something still stands at the
    // path of stuck1.
    ASSERT_EQ(dlg.Lst_Projects->count(), 2) << "the lists follow the disk";
    EXPECT_TRUE(dlg.ButtonOK()->isEnabled());
    QDir(stuck1).removeRecursively();
}

// The names hold the characters that could be taken for separators within a file name: hyphens,
// dots, blanks, a hyphen at either end, and letters beyond Latin.
TEST_F(BackupDialogsTest, CleanUpListsEveryProjectNameWhole)
{
    // Names read back from the file names alone, whatever characters the title holds.
    const QStringList names = {QStringLiteral("old-page"), QStringLiteral("v1.2 final-draft"),
                               QStringLiteral("\u9879\u76ee \u4e00-\u4e8c"), QStringLiteral("-lead. trail-")};
    const QDateTime now = QDateTime::currentDateTime();
    // Each name gets an ID and a day of its own, P0 today, P1 yesterday and so on, so the four
    // cannot merge into one project.
    for (int i = 0; i < names.size(); ++i)
        Backup(QStringLiteral("P%1").arg(i), names[i], now.addDays(-i));
    TFrmCleanBackup dlg;
    dlg.show();
    ASSERT_TRUE(zvtest::WaitFor([&] { return dlg.IsFilled(); }));
    QStringList shown;
    for (int i = 0; i < dlg.Lst_Projects->count(); ++i)
        shown << dlg.Lst_Projects->item(i)->text().section(QLatin1Char('\n'), 0, 0);
    // Both sides are sorted, since the test is about whole names and not about their order.
    shown.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(shown, expected);
}

// No backup is made, so filling ends with no rows. IsFilled() has to turn true all the same, and
// the label takes the place of the list.
TEST_F(BackupDialogsTest, CleanUpLeavesTheOpenProjectOutAndTellsWhenNothingIsLeft)
{
    TFrmCleanBackup dlg;
    dlg.show();
    ASSERT_TRUE(zvtest::WaitFor([&] { return dlg.IsFilled(); }));
    EXPECT_EQ(dlg.Lst_Projects->count(), 0);
    EXPECT_TRUE(dlg.Lab_Alert->isVisible());
    EXPECT_EQ(dlg.Lab_Alert->text(), MessageTable[msgBackupNoNeedCleanProject]);
}

// Runs the browser three times over the same backups, and what changes is the word typed to
// confirm and the file name chosen. The word may be in capitals but may not carry a blank; .zv is
// added to a name without it, and an existing .ZV is left as typed.
TEST_F(BackupDialogsTest, BrowserOfAllProjectsRestoresUnderAZvNameTheUserChose)
{
    const QDateTime t1(QDate(2017, 6, 7), QTime(14, 5, 9));
    const QDateTime t2 = t1.addDays(1);
    Backup(QStringLiteral("P1"), QStringLiteral("Shop"), t1);
    Backup(QStringLiteral("P1"), QStringLiteral("Shop"), t2);
    Backup(QStringLiteral("T1"), QStringLiteral("Team"), t1, ptTeamProject);
    struct TCase
    {
        const char *Typed;
        const char *Chosen;
        const char *Written;
    };
    for (const TCase c : {TCase{"ok", "Restored", "Restored.zv"}, TCase{"OK", "Keep.ZV", "Keep.ZV"},
                          TCase{"ok ", "Never", nullptr}}) {
        SaveAnswer = Dir.filePath(QString::fromLatin1(c.Chosen));
        // The boxes are answered from these lists, the typed word first and then the button, so
        // both are set afresh for each run.
        Boxes.Inputs = {QString::fromLatin1(c.Typed)};
        Boxes.Answers = {arOk};
        QStringList groups;
        int records = 0, thumbs = 0;
        QString info, firstDate, kind;
        TModalAnswer<TFrmProjectHistory> answer([&](TFrmProjectHistory &ADlg) {
            // The backups are read after the dialog opens, and the content area shows once that is
            // done.
            ASSERT_TRUE(zvtest::WaitFor([&] { return ADlg.Lay_Content->isVisible(); }));
            for (int i = 0; i < ADlg.Cmb_SwitchProject->count(); ++i)
                groups << ADlg.Cmb_SwitchProject->itemText(i);
            const int shop = ADlg.Cmb_SwitchProject->findText(QStringLiteral("Shop"));
            // Chosen by name, as the order of the groups is not assumed. What is read from here on
            // is that of Shop's two backups.
            ADlg.Cmb_SwitchProject->setCurrentIndex(shop);
            records = ADlg.Lst_HistoryRecord->count();
            firstDate = ADlg.Lst_HistoryRecord->item(0)->text();
            thumbs = ADlg.Lst_HistoryThumb->count();
            info = ADlg.Txt_Info->text();
            kind = ADlg.Lab_BackupProperites->text();
            SaveShot(ADlg.grab(), QStringLiteral("backup-browser.png"));
            QTest::mouseClick(ADlg.Btn_Ok, Qt::LeftButton);
            // A restore closes the dialog, but a refused word leaves it open. It then has to be
            // closed here, or ShowProjectBackups would not return.
            if (ADlg.isVisible())
                ADlg.reject();
        });
        QStringList opened;
        // The callback receives the path of the restored file, and here it just notes it instead
        // of opening a project.
        TBackupUtils::ShowProjectBackups(nullptr, [&](const QString &APath) { opened << APath; });
        ASSERT_EQ(answer.Shown, 1);
        // Three backups make two groups: both of Shop's carry the ID P1. A team project's name is
        // shown in braces.
        EXPECT_EQ(groups.size(), 2);
        EXPECT_TRUE(groups.contains(QStringLiteral("{ Team }")));
        EXPECT_EQ(records, 2);
        // Newest first, each with why it was made.
        EXPECT_EQ(firstDate, QStringLiteral("2017-06-08 14:05:09\n") + MessageTable[msgBackupProjectConvertMode]);
        EXPECT_EQ(thumbs, 2);
        // The summary gives the number of backups and the time of the oldest, t1, although the
        // newest stands first in the list.
        EXPECT_EQ(info, FormatMsg(msgBackupMultiProjectInfo, {QStringLiteral("2"), QStringLiteral("2017-06-07 14:05:09")}));
        EXPECT_EQ(kind, MessageTable[msgBackupModeType] + QLatin1Char(' ') + MessageTable[msgBackupProjectConvertMode]);
        if (c.Written) {
            const QString written = Dir.filePath(QString::fromLatin1(c.Written));
            EXPECT_EQ(opened, QStringList{written});
            EXPECT_TRUE(QFile::exists(written));
        } else {
            EXPECT_TRUE(opened.isEmpty()) << "the typed word is not trimmed";
        }
    }
    // An ending in capitals counts as an ending, so no second one was added.
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("Keep.ZV.zv"))));
}

TEST_F(BackupDialogsTest, ADamagedBackupClearsTheSelectionAndDisablesRestore)
{
    const QDateTime t1(QDate(2020, 1, 1), QTime(10, 0, 0));
    // The newer backup is made first, yet the list sorts by date, so the older one is row 1.
    Backup(QStringLiteral("P1"), QStringLiteral("Shop"), t1.addDays(1));
    const QString older = Backup(QStringLiteral("P1"), QStringLiteral("Shop"), t1);
    // Each of these starts with the opposite of what is expected later, so a handler that did not
    // run fails the checks.
    bool okBefore = false, okAfter = true;
    // An address that no entry can have. It is compared and not followed, and it tells "set to
    // null" from "never set".
    TBackupEntry *after = reinterpret_cast<TBackupEntry *>(1);
    int thumbs = -1;
    TModalAnswer<TFrmProjectHistory> answer([&](TFrmProjectHistory &ADlg) {
        ASSERT_TRUE(zvtest::WaitFor([&] { return ADlg.Lay_Content->isVisible(); }));
        okBefore = ADlg.Btn_Ok->isEnabled() && ADlg.CurrentEntry();
        // The file is spoiled after the dialog has listed it, so the damage can come to light only
        // when the row is picked.
        QFile f(older);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write("not a backup");
        f.close();
        ClickRow(ADlg.Lst_HistoryRecord, 1);
        okAfter = ADlg.Btn_Ok->isEnabled();
        // Read straight after the click: the entry that was selected before must not stay on, or
        // the button could restore a backup other than the one marked in the list.
        after = ADlg.CurrentEntry();
        thumbs = ADlg.Lst_HistoryThumb->count();
        // Restore now does nothing.
        QTest::mouseClick(ADlg.Btn_Ok, Qt::LeftButton);
        ADlg.reject();
    });
    QStringList opened;
    TBackupUtils::ShowProjectBackups(nullptr, [&](const QString &APath) { opened << APath; });
    ASSERT_EQ(answer.Shown, 1);
    EXPECT_TRUE(okBefore);
    EXPECT_FALSE(okAfter);
    EXPECT_EQ(after, nullptr);
    EXPECT_EQ(thumbs, 0);
    // Comparing the whole list also proves that the damage is reported once and that nothing else
    // was said.
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgBackupFileHasBeenDamaged]});
    EXPECT_TRUE(opened.isEmpty());
}

// A project that was just opened has no backups yet, so the browser ends on a message and not on a
// list.
TEST_F(BackupDialogsTest, TheWindowsBackupCommandShowsTheOpenProjectsBackupsAfterClearingTheSelection)
{
    Dialogs.OpenAnswers << MakeProject(QStringLiteral("shop.zv"), {QStringLiteral("Home")});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile();
    ASSERT_NE(w.ProjectManager(), nullptr);
    QString alert;
    bool switcher = true;
    TModalAnswer<TFrmProjectHistory> answer([&](TFrmProjectHistory &ADlg) {
        // Waits for the loading text to go rather than for the content area, which has nothing to
        // show in this case.
        ASSERT_TRUE(zvtest::WaitFor([&] { return ADlg.Lab_Alert->text() != MessageTable[msgBackupLoadingProjects]; }));
        alert = ADlg.Lab_Alert->text();
        // Asked relative to the dialog, so that Layout4 being hidden is told apart from the dialog
        // being closed.
        switcher = ADlg.Layout4->isVisibleTo(&ADlg);
        ADlg.reject();
    });
    w.Action(QStringLiteral("Act_ProjectHistory"))->trigger();
    ASSERT_EQ(answer.Shown, 1);
    EXPECT_EQ(alert, MessageTable[msgBackupCurrentProjectNotBackup]);
    EXPECT_FALSE(switcher);
}

TEST_F(BackupDialogsTest, TheBrowsersThumbnailsShowEveryPageOfTheBackupWithoutTheEditorsGrid)
{
    ZvRegisterKinds(); // the shapes drawn as the program draws them
    // Two pages that were never pictured, each holding two red squares apart.
    const auto squares = [](TZorvDocument *D) {
        for (TZorvPage *page : D->GetAllPages()) {
            // The page is made plain white so that any grey found in its thumbnail must come from
            // something drawn over it.
            page->PageDocument()->SetBackgroundColor(0xFFFFFFFF);
            // Both squares measure 100 by 100. They cover 40 to 140 and 400 to 500 in each
            // direction, which leaves a wide white gap where grid lines would show.
            const auto shape = [](const char *AID, int AX, int AY) {
                return pagexml::ControlWith(
                    QString::fromLatin1(AID), QStringLiteral("Shape"), 0, AX, AY, 100, 100,
                    QStringLiteral(R"(<controlProperties><basic color="4292878368" borderVisible="False" )"
                                   R"(isAutoSize="False" status="MsEnabled" opacity="1" isCommentCom="False" )"
                                   R"(canMove="True" alias="" rotation="0"/><shapeBorderType>SbRectangle)"
                                   R"(</shapeBorderType></controlProperties>)"));
            };
            pagexml::AppendControls(page->PageDocument()->ControlsData(), shape("A", 40, 40) + shape("B", 400, 400));
            // The markup is appended straight to the page's data, so the page is marked as changed
            // by hand.
            page->SetIsModified(true);
        }
    };
    Dialogs.OpenAnswers << MakeProject(QStringLiteral("pictured.zv"), {QStringLiteral("Home"), QStringLiteral("Second")},
                                       squares);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile();
    ASSERT_NE(w.ProjectManager(), nullptr);
    // The grid shown (Ctrl+,), and the open page pictured as the pointer enters the page tree.
    w.activateWindow();
    // The key is meant for the page area, so that has to hold the focus in an active window.
    w.PageWorker()->setFocus();
    QTest::keyClick(w.PageWorker(), Qt::Key_Comma, Qt::ControlModifier);
    auto *grid = dynamic_cast<TZorvShellFrame *>(w.PageWorker()->ShellFrame());
    // If the grid were off, the count of grey pixels below would pass without testing anything.
    ASSERT_TRUE(grid && grid->IsShowGrid());
    QWidget *tree = qobject_cast<QWidget *>(w.ProjectManager()->Display()->GetControl());
    ASSERT_NE(tree, nullptr);
    // No real pointer moves in a test, so the event is made by hand. The check of Thumb() proves
    // that it did get the open page pictured, with the grid on.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), tree->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(tree, &enter);
    ASSERT_FALSE(Doc()->GetFirstPage()->Thumb().isNull());
    // Made after the page was pictured, so a thumbnail carried over from the editor would bring
    // the grid into the backup.
    ASSERT_NE(w.ProjectManager()->BackupManager()->ForceBackup(bmNormal), nullptr);

    // The pictures are copied out as images, since the list's items go with the dialog and single
    // pixels are read afterwards.
    QList<QImage> thumbs;
    TModalAnswer<TFrmProjectHistory> answer([&](TFrmProjectHistory &ADlg) {
        ASSERT_TRUE(zvtest::WaitFor([&] { return ADlg.Lst_HistoryThumb->count() > 0; }));
        for (int i = 0; i < ADlg.Lst_HistoryThumb->count(); ++i)
            thumbs << ADlg.Lst_HistoryThumb->item(i)->icon().pixmap(TBackupEntry::ThumbSize).toImage();
        SaveShot(ADlg.grab(), QStringLiteral("backup-thumbnails.png"));
        ADlg.reject();
    });
    w.Action(QStringLiteral("Act_ProjectHistory"))->trigger();
    ASSERT_EQ(answer.Shown, 1);
    // Both pages are there, including Second, which was not opened in the window.
    ASSERT_EQ(thumbs.size(), 2);
    for (int i = 0; i < thumbs.size(); ++i) {
        const QImage &t = thumbs[i];
        int red = 0, grey = 0;
        // Inside the light border of the thumbnail's card.
        for (int y = 4; y < t.height() - 4; ++y)
            for (int x = 4; x < t.width() - 4; ++x) {
                const QColor c = t.pixelColor(x, y);
                // Pixels that are largely transparent belong to the background of the icon and
                // count as neither red nor grey.
                if (c.alpha() < 200)
                    continue;
                // White is neither, as its red of 255 is above 235. A grid line of 220, 220, 220
                // is grey, being below 235 with equal channels. A pink edge of 224, 150, 150 is
                // neither, because its channels lie 74 apart.
                if (c.red() > 150 && c.green() < 120 && c.blue() < 120)
                    ++red;
                else if (c.red() < 235 && std::abs(c.red() - c.green()) < 24 && std::abs(c.green() - c.blue()) < 24)
                    ++grey;
            }
        // A minimum instead of an exact number, because scaling blurs the edges of the squares.
        EXPECT_GT(red, 50) << "page " << i << " shows nothing of itself";
        // Between the squares the page is white: no line of the editor's grid.
        EXPECT_LT(grey, 20) << "page " << i << ": " << grey << " grey pixels";
    }
}

// Shows the window twice over the same full folder, first plainly and then with the program's
// start services, and expects the prompt in the second round alone.
TEST_F(BackupDialogsTest, TheProgramsFirstShowOfTheWindowStartsTheSizeCheck)
{
    GetAppOption()->Project()->CleanBackupDirSize = 100;
    QDir().mkpath(GetBackupDir());
    QFile f(QDir(GetBackupDir()).filePath(QStringLiteral("big.zbxbak")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(100 * 1048576));
    f.close();
    for (const bool program : {false, true}) {
        TModalAnswer<TFrmCheckAlert> answer([](TFrmCheckAlert &AAlert) { QTest::mouseClick(AAlert.Btn_No, Qt::LeftButton); });
        {
            // Tests register no start services of their own here: only the program's check runs.
            std::optional<TProgramStartServicesScope> services;
            // Left empty in the first round. In the second the services exist before ShowWindow(),
            // because it is the showing of the window that sets them off, and they end with this
            // block.
            if (program)
                services.emplace();
            ShowWindow();
        }
        // The check goes on after the services are gone, so it is waited for outside their block.
        TBackupUtils::WaitForSizeCheck();
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.Shown, program ? 1 : 0) << program;
        // Drops the window so that the second round has a first show again.
        Window.reset();
    }
}

TEST_F(BackupDialogsTest, TheStartsSizeCheckLeavesWhatSomeoneElsePutInTheBackupFolder)
{
    // A real backup from 2024 lies among the foreign files; being old is no reason for the start's
    // check to remove it.
    const QString kept = Backup(QStringLiteral("P1"), QStringLiteral("Shop"), QDateTime(QDate(2024, 1, 2), QTime(3, 4)));
    const QByteArray project = ReadFile(MakeProject(QStringLiteral("Mine.zv"), {QStringLiteral("Home")}));
    // Close to what the program keeps there itself: a plain text, a real project, and the bytes of
    // a real backup under another ending. Neither content nor a similar name may be enough to have
    // them moved or deleted.
    const struct
    {
        QString Name;
        QByteArray Bytes;
    } files[] = {
        {QStringLiteral("README.txt"), "What this folder holds."},
        {QStringLiteral("Mine.zv"), project},
        {QStringLiteral("Shop.zbxbak.old"), ReadFile(kept)},
    };
    for (const auto &f : files) {
        QFile out(QDir(GetBackupDir()).filePath(f.Name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.Bytes);
    }
    // A folder within the backup folder, with a project inside, covers the same for anything that
    // walks into subfolders.
    QDir().mkpath(QDir(GetBackupDir()).filePath(QStringLiteral("mine")));
    QFile inside(QDir(GetBackupDir()).filePath(QStringLiteral("mine/Plan.zv")));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write(project);
    inside.close();
    {
        // The services last just for the show, as in the test before, which is enough to start the
        // check.
        TProgramStartServicesScope services;
        ShowWindow();
    }
    TBackupUtils::WaitForSizeCheck();
    QCoreApplication::processEvents();
    // The bytes are compared and not just the names, so a file rewritten in place would be noticed
    // too.
    for (const auto &f : files)
        EXPECT_EQ(ReadFile(QDir(GetBackupDir()).filePath(f.Name)), f.Bytes) << f.Name.toStdString();
    EXPECT_EQ(ReadFile(inside.fileName()), project);
    EXPECT_TRUE(QFile::exists(kept));
}

// Two files share one project ID, so a list chosen by ID alone would mix their backups. The
// window's command has to go by the file.
TEST_F(BackupDialogsTest, ThisProjectsBackupsAreThoseOfItsFileEachSaidWhyItWasMade)
{
    const QString other = MakeProject(QStringLiteral("Other.zv"), {QStringLiteral("Home")});
    const QString copy = Dir.filePath(QStringLiteral("OtherCopy.zv"));
    ASSERT_TRUE(QFile::copy(other, copy)); // an earlier copy: the same project ID
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(other, true);
    ASSERT_NE(w.ProjectManager(), nullptr);
    // A timed backup of Other.zv, then Save As over the copy, which keeps the file it replaces.
    AddPageWithButton(w, false);
    // Made while the window still has Other.zv open, so this backup belongs to that file even
    // after the Save As.
    ASSERT_NE(w.ProjectManager()->BackupManager()->ForceBackup(bmNormal), nullptr);
    Dialogs.SaveAnswers = {copy};
    // The target exists already, and its old content goes into the backups before it is
    // overwritten. That is the second backup.
    w.Action(QStringLiteral("Act_ProjectSaveAs"))->trigger();
    ASSERT_EQ(QFileInfo(w.ProjectManager()->FileName()).fileName(), QStringLiteral("OtherCopy.zv"));

    QStringList items;
    QString kind;
    TModalAnswer<TFrmProjectHistory> answer([&](TFrmProjectHistory &ADlg) {
        // ADD_FAILURE reports without leaving the handler, so reject() below is still reached and
        // the dialog cannot block the test. The label's text says why nothing was shown.
        if (!zvtest::WaitFor([&] { return ADlg.Lay_Content->isVisible(); }))
            ADD_FAILURE() << ADlg.Lab_Alert->text().toStdString();
        // The first line of an item is its date; what follows is the reason the backup was made.
        for (int i = 0; i < ADlg.Lst_HistoryRecord->count(); ++i)
            items << ADlg.Lst_HistoryRecord->item(i)->text().section(QLatin1Char('\n'), 1);
        kind = ADlg.Lab_BackupProperites->text();
        SaveShot(ADlg.grab(), QStringLiteral("backup-this-project.png"));
        ADlg.reject();
    });
    w.Action(QStringLiteral("Act_ProjectHistory"))->trigger();
    ASSERT_EQ(answer.Shown, 1);
    // OtherCopy.zv's: the copy its Save As replaced; Other.zv's timed backup is not its.
    EXPECT_EQ(items, QStringList{MessageTable[msgBackupReplacedFileMode]});
    EXPECT_EQ(kind, MessageTable[msgBackupModeType] + QLatin1Char(' ') + MessageTable[msgBackupReplacedFileMode]);

    // Without a project open, the full list says the same of each.
    w.CloseProject(true);
    QStringList all;
    TModalAnswer<TFrmProjectHistory> full([&](TFrmProjectHistory &ADlg) {
        if (!zvtest::WaitFor([&] { return ADlg.Lay_Content->isVisible(); }))
            ADD_FAILURE() << ADlg.Lab_Alert->text().toStdString();
        // Goes through all groups, since the test does not say whether the two files make one
        // group or two.
        for (int g = 0; g < ADlg.Cmb_SwitchProject->count(); ++g) {
            ADlg.Cmb_SwitchProject->setCurrentIndex(g);
            for (int i = 0; i < ADlg.Lst_HistoryRecord->count(); ++i)
                all << ADlg.Lst_HistoryRecord->item(i)->text().section(QLatin1Char('\n'), 1);
        }
        ADlg.reject();
    });
    w.Action(QStringLiteral("Act_ProjectHistory"))->trigger();
    ASSERT_EQ(full.Shown, 1);
    all.sort();
    // Sorted like the result, because the order depends on the groups and on two backups made
    // moments apart.
    QStringList want{MessageTable[msgBackupNormalMode], MessageTable[msgBackupReplacedFileMode]};
    want.sort();
    EXPECT_EQ(all, want);
}

namespace {

/** A project beside which a save was stopped before its last step, opened by the
 *  window's open command while the program's own boxes answer the question. */
class StoppedSaveTest : public BackupDialogsTest
{
protected:
    void SetUp() override
    {
        // The base comes first, as it clears the backup folder and sets up what MakeProject and
        // the window need.
        BackupDialogsTest::SetUp();
        Project = MakeProject(QStringLiteral("tree.zv"), {QStringLiteral("Home")});
        // What the stopped save had written: the same project with a page more.
        const QString Newer = MakeProject(QStringLiteral("tree-newer.zv"), {QStringLiteral("Home"), QStringLiteral("Cart")});
        // Kept in memory and its file removed, so that nothing but tree.zv lies in the folder
        // until a test puts something beside it.
        WholeNewer = ReadFile(Newer);
        QFile::remove(Newer);
        Old = ReadFile(Project);
        // Replaces the display that merely records messages by one that opens real dialogs, since
        // OpenAnswering clicks in a TFrm_ConfirmDlg.
        FPrevious = TAlert::SetDisplay(&FBoxes);
    }
    void TearDown() override
    {
        // FBoxes is a member and TAlert holds its address, so the earlier display goes back while
        // the member still exists.
        TAlert::SetDisplay(FPrevious);
        BackupDialogsTest::TearDown();
    }

    /** Writes a file beside the project, 30 seconds newer than it. */
    void PutBeside(const QString &AName, const QByteArray &ABytes)
    {
        // A project saved at 12:00:00 gets a neighbour dated 12:00:30, so whether it counts as
        // newer does not hang on how fast the test runs.
        QFile F(Dir.filePath(AName));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(ABytes);
        ASSERT_TRUE(F.flush()); // written before the time is set, not at the close
        ASSERT_TRUE(F.setFileTime(QFileInfo(Project).lastModified().addSecs(30), QFileDevice::FileModificationTime));
    }

    /** Opens the project through the window; a question on the way is answered by a
     *  click on Yes or No, and its text is kept. */
    void OpenAnswering(bool AYes)
    {
        // The answer must exist before the window opens the project, as the question comes up
        // within that call. If none comes, Asked is 0 and Question keeps its earlier text.
        TModalAnswer<TFrm_ConfirmDlg> answer([&](TFrm_ConfirmDlg &ABox) {
            Question = ABox.Label1->text();
            QTest::mouseClick(AYes ? ABox.ButtonYes() : ABox.ButtonNo(), Qt::LeftButton);
        });
        Dialogs.OpenAnswers << Project;
        ShowWindow().OpenProjectFromFile();
        QCoreApplication::processEvents();
        Asked = answer.Shown;
    }

    // Without an open document the list is empty, so a failed opening cannot be taken for either
    // version of the project.
    QStringList PageTitles() const
    {
        QStringList Titles;
        if (TZorvDocument *D = Doc())
            for (TZorvPage *P : D->GetAllPages())
                Titles << P->Title();
        return Titles;
    }

    /** The index entry of a project container or backup file: what says which pages it holds. */
    static QByteArray IndexOf(const QByteArray &AContainer)
    {
        // Works on a copy because QBuffer needs an array it may change. Comparing this one entry
        // lets a backup equal the project it came from even if the containers around it are packed
        // differently.
        QByteArray Copy = AContainer, Index;
        QBuffer B(&Copy);
        B.open(QIODevice::ReadOnly);
        TZipFileEx Zip;
        Zip.Open(&B, zmRead);
        Zip.Read(QStringLiteral("Main.zvk"), Index);
        return Index;
    }

    // Gives full paths from the folder itself, not from subfolders, in no set order. If the folder
    // does not exist the list is empty.
    static QStringList BackupFiles()
    {
        QStringList Files;
        QDirIterator It(GetBackupDir(), {QStringLiteral("*.zbxbak")}, QDir::Files);
        while (It.hasNext())
            Files << It.next();
        return Files;
    }

    QString Project, Question;
    // WholeNewer has the pages Home and Cart, Old just Home, so the page titles tell which of them
    // was opened.
    QByteArray WholeNewer, Old;
    int Asked = 0;

private:
    // Installed by address in SetUp, so it has to live as long as the test does.
    TControlsAlertDisplay FBoxes;
    IAlertDisplay *FPrevious = nullptr;
};

} // namespace

TEST_F(StoppedSaveTest, ANewerWholeSaveIsOfferedAndOpenedWithTheOldFileKeptInTheBackups)
{
    // The name depends on the project's path and on the bytes, so it has to be asked for with the
    // very content that is then written.
    const QString Stopped = ZvOwnTemporaryName(Project, WholeNewer);
    PutBeside(QFileInfo(Stopped).fileName(), WholeNewer);
    // Read before the project is opened, since the file is gone afterwards. The question is
    // expected to quote this time, the one set by PutBeside.
    const QString Written = QFileInfo(Stopped).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));

    OpenAnswering(true);

    ASSERT_EQ(Asked, 1);
    EXPECT_EQ(Question, FormatMsg(msgProjectRecoverStoppedSave, {QStringLiteral("tree.zv"), Written}));
    EXPECT_EQ(PageTitles(), (QStringList{QStringLiteral("Home"), QStringLiteral("Cart")}));
    // The project has to match the stopped save byte for byte: it takes the file over as it is and
    // does not save the project anew.
    EXPECT_EQ(ReadFile(Project), WholeNewer) << "the newer version takes the project's place";
    EXPECT_FALSE(QFile::exists(Stopped));
    const QStringList Backups = BackupFiles();
    ASSERT_EQ(Backups.size(), 1);
    // The index is compared instead of the whole file, for a backup need not be packed like the
    // project.
    EXPECT_EQ(IndexOf(ReadFile(Backups[0])), IndexOf(Old)) << "the old version is kept";
    // What was recovered is already on disk, so there is nothing left to save.
    EXPECT_FALSE(Doc()->IsModified());
}

// The reverse of the test before: the project's file stays, and it is the newer version that goes
// into the backups.
TEST_F(StoppedSaveTest, ADeclinedSaveGoesIntoTheBackupsAndTheProjectOpensAsItWas)
{
    const QString Stopped = ZvOwnTemporaryName(Project, WholeNewer);
    PutBeside(QFileInfo(Stopped).fileName(), WholeNewer);

    OpenAnswering(false);

    ASSERT_EQ(Asked, 1);
    EXPECT_EQ(PageTitles(), QStringList{QStringLiteral("Home")});
    EXPECT_EQ(ReadFile(Project), Old);
    EXPECT_FALSE(QFile::exists(Stopped)) << "not offered at every open";
    const QStringList Backups = BackupFiles();
    // Exactly one, and by its index the one with two pages. The old version needs no backup, as
    // nothing replaced it.
    ASSERT_EQ(Backups.size(), 1);
    EXPECT_EQ(IndexOf(ReadFile(Backups[0])), IndexOf(WholeNewer)) << "the declined version can still be restored";
}

// Puts ten files beside the project that each fail in another respect, then opens it once. All of
// them are newer than the project, so age is not what rules them out.
TEST_F(StoppedSaveTest, ADamagedSaveOrAUsersFileIsNeverOfferedAndLeftAsItIs)
{
    // A byte of the index's stored data changed: the archive still reads, the entry does not.
    QByteArray BadEntry = WholeNewer;
    // A local header in a zip archive has 30 fixed bytes and then the entry's name, so the first
    // match cannot lie before offset 30.
    const int Name = BadEntry.indexOf("Main.zvk"); // in its local header, before the data
    ASSERT_GE(Name, 30);
    // The last two of the fixed bytes hold the length of the extra field, low byte first: 04 00
    // means 4.
    const int Extra = quint8(BadEntry[Name - 2]) | quint8(BadEntry[Name - 1]) << 8;
    // Skips the 8 letters of the name and the extra field, then goes 2 bytes into the data. With
    // the name at 30 and no extra field that is 30 + 8 + 0 + 2 = 40.
    const int Data = Name + 8 + Extra + 2;
    // XOR with a value other than zero changes the byte whatever it was, so the entry is certain
    // to differ.
    BadEntry[Data] = char(BadEntry[Data] ^ 0x55);
    QByteArray NoIndex;
    {
        QBuffer B(&NoIndex);
        B.open(QIODevice::ReadWrite);
        TZipFileEx Zip;
        Zip.Open(&B, zmWrite);
        Zip.Add(QByteArray("<x/>"), QStringLiteral("Other.zvk"));
        // Closing completes the archive, so it has to happen before NoIndex is used. The result is
        // a sound archive that lacks the index entry.
        Zip.Close();
    }
    // Gives the name that fits the bytes, so a file named this way can be turned down only for
    // what it holds.
    const auto Own = [&](const QByteArray &ABytes) { return QFileInfo(ZvOwnTemporaryName(Project, ABytes)).fileName(); };
    // The first case has the name for the whole content but only half of the bytes. The last one
    // takes the 16 characters that fit the content and puts them behind another project's name, so
    // the project's part of the name has to be checked as well.
    const struct
    {
        QString Name;
        QByteArray Bytes;
    } Cases[] = {
        // Ours, but stopped while writing, damaged, or no project.
        {Own(WholeNewer), WholeNewer.left(WholeNewer.size() / 2)},
        {Own(BadEntry), BadEntry},
        {Own(NoIndex), NoIndex},
        // The user's, whole newer projects among them: never offered, never moved.
        {QStringLiteral("tree.zv.backup"), WholeNewer},
        {QStringLiteral("tree.zv.Ab3xYz"), WholeNewer},
        {QStringLiteral("tree.zv.notes1"), "notes"},
        {QStringLiteral("tree.zv.sha256"), "0123abcd  tree.zv"},
        {QStringLiteral(".tree.zv.zvsave-0123456789abcdef"), WholeNewer}, // our name, not our bytes
        {QStringLiteral("xtree.zv.Ab3xYz"), WholeNewer},
        {QStringLiteral(".other.zv.zvsave-") + Own(WholeNewer).right(16), WholeNewer},
    };
    for (const auto &C : Cases)
        PutBeside(C.Name, C.Bytes);

    // Answers Yes on purpose: if one of the files were offered, it would replace the project and
    // the checks below would all show it.
    OpenAnswering(true);

    EXPECT_EQ(Asked, 0);
    EXPECT_EQ(PageTitles(), QStringList{QStringLiteral("Home")});
    EXPECT_EQ(ReadFile(Project), Old);
    for (const auto &C : Cases)
        EXPECT_EQ(ReadFile(Dir.filePath(C.Name)), C.Bytes) << C.Name.toStdString();
    // Nothing was recovered and nothing declined, so neither way into the backups was taken.
    EXPECT_TRUE(BackupFiles().isEmpty());
}
