/*
 * Two dialogs for sharing one library: the share dialog lists the accounts that have it and adds
 * or removes one at a time, and the recent-share dialog sends one share request per ticked
 * contact. Requests go through the manager's UserLibSync, and their callbacks hold a QPointer to
 * the dialog, so a reply that comes after it has closed is dropped. The share dialog keeps
 * FUserList and the rows of Lst_User in step, and lends FUserList to the recent-share dialog,
 * which leaves out the accounts already in it. SetUserLib must run before exec, because showing
 * the share dialog already asks for the list by the stored ids.
 */
#include "FormUserLibShareDlg.h"

#include <assets/UUserLibRecentContacts.h>
#include <assets/UZorvUserLib.h>
#include <assets/UZorvUserLibGroup.h>
#include <assets/UZorvUserLibSync.h>
#include <controls/UEntryLimits.h>
#include <controls/UPromptWindows.h>
#include <document/UEnterpriseFileManager.h>
#include <foundation/HalvikValidate.h>
#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fills the number into the translated text by replacing its %d, so a count of 3 puts "3" in that
// place. A translation without %d comes back unchanged.
QString ShareCountText(int ACount)
{
    return QString(MessageTable[msgUserLibShareCount]).replace(QStringLiteral("%d"), QString::number(ACount));
}

} // namespace

// ---- a shared account -----------------------------------------------------------------------------

TUserListItem::TUserListItem(QWidget *AParent) : QWidget(AParent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(10, 0, 10, 2);
    FLabEmail = UserLibPlainLabel(this, "FLabEmail");
    QFont f = FLabEmail->font();
    f.setPixelSize(12);
    FLabEmail->setFont(f);
    FLabDelete = UserLibPlainLabel(this, "FLabDelete");
    FLabDelete->setFixedWidth(60);
    FLabDelete->setAlignment(Qt::AlignCenter);
    f.setUnderline(true);
    FLabDelete->setFont(f);
    FLabDelete->setStyleSheet(QStringLiteral("color: #FF461F;"));
    FLabDelete->setCursor(Qt::PointingHandCursor);
    FLabDelete->setText(MessageTable[msgUserLibRemoveShareUser]);
    // A plain label has no clicked signal, so the row watches the label's mouse events itself in
    // eventFilter.
    FLabDelete->installEventFilter(this);
    lay->addWidget(FLabEmail, 1);
    lay->addWidget(FLabDelete);
    setStyleSheet(QStringLiteral("TUserListItem { border-bottom: 1px solid #E0E0E0; }"));
}

void TUserListItem::SetUserInfo(const TUserLibShareUserInfo &AInfo)
{
    FUserInfo = AInfo;
    FLabEmail->setText(AInfo.Email);
}

