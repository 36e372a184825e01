/*
 * Runs the two update screens: a dialog that shows release notes and downloads the installer, and
 * a small notice that slides up inside the main window. In the dialog, btn_UpdateNowClick starts a
 * downloader whose callbacks end in done(mrOk) or in the failure message, and FDownloadSuccess
 * with FSavePath carries the result to the caller. The notice needs SetUpdateEntity for its texts
 * and AniShow to appear, and hands a click on its button to OnImmediateUpdate. Both screens keep a
 * plain pointer to the update entity and never delete it, so it has to outlive them. Skipping a
 * version writes the same option from either screen.
 */
#include "FormUpdate.h"

#include "UUpdateManager.h"

#include <controls/VaskControls.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvShownTimes.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

QString UpdateReleaseNotesText(const TUpdateEntity &AEntity, bool AGapAfterDate)
{
    QStringList lines;
    for (const auto &v : AEntity.VersionList) {
        lines << QStringLiteral("Zorvane ") + v->Version + QLatin1Char(' ') + MessageTable[msgUpdateFormUpdate];
        // The label and the date are joined by a full-width colon (U+FF1A), whatever the interface
        // language.
        lines << MessageTable[msgUpdateFormDate] + QChar(0xFF1A) + ShownDateTime(v->UpdateTime, TShownTime::Date);
        if (AGapAfterDate)
            lines << QString();
        // The two empty entries leave two blank lines before the next version's heading once the
        // list is joined.
        lines << v->UpdateRecord << QString() << QString();
    }
    return lines.join(QLatin1Char('\n'));
}

// ---- the update dialog ---------------------------------------------------------------------

TUpdateForm::TUpdateForm(TUpdateManager *AUpdateManager, TUpdateEntity *AUpdateEntity, QWidget *AParent)
    : TFrm_Dialog(AParent), FUpdateManager(AUpdateManager), FUpdateEntity(AUpdateEntity)
{
    setObjectName(QStringLiteral("UpdateForm"));
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(0, 0, 0, 0);

    Lay_UpdateInfo = new QWidget(ContentArea());
    Lay_UpdateInfo->setObjectName(QStringLiteral("Lay_UpdateInfo"));
    auto *info = new QVBoxLayout(Lay_UpdateInfo);
    info->setContentsMargins(30, 16, 30, 16);
    info->setSpacing(10);
    Lbl_Version = new QLabel(Lay_UpdateInfo);
    Lbl_Version->setObjectName(QStringLiteral("Lbl_Version"));
    // The text comes from the update entity, so anything in it that looks like markup is shown as
    // written.
    Lbl_Version->setTextFormat(Qt::PlainText);
    QFont bold = Lbl_Version->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    Lbl_Version->setFont(bold);
    Mem_Content = new QPlainTextEdit(Lay_UpdateInfo);
    Mem_Content->setObjectName(QStringLiteral("Mem_Content"));
    Mem_Content->setReadOnly(true);
    Mem_Content->setFrameShape(QFrame::NoFrame);
    Mem_Content->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #8C8C8C; background: transparent; }"));
    auto *row = new QHBoxLayout;
    chk_AutoUpdate = new TVaskCheckBox(Lay_UpdateInfo);
    chk_AutoUpdate->setObjectName(QStringLiteral("chk_AutoUpdate"));
    Btn_SkipThisVersion = new QPushButton(Lay_UpdateInfo);
    Btn_SkipThisVersion->setObjectName(QStringLiteral("Btn_SkipThisVersion"));
    Btn_GotoHomePage = new QPushButton(Lay_UpdateInfo);
    Btn_GotoHomePage->setObjectName(QStringLiteral("Btn_GotoHomePage"));
    btn_UpdateNow = new QPushButton(Lay_UpdateInfo);
    btn_UpdateNow->setObjectName(QStringLiteral("btn_UpdateNow"));
    btn_UpdateNow->setStyleSheet(QStringLiteral("QPushButton { background: #EB4D3D; color: white; border: none; "
                                                "padding: 5px 18px; } QPushButton:hover { background: #F0604F; }"));
    row->addWidget(chk_AutoUpdate);
    row->addStretch(1);
    row->addWidget(Btn_SkipThisVersion);
    row->addWidget(Btn_GotoHomePage);
    row->addWidget(btn_UpdateNow);
    info->addWidget(Lbl_Version);
    info->addWidget(Mem_Content, 1);
    info->addLayout(row);

    Lay_Download = new QWidget(ContentArea());
    Lay_Download->setObjectName(QStringLiteral("Lay_Download"));
    auto *down = new QVBoxLayout(Lay_Download);
    down->setContentsMargins(60, 40, 60, 40);
    down->setSpacing(14);
    Lbl_downloading = new QLabel(Lay_Download);
    Lbl_downloading->setObjectName(QStringLiteral("Lbl_downloading"));
    Lbl_downloading->setTextFormat(Qt::PlainText);
    Prg_Downlading = new QProgressBar(Lay_Download);
    Prg_Downlading->setObjectName(QStringLiteral("Prg_Downlading"));
    Prg_Downlading->setRange(0, 100);
    Prg_Downlading->setTextVisible(false);
    Btn_cancel = new QPushButton(Lay_Download);
    Btn_cancel->setObjectName(QStringLiteral("Btn_cancel"));
    down->addStretch(1);
    down->addWidget(Lbl_downloading);
    down->addWidget(Prg_Downlading);
    down->addWidget(Btn_cancel, 0, Qt::AlignRight);
    down->addStretch(1);

    // Both pages sit in the same layout and a hidden one takes no room, so SwitchView only has to
    // flip their visibility.
    root->addWidget(Lay_UpdateInfo, 1);
    root->addWidget(Lay_Download, 1);
    Lay_Download->hide();

    SetFormSize(760, 500);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, false);
    // Needs the widgets above, which it uses without a null check, and runs before the signals are
    // connected.
    InitStringResource();

    connect(chk_AutoUpdate, &QCheckBox::toggled, this, [this] { chk_AutoUpdateChange(); });
    connect(Btn_SkipThisVersion, &QPushButton::clicked, this, [this] { Btn_SkipThisVersionClick(); });
    connect(Btn_GotoHomePage, &QPushButton::clicked, this, [this] { Btn_GotoHomePageClick(); });
    connect(btn_UpdateNow, &QPushButton::clicked, this, [this] { btn_UpdateNowClick(); });
    connect(Btn_cancel, &QPushButton::clicked, this, [this] { btn_CancelClick(); });
}

