/*
 * Shows the program's options on three pages and writes a change straight into the shared option
 * object, without an OK step. The constructor builds the controls, fills in texts, loads the
 * values and only then connects the handlers. A handler stores its value first and then, where an
 * editor part is attached, pushes it there through ApplyShellFrame, RepaintEditor or a direct
 * call. FLoading mutes the handlers while LoadOptions sets the controls. Restoring the defaults
 * therefore reloads the controls and calls ApplyToEditor for the live effects.
 */
#include "FormAppSetting.h"

#include "UBackupUtils.h"
#include "UMainCommandServices.h"

#include <controls/UDialogRows.h>
#include <controls/VaskControls.h>
#include <controls/VaskNumbers.h>
#include <controls/ZorvColorboxs.h>
#include <document/UZorvBackup.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvSelectFrame.h>
#include <editor/UZorvShellFrame.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes the bold title of a section without any text. The caller keeps the returned label, in most
// cases in FTexts, so that InitStringResource can fill it in later.
QLabel *Header(QWidget *AParent, QVBoxLayout *ALayout)
{
    auto *l = new QLabel(AParent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    ALayout->addSpacing(6);
    ALayout->addWidget(l);
    return l;
}

// Gives the colour boxes of this dialog one look: plain colours only, without gradient, picker,
// recent or favourite colours. AAlpha decides whether transparency can be chosen; the guide line
// box is the one that goes without it.
TVaskComboColorBox *ColorBox(QWidget *AParent, bool AAlpha)
{
    auto *c = new TVaskComboColorBox(AParent);
    c->SetIsUseGradient(false);
    c->SetIsUseAlpha(AAlpha);
    c->SetShowPicker(false);
    c->ShowRecentColors = false;
    c->ShowFavoriteolors = false;
    c->setFixedSize(48, 22);
    return c;
}

/** A row of a caption and a control, indented under its header; the caption comes back. */
QLabel *Row(QWidget *AParent, QVBoxLayout *ALayout, QWidget *AControl)
{
    const DialogRows::TLabeledRow row = DialogRows::LabeledRow(AParent, AControl, false, {QMargins(16, 0, 0, 0)});
    ALayout->addWidget(row.Row);
    return row.Caption;
}

// Returns the option object's own data and not a copy, so a write through this pointer changes the
// setting for the whole program.
TWorkerData *Worker()
{
    return GetAppOption()->Worker();
}

} // namespace

// The order matters. The pages come first because the later steps use their controls without null
// checks. Values are loaded before the handlers are connected, and the opening page is chosen
// last, when the list already answers to a change of row.
TFrmAppSetting::TFrmAppSetting(QWidget *AParent) : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("FrmAppSetting"));
    BuildPages();
    SetFormSize(900, 680);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, false);
    InitStringResource();
    LoadOptions();
    ConnectControls();
    SwitchAppSetting(StSystem);
}

void TFrmAppSetting::BuildPages()
{
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(0, 0, 16, 8);
    auto *body = new QHBoxLayout;
    Lst_Control = new QListWidget(ContentArea());
    Lst_Control->setObjectName(QStringLiteral("Lst_Control"));
    Lst_Control->setFixedWidth(160);
    // A row's position is cast to TSettingType and back, so this order, the order of pageNames in
    // InitStringResource and the enum's values have to agree. A new page needs its place in all
    // three.
    for (const char *name : {"LstItem_Page", "LstItem_System", "LstItem_Sync"})
        (new QListWidgetItem(Lst_Control))->setData(Qt::UserRole, QString::fromLatin1(name));
    body->addWidget(Lst_Control);
    auto *pages = new QVBoxLayout;
    body->addLayout(pages, 1);
    root->addLayout(body, 1);

    // The three builders append their labels to FTexts as they go, and InitStringResource assigns
    // the texts by position. Calling them in another order would put captions on the wrong labels.
    BuildEditPage(pages);
    BuildSystemPage(pages);
    BuildSyncPage(pages);

    auto *bottom = new QHBoxLayout;
    Lab_RestoreDefault = new TVasklabel(ContentArea());
    Lab_RestoreDefault->setObjectName(QStringLiteral("Lab_RestoreDefault"));
    Lab_RestoreDefault->SetIsLink(true);
    Lab_RestoreDefault->SetIsUnderLineAlways(true);
    Btn_Close = new QPushButton(ContentArea());
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    // The list is 160 wide, so a gap of 176 starts the restore link to the right of it, below the
    // pages.
    bottom->addSpacing(176);
    DialogRows::Fill(bottom, {Lab_RestoreDefault, nullptr, Btn_Close});
    root->addLayout(bottom);
}

