/*
 * Lists the user's libraries in a modal dialog, where each row can sync, publish, share, edit,
 * export, delete or show its library. The dialog asks the service for the cloud list first, but
 * builds the rows from the local group whatever the answer was. A row keeps a library pointer and
 * its ID, and after most operations fetches the pointer again by ID, since the group may have
 * changed. Rows talk back through two callbacks: one covers the list during a request, the other
 * reports a removal under the row's object name, from which the dialog reads the row's index.
 * Changes that affect the library panel raise the manager's rebuild flag, which is acted on by the
 * row, by the dialog or after it closes.
 */
#include "FormUserLibManagerDlg.h"

#include "FormAddLibDlg.h"
#include "FormUserLibShareDlg.h"
#include "UUserLibCloudDialog.h"

#include <assets/UZorvUserLib.h>
#include <assets/UZorvUserLibGroup.h>
#include <assets/UZorvUserLibManager.h>
#include <assets/UZorvUserLibSync.h>
#include <controls/UPromptWindows.h>
#include <foundation/UMessageID.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UMessageTable.h>

#include <QCheckBox>
#include <controls/UFileDialogs.h>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *IconButton(QWidget *AParent, const char *AName, const QString &AText)
{
    auto *b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setText(AText);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void Toast(const QString &AText)
{
    TToast::Show(AText);
}

} // namespace

// Asks for the export path; kept in a replaceable static function. Btn_ExportClick takes an empty
// result, or an empty function, as a cancelled export.
std::function<QString(QWidget *, const QString &)> TFrame_UserLibItem::OnPickExportFile =
    [](QWidget *AParent, const QString &AName) {
        // Both %1 marks are filled by the one argument, giving "Zorvane LibFile(*.zvl)|*.zvl"; the
        // section call below passes on only the part before the bar.
        const QString filter = QStringLiteral("Zorvane LibFile(*%1)|*%1").arg(QStringLiteral(".zvl"));
        return ZvAskSaveFile(AParent, QString::fromLatin1(FdpUserLib), AName + QStringLiteral(".zvl"),
                             filter.section(QLatin1Char('|'), 0, 0));
    };

// ---- a row ----------------------------------------------------------------------------------------