TUpdateForm::~TUpdateForm()
{
    // FDownloader is a QPointer, so it is null here if the downloader has already been freed. One
    // that is left must be stopped, because nobody would take its result any more.
    if (FDownloader)
        FDownloader->Cancel();
}

void TUpdateForm::InitStringResource()
{
    SetTitle(MessageTable[msgUpdate]);
    chk_AutoUpdate->setText(MessageTable[msgUpdateStartupAlertUpdate]);
    {
        // Showing the stored option is not a change by the user. Without the blocker, a call made
        // after the constructor has connected toggled would write the option back.
        const QSignalBlocker quiet(chk_AutoUpdate);
        chk_AutoUpdate->setChecked(GetAppOption()->Update()->IsCheckUpdate);
    }
    Btn_SkipThisVersion->setText(MessageTable[msgUpdateSkipThisVersion]);
    btn_UpdateNow->setText(MessageTable[msgUpdateUpdateNow]);
    Btn_GotoHomePage->setText(MessageTable[msgUpdateDownloadOnHomePage]);
    Btn_cancel->setText(MessageTable[msgCancel]);
}

void TUpdateForm::showEvent(QShowEvent *e)
{
    TFrm_Dialog::showEvent(e);
    // Showing the dialog again must not throw a running or finished download back to the notes.
    // isVisible() is also false while a parent is hidden, so the downloader and the success flag
    // are tested as well.
    if (!Lay_Download->isVisible() && !FDownloader && !FDownloadSuccess)
        SwitchView(false);
}