/** The editing page: the device frame, guides, alignment, freezing and the letter shortcuts. */
void TFrmAppSetting::BuildEditPage(QVBoxLayout *APages)
{
    Lay_Pages = new QWidget(ContentArea());
    Lay_Pages->setObjectName(QStringLiteral("Lay_Pages"));
    auto *p = new QVBoxLayout(Lay_Pages);
    Lay_ShellFrame2 = new QWidget(Lay_Pages);
    Lay_ShellFrame2->setObjectName(QStringLiteral("Lay_ShellFrame2"));
    auto *shell = new QVBoxLayout(Lay_ShellFrame2);
    shell->setContentsMargins(0, 0, 0, 0);
    // Kept in its own member and out of FTexts because its wording depends on the project's
    // platform; showEvent sets it.
    Lab_ShellFrameTitle = Header(Lay_ShellFrame2, shell);
    Chk_WorkShellFrameDefault = new TVaskCheckBox(Lay_ShellFrame2);
    shell->addWidget(Chk_WorkShellFrameDefault);
    // The two colour rows get a parent of their own so they can be disabled together while the
    // check box above them, which controls them, stays usable.
    Lay_PageWorkerShellFrame = new QWidget(Lay_ShellFrame2);
    Lay_PageWorkerShellFrame->setObjectName(QStringLiteral("Lay_PageWorkerShellFrame"));
    auto *colours = new QVBoxLayout(Lay_PageWorkerShellFrame);
    colours->setContentsMargins(0, 0, 0, 0);
    Cmb_WorkShellFrameFillColor = ColorBox(Lay_PageWorkerShellFrame, true);
    Cmb_WorkShellFrameStrokeColor = ColorBox(Lay_PageWorkerShellFrame, true);
    // C++17 evaluates the operands of << from left to right, so the fill row enters both the
    // layout and FTexts before the border row. The text table counts on that order.
    FTexts << Row(Lay_PageWorkerShellFrame, colours, Cmb_WorkShellFrameFillColor)
           << Row(Lay_PageWorkerShellFrame, colours, Cmb_WorkShellFrameStrokeColor);
    shell->addWidget(Lay_PageWorkerShellFrame);
    p->addWidget(Lay_ShellFrame2);

    FTexts << Header(Lay_Pages, p); // ruler and guides
    GuideLineColorBox1 = ColorBox(Lay_Pages, false);
    FTexts << Row(Lay_Pages, p, GuideLineColorBox1);
    FTexts << Header(Lay_Pages, p); // alignment
    Chk_Page_SnapAlign = new TVaskCheckBox(Lay_Pages);
    p->addWidget(Chk_Page_SnapAlign);
    Ccb_Page_SnapLineColor = ColorBox(Lay_Pages, true);
    FTexts << Row(Lay_Pages, p, Ccb_Page_SnapLineColor);
    Chk_Page_SnapToGrid = new TVaskCheckBox(Lay_Pages);
    Chk_Page_ShowGrid = new TVaskCheckBox(Lay_Pages);
    DialogRows::Fill(p, {Chk_Page_SnapToGrid, Chk_Page_ShowGrid});
    Ccb_Page_GridLineColor = ColorBox(Lay_Pages, true);
    FTexts << Row(Lay_Pages, p, Ccb_Page_GridLineColor);
    Cmb_Page_GridSize = new QComboBox(Lay_Pages);
    Cmb_Page_GridSize->setObjectName(QStringLiteral("Cmb_Page_GridSize"));
    // The sizes are found again by their text, so an entry has to be the bare number, without a
    // unit. ApplyGridSize takes 100 as its upper limit, which is the largest entry here.
    for (int v : {4, 6, 8, 10, 12, 14, 16, 18, 20, 50, 80, 100})
        Cmb_Page_GridSize->addItem(QString::number(v));
    FTexts << Row(Lay_Pages, p, Cmb_Page_GridSize);
    FTexts << Header(Lay_Pages, p); // freezing
    auto *radios = new QHBoxLayout;
    Rb_Page_Transparent = new TVaskRadioButton(Lay_Pages);
    Rb_Page_Opacity = new TVaskRadioButton(Lay_Pages);
    Rb_Page_Translucent = new TVaskRadioButton(Lay_Pages);
    // The group name ties the three buttons together. Their order on screen differs from the order
    // in which LoadOptions and ConnectControls name them, so match them by name and not by
    // position.
    for (TVaskRadioButton *r : {Rb_Page_Transparent, Rb_Page_Opacity, Rb_Page_Translucent})
        r->SetGroupName(QStringLiteral("FreezeGroup"));
    DialogRows::Fill(radios, {Rb_Page_Transparent, Rb_Page_Opacity, Rb_Page_Translucent, nullptr});
    p->addLayout(radios);
    FTexts << Header(Lay_Pages, p); // others
    Chk_Page_SelectComIntersect = new TVaskCheckBox(Lay_Pages);
    Chk_UseSinglLetterShortcut = new TVaskCheckBox(Lay_Pages);
    DialogRows::Fill(p, {Chk_Page_SelectComIntersect, Chk_UseSinglLetterShortcut});
    Lay_LetterShortcut = new QWidget(Lay_Pages);
    Lay_LetterShortcut->setObjectName(QStringLiteral("Lay_LetterShortcut"));
    auto *letters = new QGridLayout(Lay_LetterShortcut);
    letters->setContentsMargins(24, 0, 0, 0);
    // Eight labels in rows of four: index 5 lands in row 1, column 1. They take places 10 to 17 in
    // FTexts, so another count here would shift the captions of the system and cloud pages.
    for (int i = 0; i < 8; ++i) {
        auto *l = new QLabel(Lay_LetterShortcut);
        letters->addWidget(l, i / 4, i % 4);
        FTexts << l;
    }
    p->addWidget(Lay_LetterShortcut);
    p->addStretch(1);
    APages->addWidget(Lay_Pages);
}