// Turns a left-button release on the delete label into a call of FOnDelteProc. While no handler is
// set, the event takes the normal path like every other one.
bool TUserListItem::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FLabDelete && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton && FOnDelteProc) {
        // The handler gets a copy, so its argument does not depend on this row, which a successful
        // removal takes out of the list.
        const TUserLibShareUserInfo info = FUserInfo;
        FOnDelteProc(info);
        return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// ---- the share dialog -----------------------------------------------------------------------------

TFrm_UserLibShareDlg::TFrm_UserLibShareDlg(QWidget *AOwner, TZorvUserLibManager *AManager)
    : TUserLibCloudDialog(AOwner), FManager(AManager)
{
    setObjectName(QStringLiteral("Frm_UserLibShareDlg"));
    QWidget *content = ContentArea();
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    Lay_Background = new QWidget(content);
    outer->addWidget(Lay_Background);
    auto *root = new QVBoxLayout(Lay_Background);
    root->setContentsMargins(24, 12, 24, 12);
    Lab_Name = UserLibPlainLabel(Lay_Background, "Lab_Name");
    QFont nameFont = Lab_Name->font();
    nameFont.setBold(true);
    Lab_Name->setFont(nameFont);
    Lab_ShareCount = UserLibPlainLabel(Lay_Background, "Lab_ShareCount");
    Lab_ShareCount->setStyleSheet(QStringLiteral("color: #666666;"));
    auto *top = new QHBoxLayout;
    top->addWidget(Lab_Name, 1);
    top->addWidget(Lab_ShareCount);
    root->addLayout(top);

    auto *input = new QHBoxLayout;
    Edt_UserEmail = new QLineEdit(Lay_Background);
    Edt_UserEmail->setObjectName(QStringLiteral("Edt_UserEmail"));
    LimitTextLength(Edt_UserEmail, 254);
    // The prompt is a child of the edit field and lies on top of its text area. It is transparent
    // for the mouse, since otherwise a click on it would not reach the field beneath.
    Lab_Prompt = UserLibPlainLabel(Edt_UserEmail, "Lab_Prompt");
    Lab_Prompt->setStyleSheet(QStringLiteral("color: #8C8C8C;"));
    Lab_Prompt->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_Prompt->move(6, 4);
    Btn_Add = new QToolButton(Lay_Background);
    Btn_Add->setObjectName(QStringLiteral("Btn_Add"));
    Btn_Add->setText(QStringLiteral("+"));
    Btn_Add->setCursor(Qt::PointingHandCursor);
    Btn_RecentAdd = new QToolButton(Lay_Background);
    Btn_RecentAdd->setObjectName(QStringLiteral("Btn_RecentAdd"));
    Btn_RecentAdd->setText(QStringLiteral("☰"));
    Btn_RecentAdd->setCursor(Qt::PointingHandCursor);
    input->addWidget(Edt_UserEmail, 1);
    input->addWidget(Btn_Add);
    input->addWidget(Btn_RecentAdd);
    root->addLayout(input);

    Lst_User = new QListWidget(Lay_Background);
    Lst_User->setObjectName(QStringLiteral("Lst_User"));
    Lst_User->setStyleSheet(QStringLiteral("QListWidget { background: white; border: 1px solid #999999; }"));
    root->addWidget(Lst_User, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Close = new QPushButton(Lay_Background);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    buttons->addWidget(Btn_Close);
    root->addLayout(buttons);

    AddVeil(Lay_Background);

    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Add, &QToolButton::clicked, this, [this] { Btn_AddClick(); });
    connect(Btn_RecentAdd, &QToolButton::clicked, this, [this] { Btn_RecentAddClick(); });
    // The test trims the text, so a field holding only three spaces still shows the prompt, just
    // as Btn_AddClick would treat it as empty.
    connect(Edt_UserEmail, &QLineEdit::textChanged, this,
            [this](const QString &AText) { Lab_Prompt->setVisible(AText.trimmed().isEmpty()); });

    SetFormSize(520, 560);
    // Escape is the one shortcut handed to the base dialog. Enter is handled in keyPressEvent,
    // where it adds the typed address instead of closing.
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, false);
    InitStringResource();
}

void TFrm_UserLibShareDlg::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    if (!Lab_Prompt)
        return;
    SetTitle(MessageTable[msgUserLibShareManager]);
    Btn_Close->setText(MessageTable[msgClose]);
    Lab_Prompt->setText(MessageTable[msgUserLibInputUserEmailPrompt]);
    // The prompt sits in no layout but was placed with move, so it has to be resized by hand
    // whenever its text changes.
    Lab_Prompt->adjustSize();
    Btn_Add->setToolTip(MessageTable[msgUserLibShareHint]);
    Btn_RecentAdd->setToolTip(MessageTable[msgUserLibRecentShare]);
}

// Takes the ids out of the library once, for use in all later requests; null clears them along
// with the name. The count shown here is the one stored with the library and stands until
// AskShareList has its answer and UpdateCount takes over.
void TFrm_UserLibShareDlg::SetUserLib(TZorvUserLibAsset *ALib)
{
    FUserLib = ALib;
    FLibGuid = ALib ? ALib->Info().ID : QString();
    FLibID = ALib ? ALib->Info().LibID : QString();
    Lab_Name->setText(ALib ? ALib->Info().Name : QString());
    Lab_ShareCount->setText(ShareCountText(ALib ? ALib->Info().ShareCount : 0));
}

