/*
 * Shows the public libraries in a modal dialog, one row for each library in the manager's group
 * that is marked public. The dialog first asks the sync object for the list and stays on the busy
 * indicator until the answer or an exception arrives; only then are the rows built from the group.
 * A row keeps a library pointer together with the library's ID, because a sync may change the
 * group: when a request ends, the row looks its library up again by that ID. Rows reach the dialog
 * only through the FShowShade callback, which covers the list while a request runs.
 */
#include "FormPublicLibManagerDlg.h"

#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLib.h>
#include <assets/UZorvUserLibGroup.h>
#include <assets/UZorvUserLibManager.h>
#include <assets/UZorvUserLibSync.h>
#include <controls/UPromptWindows.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Only looks like a link: a plain label has no clicked signal, so the row must install itself as
// event filter on the label to get the clicks.
QLabel *LinkLabel(QWidget *AParent, const char *AName)
{
    QLabel *l = UserLibPlainLabel(AParent, AName);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setCursor(Qt::PointingHandCursor);
    l->setStyleSheet(QStringLiteral("QLabel { color: black; } QLabel:hover { color: #EB6840; }"));
    return l;
}

} // namespace

// Replaceable for all rows at once, since it is static; Lab_PreviewClick tests it first, so an
// empty function simply disables the preview.
std::function<void(const QString &)> TFrame_PublicLibItem::OnOpenURL = [](const QString &AURL) { OpenURL(AURL); };

TFrame_PublicLibItem::TFrame_PublicLibItem(QWidget *AParent, TZorvUserLibManager *AManager)
    : QWidget(AParent), FManager(AManager)
{
    // Of the 118 pixels, 8 go to the bottom gap and 16 to the inner margins, which leaves 94 for
    // the 90 pixel thumbnail box. Change these numbers together.
    setFixedHeight(118);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8); // the white gap under the row
    auto *back = new QWidget(this);
    back->setObjectName(QStringLiteral("Rect_Background"));
    back->setAttribute(Qt::WA_StyledBackground);
    // The name selector keeps the grey on this panel; a bare background rule would also apply to
    // the labels inside it.
    back->setStyleSheet(QStringLiteral("#Rect_Background { background: #F0F0F0; }"));
    outer->addWidget(back);
    auto *row = new QHBoxLayout(back);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(12);
    auto *layThumb = new QWidget(back);
    layThumb->setFixedSize(90, 90);
    Img_Thumb = UserLibPlainLabel(layThumb, "Img_Thumb");
    // The box has no layout, so picture and badge are placed by hand and may overlap. The badge is
    // created second and therefore lies on top; it ends at 72 + 16 = 88, two pixels from the right
    // edge.
    Img_Thumb->setGeometry(0, 0, 90, 90);
    Img_Thumb->setAlignment(Qt::AlignCenter);
    Img_IsDownload = UserLibPlainLabel(layThumb, "Img_IsDownload");
    Img_IsDownload->setGeometry(72, 2, 16, 16);
    Img_IsDownload->setStyleSheet(QStringLiteral("background: #EB6840; border-radius: 8px;"));
    Img_IsDownload->hide();
    row->addWidget(layThumb);
    auto *main = new QVBoxLayout;
    row->addLayout(main, 1);
    Lab_Name = UserLibPlainLabel(back, "Lab_Name");
    QFont nameFont = Lab_Name->font();
    nameFont.setBold(true);
    Lab_Name->setFont(nameFont);
    main->addWidget(Lab_Name);
    auto *owner = new QHBoxLayout;
    Lab_OwnerTitle = UserLibPlainLabel(back, "Lab_OwnerTitle");
    Lab_OwnerEmail = UserLibPlainLabel(back, "Lab_OwnerEmail");
    Lab_ShareCount = UserLibPlainLabel(back, "Lab_ShareCount");
    // UpdateInfo still fills in this text, but nothing in this class makes the label visible.
    Lab_ShareCount->hide();
    for (QLabel *l : {Lab_OwnerTitle, Lab_OwnerEmail, Lab_ShareCount}) {
        l->setStyleSheet(QStringLiteral("color: #666666;"));
        owner->addWidget(l);
    }
    owner->addStretch(1);
    main->addLayout(owner);
    Lab_Description = UserLibPlainLabel(back, "Lab_Description");
    Lab_Description->setStyleSheet(QStringLiteral("color: #666666;"));
    main->addWidget(Lab_Description);
    auto *bottom = new QHBoxLayout;
    Lab_Subscrib = LinkLabel(back, "Lab_Subscrib");
    Lab_Preview = LinkLabel(back, "Lab_Preview");
    bottom->addWidget(Lab_Subscrib);
    bottom->addSpacing(16);
    bottom->addWidget(Lab_Preview);
    bottom->addStretch(1);
    main->addLayout(bottom);
    // Without these two filters eventFilter would never see the clicks on the links.
    Lab_Subscrib->installEventFilter(this);
    Lab_Preview->installEventFilter(this);

    Timer_LoadThumb = new QTimer(this);
    Timer_LoadThumb->setObjectName(QStringLiteral("Timer_LoadThumb"));
    // The timer repeats five times a second from SetUserLib on, until a tick has loaded a picture.
    Timer_LoadThumb->setInterval(200);
    connect(Timer_LoadThumb, &QTimer::timeout, this, [this] { Timer_LoadThumbTimer(); });
}