/** The system page: updates, the start page and other prompts, and backups. */
void TFrmAppSetting::BuildSystemPage(QVBoxLayout *APages)
{
    Lay_System = new QWidget(ContentArea());
    Lay_System->setObjectName(QStringLiteral("Lay_System"));
    auto *s = new QVBoxLayout(Lay_System);
    FTexts << Header(Lay_System, s); // upgrade
    Chk_System_AutoUpdate = new TVaskCheckBox(Lay_System);
    s->addWidget(Chk_System_AutoUpdate);
    FTexts << Header(Lay_System, s); // others
    Chk_ShowStartupForm = new TVaskCheckBox(Lay_System);
    Chk_DeleteMorePageAlert = new TVaskCheckBox(Lay_System);
    Chk_Paste = new TVaskCheckBox(Lay_System);
    Chk_ShowLinks = new TVaskCheckBox(Lay_System);
    DialogRows::Fill(s, {Chk_ShowStartupForm, Chk_DeleteMorePageAlert, Chk_Paste, Chk_ShowLinks});
    FTexts << Header(Lay_System, s); // backups
    auto *sizeRow = new QHBoxLayout;
    Chk_SystemBackupAlertClean = new TVaskCheckBox(Lay_System);
    Cmb_SystemBackupDirectorySize = new QComboBox(Lay_System);
    Cmb_SystemBackupDirectorySize->setObjectName(QStringLiteral("Cmb_SystemBackupDirectorySize"));
    for (int v : {100, 150, 200, 300, 500})
        Cmb_SystemBackupDirectorySize->addItem(QString::number(v));
    // The unit behind the size is a label of its own, which keeps the combo's entries bare numbers
    // that can be parsed and looked up.
    auto *mb = new QLabel(Lay_System);
    FTexts << mb;
    Btn_SystemBackupClean = new QPushButton(Lay_System);
    Btn_SystemBackupClean->setObjectName(QStringLiteral("Btn_SystemBackupClean"));
    DialogRows::Fill(sizeRow,
                     {Chk_SystemBackupAlertClean, Cmb_SystemBackupDirectorySize, mb, Btn_SystemBackupClean, nullptr});
    s->addLayout(sizeRow);
    chk_System_AutoBackup = new TVaskCheckBox(Lay_System);
    s->addWidget(chk_System_AutoBackup);
    auto *intervalRow = new QHBoxLayout;
    auto *every = new QLabel(Lay_System);
    NumberEdit_BackupInternal = new TNumberEdit(Lay_System);
    NumberEdit_BackupInternal->setObjectName(QStringLiteral("NumberEdit_BackupInternal"));
    NumberEdit_BackupInternal->SetNumberType(TNumValueType::Integer);
    // An empty field is allowed so that the user can clear it before typing a new number; the
    // change handler stores nothing while it is empty.
    NumberEdit_BackupInternal->SetIsAllowEmpty(true);
    NumberEdit_BackupInternal->setFixedWidth(60);
    auto *minutes = new QLabel(Lay_System);
    FTexts << every << minutes;
    intervalRow->addSpacing(16);
    DialogRows::Fill(intervalRow, {every, NumberEdit_BackupInternal, minutes, nullptr});
    s->addLayout(intervalRow);
    auto *keptRow = new QHBoxLayout;
    Lab_KeptBackupAge = new QLabel(Lay_System);
    Cmb_KeptBackupAge = new QComboBox(Lay_System);
    Cmb_KeptBackupAge->setObjectName(QStringLiteral("Cmb_KeptBackupAge"));
    // The days are kept as item data, with 0 meaning that backups are kept forever. The captions
    // start empty and InitStringResource derives them from this data.
    for (int days : {0, 30, 90, 180, 365})
        Cmb_KeptBackupAge->addItem(QString(), days);
    DialogRows::Fill(keptRow, {Lab_KeptBackupAge, Cmb_KeptBackupAge, nullptr});
    s->addLayout(keptRow);
    s->addStretch(1);
    APages->addWidget(Lay_System);
}

