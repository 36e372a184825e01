/*
 * Asks the user how to settle a cloud sync, then shows the transfer and its outcome in the same
 * dialog. The state setters store a value and call Apply, which derives title, visible controls
 * and height; InitMsg writes the texts from the state at that moment, so it belongs after the
 * setters. Starting a transfer locks the dialog, remembers its button in FClickBtn and hands the
 * work to OnUploadProc or OnDownloadProc. The owner reports back through ChangeProgressValue and
 * ends with IsComplete, IsFault or RestoreSetWhenCancel, which let the dialog close again.
 */
#include "FormSyncAlarmInfo.h"

#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int FormWidth = 650;
constexpr int ButtonHeight = 30;

// True for every locale except mslChinese, so other languages also get the wider button and the
// extra separators between sentences.
bool EnglishInterface()
{
    return LanguageManager().CurrentLocale() != mslChinese;
}

// Switching off sets an empty style sheet, which gives the button back its ordinary look.
void Highlight(QPushButton *AButton, bool AOn)
{
    AButton->setStyleSheet(AOn ? QStringLiteral("QPushButton { background: #E53935; color: white; border: none; }")
                               : QString());
}

} // namespace

TFrmSyncAlarmInfo::TFrmSyncAlarmInfo(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(30, 10, 30, 16);
    Txt_ProjectName = new QLabel(ContentArea());
    Txt_ProjectName->setObjectName(QStringLiteral("Txt_ProjectName"));
    auto *icons = new QHBoxLayout;
    Img_Warning = new QLabel(ContentArea());
    Img_Warning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
    Img_Download = new QLabel(ContentArea());
    Img_Download->setPixmap(style()->standardIcon(QStyle::SP_ArrowDown).pixmap(40, 40));
    Img_Upload = new QLabel(ContentArea());
    Img_Upload->setPixmap(style()->standardIcon(QStyle::SP_ArrowUp).pixmap(40, 40));
    Txt_SyncMsg = new QLabel(ContentArea());
    Txt_SyncMsg->setObjectName(QStringLiteral("Txt_SyncMsg"));
    Txt_SyncMsg->setWordWrap(true);
    icons->addWidget(Img_Warning);
    icons->addWidget(Img_Download);
    icons->addWidget(Img_Upload);
    icons->addWidget(Txt_SyncMsg, 1);
    Lab_CheckDetail = new QLabel(ContentArea());
    Lab_CheckDetail->setObjectName(QStringLiteral("Lab_CheckDetail"));
    // The dummy target makes the label a link, so that a click emits linkActivated; escaping keeps
    // markup characters in the translated text from being read as HTML.
    Lab_CheckDetail->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(MessageTable[msgViewDetail].toHtmlEscaped()));
    Lay_Details = new QWidget(ContentArea());
    auto *details = new QHBoxLayout(Lay_Details);
    Txt_CloudInfo = new QLabel(Lay_Details);
    Txt_LocalInfo = new QLabel(Lay_Details);
    details->addWidget(Txt_CloudInfo);
    details->addWidget(Txt_LocalInfo);
    Memo_Comment = new QPlainTextEdit(ContentArea());
    Memo_Comment->setObjectName(QStringLiteral("Memo_Comment"));
    Memo_Comment->setPlaceholderText(MessageTable[msgCloudProjectComment]);
    Memo_Comment->setMaximumHeight(70);
    Pb_UploadOrDownload = new QProgressBar(ContentArea());
    Pb_UploadOrDownload->setRange(0, 100);
    Pb_UploadOrDownload->setTextVisible(false);
    Pb_UploadOrDownload->setFixedHeight(4);
    // Has no layout of its own: LayoutButtons places the buttons by hand and fixes this widget's
    // size, which the root layout then centres.
    Lay_Buttons = new QWidget(ContentArea());
    Lay_Buttons->setObjectName(QStringLiteral("Lay_Buttons"));
    Btn_Download = new QPushButton(MessageTable[msgDownload], Lay_Buttons);
    Btn_Download->setObjectName(QStringLiteral("Btn_Download"));
    Btn_Upload = new QPushButton(MessageTable[msgUpload], Lay_Buttons);
    Btn_Upload->setObjectName(QStringLiteral("Btn_Upload"));
    Btn_Cancel = new QPushButton(MessageTable[msgCancel], Lay_Buttons);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Rename = new QPushButton(MessageTable[msgCloudRenameProject], Lay_Buttons);
    Btn_Rename->setObjectName(QStringLiteral("Btn_Rename"));
    Btn_Rename->hide();
    for (QPushButton *b : {Btn_Download, Btn_Upload, Btn_Cancel, Btn_Rename}) {
        b->setFixedSize(66, ButtonHeight);
        // Otherwise Qt would let Return press one of these buttons and start a transfer by
        // accident.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, b] { ButtonClicked(b); });
    }
    if (EnglishInterface())
        Btn_Download->setFixedWidth(86);

    root->addWidget(Txt_ProjectName);
    root->addLayout(icons, 1);
    root->addWidget(Lab_CheckDetail);
    root->addWidget(Lay_Details);
    root->addWidget(Memo_Comment);
    root->addWidget(Pb_UploadOrDownload);
    root->addWidget(Lay_Buttons, 0, Qt::AlignHCenter);

    // Works one way: once opened, the details stay and the link goes. Apply has to run again
    // because FDetailsShown adds 120 to the height.
    connect(Lab_CheckDetail, &QLabel::linkActivated, this, [this] {
        FDetailsShown = true;
        Lay_Details->show();
        Lab_CheckDetail->hide();
        Apply();
    });
    Pb_UploadOrDownload->hide();
    Lay_Details->hide();
    Img_Download->hide();
    Img_Upload->hide();
    SetFormSize(FormWidth, FFormHeight);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    // Must follow the creation of all controls, since it sets visibility on nearly each of them;
    // from here on it decides what shows, not the hide calls above.
    Apply();
}