// Null when the index is out of range, as QListWidget::item then returns null, or when the item
// carries no TUserListItem.
TUserListItem *TFrm_UserLibShareDlg::Row(int AIndex) const
{
    QListWidgetItem *item = Lst_User->item(AIndex);
    return item ? qobject_cast<TUserListItem *>(Lst_User->itemWidget(item)) : nullptr;
}

// Asks the cloud for the accounts and rebuilds the list from the reply. It runs when the dialog
// shows and again after the recent-share dialog has shared something. An error code or an
// exception shows the same toast and leaves the present rows as they are.
void TFrm_UserLibShareDlg::AskShareList()
{
    QPointer<TFrm_UserLibShareDlg> self(this);
    try {
        FManager->UserLibSync()->GetShareUserList(
            this, FLibGuid,
            [self](const TUserLibSyncCallBackInfo &AInfo) {
                if (!self)
                    return;
                if (AInfo.Code != 0) {
                    TToast::Show(MessageTable[msgUserLibGetShareUserListFailedHint]);
                    return;
                }
                // The list and the rows are emptied together and refilled in the same order, so
                // that the count, taken from FUserList, matches what is on screen.
                self->FUserList.clear();
                self->Lst_User->clear();
                for (const TUserLibShareUserInfo &u : AInfo.ShareUserList) {
                    self->FUserList.append(u);
                    self->AddRow(u);
                }
                self->UpdateCount();
            },
            FLibID);
    } catch (...) {
        TToast::Show(MessageTable[msgUserLibGetShareUserListFailedHint]);
    }
    Edt_UserEmail->setFocus();
}

void TFrm_UserLibShareDlg::AddRow(const TUserLibShareUserInfo &AInfo)
{
    // Creating the item with the list as parent appends it at once; setItemWidget below needs an
    // item that is already in the list.
    auto *item = new QListWidgetItem(Lst_User);
    auto *row = new TUserListItem(Lst_User);
    row->SetUserInfo(AInfo);
    row->FOnDelteProc = [this](const TUserLibShareUserInfo &AUser) { OnDeleteClick(AUser); };
    // The item has no text of its own to give it a height, so the hint sets the 32 pixels that the
    // row widget gets.
    item->setSizeHint(QSize(0, 32));
    Lst_User->setItemWidget(item, row);
}

// Counts FUserList and not the rows, so the list must be changed before this is called.
void TFrm_UserLibShareDlg::UpdateCount()
{
    Lab_ShareCount->setText(ShareCountText(int(FUserList.size())));
}

// Enter adds the typed address, but does nothing while Lay_Background is disabled. It is accepted
// in both cases, so the base dialog never sees it.
void TFrm_UserLibShareDlg::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        if (Lay_Background->isEnabled())
            Btn_AddClick();
        AEvent->accept();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// Shares with the typed address. An invalid one is turned down with a toast before the veil or the
// cloud is touched. The text is trimmed both for the check and for the request, so blanks around a
// pasted address do no harm.
void TFrm_UserLibShareDlg::Btn_AddClick()
{
    if (!IsValidEmail(Edt_UserEmail->text().trimmed())) {
        TToast::Show(MessageTable[msgUserLibInputUserEmailErrorHint]);
        return;
    }
    // The veil goes up before the request, because a reply delivered within the call itself would
    // otherwise lift it first and leave it lying afterwards.
    ShowShade(true);
    QPointer<TFrm_UserLibShareDlg> self(this);
    try {
        FManager->UserLibSync()->ShareUser(
            FLibGuid, FLibID,
            [self](const TUserLibSyncCallBackInfo &AInfo) {
                if (!self)
                    return;
                self->ShowShade(false);
                // Exactly one returned account counts as success here, not the reply's code. With
                // none or several, the server's message is shown and the typed address stays in
                // the field to be corrected.
                if (AInfo.ShareUserList.size() != 1) {
                    TToast::Show(AInfo.ServerMessage);
                    return;
                }
                self->Edt_UserEmail->clear();
                self->FUserList.append(AInfo.ShareUserList.first());
                self->AddRow(AInfo.ShareUserList.first());
                self->UpdateCount();
                self->FChanged = true;
                TToast::Show(MessageTable[msgUserLibAddShareUserSucceedHint]);
            },
            Edt_UserEmail->text().trimmed());
    } catch (...) {
        // When the call throws, the veil is lifted here, since this path does not wait for a reply
        // to do it.
        ShowShade(false);
        TToast::Show(MessageTable[msgUserLibAddShareUserFailedHint]);
    }
}