/** The cloud page: when to prompt for a sync. */
void TFrmAppSetting::BuildSyncPage(QVBoxLayout *APages)
{
    Lay_Sync = new QWidget(ContentArea());
    Lay_Sync->setObjectName(QStringLiteral("Lay_Sync"));
    auto *y = new QVBoxLayout(Lay_Sync);
    // The last label to enter FTexts, at place 24, matching the last entry of the text table.
    FTexts << Header(Lay_Sync, y);
    Chk_Prompty_with_Open = new QCheckBox(Lay_Sync);
    Chk_Prompt_with_Close = new QCheckBox(Lay_Sync);
    Chk_Prompt_With_Push = new QCheckBox(Lay_Sync);
    DialogRows::Fill(y, {Chk_Prompty_with_Open, Chk_Prompt_with_Close, Chk_Prompt_With_Push});
    y->addStretch(1);
    APages->addWidget(Lay_Sync);
}

void TFrmAppSetting::InitStringResource()
{
    SetTitle(MessageTable[msgOption]);
    // In the order of the list's rows, since the loop below pairs them by index.
    const TZorvMessageID pageNames[] = {msgAppSettingPageOption, msgAppSettingSystem, msgCloudSync};
    for (int i = 0; i < 3; ++i)
        Lst_Control->item(i)->setText(QStringLiteral("  ") + MessageTable[pageNames[i]]);
    Chk_WorkShellFrameDefault->SetText(MessageTable[msgAppSettingDefaultWorkShell]);
    Chk_Page_SnapAlign->SetText(MessageTable[msgAppSettingAlignGuides]);
    Chk_Page_SnapToGrid->SetText(MessageTable[msgAppSettingAlignGrid]);
    Chk_Page_ShowGrid->SetText(MessageTable[msgAppSettingShowGrid]);
    Rb_Page_Transparent->setText(MessageTable[msgAppSettingFreezeGroupTransparent]);
    Rb_Page_Opacity->setText(MessageTable[msgAppSettingFreezeGroupOpacity]);
    Rb_Page_Translucent->setText(MessageTable[msgAppSettingFreezeGroupTranslucent]);
    Chk_Page_SelectComIntersect->SetText(MessageTable[msgAppSettingSelectComIntersect]);
    Chk_UseSinglLetterShortcut->SetText(MessageTable[msgAppSettingUseSingleLetterShortcut]);
    Chk_System_AutoUpdate->SetText(MessageTable[msgAppSettingAutoUpdate]);
    Chk_ShowStartupForm->SetText(MessageTable[msgAppSettingShowStartForm]);
    Chk_DeleteMorePageAlert->SetText(MessageTable[msgAppSettingDeleteMorePageValidateAlert]);
    Chk_Paste->SetText(MessageTable[msgAppSettingPasteAtOriginalPlace]);
    Chk_ShowLinks->SetText(MessageTable[msgShowComLinkFlagVisible]);
    Chk_SystemBackupAlertClean->SetText(MessageTable[msgAppSettingBackupLabel1]);
    Btn_SystemBackupClean->setText(MessageTable[msgAppSettingBackupImmediatelyClean]);
    chk_System_AutoBackup->SetText(MessageTable[msgAppSettingAutoBackup]);
    Lab_KeptBackupAge->setText(MessageTable[msgAppSettingKeptBackupAge]);
    // Captions come from the stored days: 30 gives the days message with 30 in it, 0 gives the
    // forever message. An extra age added by LoadOptions would be captioned correctly as well if
    // the texts were set again.
    for (int i = 0; i < Cmb_KeptBackupAge->count(); ++i) {
        const int days = Cmb_KeptBackupAge->itemData(i).toInt();
        Cmb_KeptBackupAge->setItemText(i, days > 0 ? FormatMsg(msgAppSettingKeptBackupDays, {QString::number(days)})
                                                   : MessageTable[msgAppSettingKeptBackupForever]);
    }
    Chk_Prompty_with_Open->setText(MessageTable[msgCloudDownloadDataAlertByOpenProject]);
    Chk_Prompt_with_Close->setText(MessageTable[msgCloudCloseProjectAlertPushData]);
    Chk_Prompt_With_Push->setText(MessageTable[msgCloudPushBeforeProjectAlertSave]);
    Lab_RestoreDefault->setText(MessageTable[msgAppSettingRestoreDefaultConfig]);
    Btn_Close->setText(MessageTable[msgClose]);
    // The labels in the order they were built.
    const TZorvMessageID texts[] = {
        msgAppSettingWorkshellColor, msgAppSettingWorkShellBorderColor, msgMainGuideLines,
        msgAppSettingGuideLineColor, msgAlignment, msgAppSettingSnapLineColor, msgAppSettingGridLineColor,
        msgAppSettingGridSize, msgAppSettingFreezeGroupBackgroundWay, msgOthers, msgAppSettingButtonShortcut,
        msgAppSettingSingleTextShortcut, msgAppSettingMuliTextShortcut, msgAppSettingShapeShortcut,
        msgAppSettingIconShortcut, msgAppSettingImageShortcut, msgAppSettingInputEditShortcut,
        msgAppSettingLineShortcut, msgAppSettingUpdateTitle, msgOthers, msgBackupCaption, msgAppSettingBackupLabel2,
        msgAppSettingBackupTimeInternal, msgAppSettingBackupTime, msgCloudSyncMessageState};
    // Stops at the shorter of the two lists. A label without a message would stay blank and a
    // message without a label would be ignored, so a mismatch shows up as missing or shifted
    // captions and not as a read past the end.
    for (int i = 0; i < FTexts.size() && i < int(std::size(texts)); ++i)
        FTexts[i]->setText(MessageTable[texts[i]]);
}

