/*
 * Drives the options dialog with simulated mouse and keyboard input and checks that a choice made
 * there reaches the shared option object behind GetAppOption(). Where it matters, the tests follow
 * the value further: to the backup timer, the editor's device frame, the page snapshots or the
 * options file. Most of them construct the dialog on the stack and hand it the open project's
 * objects before show(), while two open it modally through the window's own command. Values
 * written to the options before a dialog is constructed are the ones its fields are expected to
 * show.
 */
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include <ScopedLanguage.h>

#include <document/UZorvProjectManager.h>
#include <foundation/UZorvOptionCompatible.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/FormAppSetting.h>
#include <shell/UMainCommandServices.h>

#include <controls/VaskControls.h>
#include <controls/VaskNumbers.h>
#include <controls/ZorvColorboxs.h>
#include <controls/UEntryLimits.h>
#include <document/UZorvBackup.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvSelectFrame.h>
#include <editor/UZorvShellFrame.h>
#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace zvtest;

namespace {

class OptionsDialogTest : public MainWindowFixture
{
protected:
    // The click goes 8 pixels in from the left edge, onto the tick itself. QTest's default is the
    // widget's centre, which in a check box wider than its text can lie outside the part that
    // reacts.
    static void Click(QCheckBox *ABox) { QTest::mouseClick(ABox, Qt::LeftButton, {}, QPoint(8, ABox->height() / 2)); }
    /** Picks an entry of a combo box the way the keyboard does. */
    static void Choose(QComboBox *ABox, const QString &AText)
    {
        ABox->setFocus();
        const int target = ABox->findText(AText);
        // findText() gives -1 for a missing entry, and the Key_Up loop below would then never end,
        // since the index stops at 0. The assertion leaves only this helper; the calling test goes
        // on.
        ASSERT_GE(target, 0);
        // At most one of the two loops runs. Each key moves by one entry, so the dialog also sees
        // the entries passed on the way, and nothing at all happens if the wanted entry is already
        // current.
        while (ABox->currentIndex() < target)
            QTest::keyClick(ABox, Qt::Key_Down);
        while (ABox->currentIndex() > target)
            QTest::keyClick(ABox, Qt::Key_Up);
    }
    // Replaces the whole content of the field. An empty AText leaves the field empty but still
    // ends with Return, which is how the empty interval is tested.
    static void Type(TNumberEdit *AEdit, const QString &AText)
    {
        AEdit->setFocus();
        AEdit->selectAll();
        QTest::keyClick(AEdit, Qt::Key_Backspace);
        if (!AText.isEmpty())
            QTest::keyClicks(AEdit, AText);
        // The tests read the stored value right after this call, so the entry has to be finished
        // here and not when the focus moves on.
        QTest::keyClick(AEdit, Qt::Key_Return);
    }
};

} // namespace