TFrame_UserLibItem::TFrame_UserLibItem(QWidget *AParent, TZorvUserLibManager *AManager)
    : QWidget(AParent), FManager(AManager)
{
    // The dialog places rows at multiples of RowHeight without a layout, so the height must be
    // fixed to exactly that value.
    setFixedHeight(RowHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Rect_Background = new QWidget(this);
    Rect_Background->setObjectName(QStringLiteral("Rect_Background"));
    Rect_Background->setAttribute(Qt::WA_StyledBackground);
    // Limited by name to this panel, so that the labels and buttons inside do not take over the
    // background.
    Rect_Background->setStyleSheet(QStringLiteral("#Rect_Background { background: #F0F0F0; }"));
    outer->addWidget(Rect_Background, 1);
    auto *rectEmpty = new QWidget(this); // the white gap between rows
    rectEmpty->setObjectName(QStringLiteral("Rect_Empty"));
    // The gap belongs to the row and is part of RowHeight, so rows that touch each other still
    // look separated.
    rectEmpty->setFixedHeight(8);
    outer->addWidget(rectEmpty);

    auto *row = new QHBoxLayout(Rect_Background);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(12);
    auto *layThumb = new QWidget(Rect_Background);
    // Without a layout in this box the badge can lie over the picture's upper right corner; it is
    // created after the picture and so is drawn on top.
    layThumb->setFixedSize(90, 90);
    Img_Thumb = UserLibPlainLabel(layThumb, "Img_Thumb");
    Img_Thumb->setGeometry(0, 0, 90, 90);
    Img_Thumb->setAlignment(Qt::AlignCenter);
    Img_IsPublic = UserLibPlainLabel(layThumb, "Img_IsPublic");
    Img_IsPublic->setGeometry(72, 2, 16, 16);
    Img_IsPublic->setStyleSheet(QStringLiteral("background: #EB6840; border-radius: 8px;"));
    Img_IsPublic->hide();
    row->addWidget(layThumb);

    auto *main = new QVBoxLayout;
    main->setSpacing(4);
    row->addLayout(main, 1);
    auto *top = new QHBoxLayout;
    Lab_Name = UserLibPlainLabel(Rect_Background, "Lab_Name");
    QFont nameFont = Lab_Name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() + 1.5);
    nameFont.setBold(true);
    Lab_Name->setFont(nameFont);
    top->addWidget(Lab_Name, 1);
    Btn_Edit = IconButton(Rect_Background, "Btn_Edit", QStringLiteral("✎"));
    Btn_Sync = IconButton(Rect_Background, "Btn_Sync", QStringLiteral("⟳"));
    Btn_Export = IconButton(Rect_Background, "Btn_Export", QStringLiteral("⇩"));
    Btn_Delete = IconButton(Rect_Background, "Btn_Delete", QStringLiteral("✕"));
    for (QToolButton *b : {Btn_Edit, Btn_Sync, Btn_Export, Btn_Delete})
        top->addWidget(b);
    main->addLayout(top);
    auto *owner = new QHBoxLayout;
    Lab_OwnerTitle = UserLibPlainLabel(Rect_Background, "Lab_OwnerTitle");
    Lab_OwnerEmail = UserLibPlainLabel(Rect_Background, "Lab_OwnerEmail");
    Lab_Sharecount = UserLibPlainLabel(Rect_Background, "Lab_Sharecount");
    for (QLabel *l : {Lab_OwnerTitle, Lab_OwnerEmail, Lab_Sharecount})
        owner->addWidget(l);
    owner->addStretch(1);
    main->addLayout(owner);
    Lab_Description = UserLibPlainLabel(Rect_Background, "Lab_Description");
    main->addWidget(Lab_Description);
    auto *bottom = new QHBoxLayout;
    Chk_LibShow = new QCheckBox(Rect_Background);
    Chk_LibShow->setObjectName(QStringLiteral("Chk_LibShow"));
    bottom->addWidget(Chk_LibShow);
    bottom->addStretch(1);
    Btn_Publish = new QPushButton(Rect_Background);
    Btn_Publish->setObjectName(QStringLiteral("Btn_Publish"));
    Btn_Publish->setStyleSheet(QStringLiteral("QPushButton { background: #EB4D3D; color: white; padding: 3px 14px; }"));
    Btn_Share = new QPushButton(Rect_Background);
    Btn_Share->setObjectName(QStringLiteral("Btn_Share"));
    bottom->addWidget(Btn_Publish);
    bottom->addWidget(Btn_Share);
    main->addLayout(bottom);

    connect(Btn_Sync, &QToolButton::clicked, this, [this] { Btn_SyncClick(); });
    connect(Btn_Publish, &QPushButton::clicked, this, [this] { Btn_PublishClick(); });
    connect(Btn_Delete, &QToolButton::clicked, this, [this] { Btn_DeleteClick(); });
    connect(Btn_Share, &QPushButton::clicked, this, [this] { Btn_ShareClick(); });
    connect(Btn_Edit, &QToolButton::clicked, this, [this] { Btn_EditClick(); });
    connect(Btn_Export, &QToolButton::clicked, this, [this] { Btn_ExportClick(); });
    // The toggled signal also fires when code sets the box, not only on a click, which is why
    // UpdateState raises FUpdating around its changes.
    connect(Chk_LibShow, &QCheckBox::toggled, this, [this] { Chk_LibShowChange(); });
}

// Binds the row to a library, or to none. The ID outlives the pointer and is what the callbacks
// search by.
void TFrame_UserLibItem::SetUserLib(TZorvUserLibAsset *ALib)
{
    FUserLib = ALib;
    FLibGuid = ALib ? ALib->Info().ID : QString();
    // Remembers the visibility the panel was last built with; Chk_LibShowChange compares against
    // it to see whether a rebuild is needed.
    FIsShow = ALib && ALib->Info().IsShow;
    UpdateInfo();
    UpdateState();
}