void TFrmAppSetting::SwitchAppSetting(TSettingType ASettingType)
{
    FCurrent = ASettingType;
    Lay_Pages->setVisible(ASettingType == StPage);
    Lay_System->setVisible(ASettingType == StSystem);
    Lay_Sync->setVisible(ASettingType == StSync);
    // Selecting a row emits currentRowChanged, which calls this method again. In that second call
    // the row already matches, so the recursion ends there; without the test the list's own clicks
    // would set the row once more.
    if (Lst_Control->currentRow() != int(ASettingType))
        Lst_Control->setCurrentRow(int(ASettingType));
}

void TFrmAppSetting::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // The device-frame rows only make sense for a project with a device or a form.
    bool shown = false;
    // The constructor receives neither the project nor the page worker, so the platform is looked
    // up when the dialog is shown. Mobile and pad get the device frame title, desktop the form
    // border title; for another platform, or with nothing attached, the whole section stays
    // hidden.
    if (FProjectManager && FPageWorker) {
        const TZorvPlatform platform = FPageWorker->ProjectPlatform();
        if (platform == MtMobile || platform == MtPad) {
            Lab_ShellFrameTitle->setText(MessageTable[msgExportPictureDeviceFrame]);
            shown = true;
        } else if (platform == MtDesktop) {
            Lab_ShellFrameTitle->setText(MessageTable[msgExportPictureFormBorder]);
            shown = true;
        }
    }
    Lay_ShellFrame2->setVisible(shown);
}

void TFrmAppSetting::LoadOptions()
{
    // Setting a control can emit the same signal as a user's change. While this flag is up the
    // handlers return at once, so loading neither writes options back nor redraws the editor for
    // each control. There must be no early return before the flag is lowered at the end, or the
    // dialog would stop storing changes.
    FLoading = true;
    const TAppOption *a = GetAppOption();
    const TWorkerData *w = a->Worker();
    const TProjectData *pr = a->Project();
    Chk_WorkShellFrameDefault->setChecked(w->IsPageWorkShellFrameDefault);
    // The handlers are muted during loading, so the state of dependent controls has to be set here
    // as well. The same holds for the letter shortcuts and the backup size below.
    Lay_PageWorkerShellFrame->setEnabled(!w->IsPageWorkShellFrameDefault);
    Cmb_WorkShellFrameFillColor->SetColor(w->PageWorkerShellFrameFillColor);
    Cmb_WorkShellFrameStrokeColor->SetColor(w->PageWorkerShellFrameStrokeColor);
    GuideLineColorBox1->SetColor(w->GuideLineColor);
    Chk_Page_SnapAlign->setChecked(w->IsSnapAlign);
    Ccb_Page_SnapLineColor->SetColor(w->SnapLineColor);
    Chk_Page_SnapToGrid->setChecked(w->IsSnapToGrid);
    Chk_Page_ShowGrid->setChecked(w->IsShowGrid);
    Ccb_Page_GridLineColor->SetColor(w->GridLineColor);
    // A stored size that the list lacks, such as 25, gives index -1 and leaves the combo without a
    // selection. The option itself keeps its value.
    Cmb_Page_GridSize->setCurrentIndex(Cmb_Page_GridSize->findText(QString::number(w->GridSize)));
    // The same pairing of button and state as the table in ConnectControls; the two have to change
    // together.
    Rb_Page_Transparent->SetIsChecked(w->GroupFreezeBgTransparency == FsVisible);
    Rb_Page_Translucent->SetIsChecked(w->GroupFreezeBgTransparency == FsLightVisible);
    Rb_Page_Opacity->SetIsChecked(w->GroupFreezeBgTransparency == FsInvisible);
    Chk_Page_SelectComIntersect->setChecked(w->IsSelectComIntersect);
    Chk_UseSinglLetterShortcut->setChecked(a->IsUseSingleLetterShortcut);
    Lay_LetterShortcut->setVisible(a->IsUseSingleLetterShortcut);

    Chk_System_AutoUpdate->setChecked(a->Update()->IsCheckUpdate);
    Chk_ShowStartupForm->setChecked(a->IsShowStartupForm);
    Chk_DeleteMorePageAlert->setChecked(pr->IsValidateAlertDeleteMorePage);
    Chk_Paste->setChecked(w->IsPasteComAtSamePlace);
    Chk_ShowLinks->setChecked(w->IsShowComLinkFlag);
    Chk_SystemBackupAlertClean->setChecked(pr->IsCleanBackupMoreThanSettingSize);
    Cmb_SystemBackupDirectorySize->setEnabled(pr->IsCleanBackupMoreThanSettingSize);
    const int size = Cmb_SystemBackupDirectorySize->findText(QString::number(pr->CleanBackupDirSize));
    if (size >= 0)
        Cmb_SystemBackupDirectorySize->setCurrentIndex(size);
    chk_System_AutoBackup->setChecked(pr->IsAutoBackup);
    // The field works in minutes from 5 to 60, and the limits are in place before the value
    // arrives. BackupIntervalMs returns milliseconds, so 600000 divided by 60000 shows as 10.
    NumberEdit_BackupInternal->SetMinValue(5);
    NumberEdit_BackupInternal->SetMaxValue(60);
    // The interval the backups keep to: a stored one they do not take runs as their default.
    NumberEdit_BackupInternal->SetText(QString::number(TBackupManager::BackupIntervalMs(pr->AutoBackupInternal) / 60000));
    NumberEdit_BackupInternal->CommitEntry();
    // An age stored by hand that the list does not offer is shown as it is.
    int kept = Cmb_KeptBackupAge->findData(qMax(0, pr->KeptBackupMaxAgeDays));
    // A stored 45 is not in the list, so it is appended and selected; loading again finds that
    // entry and adds no second one. A negative age was looked up as 0 and found as forever, so the
    // value added here is above zero and fits the days message.
    if (kept < 0) {
        Cmb_KeptBackupAge->addItem(FormatMsg(msgAppSettingKeptBackupDays, {QString::number(pr->KeptBackupMaxAgeDays)}),
                                   pr->KeptBackupMaxAgeDays);
        kept = Cmb_KeptBackupAge->count() - 1;
    }
    Cmb_KeptBackupAge->setCurrentIndex(kept);

    Chk_Prompty_with_Open->setChecked(a->IsPromptySyncWithOpenProject);
    Chk_Prompt_with_Close->setChecked(a->IsPromptSyncWithClose);
    Chk_Prompt_With_Push->setChecked(a->IsPromptSyncWithUpload);
    FLoading = false;
}