// Refreshes the controls but not the message, which keeps its old wording until InitMsg is called
// again.
void TFrmSyncAlarmInfo::SetSyncState(TSyncState AValue)
{
    FSyncState = AValue;
    Apply();
}

void TFrmSyncAlarmInfo::SetSyncType(TSyncType AValue)
{
    FSyncType = AValue;
    Apply();
}

// Apply does not read this flag; it only selects the push text in InitMsg, so set it before that
// call.
void TFrmSyncAlarmInfo::SetIsNewProject(bool AValue)
{
    FIsNewProject = AValue;
    Apply();
}

void TFrmSyncAlarmInfo::SetOtherProject(bool AValue)
{
    FOtherProject = AValue;
    // The texts of an ordinary sync, or the choices when the cloud's project is another.
    Btn_Download->setText(MessageTable[AValue ? msgCloudDownloadInItsPlace : msgDownload]);
    Btn_Upload->setText(MessageTable[AValue ? msgCloudUploadInItsPlace : msgUpload]);
    Btn_Cancel->setText(MessageTable[AValue ? msgCloudSyncStop : msgCancel]);
    // The longer choices need room: a size hint of 90 gives 106, one of 40 stays at the minimum of
    // 66. The hint depends on the label, so the texts are set first.
    for (QPushButton *b : {Btn_Download, Btn_Upload, Btn_Cancel, Btn_Rename})
        b->setFixedWidth(AValue ? qMax(66, b->sizeHint().width() + 16) : 66);
    // The loop has just put the button back to 66, so the wider size from the constructor is
    // applied again.
    if (!AValue && EnglishInterface())
        Btn_Download->setFixedWidth(86);
    Apply();
}

// InitMsg also puts the stored name into its text about another project, so the name has to be set
// before it. The replacement works on a copy, leaving the message table's entry alone.
void TFrmSyncAlarmInfo::SetProjectName(const QString &AValue)
{
    FProjectName = AValue;
    Txt_ProjectName->setText(QString(MessageTable[msgCloudProjectName]).replace(QStringLiteral("%s"), AValue));
}