// Compares the owner's address with the current account exactly, including case. A row without a
// library is not the user's own.
bool TFrame_UserLibItem::IsMine() const
{
    return FUserLib && FUserLib->Info().OwnerEmail == FManager->CurrentEmail();
}

void TFrame_UserLibItem::UpdateInfo()
{
    if (!FUserLib)
        return;
    const TZorvUserLibInfo &info = FUserLib->Info();
    Lab_Name->setText(info.Name);
    Lab_Description->setText(info.Description);
    Lab_Sharecount->setText(QString(MessageTable[msgUserLibShareCount]).replace(QStringLiteral("%d"), QString::number(info.ShareCount)));
    Lab_OwnerEmail->setText(info.OwnerEmail);
    const QPixmap thumb(FUserLib->GetThumbFile());
    // An unreadable or absent thumbnail leaves the picture that is already shown.
    if (!thumb.isNull())
        Img_Thumb->setPixmap(thumb.scaled(90, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Btn_Delete->setToolTip(info.IsPublicLib ? MessageTable[msgUserLibRemovePublicLibs] : MessageTable[msgUserLibComRemove]);
    Btn_Share->setText(MessageTable[msgUserLibShareToUser]);
    Lab_OwnerTitle->setText(MessageTable[msgUserLibOwner]);
    Chk_LibShow->setText(MessageTable[msgUserLibShowUserLib]);
    Btn_Edit->setToolTip(MessageTable[msgUserLibEditUserLib]);
    Btn_Sync->setToolTip(MessageTable[msgUserLibSync]);
    Btn_Export->setToolTip(MessageTable[msgUserLibExportLib]);
}

// Switches both ways, since a row can be restored after a refresh. Turning grey off also clears
// the tooltip, so a caller that wants to explain the grey must set the tooltip after this call.
void TFrame_UserLibItem::SetGrey(bool AGrey)
{
    QFont f = Lab_Name->font();
    f.setStrikeOut(AGrey);
    Lab_Name->setFont(f);
    const QString grey = AGrey ? QStringLiteral("color: #CCCCCC;") : QString();
    Lab_Description->setStyleSheet(AGrey ? grey : QStringLiteral("color: #666666;"));
    for (QLabel *l : {Lab_OwnerTitle, Lab_OwnerEmail, Lab_Sharecount})
        l->setStyleSheet(AGrey ? grey : QStringLiteral("color: #666666;"));
    if (!AGrey)
        Lab_Name->setToolTip(QString());
}

// Later lines of the state table override earlier ones, as the table reads.
void TFrame_UserLibItem::UpdateState()
{
    if (!FUserLib)
        return;
    const TZorvUserLibInfo &info = FUserLib->Info();
    // setChecked below can emit toggled; without this flag Chk_LibShowChange would write to the
    // store and call UpdateState again from inside itself.
    FUpdating = true;
    for (QWidget *w : {static_cast<QWidget *>(Btn_Edit), static_cast<QWidget *>(Btn_Sync),
                       static_cast<QWidget *>(Btn_Export), static_cast<QWidget *>(Btn_Delete)})
        w->hide();
    Chk_LibShow->setChecked(info.IsShow);
    // Starts from the normal look, so that strike-out and tooltip from an earlier state do not
    // stay behind; the deleted cases below set them again.
    SetGrey(false);
    Img_IsPublic->hide();
    const auto show = [](std::initializer_list<QWidget *> AList, bool AVisible) {
        for (QWidget *w : AList)
            w->setVisible(AVisible);
    };
    // Another user's library: it can be shown and synced, but not edited, exported, published or
    // shared.
    if (!IsMine()) {
        show({Chk_LibShow, Btn_Sync, Lab_OwnerTitle, Lab_OwnerEmail}, true);
        show({Btn_Publish, Btn_Share, Btn_Export, Btn_Edit, Btn_Delete, Lab_Sharecount}, false);
        if (info.IsCloudDeleted) {
            show({Btn_Delete}, true);
            show({Chk_LibShow, Btn_Sync}, false);
            SetGrey(true);
            Lab_Name->setToolTip(info.IsPublicLib ? MessageTable[msgUserLibCloudDeleted]
                                                  : MessageTable[msgUserLibShareCanceled]);
        }
        // Comes after the deleted case on purpose: an added public library that is gone from the
        // cloud stays grey without checkbox and sync, yet has both the badge and the delete
        // button.
        if (info.IsAddPublicLib)
            show({Btn_Delete, Img_IsPublic}, true);
    } else {
        // The user's own library: starts with the full set of actions, which the following cases
        // cut down.
        show({Btn_Publish, Btn_Share, Btn_Export, Btn_Delete, Btn_Edit, Chk_LibShow}, true);
        show({Lab_OwnerTitle, Lab_OwnerEmail, Lab_Sharecount}, info.IsShared || info.IsCloudDeleted);
        // Publish and share exclude each other: an unshared library can only be published, a
        // shared one can be shared with further users.
        if (info.IsShared) {
            show({Btn_Share}, true);
            show({Btn_Publish}, false);
        } else {
            show({Btn_Publish}, true);
            show({Btn_Share}, false);
            Btn_Publish->setText(MessageTable[msgUserLibUpload]);
        }
        // With the content still to be downloaded, publishing, sharing, exporting and editing are
        // withdrawn.
        if (info.IsNeedDownlaod) {
            show({Btn_Sync, Btn_Delete}, true);
            show({Btn_Publish, Btn_Share, Btn_Export, Btn_Edit}, false);
        }
        if (info.IsCloudDeleted) {
            show({Btn_Delete}, true);
            show({Btn_Publish, Btn_Share, Btn_Sync, Btn_Export, Btn_Edit, Chk_LibShow}, false);
            SetGrey(true);
            Lab_Name->setToolTip(MessageTable[msgUserLibCloudDeleted]);
        }
        // As the last word on this button, it alone decides whether an owned library shows sync,
        // whatever the cases above have set.
        Btn_Sync->setVisible(info.IsShared);
    }
    FUpdating = false;
}

// Does nothing while no callback is set; the dialog assigns it only after SetUserLib.
void TFrame_UserLibItem::Shade(bool AOn) const
{
    if (FShowShade)
        FShowShade(AOn);
}

// Brings the library up to date with the cloud. The list stays covered until the callback or the
// catch block lowers the shade.
void TFrame_UserLibItem::Btn_SyncClick()
{
    if (!FUserLib)
        return;
    Shade(true);
    QPointer<TFrame_UserLibItem> self(this);
    const auto done = [self](const TUserLibSyncCallBackInfo &AInfo) {
        // The dialog may be closed before the answer comes; the guarded pointer is null then, and
        // nothing of the row is touched.
        if (!self)
            return;
        self->Shade(false);
        Toast(AInfo.Code != 0 ? AInfo.ServerMessage : MessageTable[msgUserLibSyncSucceedHint]);
        // Fetched again because the sync may have replaced or dropped the entry; with null the two
        // updates do nothing.
        self->FUserLib = self->FManager->UserLibGroup()->FindLib(self->FLibGuid);
        self->UpdateInfo();
        self->UpdateState();
    };
    try {
        const TZorvUserLibInfo &info = FUserLib->Info();
        TZorvUserLibSync *sync = FManager->UserLibSync();
        // The order matters: a missing download wins over local changes, so a library with both
        // flags is downloaded. Without either flag only the sync state is checked.
        if (info.IsNeedDownlaod)
            sync->DownloadUserLib(FLibGuid, info.LibID, done);
        else if (info.IsMotified)
            sync->SyncUserLib(FLibGuid, done);
        else
            sync->CheckSyncInfo(FLibGuid, done);
    } catch (...) {
        Shade(false);
        Toast(MessageTable[msgUserLibSyncFailedHint]);
    }
}

// Uploads the library. Once it counts as shared, UpdateState replaces the publish button with the
// share button.
void TFrame_UserLibItem::Btn_PublishClick()
{
    if (!FUserLib)
        return;
    Shade(true);
    QPointer<TFrame_UserLibItem> self(this);
    try {
        FManager->UserLibSync()->PublishUserLib(FLibGuid, [self](const TUserLibSyncCallBackInfo &AInfo) {
            if (!self)
                return;
            self->Shade(false);
            // An answer with an error code shows the service's own text; the fixed failure text
            // below is for a request that threw.
            Toast(AInfo.Code != 0 ? AInfo.ServerMessage : MessageTable[msgUserLibUploadSucceedHint]);
            self->UpdateInfo();
            self->UpdateState();
        });
    } catch (...) {
        Shade(false);
        Toast(MessageTable[msgUserLibUploadFailedHint]);
    }
}

// Finishes a cloud removal for both kinds of library. On an error the row stays and is refreshed;
// on success the row gives up its library and asks the dialog to remove it.
void TFrame_UserLibItem::RemovedFromCloud(int ACode, const QString &AMessage, bool AWasShown)
{
    Shade(false);
    if (ACode != 0) {
        Toast(AMessage);
        FUserLib = FManager->UserLibGroup()->FindLib(FLibGuid);
        UpdateState();
        return;
    }
    // Must come before FOnDelete, because DeleteItem checks this flag to decide on the rebuild. A
    // library that was not shown leaves the panel as it is.
    if (AWasShown && !FManager->IsNeedBuildLibrary())
        FManager->SetIsNeedBuildLibrary(true);
    FUserLib = nullptr; // the store may have dropped it
    // The name is read now rather than stored, since the dialog renumbers the rows after each
    // deletion.
    if (FOnDelete)
        FOnDelete(objectName());
}

void TFrame_UserLibItem::Btn_DeleteClick()
{
    if (!FUserLib)
        return;
    // A copy, not a reference: the values are still needed after the question has been answered,
    // when the entry may have changed.
    const TZorvUserLibInfo info = FUserLib->Info();
    const bool wasShown = info.IsShow;
    // True only for another user's public library. The user's own shared public library gives
    // false here but true for cloud, so it is asked about and removed as a published one.
    const bool cloudPublic = info.IsPublicLib && !IsMine() && info.IsShared;
    const bool cloud = info.IsShared;
    const QString question = cloudPublic ? MessageTable[msgUserLibRemovePublicLibQuery]
                             : cloud     ? MessageTable[msgUserLibRemovePublishLibHint]
                                         : MessageTable[msgUserLibRemoveUserLibQuery];
    TAlert::YesNo(question, MessageTable[msgPrompt]);
    // The answer is read from LastResult; anything but yes or OK leaves the library alone.
    if (TAlert::LastResult() != arYes && TAlert::LastResult() != arOk)
        return;
    if (cloudPublic || cloud) {
        Shade(true);
        QPointer<TFrame_UserLibItem> self(this);
        // Visibility is captured from before the removal, because afterwards the entry may no
        // longer be there to ask.
        const auto done = [self, wasShown](const TUserLibSyncCallBackInfo &AInfo) {
            if (self)
                self->RemovedFromCloud(AInfo.Code, AInfo.ServerMessage, wasShown);
        };
        try {
            if (cloudPublic)
                FManager->UserLibSync()->RemovePublicLib(FLibGuid, info.LibID, done);
            else
                FManager->UserLibSync()->RemoveUserLib(FLibGuid, info.LibID, done);
        } catch (...) {
            Shade(false);
            Toast(MessageTable[msgUserLibRemoveFailedHint]);
        }
        // The row is not removed yet; that happens in RemovedFromCloud once the service has
        // confirmed.
        return;
    }
    // A public library stays listed without its content; any other goes with its entry.
    if (!FManager->UserLibGroup()->RemoveLib(FUserLib, !info.IsPublicLib)) {
        Toast(MessageTable[msgUserLibRemoveFailedHint]);
        return;
    }
    // The entry may be gone after RemoveLib, so the pointer is dropped before anything else can
    // use it. As in RemovedFromCloud, the rebuild flag is set before the dialog is told.
    FUserLib = nullptr;
    if (wasShown)
        FManager->SetIsNeedBuildLibrary(true);
    if (FOnDelete)
        FOnDelete(objectName());
}

void TFrame_UserLibItem::Btn_ShareClick()
{
    if (!FUserLib || FIsShowShareDlg)
        return;
    // The share dialog keeps the event loop running, so this flag stops another click from opening
    // a second one.
    FIsShowShareDlg = true;
    const bool changed = ShowUserLibShareDlg(window(), FManager, FUserLib);
    FIsShowShareDlg = false;
    // Looked up whether or not anything was changed, since the pointer may have gone stale while
    // the dialog was open.
    FUserLib = FManager->UserLibGroup()->FindLib(FLibGuid);
    if (changed)
        UpdateInfo();
}

void TFrame_UserLibItem::Btn_EditClick()
{
    if (!FUserLib || FIsShowEditDlg)
        return;
    FIsShowEditDlg = true;
    TFrm_AddLibDlg dlg(this);
    dlg.SetUserLib(FUserLib);
    dlg.SetTitle(MessageTable[msgUserLibEditLibInfoTitle]);
    if (dlg.Btn_Yes)
        dlg.Btn_Yes->setText(MessageTable[msgOK]);
    // The && makes sure that EditLibInfo runs only after OK; if it reports failure, neither the
    // thumbnail nor the panel is touched.
    if (dlg.exec() == mrOk && FManager->UserLibGroup()->EditLibInfo(FLibGuid, dlg.GetLibName(),
                                                                    dlg.IsThumbModified(), dlg.GetLibDescription())) {
        // Searched again after the edit, so that the thumbnail goes to the path of the entry as it
        // is now.
        if (TZorvUserLibAsset *lib = FManager->UserLibGroup()->FindLib(FLibGuid)) {
            if (dlg.IsThumbModified())
                dlg.ThumbBitmap().save(lib->GetThumbFile(), "PNG");
            // A hidden library is not in the panel, so editing it needs no rebuild.
            if (lib->Info().IsShow)
                FManager->BuildLibrary(true, FLibGuid);
        }
    }
    FIsShowEditDlg = false;
    // Done after a cancel as well, so the row leaves this method with a current pointer either
    // way.
    FUserLib = FManager->UserLibGroup()->FindLib(FLibGuid);
    UpdateInfo();
}

void TFrame_UserLibItem::Btn_ExportClick()
{
    if (!FUserLib)
        return;
    const QString file = OnPickExportFile ? OnPickExportFile(window(), FUserLib->Info().Name) : QString();
    if (file.isEmpty())
        return;
    bool ok = false;
    // An exception and a false result end in the same failure message, so nothing escapes into the
    // click handler.
    try {
        ok = FManager->UserLibGroup()->ExportLib(FLibGuid, file);
    } catch (...) {
        ok = false;
    }
    Toast(ok ? MessageTable[msgExportCompleted] : MessageTable[msgExportFail]);
}

void TFrame_UserLibItem::Chk_LibShowChange()
{
    // Ignores changes made by UpdateState itself; only the user's own click goes further.
    if (FUpdating || !FUserLib)
        return;
    FManager->UserLibGroup()->ShowLib(FLibGuid, Chk_LibShow->isChecked());
    UpdateState();
    // Read back from the library instead of the checkbox: if the store did not take the change,
    // the value still equals FIsShow and no rebuild is flagged.
    const bool nowShown = FUserLib->Info().IsShow;
    if (!FManager->IsNeedBuildLibrary() && nowShown != FIsShow)
        FManager->SetIsNeedBuildLibrary(true);
    // Also true if an earlier change left the flag set. Ticking a hidden library goes from FIsShow
    // false to nowShown true, so the panel is built with this library's ID; unticking passes an
    // empty ID.
    if (FManager->IsNeedBuildLibrary()) {
        FManager->BuildLibrary(true, nowShown ? FLibGuid : QString());
        FIsShow = nowShown;
    }
}

// ---- the dialog -----------------------------------------------------------------------------------

TFrm_UserLibManagerDlg::TFrm_UserLibManagerDlg(QWidget *AOwner, TZorvUserLibManager *AManager)
    : TUserLibCloudDialog(AOwner), FManager(AManager), FUserLibGroup(AManager->UserLibGroup())
{
    setObjectName(QStringLiteral("Frm_UserLibManagerDlg"));
    const TLibListFrame frame = BuildLibListFrame("Lay_UserLibs", "Rect_Scroll", "ScrollBox_Libs");
    Lay_UserLibs = frame.Libs;
    ScrollBox_Libs = frame.Scroll;
    Lab_NoLibs = frame.NoLibs;
    Ani_Process = frame.Busy;
    Btn_Cancel = frame.Close;
    // The rows are placed one under another by hand (a deleted one lets the later ones move up).
    ScrollBox_Libs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows widget keeps the size given to it by InitUserLibs and DeleteItem; the scroll area
    // must not stretch it, as there is no layout to follow.
    ScrollBox_Libs->setWidgetResizable(false);
    Lay_Rows = new QWidget;
    Lay_Rows->setObjectName(QStringLiteral("Lay_Rows"));
    Lay_Rows->setAttribute(Qt::WA_StyledBackground);
    Lay_Rows->setStyleSheet(QStringLiteral("#Lay_Rows { background: white; }"));
    ScrollBox_Libs->setWidget(Lay_Rows);

    AddVeil(Lay_UserLibs);

    SetFormSize(550, 605);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, false);
    InitStringResource();
    // Lets ShowUserLibManagerDlg refuse a second dialog until the destructor clears the flag.
    FManager->SetIsShowManagerDlg(true);
}

TFrm_UserLibManagerDlg::~TFrm_UserLibManagerDlg()
{
    FManager->SetIsShowManagerDlg(false);
}

void TFrm_UserLibManagerDlg::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    if (!Lab_NoLibs)
        return;
    SetTitle(MessageTable[msgUserLibManageUserLibs]);
    Lab_NoLibs->setText(MessageTable[msgUserLibNoLibsHint]);
    Btn_Cancel->setText(MessageTable[msgClose]);
}