void TUpdateForm::SwitchView(bool ADownload)
{
    Lay_UpdateInfo->setVisible(!ADownload);
    Lay_Download->setVisible(ADownload);
    // The notes are filled again on each switch back, from the entity as it is then.
    if (!ADownload)
        FillReleaseNotes();
}

void TUpdateForm::FillReleaseNotes()
{
    Lbl_Version->setText(FUpdateEntity ? FUpdateEntity->Message : QString());
    Mem_Content->clear();
    if (FUpdateEntity)
        Mem_Content->setPlainText(UpdateReleaseNotesText(*FUpdateEntity, true));
}

TFileDownloader *TUpdateForm::Downloader() const
{
    return FDownloader;
}

bool TUpdateForm::IsDownloading() const
{
    // A downloader that exists but no longer works does not count, so closing the dialog then asks
    // nothing.
    return FDownloader && FDownloader->IsWorking();
}

void TUpdateForm::chk_AutoUpdateChange()
{
    GetAppOption()->Update()->IsCheckUpdate = chk_AutoUpdate->isChecked();
}

void TUpdateForm::Btn_SkipThisVersionClick()
{
    // The version is noted before closing; without an entity the button only closes the dialog.
    if (FUpdateEntity)
        GetAppOption()->Update()->NoneAlertVersion = FUpdateEntity->Version;
    done(mrCancel);
}

// Also the way out after a failed download, see DownloadFailed.
void TUpdateForm::Btn_GotoHomePageClick()
{
    if (FUpdateEntity)
        OpenURL(FUpdateEntity->DownloadWebURL);
    done(mrCancel);
}

// Switches to the progress page, works out the target path, drops an earlier downloader, checks
// the address and only then creates and starts a new one. Without an entity nothing happens and
// the notes stay on screen.
void TUpdateForm::btn_UpdateNowClick()
{
    if (!FUpdateEntity)
        return;
    SwitchView(true);
    SetTitle(MessageTable[msgDownload]);
    const QString version = FUpdateEntity->Version;
    Lbl_downloading->setText(MessageTable[msgReadyDownload] + QStringLiteral(" Zorvane ") + version +
                             QStringLiteral("..."));
    const QString url = FUpdateEntity->DownloadURL;
    QDir().mkpath(GetUpdateDir());
    // Only the intended path: DownloadComplete replaces it with the one the downloader reports.
    // SavePath() already returns this value during the download, so callers should look at
    // DownloadSuccess() first.
    FSavePath = QDir(GetUpdateDir()).filePath(UpdateInstallerFileName(url, false));
    // An earlier attempt is stopped and let go, so that FDownloader refers to the new download
    // alone.
    if (FDownloader) {
        FDownloader->Cancel();
        FDownloader = nullptr;
    }
    // An installer from anywhere else is never fetched: the user is sent to the web page.
    if (!TUpdateManager::IsTrustedInstallerURL(url)) {
        // Put off to the next turn of the event loop, so this click handler returns before the
        // message box opens. With the dialog as context, the call is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { DownloadFailed(); });
        return;
    }
    auto *downloader = new TFileDownloader(url);
    downloader->AddParameter(QStringLiteral("clientversion"), QString::fromLatin1(UpdateProgramVersion));
    downloader->SavePath = FSavePath;
    downloader->AutoRename = true;
    downloader->SetAutoRelease(true);
    // The callbacks hold a guarded pointer instead of "this": a report that arrives after the
    // dialog is gone finds null and does nothing. The dialog never deletes the downloader itself,
    // so the two lifetimes are separate.
    QPointer<TUpdateForm> self(this);
    downloader->OnProgress = [self](TDownloader *, int APercent) {
        if (self)
            self->DownloadProgress(APercent);
    };
    downloader->OnComplete = [self](TDownloader *ASender) {
        // The cast holds because this callback is set on a TFileDownloader. The path is read from
        // the sender, not from FSavePath, as the downloader may have ended up with another name.
        if (self)
            self->DownloadComplete(static_cast<TFileDownloader *>(ASender)->SavePath);
    };
    downloader->OnFailed = [self](TDownloader *) {
        if (self)
            self->DownloadFailed();
    };
    downloader->AddFreeNotifySelf(this);
    FDownloader = downloader;
    // Start comes after all callbacks are set, so that no report can be missed.
    downloader->Start();
    Lbl_downloading->setVisible(true);
}