void TFrmSyncAlarmInfo::Apply()
{
    // After completion only the finish button may show; a setter called later would otherwise
    // bring the choices back.
    if (FCompleted)
        return;
    const bool release = FSyncType == StRelease;
    if (release)
        SetTitle(MessageTable[msgCloudRelease]);
    else if (FSyncState == SyPull)
        SetTitle(MessageTable[msgDownload]);
    else if (FSyncState == SyPush)
        SetTitle(MessageTable[msgUpload]);
    else
        SetTitle(MessageTable[msgCloudSync]);

    const bool conflict = FSyncState == SyConflict;
    // Pull offers the download, push the upload, a conflict both; any other state leaves Cancel,
    // plus Rename when the cloud holds another project.
    Btn_Download->setVisible(FSyncState == SyPull || conflict);
    Btn_Upload->setVisible(FSyncState == SyPush || conflict);
    Btn_Cancel->setVisible(true);
    Btn_Rename->setVisible(FOtherProject);
    // Another project in the cloud: no choice is marked, none is what Return does.
    Highlight(Btn_Download, !FOtherProject && (FSyncState == SyPull || conflict));
    // In a conflict both buttons show, but only the download is marked; the upload is marked for a
    // plain push alone.
    Highlight(Btn_Upload, !FOtherProject && FSyncState == SyPush);
    // The comment is passed along with an upload, so the field shows wherever an upload can be
    // chosen.
    Memo_Comment->setVisible(FSyncState == SyPush || conflict);
    Txt_ProjectName->setVisible(FSyncState == SyPush && !FOtherProject);
    Img_Warning->setVisible(conflict || FOtherProject);
    Img_Download->setVisible(!release && FSyncState == SyPull && !FOtherProject);
    Img_Upload->setVisible(!release && FSyncState == SyPush && !FOtherProject);
    // A conflict is where the two sides' dates and page counts matter most.
    Lab_CheckDetail->setVisible(!release && !FDetailsShown);
    const bool leading = conflict || FOtherProject;
    Txt_SyncMsg->setAlignment(leading ? Qt::AlignLeading | Qt::AlignVCenter : Qt::AlignCenter);

    FMessageHeight = leading ? 200 : 240;
    // An ordinary pull is 530 high and a conflict 470; open details make that conflict 590. A
    // release pull without details drops to 380, while a release conflict keeps 470.
    int height = leading ? 470 : 530;
    if (FDetailsShown)
        height += 120;
    if (release && !leading)
        height -= 150;
    FFormHeight = height;
    SetFormSize(FormWidth, height);
    // Comes after the visibility changes, because the positions depend on which buttons are
    // hidden.
    LayoutButtons();
}

// Packs the buttons that are not hidden from the left with gaps of 10. Three buttons of 66 land at
// 0, 76 and 152, and the container becomes 3 * 66 + 2 * 10 = 218 wide. Call it after any change to
// a button's visibility or width.
void TFrmSyncAlarmInfo::LayoutButtons()
{
    int width = 0;
    int count = 0;
    int x = 0;
    for (QPushButton *b : {Btn_Rename, Btn_Download, Btn_Upload, Btn_Cancel}) {
        // isHidden tells whether the button itself was hidden; isVisible would be false for all of
        // them until the dialog is on screen.
        if (b->isHidden())
            continue;
        if (count > 0)
            x += 10;
        b->move(x, 0);
        x += b->width();
        width += b->width();
        ++count;
    }
    Lay_Buttons->setFixedSize(width + (count > 1 ? 10 * (count - 1) : 0), ButtonHeight);
}

QString TFrmSyncAlarmInfo::DetailText(bool ACloud, const QDateTime &ATime, int APages) const
{
    // Zero pages means an empty cloud side, for which a date would say nothing; the local side is
    // written out even with zero pages.
    if (ACloud && APages == 0)
        return MessageTable[msgCloudNoCloudData];
    const QString date = ATime.toString(QStringLiteral("yyyy-MM-dd ")) +
                         ATime.time().toString(QLocale::system().timeFormat(QLocale::ShortFormat));
    QString text = MessageTable[msgCloudSyncDetail];
    // Line breaks may stand in the text as the typed characters \r\n or as real control
    // characters; both become a plain newline.
    text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString label = ACloud ? MessageTable[msgCloudCloudData] : MessageTable[msgCloudLocalData];
    // The placeholders are filled one at a time, label first and date second; replacing all at
    // once would put the label in both places.
    const qsizetype first = text.indexOf(QStringLiteral("%s"));
    if (first >= 0)
        text.replace(first, 2, label);
    const qsizetype second = text.indexOf(QStringLiteral("%s"));
    if (second >= 0)
        text.replace(second, 2, date);
    return text.replace(QStringLiteral("%d"), QString::number(APages));
}