// Unshares one account, following the same course as Btn_AddClick: veil up, request, veil down in
// the reply or in the catch. The row goes only after the server has confirmed, so a refused
// removal leaves the list unchanged.
void TFrm_UserLibShareDlg::OnDeleteClick(const TUserLibShareUserInfo &AInfo)
{
    ShowShade(true);
    QPointer<TFrm_UserLibShareDlg> self(this);
    try {
        FManager->UserLibSync()->DeleteShareUser(
            FLibGuid, FLibID,
            [self](const TUserLibSyncCallBackInfo &AReply) {
                if (!self)
                    return;
                self->ShowShade(false);
                if (AReply.ShareUserList.size() != 1) {
                    TToast::Show(AReply.ServerMessage);
                    return;
                }
                // What to remove is looked up by the user id in the reply and not by a remembered
                // row number, as the list may have been rebuilt since the click.
                const QString id = AReply.ShareUserList.first().UserID;
                for (int i = self->Lst_User->count() - 1; i >= 0; --i) {
                    TUserListItem *row = self->Row(i);
                    if (!row || row->UserInfo().UserID != id)
                        continue;
                    for (int k = 0; k < self->FUserList.size(); ++k)
                        if (self->FUserList[k].UserID == id) {
                            self->FUserList.removeAt(k);
                            break;
                        }
                    // takeItem hands the item over to the caller, so it must be deleted here. The
                    // loop stops right after, as the indexes behind it have shifted.
                    delete self->Lst_User->takeItem(i);
                    break;
                }
                self->UpdateCount();
                self->FChanged = true;
                TToast::Show(MessageTable[msgUserLibRemoveShareUserSucceedHint]);
            },
            AInfo.UserID);
    } catch (...) {
        ShowShade(false);
        TToast::Show(MessageTable[msgUserLibRemoveShareUserFailedHint]);
    }
}

// Offers recent contacts in a nested modal dialog. Only mrOk, which that dialog gives once its
// requests have all succeeded, marks a change and fetches the list anew; the new accounts are not
// added by hand.
void TFrm_UserLibShareDlg::Btn_RecentAddClick()
{
    int result = mrCancel;
    {
        // The inner block destroys the dialog before AskShareList runs, as its FAllMemberInfo
        // points straight at FUserList, which the reply clears and refills.
        TFrm_UserLibRecentShareDlg dlg(this, FManager);
        dlg.SetUserLib(FUserLib);
        dlg.FAllMemberInfo = &FUserList;
        result = dlg.exec();
    }
    if (result == mrOk) {
        FChanged = true;
        AskShareList();
    }
    Edt_UserEmail->setFocus();
}

// ---- the recent-share dialog ----------------------------------------------------------------------

TUserLibMemberItem::TUserLibMemberItem(const TUserLibShareUserInfo &AInfo) : FMemberInfo(AInfo)
{
    setText(AInfo.Email);
    setFlags(Qt::ItemIsEnabled); // the row's click ticks it (the box alone would tick twice)
    // Setting a state is what makes the list draw a check box at all; an item without one shows
    // plain text.
    setCheckState(Qt::Unchecked);
    QString letter;
    const quint32 colour = GetAvatarLetterAndColor(AInfo.Email, letter);
    // The avatar travels in two roles: the colour as the decoration, the letter under UserRole for
    // whoever draws or reads the item.
    setData(Qt::DecorationRole, QColor::fromRgba(colour));
    setData(Qt::UserRole, letter);
}