void TUpdateForm::DownloadProgress(int APercent)
{
    // The bar runs from 0 to 100 and ignores a value outside that range. The label below takes the
    // number as it is: version 2.3 at 45 ends in "Zorvane 2.3,  45%".
    Prg_Downlading->setValue(APercent);
    Lbl_downloading->setText(MessageTable[msgDownload] + QStringLiteral(" Zorvane ") +
                             (FUpdateEntity ? FUpdateEntity->Version : QString()) + QStringLiteral(",  ") +
                             QString::number(APercent) + QLatin1Char('%'));
}

void TUpdateForm::DownloadComplete(const QString &APath)
{
    if (APath.isEmpty())
        return;
    // A file whose digest is not the announced one is never offered for installing.
    if (!FUpdateManager || !FUpdateManager->IsVerifiedInstaller(APath)) {
        QFile::remove(APath);
        DownloadFailed();
        return;
    }
    // Path and flag are set before done(), so a caller that gets mrOk finds both ready. mrOk also
    // passes done() without the question.
    FSavePath = APath;
    FDownloadSuccess = true;
    done(mrOk);
}

void TUpdateForm::DownloadFailed()
{
    TAlert::Ok(MessageTable[msgUpdateDownloadError]);
    // Confirming the message opens the web page and closes the dialog with mrCancel; any other
    // result leaves the dialog open.
    if (TAlert::LastResult() == arOk)
        Btn_GotoHomePageClick();
}

bool TUpdateForm::AskCancelDownload()
{
    TAlert::YesNo(MessageTable[msgUpdateCancelDownloadingAlert]);
    if (TAlert::LastResult() != arYes)
        return false;
    // The download goes on while the question is open, so the downloader may have been freed by
    // the time Yes is chosen.
    if (FDownloader)
        FDownloader->Cancel();
    return true;
}

void TUpdateForm::btn_CancelClick()
{
    if (!IsDownloading())
        return;
    // Relies on Cancel() ending IsWorking() at once, since done() would otherwise ask a second
    // time. The branch below covers a download that finished while the question was open and was
    // answered No: the dialog then closes as a success.
    if (AskCancelDownload())
        done(mrCancel);
    else if (FDownloadSuccess)
        done(mrOk);
}

void TUpdateForm::done(int r)
{
    // Escape, the title bar's close and the window manager end here: a running
    // download is stopped only on Yes.
    if (r != mrOk && IsDownloading() && !AskCancelDownload())
        return;
    TFrm_Dialog::done(r);
}

// ---- the minor update notice ---------------------------------------------------------------