TEST_F(OptionsDialogTest, WithoutAProjectOnlyTheOptionsChangeAndTheFrameRowsHide)
{
    TWorkerData *w = GetAppOption()->Worker();
    TFrmAppSetting dlg;
    EXPECT_EQ(dlg.CurrentSetting(), StSystem);
    dlg.SwitchAppSetting(StPage);
    dlg.show();
    // isVisible() is also false for a child of a hidden parent, so this says something about the
    // rows themselves only because their page was chosen and the dialog shown first.
    EXPECT_FALSE(dlg.Lay_ShellFrame2->isVisible());
    // List rows and TSettingType values share their numbers; a new page has to keep both in step.
    EXPECT_EQ(dlg.Lst_Control->currentRow(), int(StPage));
    EXPECT_EQ(dlg.Lst_Control->item(1)->text(), QStringLiteral("  ") + MessageTable[msgAppSettingSystem]);
    // Read before the click, so that the check holds whichever way the option starts.
    const bool grid = w->IsShowGrid;
    Click(dlg.Chk_Page_ShowGrid);
    EXPECT_EQ(w->IsShowGrid, !grid);
    Click(dlg.Chk_Page_SnapToGrid);
    EXPECT_EQ(w->IsSnapToGrid, dlg.Chk_Page_SnapToGrid->isChecked());
    // Freezing: Transparent is FsVisible.
    QTest::mouseClick(dlg.Rb_Page_Transparent, Qt::LeftButton, {}, QPoint(8, dlg.Rb_Page_Transparent->height() / 2));
    EXPECT_EQ(w->GroupFreezeBgTransparency, FsVisible);
    // The letter keys show while they are on.
    const bool letters = GetAppOption()->IsUseSingleLetterShortcut;
    Click(dlg.Chk_UseSinglLetterShortcut);
    EXPECT_EQ(GetAppOption()->IsUseSingleLetterShortcut, !letters);
    EXPECT_EQ(dlg.Lay_LetterShortcut->isVisible(), !letters);
    // A click on the list switches the page.
    QTest::mouseClick(dlg.Lst_Control->viewport(), Qt::LeftButton, {},
                      dlg.Lst_Control->visualItemRect(dlg.Lst_Control->item(2)).center());
    EXPECT_EQ(dlg.CurrentSetting(), StSync);
    EXPECT_TRUE(dlg.Lay_Sync->isVisible());
    EXPECT_FALSE(dlg.Lay_Pages->isVisible());
    // A single click has to turn this off, so the test relies on the option being on when the
    // dialog opens.
    Click(dlg.Chk_Prompt_with_Close);
    EXPECT_FALSE(GetAppOption()->IsPromptSyncWithClose);
}

TEST_F(OptionsDialogTest, ASnapLineColourWithAlpha30IsStoredAsChosenAndDrawnOpaque)
{
    struct TCase
    {
        quint32 Chosen, Drawn;
    };
    TFrmAppSetting dlg;
    dlg.SwitchAppSetting(StPage);
    dlg.show();
    // Only an alpha of exactly 0x30 is drawn opaque: 0x30FF0000 becomes 0xFFFF0000, while its
    // neighbour 0x31FF0000 and the already opaque green are drawn as stored. The first check in
    // the loop makes sure that the stored value keeps its 0x30.
    for (const TCase c : {TCase{0x30FF0000u, 0xFFFF0000u}, TCase{0x31FF0000u, 0x31FF0000u}, TCase{0xFF00FF00u, 0xFF00FF00u}}) {
        dlg.Ccb_Page_SnapLineColor->UpdateColor(nullptr, c.Chosen, cmChanged, false);
        EXPECT_EQ(GetAppOption()->Worker()->SnapLineColor, c.Chosen);
        EXPECT_EQ(SnapLineDrawColor(GetAppOption()->Worker()->SnapLineColor), c.Drawn);
    }
}