// Binds the row to a library and starts polling for its thumbnail. With null the ID becomes empty,
// the labels keep their texts and each tick returns at once.
void TFrame_PublicLibItem::SetUserLib(TZorvUserLibAsset *ALib)
{
    FUserLib = ALib;
    FLibGuid = ALib ? ALib->Info().ID : QString();
    UpdateInfo();
    UpdateSubscribeState();
    Timer_LoadThumb->start();
}

// FThumb keeps the picture at full size; only the label gets a scaled copy. The ratio is kept, so
// 180 x 120 becomes 90 x 60, centred in the box.
void TFrame_PublicLibItem::ShowThumb(const QImage &AImage)
{
    FThumb = AImage;
    Img_Thumb->setPixmap(QPixmap::fromImage(AImage.scaled(90, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFrame_PublicLibItem::UpdateInfo()
{
    if (!FUserLib)
        return;
    const TZorvUserLibInfo &info = FUserLib->Info();
    Lab_Name->setText(info.Name);
    Lab_Description->setText(info.Description);
    // The replacement works on a temporary copy, so the table's own text keeps its %d for the next
    // row.
    Lab_ShareCount->setText(QString(MessageTable[msgUserLibDownloadCount]).replace(QStringLiteral("%d"), QString::number(info.ShareCount)));
    Lab_OwnerEmail->setText(info.OwnerName);
    Lab_OwnerTitle->setText(MessageTable[msgUserLibOwner]);
    Lab_Preview->setText(MessageTable[msgUserLibPreview]);
    // Tries the library's own thumbnail first, then the file fetched by the sync, and last the
    // built-in picture, so a row has something to show before the download arrives.
    QImage thumb(FUserLib->GetThumbFile());
    if (thumb.isNull())
        thumb.load(TZorvUserLibSync::PublicLibThumbFile(info.LibID));
    if (thumb.isNull())
        thumb.loadFromData(UserLibStore::DefaultLibThumbPng(), "PNG");
    ShowThumb(thumb);
}

void TFrame_PublicLibItem::UpdateSubscribeState()
{
    if (!FUserLib)
        return;
    const TZorvUserLibInfo &info = FUserLib->Info();
    // Both conditions must hold for the download link: not added yet, and owned by another
    // account. A library that fails either one gets the badge and the remove text.
    const bool offered = !info.IsAddPublicLib && info.OwnerEmail != FManager->CurrentEmail();
    Img_IsDownload->setVisible(!offered);
    Lab_Subscrib->setText(offered ? MessageTable[msgUserLibDownloadPublicLibs] : MessageTable[msgUserLibRemovePublicLib]);
}

void TFrame_PublicLibItem::Timer_LoadThumbTimer()
{
    if (!FUserLib)
        return;
    const QString file = TZorvUserLibSync::PublicLibThumbFile(FUserLib->Info().LibID);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return; // not yet: the next tick looks again
    QFile in(file);
    QImage image;
    // Each failure here leaves the timer running, so a half-written file is simply read again 200
    // ms later.
    if (!in.open(QIODevice::ReadOnly) || !image.loadFromData(in.readAll()))
        return; // still being written, or unreadable for now
    ShowThumb(image);
    // The picture is stored with the library only if the library has a folder on disk; otherwise
    // it is just shown.
    if (QFileInfo(FUserLib->GetPath()).isDir()) {
        // QFile::copy does not overwrite an existing file, so the old thumbnail has to go first.
        QFile::remove(FUserLib->GetThumbFile());
        QFile::copy(file, FUserLib->GetThumbFile()); // a failed copy only keeps the older picture
    }
    Timer_LoadThumb->stop();
}

// Handles left-button releases on the two links and consumes them by returning true; all other
// events go on to the base class.
bool TFrame_PublicLibItem::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton) {
        if (AWatched == Lab_Subscrib) {
            Lab_SubscribClick();
            return true;
        }
        if (AWatched == Lab_Preview) {
            Lab_PreviewClick();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrame_PublicLibItem::Lab_SubscribClick()
{
    if (!FUserLib)
        return;
    // Each way out after this point has to lower the shade again: the callback does it when the
    // answer comes, the catch block when the request throws.
    if (FShowShade)
        FShowShade(true);
    // Read at the click, because the sync may have changed the flag by the time the callback picks
    // its message.
    const bool unsubscribe = FUserLib->Info().IsAddPublicLib;
    // The row can be deleted while the request runs, for example when InitPublicLibs rebuilds the
    // list; the guarded pointer then turns null and the answer is dropped.
    QPointer<TFrame_PublicLibItem> self(this);
    const auto done = [self, unsubscribe](const TUserLibSyncCallBackInfo &AInfo) {
        if (!self)
            return;
        if (self->FShowShade)
            self->FShowShade(false);
        TToast::Show(AInfo.Code != 0 ? AInfo.ServerMessage
                     : unsubscribe   ? MessageTable[msgUserLibRemovePublicLibSucceedHint]
                                     : MessageTable[msgUserLibDOwnloadPublicLibSucceedHint]);
        // The old pointer may no longer be valid after the sync. If the ID is not found, both
        // updates return early and the row keeps its last texts.
        self->FUserLib = self->FManager->UserLibGroup()->FindLib(self->FLibGuid);
        self->UpdateInfo();
        self->UpdateSubscribeState();
    };
    try {
        const QString libId = FUserLib->Info().LibID;
        if (unsubscribe)
            FManager->UserLibSync()->RemovePublicLib(FLibGuid, libId, done);
        else
            FManager->UserLibSync()->DownloadPublicLib(FLibGuid, libId, done);
    } catch (...) {
        if (FShowShade)
            FShowShade(false);
        TToast::Show(MessageTable[msgUserLibDownloadPublicLibFailedHint]);
    }
}

void TFrame_PublicLibItem::Lab_PreviewClick()
{
    if (!FUserLib)
        return;
    // Only web addresses open; anything else the service sent is ignored.
    const QUrl url(FUserLib->Info().PreviewURL);
    // QUrl returns the scheme in lower case, so HTTPS in capitals passes too, while an address
    // without a scheme is ignored.
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && OnOpenURL)
        OnOpenURL(url.toString());
}

// ---- the dialog -----------------------------------------------------------------------------------

TFrm_PublicLibManagerDlg::TFrm_PublicLibManagerDlg(QWidget *AOwner, TZorvUserLibManager *AManager)
    : TUserLibCloudDialog(AOwner), FManager(AManager)
{
    setObjectName(QStringLiteral("Frm_PublicLibManagerDlg"));
    const TLibListFrame frame = BuildLibListFrame("Lay_PublicLibs", "Lay_Listbox", "ScrollBox_Download");
    Lay_PublicLibs = frame.Libs;
    Lay_Listbox = frame.Box;
    ScrollBox_Download = frame.Scroll;
    Lab_NoLibs = frame.NoLibs;
    Ani_Process = frame.Busy;
    Btn_Cancel = frame.Close;
    // The rows stack from the top and take the box's width.
    ScrollBox_Download->setWidgetResizable(true);
    // Needs no parent here, since setWidget below hands it over to the scroll area.
    Lay_Rows = new QWidget;
    auto *rows = new QVBoxLayout(Lay_Rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The stretch must stay the last item, to push the rows to the top; InitPublicLibs inserts the
    // rows before it.
    rows->addStretch(1);
    ScrollBox_Download->setWidget(Lay_Rows);
    AddVeil(Lay_Listbox);

    SetFormSize(550, 605);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, false);
    InitStringResource();
    // ShowPublicLibManagerDlg reads this flag to refuse a second dialog; the destructor clears it.
    FManager->SetIsShowPublicDlg(true);
}

TFrm_PublicLibManagerDlg::~TFrm_PublicLibManagerDlg()
{
    // The public-library change handler is not cleared here: this dialog never sets it,
    // and the handler someone else installed must outlive it.
    FManager->SetIsShowPublicDlg(false);
}

void TFrm_PublicLibManagerDlg::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    if (!Lab_NoLibs)
        return;
    SetTitle(MessageTable[msgUserLibDownloadPublicLibs]);
    Lab_NoLibs->setText(MessageTable[msgUsreLibGetPublicLibErrorHint]);
    Btn_Cancel->setText(MessageTable[msgClose]);
}

// Read from the widget tree instead of a separate list, so a deleted row drops out by itself.
QList<TFrame_PublicLibItem *> TFrm_PublicLibManagerDlg::Items() const
{
    return Lay_Rows->findChildren<TFrame_PublicLibItem *>(QString(), Qt::FindDirectChildrenOnly);
}

// Serves both an error code and an exception. It sets FReady as well, so ready means that loading
// has ended, not that it worked.
void TFrm_PublicLibManagerDlg::ShowFailure()
{
    Ani_Process->hide();
    ScrollBox_Download->hide();
    Lab_NoLibs->setText(MessageTable[msgUsreLibGetPublicLibErrorHint]);
    Lab_NoLibs->show();
    Lay_PublicLibs->show();
    FReady = true;
}

void TFrm_PublicLibManagerDlg::DoShow()
{
    Ani_Process->show();
    Lay_PublicLibs->hide();
    QPointer<TFrm_PublicLibManagerDlg> self(this);
    try {
        // The answer may come after the dialog is gone, hence the guard before any member is
        // touched.
        FManager->UserLibSync()->GetAllPublicLibInfo(this, [self](const TUserLibSyncCallBackInfo &AInfo) {
            if (!self)
                return;
            if (AInfo.Code != 0) {
                self->ShowFailure();
                return;
            }
            self->Ani_Process->hide();
            self->Lay_PublicLibs->show();
            self->InitPublicLibs();
            self->FReady = true;
        });
    } catch (...) {
        ShowFailure();
    }
}

void TFrm_PublicLibManagerDlg::InitPublicLibs()
{
    // Deleted at once rather than later, so that Items finds no old rows and the layout holds only
    // the stretch when inserting starts again at 0.
    qDeleteAll(Items());
    FPublicLibItemCount = 0;
    Lay_Rows->setUpdatesEnabled(false);
    auto *rows = static_cast<QVBoxLayout *>(Lay_Rows->layout());
    for (TZorvUserLibAsset *lib : FManager->UserLibGroup()->UserLibList()) {
        if (!lib->Info().IsPublicLib)
            continue;
        auto *row = new TFrame_PublicLibItem(Lay_Rows, FManager);
        // Numbers count the rows, not the libraries: if the second of three is not public, the
        // names are PublicItem_0 and PublicItem_1.
        row->setObjectName(QStringLiteral("PublicItem_%1").arg(FPublicLibItemCount));
        row->SetUserLib(lib);
        row->FShowShade = [this](bool AOn) { ShowShade(AOn); };
        // The count equals the index of the stretch, so each row lands below the earlier ones and
        // above the stretch.
        rows->insertWidget(FPublicLibItemCount, row);
        ++FPublicLibItemCount;
    }
    Lay_Rows->setUpdatesEnabled(true);
    ScrollBox_Download->setVisible(FPublicLibItemCount > 0);
    Lab_NoLibs->setVisible(FPublicLibItemCount == 0);
    // The label still holds the error hint from InitStringResource, which would be wrong for a
    // list that loaded but is empty.
    if (FPublicLibItemCount == 0)
        Lab_NoLibs->setText(MessageTable[msgUserLibNoLibsHint]);
}

// Does nothing without a manager or while the dialog is already open.
void ShowPublicLibManagerDlg(QWidget *AParent, TZorvUserLibManager *AManager)
{
    if (!AManager || AManager->IsShowPublicDlg())
        return;
    {
        TFrm_PublicLibManagerDlg dlg(AParent, AManager);
        dlg.exec();
    }
    // The inner block has destroyed the dialog by now, so its open flag is cleared before the
    // rebuild starts.
    if (AManager->IsNeedBuildLibrary()) {
        AManager->SetIsNeedBuildLibrary(false);
        AManager->BuildLibrary(true, QString());
    }
}