TFrm_UserLibRecentShareDlg::TFrm_UserLibRecentShareDlg(QWidget *AOwner, TZorvUserLibManager *AManager)
    : TUserLibCloudDialog(AOwner), FManager(AManager)
{
    setObjectName(QStringLiteral("Frm_UserLibRecentShareDlg"));
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(20, 12, 20, 12);
    auto *rect = new QWidget(content);
    rect->setObjectName(QStringLiteral("Rectangle1"));
    rect->setAttribute(Qt::WA_StyledBackground);
    rect->setStyleSheet(QStringLiteral("#Rectangle1 { background: #FAFAFA; border: 1px solid #999999; }"));
    auto *inner = new QVBoxLayout(rect);
    Lst_Members = new QListWidget(rect);
    Lst_Members->setObjectName(QStringLiteral("Lst_Members"));
    Lst_Members->setFrameShape(QFrame::NoFrame);
    Txt_NoMember = UserLibPlainLabel(rect, "Txt_NoMember");
    Txt_NoMember->setAlignment(Qt::AlignCenter);
    Txt_NoMember->hide();
    inner->addWidget(Lst_Members, 1);
    inner->addWidget(Txt_NoMember);
    root->addWidget(rect, 1);
    auto *action = new QHBoxLayout;
    action->addStretch(1);
    Btn_Cancel = new QPushButton(content);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Add = new QPushButton(content);
    Btn_Add->setObjectName(QStringLiteral("Btn_Add"));
    Btn_Add->setStyleSheet(QStringLiteral("QPushButton { background: #EB4D3D; color: white; padding: 4px 16px; }"
                                          "QPushButton:disabled { background: #F5A69E; }"));
    Btn_Add->setEnabled(false);
    action->addWidget(Btn_Cancel);
    action->addWidget(Btn_Add);
    root->addLayout(action);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Add, &QPushButton::clicked, this, [this] { Btn_AddClick(); });
    // A click anywhere on the row ticks it, not only on its box.
    connect(Lst_Members, &QListWidget::itemClicked, this, [this](QListWidgetItem *AItem) {
        AItem->setCheckState(AItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        UpdateAddButton();
    });
    // This signal also comes when the state is set from code, so the button follows the ticks
    // whichever way they change.
    connect(Lst_Members, &QListWidget::itemChanged, this, [this] { UpdateAddButton(); });

    SetFormSize(400, 450);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, false);
    InitStringResource();
}

void TFrm_UserLibRecentShareDlg::InitStringResource()
{
    TFrm_Dialog::InitStringResource();
    if (!Btn_Add)
        return;
    SetTitle(MessageTable[msgUserLibRecentShare]);
    Btn_Cancel->setText(MessageTable[msgClose]);
    Btn_Add->setText(MessageTable[msgUserLibShareHint]);
    Txt_NoMember->setText(MessageTable[msgEnterpriseProjectNoContributorToAddHint]);
}

void TFrm_UserLibRecentShareDlg::SetUserLib(TZorvUserLibAsset *ALib)
{
    FLibGuid = ALib ? ALib->Info().ID : QString();
    FLibID = ALib ? ALib->Info().LibID : QString();
}

// Fetches the contacts each time the dialog shows. Without a contacts service the list is filled
// with nothing, which brings up the no-member text.
void TFrm_UserLibRecentShareDlg::DoShow()
{
    IUserLibRecentContacts *contacts = UserLibRecentContacts();
    if (!contacts) {
        FillMembers({});
        return;
    }
    QPointer<TFrm_UserLibRecentShareDlg> self(this);
    contacts->GetRecentContacts(
        this,
        [self](const QList<TUserLibRecentContact> &AList) {
            if (self)
                self->FillMembers(AList);
        },
        [](const QString &AMessage) { TToast::Show(AMessage); });
}