TEST_F(OptionsDialogTest, BackupRowsSizeBoxFollowsItsTickAndAnEmptyIntervalStoresNothing)
{
    // The answer must be queued before OpenProjectFromFile(), which is called without a path and
    // takes the file from the open dialog's answer.
    Dialogs.OpenAnswers << MakeProject(QStringLiteral("shop.zv"), {QStringLiteral("Home")});
    TFrm_Main &win = ShowWindow();
    win.OpenProjectFromFile();
    ASSERT_NE(win.ProjectManager(), nullptr);
    TBackupManager *backups = win.ProjectManager()->BackupManager();
    ASSERT_NE(backups, nullptr);
    TProjectData *p = GetAppOption()->Project();
    // Set before the dialog exists, so that its fields start from known values: a size of 300 with
    // the tick on, and 10 minutes.
    p->CleanBackupDirSize = 300;
    p->IsCleanBackupMoreThanSettingSize = true;
    p->AutoBackupInternal = 10;
    TFrmAppSetting dlg;
    dlg.SetProjectManager(win.ProjectManager());
    dlg.show();
    EXPECT_EQ(dlg.Cmb_SystemBackupDirectorySize->currentText(), QStringLiteral("300"));
    Click(dlg.Chk_SystemBackupAlertClean);
    EXPECT_FALSE(p->IsCleanBackupMoreThanSettingSize);
    EXPECT_FALSE(dlg.Cmb_SystemBackupDirectorySize->isEnabled());
    EXPECT_EQ(p->CleanBackupDirSize, 300) << "the stored size stays";
    // Ticked again not only to see the box enabled: a disabled combo box ignores keys, and Choose
    // would wait forever for its index to move.
    Click(dlg.Chk_SystemBackupAlertClean);
    EXPECT_TRUE(dlg.Cmb_SystemBackupDirectorySize->isEnabled());
    Choose(dlg.Cmb_SystemBackupDirectorySize, QStringLiteral("500"));
    EXPECT_EQ(p->CleanBackupDirSize, 500);

    EXPECT_EQ(dlg.NumberEdit_BackupInternal->text(), QStringLiteral("10"));
    Type(dlg.NumberEdit_BackupInternal, QStringLiteral("30"));
    EXPECT_EQ(p->AutoBackupInternal, 30);
    // The option counts minutes and the timer milliseconds, so 30 becomes 1,800,000. The running
    // timer has to follow at once, without the project being opened again.
    EXPECT_EQ(backups->BackupTimerInterval(), 30 * 60000);
    Type(dlg.NumberEdit_BackupInternal, QString());
    EXPECT_EQ(p->AutoBackupInternal, 30) << "an empty field stores nothing";
    EXPECT_EQ(backups->BackupTimerInterval(), 30 * 60000);
}

TEST_F(OptionsDialogTest, CopiesOfReplacedFilesAreKeptUntilRemovedOrForTheDaysChosen)
{
    // Texts with their numbers, so that each entry is found by what it says.
    TScopedLanguage English;
    ASSERT_TRUE(English.Loaded);
    TProjectData *p = GetAppOption()->Project();
    // Zero days stands for keeping the copies without limit, the first entry of the list.
    p->KeptBackupMaxAgeDays = 0;
    TFrmAppSetting dlg;
    dlg.show();
    QStringList shown;
    for (int i = 0; i < dlg.Cmb_KeptBackupAge->count(); ++i)
        shown << dlg.Cmb_KeptBackupAge->itemText(i);
    EXPECT_EQ(shown, (QStringList{MessageTable[msgAppSettingKeptBackupForever],
                                  FormatMsg(msgAppSettingKeptBackupDays, {QStringLiteral("30")}),
                                  FormatMsg(msgAppSettingKeptBackupDays, {QStringLiteral("90")}),
                                  FormatMsg(msgAppSettingKeptBackupDays, {QStringLiteral("180")}),
                                  FormatMsg(msgAppSettingKeptBackupDays, {QStringLiteral("365")})}));
    EXPECT_EQ(dlg.Cmb_KeptBackupAge->currentIndex(), 0) << "by default kept until the user removes them";
    Choose(dlg.Cmb_KeptBackupAge, FormatMsg(msgAppSettingKeptBackupDays, {QStringLiteral("90")}));
    // Position 2 in the list checked above: forever, 30, then 90.
    EXPECT_EQ(dlg.Cmb_KeptBackupAge->currentIndex(), 2) << dlg.Cmb_KeptBackupAge->currentText().toStdString();
    EXPECT_EQ(p->KeptBackupMaxAgeDays, 90);
    Choose(dlg.Cmb_KeptBackupAge, MessageTable[msgAppSettingKeptBackupForever]);
    EXPECT_EQ(p->KeptBackupMaxAgeDays, 0);

    // An age written into the options by hand shows as it is.
    p->KeptBackupMaxAgeDays = 45;
    // A second dialog, because the stored age is changed here behind the first one's back. 45 is
    // none of the five usual entries, so it must neither be rounded to one of them nor be
    // overwritten by merely showing the dialog.
    TFrmAppSetting again;
    again.show();
    EXPECT_EQ(again.Cmb_KeptBackupAge->currentText(), FormatMsg(msgAppSettingKeptBackupDays, {QStringLiteral("45")}));
    EXPECT_EQ(p->KeptBackupMaxAgeDays, 45);
}