// Fills both detail labels and the message for the current state without calling Apply. The page
// counts are kept because IsComplete needs them for the side that was overwritten.
void TFrmSyncAlarmInfo::InitMsg(int ASyncPageCount, int ALocalPageCount, const QDateTime &ALocalTime,
                                const QDateTime &ACloudTime)
{
    FSyncPageCount = ASyncPageCount;
    FLocalPageCount = ALocalPageCount;
    Txt_CloudInfo->setText(DetailText(true, ACloudTime, ASyncPageCount));
    Txt_LocalInfo->setText(DetailText(false, ALocalTime, ALocalPageCount));
    // Another project in the cloud takes precedence over the sync state, which here only decides
    // which of the upload and download lines are listed.
    if (FOtherProject) {
        // Each choice says what it replaces and where that stays.
        QStringList lines{FormatMsg(msgCloudOtherProjectSameName, {FProjectName}),
                          MessageTable[msgCloudOtherProjectRenameKeeps]};
        if (FSyncState == SyPush || FSyncState == SyConflict)
            lines << MessageTable[msgCloudOtherProjectUploadKeeps];
        if (FSyncState == SyPull || FSyncState == SyConflict)
            lines << MessageTable[msgCloudOtherProjectDownloadKeeps];
        lines << MessageTable[msgCloudOtherProjectStopKeeps];
        Txt_SyncMsg->setText(lines.join(QLatin1Char('\n')));
        return;
    }
    switch (FSyncState) {
    // Each side an action replaces stays recoverable, and the dialog says where: the local
    // data in the backup made before a download, the cloud data in the project's history.
    case SyPull:
        Txt_SyncMsg->setText(MessageTable[msgCloudAlarmBeforeDownload] + QLatin1Char('\n') +
                             MessageTable[msgCloudDownloadKeepsLocal]);
        break;
    case SyPush:
        // A new project gets just the closing text, without the line on what becomes of the
        // cloud's data.
        if (FIsNewProject)
            Txt_SyncMsg->setText(MessageTable[msgCloudAlarmBeforeUploadContinue]);
        else
            Txt_SyncMsg->setText(MessageTable[msgCloudAlarmBeforeUpload] + QLatin1Char('\n') +
                                 MessageTable[msgCloudUploadKeepsCloud] +
                                 (EnglishInterface() ? QStringLiteral("\n") : QString()) +
                                 MessageTable[msgCloudAlarmBeforeUploadContinue]);
        break;
    case SyConflict: {
        // The title's first placeholder takes the cloud's time and the second the local one.
        QString text = MessageTable[msgCloudConflictTitle];
        const QString cloudDate = ACloudTime.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        const QString localDate = ALocalTime.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        const qsizetype first = text.indexOf(QStringLiteral("%s"));
        if (first >= 0)
            text.replace(first, 2, cloudDate);
        const qsizetype second = text.indexOf(QStringLiteral("%s"));
        if (second >= 0)
            text.replace(second, 2, localDate);
        Txt_SyncMsg->setText(text + (EnglishInterface() ? QStringLiteral(" ") : QString()) +
                             MessageTable[msgCloudConflictBothChanged] + QLatin1Char('\n') +
                             MessageTable[msgCloudConflictDownloadKeeps] + QLatin1Char('\n') +
                             MessageTable[msgCloudConflictUploadKeeps]);
        break;
    }
    default:
        break;
    }
}

void TFrmSyncAlarmInfo::ChangeProgressValue(int AValue)
{
    // QProgressBar ignores a value outside its range, so without the clamp 130 would leave the bar
    // where it was instead of filling it.
    Pb_UploadOrDownload->setValue(qBound(0, AValue, 100));
}

// While closing is forbidden, Escape and reject do nothing, so each transfer must end in a call
// that allows it again.
void TFrmSyncAlarmInfo::LockForTransfer()
{
    SetFormCanClose(false);
    for (QPushButton *b : {Btn_Download, Btn_Upload, Btn_Cancel, Btn_Rename})
        b->setEnabled(false);
    Btn_Rename->hide();
    Lab_CheckDetail->hide();
    Pb_UploadOrDownload->show();
}

void TFrmSyncAlarmInfo::StartUpload(bool AOnShow)
{
    LockForTransfer();
    SetTitle(FSyncType == StRelease ? MessageTable[msgCloudPublishing] : MessageTable[msgCloudPushing]);
    // Set before the callback runs, so that IsComplete finds the right button even if the callback
    // reports completion at once.
    FClickBtn = Btn_Upload;
    // Started by the dialog itself, with no choice left to make: the message, the comment and the
    // buttons go, leaving the progress.
    if (AOnShow) {
        Txt_SyncMsg->hide();
        Btn_Upload->hide();
        Memo_Comment->hide();
        Btn_Cancel->hide();
        LayoutButtons();
    }
    if (OnUploadProc)
        OnUploadProc(Memo_Comment->toPlainText());
}

void TFrmSyncAlarmInfo::StartDownload()
{
    LockForTransfer();
    FClickBtn = Btn_Download;
    SetTitle(FSyncType == StRelease ? MessageTable[msgCloudPublishing] : MessageTable[msgCloudPulling]);
    if (OnDownloadProc)
        OnDownloadProc();
}