// Does nothing without a page worker. The frame is updated only if it really is a TZorvShellFrame.
// The page worker is refreshed through its viewport, since that is the widget a Qt scroll area
// paints its content on.
void TFrmAppSetting::RepaintEditor()
{
    if (FPageWorker) {
        if (auto *frame = dynamic_cast<TZorvShellFrame *>(FPageWorker->ShellFrame()))
            frame->update();
        FPageWorker->viewport()->update();
    }
}

// Reads its values from the options and not from the controls, so a handler has to store its
// change before calling this. It passes on the whole set of grid, theme and freeze values
// whichever one changed, and ends with a repaint.
void TFrmAppSetting::ApplyShellFrame()
{
    if (!FPageWorker)
        return;
    if (auto *frame = dynamic_cast<TZorvShellFrame *>(FPageWorker->ShellFrame())) {
        const TWorkerData *w = Worker();
        frame->SetIsShowGrid(w->IsShowGrid);
        frame->SetGridSize(w->GridSize);
        frame->SetGridColor(w->GridLineColor);
        frame->SetUseDefaultTheme(w->IsPageWorkShellFrameDefault);
    }
    FPageWorker->SetFreezeState(Worker()->GroupFreezeBgTransparency);
    RepaintEditor();
}

// Does in one go what the separate handlers do for the editor, because LoadOptions keeps them
// silent. Each part is skipped when its target is not attached, so it also works with no project
// open.
void TFrmAppSetting::ApplyToEditor()
{
    ApplyShellFrame();
    if (FPageWorkerContainer)
        FPageWorkerContainer->SetGuideLineColor(QColor::fromRgba(Worker()->GuideLineColor));
    if (FProjectManager)
        if (TBackupManager *b = FProjectManager->BackupManager()) {
            // The manager gets the stored minutes, the same unit that the interval field's handler
            // passes to it.
            b->SetBackupEnable(GetAppOption()->Project()->IsAutoBackup);
            b->SetBackupInterval(GetAppOption()->Project()->AutoBackupInternal);
        }
    if (OnComLinkFlagVisibleChanged)
        OnComLinkFlagVisibleChanged(this);
}