TEST_F(OptionsDialogTest, ABackupIntervalBeyondFiveToSixtyMinutesShowsAndStoresTheNearestOfThem)
{
    Dialogs.OpenAnswers << MakeProject(QStringLiteral("every.zv"), {QStringLiteral("Home")});
    TFrm_Main &win = ShowWindow();
    win.OpenProjectFromFile();
    ASSERT_NE(win.ProjectManager(), nullptr);
    TBackupManager *backups = win.ProjectManager()->BackupManager();
    ASSERT_NE(backups, nullptr);
    TProjectData *p = GetAppOption()->Project();
    p->AutoBackupInternal = 10;
    TFrmAppSetting dlg;
    dlg.SetProjectManager(win.ProjectManager());
    dlg.show();
    // What the field shows is what is stored and what the backups keep to, also after a restart;
    // an interval they do not keep to is said at the field at once.
    const struct {
        const char *Typed;
        // The interval in minutes after limiting to 5 to 60: 1 and 4 rise to 5, 90 falls to 60,
        // and 5, 25 and 60 stay as typed.
        int Kept;
    } cases[] = {{"1", 5}, {"25", 25}, {"4", 5}, {"5", 5}, {"60", 60}, {"90", 60}};
    for (const auto &c : cases) {
        // Removes the note of the round before, so that a note found below belongs to this entry.
        TFieldNote::Hide();
        Type(dlg.NumberEdit_BackupInternal, QString::fromLatin1(c.Typed));
        EXPECT_EQ(dlg.NumberEdit_BackupInternal->text(), QString::number(c.Kept)) << c.Typed;
        EXPECT_EQ(p->AutoBackupInternal, c.Kept) << c.Typed;
        EXPECT_EQ(backups->BackupTimerInterval(), c.Kept * 60000) << c.Typed;
        const bool told = TFieldNote::Current() && TFieldNote::Current()->Field() == dlg.NumberEdit_BackupInternal;
        // A note is due exactly when the number kept differs from the text typed: "4" kept as 5
        // brings one, "25" does not.
        EXPECT_EQ(told, QString::number(c.Kept) != QLatin1String(c.Typed)) << c.Typed;
    }
    // The last round, 90 kept as 60, leaves its note showing, which would spoil the check at the
    // end that opening a dialog says nothing.
    TFieldNote::Hide();
    // A stored interval the backups do not take is shown as the one they run at, saying nothing.
    p->AutoBackupInternal = 1;
    TFrmAppSetting again;
    again.SetProjectManager(win.ProjectManager());
    again.show();
    // The expected minutes come from the backup manager's own conversion, so the field is compared
    // with what the backups really use.
    EXPECT_EQ(again.NumberEdit_BackupInternal->text(), QString::number(TBackupManager::BackupIntervalMs(1) / 60000));
    EXPECT_EQ(TFieldNote::Current(), nullptr);
}

TEST_F(OptionsDialogTest, WhatTheDialogChangedIsOnDiskOnceItClosesBeforeAnyQuit)
{
    // A crash before the next open or quit must not take the changed interval back.
    Dialogs.OpenAnswers << MakeProject(QStringLiteral("kept.zv"), {QStringLiteral("Home")});
    TFrm_Main &win = ShowWindow();
    win.OpenProjectFromFile();
    ASSERT_NE(win.ProjectManager(), nullptr);
    const int before = GetAppOption()->Project()->AutoBackupInternal;
    // Differs from the value before, so an options file that was not rewritten cannot pass. Both 7
    // and 8 lie within the 5 to 60 minutes that are stored unchanged.
    const int wanted = before == 7 ? 8 : 7;
    // Queued before the command is triggered, because trigger() returns only after the modal
    // dialog closes; the lambda runs in that dialog's event loop.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFrmAppSetting *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // The window's command opens the dialog on StPage, while the interval field is on the
        // system page.
        dlg->SwitchAppSetting(StSystem);
        Type(dlg->NumberEdit_BackupInternal, QString::number(wanted));
        QTest::mouseClick(dlg->Btn_Close, Qt::LeftButton);
    });
    win.Action(QStringLiteral("Act_Display_Setting"))->trigger();
    ASSERT_EQ(GetAppOption()->Project()->AutoBackupInternal, wanted);
    // Read from the file into an object of its own, so the value still held in memory cannot
    // satisfy the check.
    const std::unique_ptr<TAppOption> onDisk = LoadAppOptionFile(GetOptionFileName());
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->Project()->AutoBackupInternal, wanted);
}