void TFrmSyncAlarmInfo::ButtonClicked(QPushButton *AButton)
{
    // The button that started the transfer has become the finish button, so this test comes first;
    // otherwise the click would start the transfer again.
    if (FCompleted && AButton == FClickBtn) {
        done(mrOk);
        return;
    }
    if (AButton == Btn_Rename) {
        // Rename closes with the same result as Cancel; this flag is what tells the two apart.
        FChoseRename = true;
        done(mrCancel);
    } else if (AButton == Btn_Cancel)
        done(mrCancel);
    else if (AButton == Btn_Upload)
        StartUpload(false);
    else if (AButton == Btn_Download)
        StartDownload();
}

void TFrmSyncAlarmInfo::IsComplete()
{
    // Set first, so that Apply no longer changes the controls arranged below.
    FCompleted = true;
    for (QPushButton *b : {Btn_Cancel, Btn_Download, Btn_Upload, Btn_Rename})
        b->hide();
    Memo_Comment->hide();
    // Falls back to the upload button when completion is reported without a transfer having been
    // started here.
    QPushButton *finish = FClickBtn ? FClickBtn : Btn_Upload;
    FClickBtn = finish;
    finish->setText(MessageTable[msgFinish]);
    finish->setEnabled(true);
    finish->show();
    Highlight(finish, true);
    Pb_UploadOrDownload->hide();
    Img_Warning->hide();
    SetTitle(MessageTable[msgFinish]);
    // An upload started on show had hidden the message.
    Txt_SyncMsg->show();
    const QDateTime now = QDateTime::currentDateTime();
    if (FSyncType == StRelease) {
        Txt_SyncMsg->setText(MessageTable[msgCloudPublishCompleted]);
    } else if (finish == Btn_Download) {
        Txt_SyncMsg->setText(MessageTable[msgCloudDownloadFinish]);
        // The local side now holds what the cloud had: with 12 cloud pages and 10 local ones, this
        // line changes to 12. An upload does the reverse below.
        Txt_LocalInfo->setText(DetailText(false, now, FSyncPageCount));
        // Only a plain pull turns this option on, not a download chosen in a conflict.
        if (FSyncState == SyPull)
            GetAppOption()->IsPromptySyncWithOpenProject = true;
    } else {
        Txt_SyncMsg->setText(MessageTable[msgCloudUploadFinish]);
        Txt_CloudInfo->setText(DetailText(true, now, FLocalPageCount));
    }
    LayoutButtons();
    SetFormCanClose(true);
}

// Leaves Cancel as the one button, shown explicitly because an upload started on show had hidden
// it. The dialog then ends with mrCancel.
void TFrmSyncAlarmInfo::IsFault(const QString &AText)
{
    for (QPushButton *b : {Btn_Download, Btn_Upload, Btn_Rename})
        b->hide();
    Memo_Comment->hide();
    Btn_Cancel->show();
    Btn_Cancel->setEnabled(true);
    LayoutButtons();
    SetTitle(MessageTable[msgError]);
    Lay_Details->hide();
    Lab_CheckDetail->hide();
    Img_Warning->hide();
    Img_Download->hide();
    Img_Upload->hide();
    Pb_UploadOrDownload->hide();
    Txt_SyncMsg->show();
    Txt_SyncMsg->setText(AText);
    SetFormCanClose(true);
}

// Makes the button that started the transfer and Cancel usable again and allows closing. Clearing
// FClickBtn means no transfer counts as started.
void TFrmSyncAlarmInfo::RestoreSetWhenCancel()
{
    if (FClickBtn) {
        FClickBtn->setEnabled(true);
        FClickBtn = nullptr;
    }
    Btn_Cancel->setEnabled(true);
    SetFormCanClose(true);
}

void TFrmSyncAlarmInfo::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // A publish confirmed beforehand uploads at once; a publish that found only newer
    // cloud data has nothing to upload and offers the download instead, and one that found
    // changes on both sides asks, as every conflict does: uploading at once would replace
    // the cloud's changes without the user having chosen it.
    if (AutoUpload && FSyncType == StRelease && FSyncState == SyPush && !FClickBtn) {
        // Cleared so that showing the dialog a second time does not upload again.
        AutoUpload = false;
        // Waits for the event loop, so the show event finishes before the upload callback runs;
        // with this as context, the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, this, [this] { StartUpload(true); });
    }
}

void TFrmSyncAlarmInfo::keyPressEvent(QKeyEvent *AEvent)
{
    // While a transfer runs nothing may end the dialog.
    if (AEvent->key() == Qt::Key_Escape && !FormCanClose()) {
        // Accepting the event stops it from travelling on to a parent widget.
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// Covers the ways of closing that do not pass through keyPressEvent, such as the window's close
// button. The buttons call done directly and are disabled during a transfer instead.
void TFrmSyncAlarmInfo::reject()
{
    if (!FormCanClose())
        return;
    TFrm_Dialog::reject();
}