// Shows the busy indicator and loads the cloud list. An answer and an exception both end in
// finish, so the dialog always gets past the busy state in these two cases.
void TFrm_UserLibManagerDlg::DoShow()
{
    Ani_Process->show();
    Lay_UserLibs->hide();
    QPointer<TFrm_UserLibManagerDlg> self(this);
    const auto finish = [self] {
        if (!self)
            return;
        self->Ani_Process->hide();
        self->Lay_UserLibs->show();
        // Old rows must go first: InitUserLibs only resets the list and the counter, and leftover
        // widgets would share their names with the new ones.
        self->FreeRows();
        self->InitUserLibs();
        self->FReady = true;
    };
    try {
        // Any code: a failed list is not shown, the rows come from the store.
        FManager->UserLibSync()->GetAllCloudUserLibInfo(this, [finish](const TUserLibSyncCallBackInfo &) { finish(); });
    } catch (...) {
        finish();
    }
}

// Finds the rows by name, from the last to the first. A row already handed to deleteLater has a
// number outside this range and is left to the event loop.
void TFrm_UserLibManagerDlg::FreeRows()
{
    for (int n = FUserLibItemCount - 1; n >= 0; --n)
        if (QWidget *row = Lay_Rows->findChild<QWidget *>(QStringLiteral("Item_%1").arg(n), Qt::FindDirectChildrenOnly))
            delete row;
    FUserLibItemList.clear();
    FUserLibItemCount = 0;
}