TEST_F(OptionsDialogTest, GridSizeTheSameAgainChangesNothingAndAnotherReachesTheEditor)
{
    Dialogs.OpenAnswers << MakeProject(QStringLiteral("shop.zv"), {QStringLiteral("Home")});
    TFrm_Main &win = ShowWindow();
    win.OpenProjectFromFile();
    TZorvPageWorker *worker = win.PageWorker();
    ASSERT_NE(worker, nullptr);
    auto *frame = dynamic_cast<TZorvShellFrame *>(worker->ShellFrame());
    ASSERT_NE(frame, nullptr);
    GetAppOption()->Worker()->GridSize = 10;
    TFrmAppSetting dlg;
    // These three links connect the dialog to the open editor; without them there would be no
    // device frame for a new grid size to reach.
    dlg.SetPageWorker(worker);
    dlg.SetProjectManager(win.ProjectManager());
    dlg.SetPageWorkerContainer(win.WorkContainer());
    dlg.SwitchAppSetting(StPage);
    dlg.show();
    EXPECT_EQ(dlg.Cmb_Page_GridSize->currentText(), QStringLiteral("10"));
    frame->SetGridSize(7); // tells whether anything was passed on
    // The box already shows 10, so choosing 10 directly would press no key. Going to 12 and back
    // makes two real changes, and the frame's 7 has to give way to 10.
    Choose(dlg.Cmb_Page_GridSize, QStringLiteral("12"));
    Choose(dlg.Cmb_Page_GridSize, QStringLiteral("10"));
    EXPECT_EQ(GetAppOption()->Worker()->GridSize, 10);
    EXPECT_EQ(frame->GridSize(), 10);
    // The marker again: the option stays at 10 while the frame has 7, so any value passed on would
    // show.
    frame->SetGridSize(7);
    dlg.Cmb_Page_GridSize->setCurrentText(QStringLiteral("10"));
    EXPECT_EQ(frame->GridSize(), 7) << "the same value is not passed on";
    Choose(dlg.Cmb_Page_GridSize, QStringLiteral("50"));
    EXPECT_EQ(GetAppOption()->Worker()->GridSize, 50);
    EXPECT_EQ(frame->GridSize(), 50);
    // A web project has no device frame: its rows stay hidden.
    EXPECT_FALSE(dlg.Lay_ShellFrame2->isVisible());
}

TEST_F(OptionsDialogTest, RestoringDefaultsAsksAndKeepsTheOneTimeValues)
{
    TAppOption *o = GetAppOption();
    // Values away from the defaults of 10 and 200, so that a restore can be told from doing
    // nothing.
    o->Worker()->GridSize = 50;
    o->Project()->CleanBackupDirSize = 500;
    o->IsShowAD = false;
    TFrmAppSetting dlg;
    dlg.show();
    // The first click is answered with No and must leave the 50 in place; the second, answered
    // with Yes, restores. Both questions are compared together afterwards.
    Boxes.Answers = {arNo};
    QTest::mouseClick(dlg.Lab_RestoreDefault, Qt::LeftButton);
    EXPECT_EQ(o->Worker()->GridSize, 50);
    Boxes.Answers = {arYes};
    QTest::mouseClick(dlg.Lab_RestoreDefault, Qt::LeftButton);
    EXPECT_EQ(Boxes.Texts, (QStringList{MessageTable[msgAppSettingConfirmRestoreDefault],
                                        MessageTable[msgAppSettingConfirmRestoreDefault]}));
    EXPECT_EQ(o->Worker()->GridSize, 10);
    EXPECT_EQ(o->Project()->CleanBackupDirSize, 200);
    // The open dialog has to show the restored values too, also on the edit page, which is not the
    // one in front.
    EXPECT_EQ(dlg.Cmb_Page_GridSize->currentText(), QStringLiteral("10"));
    EXPECT_EQ(dlg.Cmb_SystemBackupDirectorySize->currentText(), QStringLiteral("200"));
    EXPECT_FALSE(o->IsShowAD) << "a one-time value stays";
}