TFrame_MinorVersionUpdate::TFrame_MinorVersionUpdate(QWidget *AOwner) : QWidget(AOwner)
{
    setObjectName(QStringLiteral("Frame_MinorVersionUpdate"));
    resize(400, 90);
    Rect_back = new QWidget(this);
    Rect_back->setObjectName(QStringLiteral("Rect_back"));
    Rect_back->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector keeps the background to this one widget; a rule without it would also reach
    // the labels inside.
    Rect_back->setStyleSheet(QStringLiteral("#Rect_back { background: #404040; }"));
    Rect_back->setGeometry(0, 0, 400, 90);

    Image1 = new QLabel(Rect_back);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    Image1->setGeometry(16, 14, 16, 16);
    Lab_Info = new QLabel(Rect_back);
    Lab_Info->setObjectName(QStringLiteral("Lab_Info"));
    Lab_Info->setStyleSheet(QStringLiteral("color: white;"));
    Lab_Info->setGeometry(40, 10, 340, 24);
    Lab_recommand = new QLabel(Rect_back);
    Lab_recommand->setObjectName(QStringLiteral("Lab_recommand"));
    Lab_recommand->setStyleSheet(QStringLiteral("color: #F5C518;"));
    Lab_recommand->setGeometry(40, 32, 340, 20);
    for (QLabel *l : {Lab_Info, Lab_recommand})
        l->setTextFormat(Qt::PlainText);

    auto link = [this](const char *AName) {
        auto *l = new TVasklabel(Rect_back);
        l->setObjectName(QString::fromLatin1(AName));
        l->SetIsUnderLineAlways(true);
        QFont underlined = l->font();
        underlined.setUnderline(true);
        l->setFont(underlined);
        l->setStyleSheet(QStringLiteral("color: #D0D0D0;"));
        l->setCursor(Qt::PointingHandCursor);
        return l;
    };
    Lab_IgnoreThis = link("Lab_IgnoreThis");
    Lab_IgnoreThis->setGeometry(40, 58, 130, 20);
    Lab_ViewNotes = link("Lab_ViewNotes");
    Lab_ViewNotes->setGeometry(176, 58, 110, 20);

    Rect_UpdateButton = new QWidget(Rect_back);
    Rect_UpdateButton->setObjectName(QStringLiteral("Rect_UpdateButton"));
    Rect_UpdateButton->setAttribute(Qt::WA_StyledBackground, true);
    Rect_UpdateButton->setStyleSheet(QStringLiteral("#Rect_UpdateButton { border: 1px solid #E0E0E0; }"));
    Rect_UpdateButton->setCursor(Qt::PointingHandCursor);
    Rect_UpdateButton->setGeometry(292, 52, 92, 28);
    // A plain widget has no clicked signal, so eventFilter makes the click out of press and
    // release.
    Rect_UpdateButton->installEventFilter(this);
    Lab_Update = new QLabel(Rect_UpdateButton);
    Lab_Update->setObjectName(QStringLiteral("Lab_Update"));
    Lab_Update->setAlignment(Qt::AlignCenter);
    Lab_Update->setStyleSheet(QStringLiteral("color: white;"));
    QFont bold = Lab_Update->font();
    bold.setBold(true);
    Lab_Update->setFont(bold);
    Lab_Update->setGeometry(0, 0, 92, 28);
    // The label covers the whole button, so it lets the mouse through to the widget that carries
    // the filter.
    Lab_Update->setAttribute(Qt::WA_TransparentForMouseEvents, true);

    Mem_Notes = new QPlainTextEdit(Rect_back);
    Mem_Notes->setObjectName(QStringLiteral("Mem_Notes"));
    Mem_Notes->setReadOnly(true);
    Mem_Notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Mem_Notes->setFrameShape(QFrame::NoFrame);
    Mem_Notes->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #D0D0D0; background: #4A4A4A; }"));
    // Starts at y 90, exactly where the closed notice ends. The open height of 244 leaves 14 px
    // below the notes (90 + 140 = 230).
    Mem_Notes->setGeometry(16, 90, 368, 140);
    Mem_Notes->hide();

    Timer_FormAni = new QTimer(this);
    Timer_NotesAni = new QTimer(this);
    for (QTimer *t : {Timer_FormAni, Timer_NotesAni})
        t->setInterval(1);
    // The closed notice travels its height plus the margin, 90 + 50 = 140 px, which is 35 steps of
    // 4. Opening the notes moves it from 140 to 294 px above the bottom edge: 154 px, so 16 steps
    // of 10 with 6 px too far, which KeepInsideMainForm takes back.
    connect(Timer_FormAni, &QTimer::timeout, this, [this] { SlideStep(Timer_FormAni, 4); });
    connect(Timer_NotesAni, &QTimer::timeout, this, [this] { SlideStep(Timer_NotesAni, 10); });
    connect(Lab_ViewNotes, &TVasklabel::clicked, this, [this] { Lab_ViewNotesClick(); });
    connect(Lab_IgnoreThis, &TVasklabel::clicked, this, [this] { Lab_IgnoreThisClick(); });
    InitTexts();
    hide();
}

void TFrame_MinorVersionUpdate::InitTexts()
{
    Lab_Info->setText(MessageTable[msgUpdateMinorInfo]);
    Lab_recommand->setText(MessageTable[msgUpdateMinorRecommandInfo]);
    Lab_IgnoreThis->setText(MessageTable[msgUpdateMinorIgnoreThisVersion]);
    Lab_ViewNotes->setText(MessageTable[msgUpdateMinorViewNotes]);
    Lab_Update->setText(MessageTable[msgUpdateUpdateNow]);
}