void TFrm_UserLibManagerDlg::InitUserLibs()
{
    FUserLibItemCount = 0;
    FUserLibItemList.clear();
    Lay_Rows->setUpdatesEnabled(false);
    // Taken once for the whole list; the rows have no layout and will not follow a later change of
    // width.
    const int width = ScrollBox_Libs->viewport()->width();
    for (TZorvUserLibAsset *lib : FUserLibGroup->UserLibList()) {
        const TZorvUserLibInfo &info = lib->Info();
        // Leaves out public libraries that are merely on offer: not added, not downloaded and
        // owned by someone else. All four conditions are needed, so the user's own public library
        // is listed even before its download.
        if (info.IsPublicLib && !info.IsAddPublicLib && info.IsNeedDownlaod && info.OwnerEmail != FManager->CurrentEmail())
            continue;
        auto *row = new TFrame_UserLibItem(Lay_Rows, FManager);
        row->setObjectName(QStringLiteral("Item_%1").arg(FUserLibItemCount));
        row->SetUserLib(lib);
        row->FShowShade = [this](bool AOn) { ShowShade(AOn); };
        row->FOnDelete = [this](const QString &AName) { DeleteItem(AName); };
        // The third row, with number 2, starts at twice RowHeight; DeleteItem relies on this even
        // spacing.
        row->setGeometry(0, TFrame_UserLibItem::RowHeight * FUserLibItemCount, width, TFrame_UserLibItem::RowHeight);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        row->show();
        FUserLibItemList.append(row);
        ++FUserLibItemCount;
    }
    // Without a layout the container does not grow by itself, and the scroll range depends on its
    // size.
    Lay_Rows->resize(width, TFrame_UserLibItem::RowHeight * FUserLibItemCount);
    Lay_Rows->setUpdatesEnabled(true);
    ScrollBox_Libs->setVisible(FUserLibItemCount > 0);
    Lab_NoLibs->setVisible(FUserLibItemCount == 0);
}