// Offers the contacts that can still be added: the current account and those in FAllMemberInfo are
// left out, with case ignored in the addresses. Of five contacts, one being the user and two
// already shared, two rows remain. The new rows start unticked, hence the disabled button.
void TFrm_UserLibRecentShareDlg::FillMembers(const QList<TUserLibRecentContact> &AContacts)
{
    Lst_Members->clear();
    const QString me = FManager->CurrentEmail();
    for (const TUserLibRecentContact &c : AContacts) {
        bool shared = c.Email.compare(me, Qt::CaseInsensitive) == 0;
        if (FAllMemberInfo)
            for (const TUserLibShareUserInfo &u : *FAllMemberInfo)
                shared = shared || u.Email.compare(c.Email, Qt::CaseInsensitive) == 0;
        if (!shared)
            Lst_Members->addItem(new TUserLibMemberItem({c.UserID, c.Email, QString()}));
    }
    Btn_Add->setEnabled(false);
    UpdateNoMemberHint();
}

void TFrm_UserLibRecentShareDlg::UpdateNoMemberHint()
{
    Txt_NoMember->setVisible(Lst_Members->count() == 0);
}

// Enabled as long as at least one row is ticked; an empty list therefore disables it.
void TFrm_UserLibRecentShareDlg::UpdateAddButton()
{
    bool any = false;
    for (int i = 0; i < Lst_Members->count(); ++i)
        any = any || Lst_Members->item(i)->checkState() == Qt::Checked;
    Btn_Add->setEnabled(any);
}

// Sends one request per ticked contact and closes with mrOk when FAddCount, the number still to
// succeed, reaches zero. With three ticked it goes 3, 2, 1, 0. If one of them fails, the count
// stops at 1 and the dialog stays open with that row still ticked; the next click counts afresh
// from the ticks.
void TFrm_UserLibRecentShareDlg::Btn_AddClick()
{
    QStringList emails;
    // The addresses are gathered before the first request goes out, because the replies take rows
    // from the list and would shift the indexes of a loop still running over it.
    for (int i = Lst_Members->count() - 1; i >= 0; --i)
        if (Lst_Members->item(i)->checkState() == Qt::Checked)
            emails << static_cast<TUserLibMemberItem *>(Lst_Members->item(i))->FMemberInfo.Email;
    FAddCount = int(emails.size());
    if (FAddCount == 0)
        return;
    // Keeps a second click from sending the same addresses again while replies are due; a failed
    // reply enables the button again through UpdateAddButton.
    Btn_Add->setEnabled(false);
    QPointer<TFrm_UserLibRecentShareDlg> self(this);
    const auto reply = [self](const TUserLibSyncCallBackInfo &AInfo) {
        if (!self)
            return;
        if (AInfo.Code != 0 || AInfo.ShareUserList.size() != 1) {
            TToast::Show(AInfo.ServerMessage);
            self->UpdateAddButton();
            return;
        }
        // The row is found by the address in the reply, as replies may come in any order and
        // earlier ones have moved the rows.
        const QString email = AInfo.ShareUserList.first().Email;
        for (int i = self->Lst_Members->count() - 1; i >= 0; --i)
            if (static_cast<TUserLibMemberItem *>(self->Lst_Members->item(i))->FMemberInfo.Email.compare(email, Qt::CaseInsensitive) == 0) {
                delete self->Lst_Members->takeItem(i);
                break;
            }
        --self->FAddCount;
        self->UpdateNoMemberHint();
        if (self->FAddCount == 0)
            self->done(mrOk);
    };
    for (const QString &email : emails)
        FManager->UserLibSync()->ShareUser(FLibGuid, FLibID, reply, email);
}

// Runs the dialog to its end and reports whether the shares changed. The close button ends it with
// mrCancel even after a successful share, so the answer rests on Changed and not on the result
// alone.
bool ShowUserLibShareDlg(QWidget *AParent, TZorvUserLibManager *AManager, TZorvUserLibAsset *ALib)
{
    TFrm_UserLibShareDlg dlg(AParent, AManager);
    dlg.SetUserLib(ALib);
    const int result = dlg.exec();
    return dlg.Changed() || result == mrOk;
}