// Text that is no number, or a number outside 1 to 100, falls back to the current size: with 10 in
// force, both abc and 150 become 10, the combo is put back to 10 and nothing is stored. With 20
// the size changes and the frame is updated. A number within the range that the list lacks is
// stored too, only without selecting an entry.
void TFrmAppSetting::ApplyGridSize(const QString &AText)
{
    TWorkerData *w = Worker();
    bool ok = false;
    int v = AText.toInt(&ok);
    if (!ok || v <= 0 || v > 100)
        v = w->GridSize;
    const int index = Cmb_Page_GridSize->findText(QString::number(v));
    if (index >= 0 && index != Cmb_Page_GridSize->currentIndex()) {
        // Putting the combo back would emit currentTextChanged and enter this method again; the
        // blocker holds the signals until the end of this block.
        const QSignalBlocker block(Cmb_Page_GridSize);
        Cmb_Page_GridSize->setCurrentIndex(index);
    }
    if (v == w->GridSize)
        return;
    w->GridSize = v;
    ApplyShellFrame();
}

void TFrmAppSetting::ConnectControls()
{
    connect(Lst_Control, &QListWidget::currentRowChanged, this, [this](int ARow) {
        // Qt reports row -1 when no row is current, and that is no valid setting type.
        if (ARow >= 0)
            SwitchAppSetting(TSettingType(ARow));
    });
    // The options are already written when the user closes the dialog, so there is no choice to
    // report and mrNone serves as the result.
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrNone); });
    connect(Lab_RestoreDefault, &TVasklabel::clicked, this, [this] { RestoreDefaults(); });

    // Each control writes its option; the live effect follows where the part of the
    // editor it concerns is attached.
    auto check = [this](QCheckBox *ABox, std::function<void(bool)> AWrite) {
        // The writer is captured by copy because the connection lives on after this method and its
        // local helpers have gone. FLoading is read through this at the time of the click, so the
        // check sees its current state.
        connect(ABox, &QCheckBox::toggled, this, [this, AWrite](bool AOn) {
            if (!FLoading)
                AWrite(AOn);
        });
    };
    auto colour = [this](TVaskComboColorBox *ABox, std::function<void(quint32)> AWrite) {
        // OnChanged holds a single function, so assigning another one later would replace this
        // handler and end the storing of that colour.
        ABox->OnChanged = [this, ABox, AWrite](QObject *) {
            if (!FLoading)
                AWrite(ABox->Color());
        };
    };
    check(Chk_WorkShellFrameDefault, [this](bool AOn) {
        Worker()->IsPageWorkShellFrameDefault = AOn;
        Lay_PageWorkerShellFrame->setEnabled(!AOn);
        ApplyShellFrame();
    });
    colour(Cmb_WorkShellFrameFillColor, [this](quint32 AColor) {
        Worker()->PageWorkerShellFrameFillColor = AColor;
        ApplyShellFrame();
        MainCommandServices().ClearPageSnapshots();
    });
    colour(Cmb_WorkShellFrameStrokeColor, [this](quint32 AColor) {
        Worker()->PageWorkerShellFrameStrokeColor = AColor;
        ApplyShellFrame();
        MainCommandServices().ClearPageSnapshots();
    });
    colour(GuideLineColorBox1, [this](quint32 AColor) {
        Worker()->GuideLineColor = AColor;
        // The guide lines are set on the container and not on the page worker, so this has its own
        // check. QColor::fromRgba keeps the alpha byte of the number, which the plain QColor
        // constructor would ignore.
        if (FPageWorkerContainer)
            FPageWorkerContainer->SetGuideLineColor(QColor::fromRgba(AColor));
    });
    check(Chk_Page_SnapAlign, [this](bool AOn) {
        Worker()->IsSnapAlign = AOn;
        RepaintEditor();
    });
    colour(Ccb_Page_SnapLineColor, [this](quint32 AColor) {
        // Stored as chosen; the editor draws SnapLineDrawColor of it.
        Worker()->SnapLineColor = AColor;
        RepaintEditor();
    });
    check(Chk_Page_SnapToGrid, [this](bool AOn) {
        Worker()->IsSnapToGrid = AOn;
        RepaintEditor();
    });
    check(Chk_Page_ShowGrid, [this](bool AOn) {
        Worker()->IsShowGrid = AOn;
        ApplyShellFrame();
    });
    colour(Ccb_Page_GridLineColor, [this](quint32 AColor) {
        Worker()->GridLineColor = AColor;
        ApplyShellFrame();
    });
    connect(Cmb_Page_GridSize, &QComboBox::currentTextChanged, this, [this](const QString &AText) {
        if (!FLoading)
            ApplyGridSize(AText);
    });
    const std::pair<TVaskRadioButton *, TFreezeState> freeze[] = {
        {Rb_Page_Transparent, FsVisible}, {Rb_Page_Translucent, FsLightVisible}, {Rb_Page_Opacity, FsInvisible}};
    // Choosing a button emits toggled twice, once from the button going off and once from the one
    // going on. Only the second may store its state, hence the test of AOn. The capture makes a
    // named copy of state, since C++17 does not let a lambda capture a structured binding
    // directly.
    for (const auto &[button, state] : freeze)
        connect(button, &QRadioButton::toggled, this, [this, state = state](bool AOn) {
            if (FLoading || !AOn)
                return;
            Worker()->GroupFreezeBgTransparency = state;
            ApplyShellFrame();
        });
    check(Chk_Page_SelectComIntersect, [](bool AOn) { Worker()->IsSelectComIntersect = AOn; });
    check(Chk_UseSinglLetterShortcut, [this](bool AOn) {
        GetAppOption()->IsUseSingleLetterShortcut = AOn;
        // The list of letters is shown only while the shortcuts are in use, as LoadOptions also
        // arranges.
        Lay_LetterShortcut->setVisible(AOn);
    });
    ConnectSystemControls();
}