TEST_F(OptionsDialogTest, TheWindowsCommandOpensOnTheEditPageWithTheDeviceFrameRowsOfAPhoneProject)
{
    Dialogs.OpenAnswers << MakeProject(QStringLiteral("phone.zv"), {QStringLiteral("Home")}, {}, MtMobile);
    TFrm_Main &win = ShowWindow();
    win.OpenProjectFromFile();
    ASSERT_NE(win.PageWorker(), nullptr);
    // Starts with values other than those expected, so the checks at the end fail if the lambda
    // never reads the dialog.
    TSettingType page = StSync;
    bool rows = false;
    QString header;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TFrmAppSetting *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Copied out while the dialog is open, and before the switch to the system page below,
        // which would change both the page and the visibility of the rows.
        page = dlg->CurrentSetting();
        rows = dlg->Lay_ShellFrame2->isVisible();
        header = dlg->Lab_ShellFrameTitle->text();
        SaveShot(dlg->grab(), QStringLiteral("options-edit.png"));
        dlg->SwitchAppSetting(StSystem);
        SaveShot(dlg->grab(), QStringLiteral("options-system.png"));
        QTest::mouseClick(dlg->Btn_Close, Qt::LeftButton);
    });
    win.Action(QStringLiteral("Act_Display_Setting"))->trigger();
    EXPECT_EQ(page, StPage);
    EXPECT_TRUE(rows);
    EXPECT_EQ(header, MessageTable[msgExportPictureDeviceFrame]);
}

namespace {

/** Counts how often the page snapshots are thrown away. */
class TSnapshotServices : public IMainCommandServices
{
public:
    // Only counts; the tests read the number of calls from Clears.
    void ClearPageSnapshots() override { ++Clears; }
    int Clears = 0;
};

} // namespace

TEST_F(OptionsDialogTest, DeviceFrameColoursEmptyThePageSnapshotsAndOtherColoursDoNot)
{
    TSnapshotServices services;
    IMainCommandServices *old = SetMainCommandServices(&services);
    // The services live on this stack, so the old pointer has to be back before they go. Locals
    // are destroyed in reverse order: first the dialog, then this guard, then the services.
    const auto restore = qScopeGuard([&] { SetMainCommandServices(old); });
    TFrmAppSetting dlg;
    dlg.SwitchAppSetting(StPage);
    dlg.show();
    // Guide and snap line colours are not part of the device frame, so neither may cost the
    // snapshots.
    dlg.GuideLineColorBox1->UpdateColor(nullptr, 0xFF102030u, cmChanged, false);
    dlg.Ccb_Page_SnapLineColor->UpdateColor(nullptr, 0xFF203040u, cmChanged, false);
    EXPECT_EQ(services.Clears, 0);
    // Each frame colour empties the snapshots exactly once, taking the count from 0 to 1 and then
    // to 2. The half transparent 0x80 is stored as given.
    dlg.Cmb_WorkShellFrameFillColor->UpdateColor(nullptr, 0x80123456u, cmChanged, false);
    EXPECT_EQ(GetAppOption()->Worker()->PageWorkerShellFrameFillColor, 0x80123456u);
    EXPECT_EQ(services.Clears, 1);
    dlg.Cmb_WorkShellFrameStrokeColor->UpdateColor(nullptr, 0xFF654321u, cmChanged, false);
    EXPECT_EQ(GetAppOption()->Worker()->PageWorkerShellFrameStrokeColor, 0xFF654321u);
    EXPECT_EQ(services.Clears, 2);
}