// Takes out the row with the given name and closes the gap. List position, object name and place
// on screen must go on matching, because the next deletion finds its row by the number in the
// name.
void TFrm_UserLibManagerDlg::DeleteItem(const QString &AName)
{
    Toast(MessageTable[msgUserLibRemoveSucceedHint]);
    static const QRegularExpression number(QStringLiteral("^Item_(\\d+)$"));
    const QRegularExpressionMatch m = number.match(AName);
    if (!m.hasMatch())
        return;
    const int index = m.captured(1).toInt();
    // Also covers a number too large for an int, which toInt turns into 0, and an empty list,
    // where even 0 is out of range.
    if (index < 0 || index >= FUserLibItemList.size())
        return;
    Lay_Rows->setUpdatesEnabled(false);
    TFrame_UserLibItem *row = FUserLibItemList.takeAt(index);
    // Gives the leaving row a number that no remaining row has. With three rows and index 1
    // deleted, it becomes Item_3 while the old Item_2 becomes Item_1, so a search by name cannot
    // meet the wrong one.
    row->setObjectName(QStringLiteral("Item_%1").arg(FUserLibItemCount));
    row->hide();
    // This runs inside a call made by the row itself, so deleting it at once would return into a
    // destroyed object.
    row->deleteLater();
    --FUserLibItemCount;
    for (int i = index; i < FUserLibItemList.size(); ++i) {
        TFrame_UserLibItem *later = FUserLibItemList[i];
        later->setObjectName(QStringLiteral("Item_%1").arg(i));
        // Each later row moves up by exactly one row height, the space that has just become free.
        later->move(0, later->y() - later->height());
    }
    Lay_Rows->resize(Lay_Rows->width(), TFrame_UserLibItem::RowHeight * FUserLibItemCount);
    Lay_Rows->setUpdatesEnabled(true);
    if (FUserLibItemCount == 0) {
        ScrollBox_Libs->hide();
        Lab_NoLibs->show();
    }
    // The row has set this flag before calling if the removed library was shown in the panel.
    if (FManager->IsNeedBuildLibrary())
        FManager->BuildLibrary(true, QString());
}

// Runs the dialog unless there is no manager or one is already open.
void ShowUserLibManagerDlg(QWidget *AParent, TZorvUserLibManager *AManager)
{
    if (!AManager || AManager->IsShowManagerDlg())
        return;
    {
        TFrm_UserLibManagerDlg dlg(AParent, AManager);
        dlg.exec();
        // Returns from inside the block if nothing has changed. Otherwise the dialog is destroyed
        // at the closing brace, and the rebuild starts with its open flag cleared.
        if (!AManager->IsNeedBuildLibrary())
            return;
    }
    AManager->BuildLibrary(true, QString());
}