void TFrame_MinorVersionUpdate::SetUpdateEntity(TUpdateEntity *AUpdateEntity)
{
    FUpdateEntity = AUpdateEntity;
    const int stars = AUpdateEntity ? AUpdateEntity->Stars : 0;
    // Built from the message text each time, so repeated calls do not pile up stars. Three stars
    // add three U+2605 signs; a null entity adds none and empties the notes.
    Lab_recommand->setText(MessageTable[msgUpdateMinorRecommandInfo] + QLatin1Char(' ') +
                           QString(stars, QChar(0x2605)));
    Mem_Notes->setPlainText(AUpdateEntity ? UpdateReleaseNotesText(*AUpdateEntity, false) : QString());
}

void TFrame_MinorVersionUpdate::AniShow()
{
    // In a main window of 1000 x 700 the notice starts at 570, 700, just out of sight, and comes
    // to rest at 570, 560.
    if (QWidget *main = parentWidget())
        move(main->width() - width() - 30, main->height());
    show();
    raise();
    Timer_FormAni->start();
}

// Shared by both timers. The resting place is worked out anew at each step from the current
// heights, so a window resized or notes opened during the slide only move the goal. Without a
// parent there is nothing to slide in, and the timer stops.
void TFrame_MinorVersionUpdate::SlideStep(QTimer *ATimer, int AStep)
{
    QWidget *main = parentWidget();
    if (!main) {
        ATimer->stop();
        return;
    }
    move(x(), y() - AStep);
    if (y() <= main->height() - height() - 50) {
        ATimer->stop();
        KeepInsideMainForm();
    }
}

void TFrame_MinorVersionUpdate::KeepInsideMainForm()
{
    QWidget *main = parentWidget();
    if (!main)
        return;
    // The slide may overshoot by up to one step, and the window may have been resized
    // meanwhile: the notice always rests 30 px from the right and 50 px from the bottom.
    move(main->width() - width() - 30, main->height() - height() - 50);
}

void TFrame_MinorVersionUpdate::Lab_ViewNotesClick()
{
    // The new height must be set before the timer starts, because SlideStep derives its goal from
    // it. The notice first grows downwards and then slides up. A second click on the open notice
    // moves it one step, after which it is put back in place.
    resize(width(), 244);
    Rect_back->resize(width(), 244);
    Mem_Notes->setVisible(true);
    Timer_NotesAni->start();
}

void TFrame_MinorVersionUpdate::Lab_IgnoreThisClick()
{
    if (!FUpdateEntity)
        return;
    // Only a version with four stars or more asks before it is ignored; with three it is dropped
    // at once. Any answer but Yes keeps the notice.
    if (FUpdateEntity->Stars > 3) {
        TAlert::YesNo(MessageTable[msgUpdateMinorIgnoreAlert]);
        if (TAlert::LastResult() != arYes)
            return;
    }
    GetAppOption()->Update()->NoneAlertVersion = FUpdateEntity->Version;
    Close();
}

bool TFrame_MinorVersionUpdate::eventFilter(QObject *watched, QEvent *e)
{
    // The press is taken so the release comes back to the button.
    if (watched == Rect_UpdateButton && e->type() == QEvent::MouseButtonPress)
        return true;
    // Counts as a click only for the left button let go inside the rectangle, so dragging off the
    // button calls it off. Other releases go on to the base class.
    if (watched == Rect_UpdateButton && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton &&
        Rect_UpdateButton->rect().contains(static_cast<QMouseEvent *>(e)->position().toPoint())) {
        // The notice neither closes itself nor starts an update here; that is up to the handler.
        // With none set, the click is still used up.
        if (OnImmediateUpdate)
            OnImmediateUpdate(this);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TFrame_MinorVersionUpdate::Close()
{
    // The timer is bound to the notice, so nothing is called if its parent deletes it within the
    // 100 ms. Until then it stays visible and usable.
    QTimer::singleShot(100, this, [this] { deleteLater(); });
}