/** The system and cloud pages write their options as they change, as the editing page does. */
void TFrmAppSetting::ConnectSystemControls()
{
    // FLoading is handed over by address, because its value changes after the binding: it is down
    // now and goes up whenever LoadOptions runs.
    const auto bind = [this](QCheckBox *ABox, std::function<void(bool)> AWrite) {
        DialogRows::BindCheck(ABox, {}, std::move(AWrite), &FLoading);
    };
    bind(Chk_System_AutoUpdate, [](bool AOn) { GetAppOption()->Update()->IsCheckUpdate = AOn; });
    bind(Chk_ShowStartupForm, [](bool AOn) { GetAppOption()->IsShowStartupForm = AOn; });
    bind(Chk_DeleteMorePageAlert, [](bool AOn) { GetAppOption()->Project()->IsValidateAlertDeleteMorePage = AOn; });
    bind(Chk_Paste, [](bool AOn) { Worker()->IsPasteComAtSamePlace = AOn; });
    bind(Chk_ShowLinks, [this](bool AOn) {
        Worker()->IsShowComLinkFlag = AOn;
        // The window's link-mark switch applies it to the editor as well.
        if (OnComLinkFlagVisibleChanged)
            OnComLinkFlagVisibleChanged(this);
    });
    bind(Chk_SystemBackupAlertClean, [this](bool AOn) {
        GetAppOption()->Project()->IsCleanBackupMoreThanSettingSize = AOn;
        // Without the clean-up alert the size has no use, so its combo follows the check box.
        Cmb_SystemBackupDirectorySize->setEnabled(AOn);
    });
    connect(Cmb_SystemBackupDirectorySize, &QComboBox::currentTextChanged, this, [this](const QString &AText) {
        bool ok = false;
        const int v = AText.toInt(&ok);
        if (!FLoading && ok)
            GetAppOption()->Project()->CleanBackupDirSize = v;
    });
    // The item data is stored and not the text, which is translated. An index of -1 means that
    // nothing is selected and leaves the option alone.
    connect(Cmb_KeptBackupAge, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (!FLoading && AIndex >= 0)
            GetAppOption()->Project()->KeptBackupMaxAgeDays = Cmb_KeptBackupAge->itemData(AIndex).toInt();
    });
    // The project manager is read when the button is clicked, so one attached after the dialog was
    // built is used.
    connect(Btn_SystemBackupClean, &QPushButton::clicked, this,
            [this] { TBackupUtils::ShowCleanBackup(FProjectManager, this); });
    // The option is stored even with no project open; a running backup manager is told as well, so
    // the change takes effect without reopening the project.
    bind(chk_System_AutoBackup, [this](bool AOn) {
        GetAppOption()->Project()->IsAutoBackup = AOn;
        if (FProjectManager && FProjectManager->BackupManager())
            FProjectManager->BackupManager()->SetBackupEnable(AOn);
    });
    NumberEdit_BackupInternal->SetOnChange([this](QObject *) {
        // An emptied field keeps its last accepted value: nothing new to store.
        if (FLoading || NumberEdit_BackupInternal->text().isEmpty())
            return;
        const int minutes = NumberEdit_BackupInternal->Value();
        GetAppOption()->Project()->AutoBackupInternal = minutes;
        if (FProjectManager && FProjectManager->BackupManager())
            FProjectManager->BackupManager()->SetBackupInterval(minutes);
    });

    // The three sync prompts have no live effect here, so storing the option is enough.
    bind(Chk_Prompty_with_Open, [](bool AOn) { GetAppOption()->IsPromptySyncWithOpenProject = AOn; });
    bind(Chk_Prompt_with_Close, [](bool AOn) { GetAppOption()->IsPromptSyncWithClose = AOn; });
    bind(Chk_Prompt_With_Push, [](bool AOn) { GetAppOption()->IsPromptSyncWithUpload = AOn; });
}

// Any answer but yes leaves the options as they are. After the reset the controls are reloaded
// from the options, so the dialog shows the values now in force, including an enabled or disabled
// state that depends on them.
void TFrmAppSetting::RestoreDefaults()
{
    TAlert::YesNo(MessageTable[msgAppSettingConfirmRestoreDefault]);
    if (TAlert::LastResult() != arYes)
        return;
    GetAppOption()->RestoreDefaultOption(opRestoreDefault);
    LoadOptions();
    // What a user's change would have done, at once for every restored value.
    ApplyToEditor();
}
