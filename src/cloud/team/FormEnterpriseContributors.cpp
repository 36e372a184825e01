/*
 * Lists the members of an enterprise project and lets its owner add and remove them. Both dialogs
 * fill their lists with TMemberItem rows, which a shared delegate paints from the rows' data
 * roles. The contributors dialog loads its list when first shown, so the project must be set
 * before that. An addition reloads the list from the service, while a removal first asks for the
 * page locks and then takes the member out locally. The dialog of recent accounts borrows the
 * first one's member list to leave out those already in it.
 */
#include "FormEnterpriseContributors.h"

#include "UTeamSync.h"
#include "UZorvEnterpriseSync.h"

#include <controls/UPromptWindows.h>
#include <document/UDocumentParams.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UTeamProjectHelper.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikValidate.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation_ui/UZorvHints.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// ---- member rows ------------------------------------------------------------------------

TMemberItem::TMemberItem(const TEnterpriseMemberInfo &AInfo)
    : QListWidgetItem(nullptr, ItemType)
    , FMemberInfo(AInfo)
    , FText(DisplayText(AInfo))
{
    // A member without a name still gets a letter: the e-mail's.
    FColor = GetAvatarLetterAndColor(AInfo.FName.trimmed().isEmpty() ? AInfo.FEmail : AInfo.FName, FLetter);
}

// A name of nothing but spaces counts as missing, and the e-mail stands alone. Otherwise the
// e-mail follows the name in full-width parentheses.
QString TMemberItem::DisplayText(const TEnterpriseMemberInfo &AInfo)
{
    if (AInfo.FName.trimmed().isEmpty())
        return AInfo.FEmail;
    return AInfo.FName + QChar(0xFF08) + AInfo.FEmail + QChar(0xFF09);
}

// The delegate sees a row only through these roles. The tooltip carries the whole text because
// paint may cut it short.
QVariant TMemberItem::data(int ARole) const
{
    switch (ARole) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return FText;
    case MemberColorRole: return FColor;
    case MemberLetterRole: return FLetter;
    // Derived from the text, so a row cannot claim a role tag without having a text for it.
    case MemberRoleVisibleRole: return !FRoleText.isEmpty();
    case MemberRoleTextRole: return FRoleText;
    case MemberCheckVisibleRole: return FCheckVisible;
    case MemberCheckedRole: return FChecked;
    default: return QListWidgetItem::data(ARole);
    }
}

// The state bypasses the item's own setData, so the view is not told of the change and the row's
// repaint is requested here. An item not yet in a list has nothing to repaint.
void TMemberItem::SetChecked(bool AValue)
{
    if (FChecked == AValue)
        return;
    FChecked = AValue;
    if (QListWidget *list = listWidget())
        list->viewport()->update(list->visualItemRect(this));
}

// ---- the painter ------------------------------------------------------------------------

namespace {

constexpr int Padding = 12;
constexpr int CheckSide = 16;
constexpr int AvatarSide = 28;

} // namespace

// QRect::center rounds down for an even height, and the 1 makes up for it. In a row 40 high
// starting at 0 the centre is 19, so the box starts at 19 - 8 + 1 = 12 and leaves 12 above and
// below.
QRect TMemberItemDelegate::CheckRect(const QRect &ARow)
{
    return QRect(ARow.left() + Padding, ARow.center().y() - CheckSide / 2 + 1, CheckSide, CheckSide);
}

// Starts at 12 from the row's left edge without a check box, and at 12 + 16 + 10 = 38 with one.
QRect TMemberItemDelegate::AvatarRect(const QRect &ARow, bool ACheckVisible)
{
    const int left = ARow.left() + Padding + (ACheckVisible ? CheckSide + 10 : 0);
    return QRect(left, ARow.center().y() - AvatarSide / 2 + 1, AvatarSide, AvatarSide);
}

// The tag grows with its text: 8 on each side and 2 above and below. AMetrics must belong to the
// font that draws the text, or it will not fit. A text 30 wide gives a tag 46 wide.
QRect TMemberItemDelegate::RoleRect(const QRect &ARow, const QFontMetrics &AMetrics, const QString &ARoleText)
{
    const int w = AMetrics.horizontalAdvance(ARoleText) + 16;
    const int h = AMetrics.height() + 4;
    return QRect(ARow.right() - Padding - w, ARow.center().y() - h / 2 + 1, w, h);
}

// The width falls back to 200 when the view passes none. The height is the same for each row,
// which the list's uniform item sizes rely on.
QSize TMemberItemDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &) const
{
    return QSize(AOption.rect.width() > 0 ? AOption.rect.width() : 200, RowHeight);
}

void TMemberItemDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                const QModelIndex &AIndex) const
{
    const QRect row = AOption.rect;
    // The view uses one painter for its rows, so pen, brush and font must be restored at the end.
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing, true);
    const bool selected = AOption.state.testFlag(QStyle::State_Selected);
    const bool hovered = AOption.state.testFlag(QStyle::State_MouseOver);
    // Selection wins over hovering when a row is both.
    if (selected)
        APainter->fillRect(row, QColor(0xFFE6F2FFu));
    else if (hovered)
        APainter->fillRect(row, QColor(0xFFF5F7FAu));
    APainter->setPen(QColor(0xFFEDEDEDu));
    APainter->drawLine(row.bottomLeft(), row.bottomRight());

    // check
    const bool checkVisible = AIndex.data(MemberCheckVisibleRole).toBool();
    // The box is only painted and is no widget of its own, so it takes no clicks. The dialog
    // toggles the row when the row is clicked.
    if (checkVisible) {
        QStyleOptionButton box;
        box.rect = CheckRect(row);
        box.state = QStyle::State_Enabled |
                    (AIndex.data(MemberCheckedRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        const QWidget *w = AOption.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, APainter, w);
    }

    // colortag and indextag
    const QRect avatar = AvatarRect(row, checkVisible);
    APainter->setPen(Qt::NoPen);
    // fromRgba keeps the alpha value, which the QColor constructor taking a QRgb ignores.
    APainter->setBrush(QColor::fromRgba(AIndex.data(MemberColorRole).toUInt()));
    APainter->drawEllipse(avatar);
    QFont letterFont = AOption.font;
    letterFont.setBold(true);
    APainter->setFont(letterFont);
    APainter->setPen(Qt::white);
    APainter->drawText(avatar, Qt::AlignCenter, AIndex.data(MemberLetterRole).toString());

    // role
    int textRight = row.right() - Padding;
    // Back from the bold letter font, so that the role and the name are drawn with the same font
    // they are measured with.
    APainter->setFont(AOption.font);
    const QFontMetrics metrics(AOption.font);
    if (AIndex.data(MemberRoleVisibleRole).toBool()) {
        const QString role = AIndex.data(MemberRoleTextRole).toString();
        const QRect tag = RoleRect(row, metrics, role);
        APainter->setPen(Qt::NoPen);
        APainter->setBrush(QColor(0xFFFFF3E0u));
        APainter->drawRoundedRect(tag, 3, 3);
        APainter->setPen(QColor(0xFFF08C00u));
        APainter->drawText(tag, Qt::AlignCenter, role);
        // The name must end 8 before the tag instead of at the row's padding.
        textRight = tag.left() - 8;
    }

    // text
    const QRect text(avatar.right() + 10, row.top(), std::max(0, textRight - avatar.right() - 10), row.height());
    // In a row from 0 to 519 with a check box and no role, the avatar ends at 65, so the text
    // starts at 75 and is 507 - 65 - 10 = 432 wide. The lower bound of 0 keeps a narrow row from
    // giving a negative width.
    APainter->setPen(QColor(0xFF333333u));
    APainter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       metrics.elidedText(AIndex.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    APainter->restore();
}

// Both dialogs cast the rows of this list to TMemberItem without a check, so nothing else may be
// added to it.
QListWidget *CreateMemberList(QWidget *AParent)
{
    auto *list = new QListWidget(AParent);
    // setItemDelegate takes no ownership; the delegate is freed as a child of the list.
    list->setItemDelegate(new TMemberItemDelegate(list));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMouseTracking(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListWidget { background: white; border: 1px solid #E4E4E4; }"));
    return list;
}

// ---- the contributors dialog ------------------------------------------------------------

namespace {

QToolButton *IconButton(QWidget *AParent, const char *AName, QStyle::StandardPixmap AIcon)
{
    auto *b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setIcon(AParent->style()->standardIcon(AIcon));
    b->setAutoRaise(true);
    b->setFixedSize(30, 30);
    return b;
}

QPushButton *PlainButton(QWidget *AParent, const char *AName)
{
    auto *b = new QPushButton(AParent);
    b->setObjectName(QLatin1String(AName));
    // An auto-default button would take Enter in a dialog as a click on itself, while Enter here
    // is meant to invite the typed address.
    b->setAutoDefault(false);
    b->setFixedSize(90, 30);
    return b;
}

bool IsEnterKey(const QKeyEvent *AEvent)
{
    return AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
}

} // namespace

TFrm_EnterpriseContributorsDlg::TFrm_EnterpriseContributorsDlg(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseContributorsDlg"));
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(20, 12, 20, 14);
    root->setSpacing(10);

    Lay_Input = new QWidget(content);
    Lay_Input->setObjectName(QStringLiteral("Lay_Input"));
    auto *input = new QHBoxLayout(Lay_Input);
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(6);
    Edt_UserEmail = new QLineEdit(Lay_Input);
    Edt_UserEmail->setObjectName(QStringLiteral("Edt_UserEmail"));
    Edt_UserEmail->setFixedHeight(30);
    // The placeholder lies over the edit and lets clicks through to it.
    Lab_Prompt = new QLabel(Edt_UserEmail);
    Lab_Prompt->setObjectName(QStringLiteral("Lab_Prompt"));
    Lab_Prompt->setAttribute(Qt::WA_TransparentForMouseEvents);
    Lab_Prompt->setStyleSheet(QStringLiteral("color: #A0A0A0;"));
    Lab_Prompt->move(7, 6);
    Btn_Add = IconButton(Lay_Input, "Btn_Add", QStyle::SP_FileDialogNewFolder);
    Btn_RecentAdd = IconButton(Lay_Input, "Btn_RecentAdd", QStyle::SP_FileDialogDetailedView);
    input->addWidget(Edt_UserEmail, 1);
    input->addWidget(Btn_Add);
    input->addWidget(Btn_RecentAdd);

    Txt_ProjectInfo = new QLabel(content);
    Txt_ProjectInfo->setObjectName(QStringLiteral("Txt_ProjectInfo"));
    // Keeps the label from reading markup in the text as formatting.
    Txt_ProjectInfo->setTextFormat(Qt::PlainText);
    Lst_Members = CreateMemberList(content);
    Lst_Members->setObjectName(QStringLiteral("Lst_Members"));

    auto *bottom = new QHBoxLayout;
    Lay_Action = new QWidget(content);
    Lay_Action->setObjectName(QStringLiteral("Lay_Action"));
    auto *action = new QHBoxLayout(Lay_Action);
    action->setContentsMargins(0, 0, 0, 0);
    Btn_Remove = PlainButton(Lay_Action, "Btn_Remove");
    action->addWidget(Btn_Remove);
    // Sits outside Lay_Action, so it stays when SetProjectInfo hides the owner's controls.
    Btn_Close = PlainButton(content, "Btn_Close");
    bottom->addWidget(Lay_Action);
    bottom->addStretch(1);
    bottom->addWidget(Btn_Close);

    root->addWidget(Lay_Input);
    root->addWidget(Txt_ProjectInfo);
    root->addWidget(Lst_Members, 1);
    root->addLayout(bottom);

    Btn_Remove->setEnabled(false);
    connect(Lst_Members, &QListWidget::itemSelectionChanged, this, [this] { Lst_MembersChange(); });
    connect(Edt_UserEmail, &QLineEdit::textChanged, this, [this] { Edt_UserEmailChangeTracking(); });
    connect(Btn_Add, &QToolButton::clicked, this, [this] { Btn_AddClick(); });
    connect(Btn_RecentAdd, &QToolButton::clicked, this, [this] { Btn_RecentAddClick(); });
    connect(Btn_Remove, &QPushButton::clicked, this, [this] { Btn_RemoveClick(); });
    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });

    SetFormSize(520, 540);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    // Runs once the widgets exist. The two calls after it bring the prompt and the count in line
    // with an empty entry and an empty list.
    InitStringResource();
    Edt_UserEmailChangeTracking();
    UpdateMemberCount();
}

TFrm_EnterpriseContributorsDlg::~TFrm_EnterpriseContributorsDlg() = default;

void TFrm_EnterpriseContributorsDlg::InitStringResource()
{
    // Covers a call that comes before the constructor has created the buttons.
    if (!Btn_Remove)
        return;
    Btn_Remove->setText(MessageTable[msgEnterpriseProjectContributorsRemove]);
    Btn_Close->setText(MessageTable[msgClose]);
    Lab_Prompt->setText(MessageTable[msgEnterpriseProjectContributorsInputUserEmailPrompt]);
    // The label lies in no layout, so it must be resized by hand whenever its text changes.
    Lab_Prompt->adjustSize();
    GetHintManager()->SetHint(Btn_Add, MessageTable[msgEnterpriseProjectContributorsAdd]);
    GetHintManager()->SetHint(Btn_RecentAdd, MessageTable[msgEnterpriseProjectContributorsRecentAdd]);
    // The title needs the project, which is why SetProjectInfo calls this method again.
    if (FProjectInfo)
        SetTitle(FormatMsg(msgEnterpriseProjectContributorsTitle, {FProjectInfo->Title}));
}

// Keeps the pointer and no copy, so the project must outlive its use here. Adding and removing are
// shown only to the project's owner; with a null project both are hidden.
void TFrm_EnterpriseContributorsDlg::SetProjectInfo(TProjectInfo *Value)
{
    FProjectInfo = Value;
    const bool mine = Value && Value->IsMine;
    Lay_Action->setVisible(mine);
    Lay_Input->setVisible(mine);
    InitStringResource();
}

void TFrm_EnterpriseContributorsDlg::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    // A dialog hidden and shown again gets another show event, but the list is requested only the
    // first time.
    if (FShown)
        return;
    FShown = true;
    DoGetContributors();
}

// Serves both the first load and the reload after an addition. A failure shows its message and
// leaves the present list as it is.
void TFrm_EnterpriseContributorsDlg::DoGetContributors()
{
    if (!FProjectInfo)
        return;
    // The request goes with the dialog: nothing answers into a freed one.
    Enterprise::TSyncManager().GetContributorsInfo(
        this, FProjectInfo->ID, [](const QString &AMessage) { TAlert::Ok(FormatMsg(msgTeamMembersNotListed, {AMessage})); },
        [this](const QList<TEnterpriseMemberInfo> *AList) { ShowContributors(AList); });
}

// Replaces the rows, FMemberList and, when a document is open, its member list, so that the three
// agree. A null AList counts as empty.
void TFrm_EnterpriseContributorsDlg::ShowContributors(const QList<TEnterpriseMemberInfo> *AList)
{
    // Static, so that the reference below has something lasting to bind to when AList is null, and
    // no list is copied.
    static const QList<TEnterpriseMemberInfo> None;
    const QList<TEnterpriseMemberInfo> &list = AList ? *AList : None;
    // A reply without member list empties the dialog but not what the document knows.
    if (AList && FProjectManager && FProjectManager->Document())
        FProjectManager->Document()->EnterpriseParams().MemberList = *AList;
    Btn_Remove->setEnabled(false);
    // Deletes the row objects too, so no TMemberItem pointer may be kept across a reload.
    Lst_Members->clear();
    FMemberList = list;
    const QString creator = MessageTable[msgEnterpriseProjectContributorsAuthor];
    for (const TEnterpriseMemberInfo &member : list) {
        auto *item = new TMemberItem(member);
        if (member.FRole == QLatin1String("owner"))
            item->SetRoleText(creator);
        Lst_Members->addItem(item);
    }
    UpdateMemberCount();
    Edt_UserEmail->clear();
    // The entry row is hidden for those who do not own the project, and a hidden edit should not
    // be given the focus.
    if (Lay_Input->isVisible())
        Edt_UserEmail->setFocus();
}

// Counts FMemberList and not the rows, so whoever removes a row must remove the entry as well
// before calling this.
void TFrm_EnterpriseContributorsDlg::UpdateMemberCount()
{
    Txt_ProjectInfo->setText(FormatMsg(msgEnterpriseProjectContributorsMemberHint, {int(FMemberList.size())}));
}

// Runs on each change of selection, and is also called directly after a lock query or a removal to
// work out the button's state anew.
void TFrm_EnterpriseContributorsDlg::Lst_MembersChange()
{
    const QList<QListWidgetItem *> selected = Lst_Members->selectedItems();
    // Nobody removes himself.
    Btn_Remove->setEnabled(!selected.isEmpty() && static_cast<TMemberItem *>(selected.first())->MemberInfo().FEmail !=
                                                      CurrentAccountUser().Email);
}

void TFrm_EnterpriseContributorsDlg::Edt_UserEmailChangeTracking()
{
    Lab_Prompt->setVisible(Edt_UserEmail->text().isEmpty());
}

bool TFrm_EnterpriseContributorsDlg::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Enter released anywhere in the dialog invites the typed address (the edit keeps its
    // releases, so they are taken here); only the owner has the row.
    if (AEvent->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(AEvent);
        auto *widget = qobject_cast<QWidget *>(AWatched);
        // The window test leaves out widgets of other windows, such as the dialog of recent
        // accounts opened from here. Releases from auto-repeat are skipped, so holding the key
        // down invites only once.
        if (IsEnterKey(key) && !key->isAutoRepeat() && widget && widget->window() == this && Lay_Input->isVisible() &&
            FProjectInfo) {
            Btn_AddClick();
            return true;
        }
    }
    return TFrm_Dialog::eventFilter(AWatched, AEvent);
}

// Checks the form of the address first, so an entry that is plainly no address costs no request
// and stays in the edit to be corrected.
void TFrm_EnterpriseContributorsDlg::Btn_AddClick()
{
    if (!FProjectInfo)
        return;
    const QString email = Edt_UserEmail->text();
    if (!IsValidEmail(email)) {
        TToast::Show(MessageTable[msgEnterpriseProjectContributorsInputUserEmailErrorHint]);
        return;
    }
    // Catches only what is thrown while the request is being started. A later refusal comes
    // through the failure callback.
    try {
        // Sent as typed: the service decides what it accepts.
        Enterprise::TSyncManager().AddProjectContributor(
            this, FProjectInfo->ID, [](const QString &AMessage) { TAlert::Ok(FormatMsg(msgTeamMemberNotAdded, {AMessage})); },
            [this](const QString &AEmail) {
                // An empty address in the answer causes no reload, and the typed text stays.
                // Otherwise the reload shows the new member and clears the edit.
                if (!AEmail.isEmpty())
                    DoGetContributors();
            },
            email);
    } catch (const std::exception &) {
        TAlert::Ok(MessageTable[msgEnterpriseProjectContributorsAddUserFailedHint]);
    }
}

// Only prepares the removal: it asks the service for the page locks, and the answer leads to
// AskAndRemove, which puts the question and sends the request.
void TFrm_EnterpriseContributorsDlg::Btn_RemoveClick()
{
    const QList<QListWidgetItem *> selected = Lst_Members->selectedItems();
    if (selected.isEmpty() || !FProjectInfo)
        return;
    // A copy, because a reload could delete the row while the answer is awaited.
    const TEnterpriseMemberInfo member = static_cast<TMemberItem *>(selected.first())->MemberInfo();
    // The question names the pages he is editing: what he has not synced there is lost to
    // the project with him. The service's lock list says which they are now.
    Btn_Remove->setEnabled(false);
    const QPointer<TFrm_EnterpriseContributorsDlg> self(this);
    TZorvEnterpriseSync().GetPagesLockInfo(
        this, FProjectInfo->ID,
        [self, member](const QList<TEnterprisePageLockInfo> *AList, const TEnterpriseCallBackInfo &AInfo) {
            if (!self)
                return;
            // The selection may have changed in the meantime, so the button follows the present
            // one instead of simply being enabled again.
            self->Lst_MembersChange();
            if (AList && AInfo.Code == 0) {
                // The answer covers the locks of the whole project; only those whose user ID is
                // this member's count for the question.
                QList<TEnterprisePageLockInfo> held;
                for (const TEnterprisePageLockInfo &l : *AList)
                    if (qint64(l.UserID) == member.FID)
                        held.append(l);
                self->AskAndRemove(member, self->HeldPagesText(held), QString());
            } else {
                // A failed lock query does not prevent the removal; the service's message goes
                // into the question instead of the pages.
                self->AskAndRemove(member, QString(), AInfo.ServerMessage);
            }
        });
}

// Gives the titles only when each held page is found in the open project. If two of three are
// found, the text is the count 3 and not two titles, so the question does not understate what is
// held.
QString TFrm_EnterpriseContributorsDlg::HeldPagesText(const QList<TEnterprisePageLockInfo> &AHeld) const
{
    if (AHeld.isEmpty())
        return {};
    // Titles when the project is the one open here; a count otherwise.
    TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    // Stays null unless the open document's SyncID is this project's ID, so pages are not looked
    // up in some other project.
    TZorvAbstractNode *main = doc && FProjectInfo && doc->EnterpriseParams().SyncID == FProjectInfo->ID
                                  ? doc->GetMainModule()
                                  : nullptr;
    QStringList titles;
    for (const TEnterprisePageLockInfo &l : AHeld)
        if (TZorvAbstractNode *n = main ? main->FindNodeByID(l.PageID) : nullptr)
            titles.append(QStringLiteral("\u201C%1\u201D").arg(n->Title()));
    if (titles.size() == AHeld.size())
        return titles.join(QStringLiteral(", "));
    return FormatMsg(msgEnterpriseProjectContributorsHeldPageCount, {int(AHeld.size())});
}

// Puts the question that fits what is known: locks unknown, pages held, or neither. Only a yes
// sends the request, and the member leaves the list only when the service has answered.
void TFrm_EnterpriseContributorsDlg::AskAndRemove(const TEnterpriseMemberInfo &AMember, const QString &AHeldPages,
                                                  const QString &ALocksUnknown)
{
    const QString email = AMember.FEmail;
    const QString who = AMember.FName.isEmpty() ? email : AMember.FName + QStringLiteral(" (") + email + QLatin1Char(')');
    // Taking someone off a team is not undone by a click: the user says so first.
    const QPointer<TFrm_EnterpriseContributorsDlg> self(this);
    if (!ALocksUnknown.isEmpty())
        TAlert::YesNo(FormatMsg(msgEnterpriseProjectContributorsRemoveLocksUnknownQuery, {who, ALocksUnknown}));
    else if (!AHeldPages.isEmpty())
        TAlert::YesNo(FormatMsg(msgEnterpriseProjectContributorsRemoveHoldingQuery, {who, AHeldPages}));
    else
        TAlert::YesNo(FormatMsg(msgEnterpriseProjectContributorsRemoveQuery, {who}));
    // The dialog or its project may be gone by the time the question is answered, so self is
    // tested before any member is touched.
    if (!self || TAlert::LastResult() != arYes || !FProjectInfo)
        return;
    Enterprise::TSyncManager().RemoveProjectContributor(
        this, FProjectInfo->ID, [](const QString &AMessage) { TAlert::Ok(FormatMsg(msgTeamMemberNotRemoved, {AMessage})); },
        [this](const QString &AEmail) {
            for (int row = Lst_Members->count() - 1; row >= 0; --row)
                if (static_cast<TMemberItem *>(Lst_Members->item(row))->MemberInfo().FEmail == AEmail) {
                    // takeItem hands the row over to the caller, so it must be deleted here.
                    delete Lst_Members->takeItem(row);
                    break;
                }
            // FMemberList is kept in step with the rows, since the count and the dialog of recent
            // accounts both read it.
            for (int i = 0; i < FMemberList.size(); ++i)
                if (FMemberList.at(i).FEmail == AEmail) {
                    FMemberList.removeAt(i);
                    break;
                }
            UpdateMemberCount();
            // Removing the row may have moved the selection to another member or to none.
            Lst_MembersChange();
            // His locks went with him: the open project shows his pages free again.
            if (FProjectManager && FProjectManager->Document() && FProjectInfo &&
                FProjectManager->Document()->EnterpriseParams().SyncID == FProjectInfo->ID)
                if (ITeamProjectHelper *helper = FProjectManager->TeamHelper())
                    helper->EnterpriseGetPagesLockInfo(nullptr);
        },
        email);
}

void TFrm_EnterpriseContributorsDlg::Btn_RecentAddClick()
{
    if (!FProjectInfo)
        return;
    // The dialog lives on the stack and runs modally, so the pointer to FMemberList is needed only
    // while this call lasts.
    TFrm_EnterpriseAddContributorDlg dialog(this);
    dialog.FProjectID = FProjectInfo->ID;
    dialog.FAllMemberInfo = &FMemberList;
    const int result = dialog.exec();
    // mrOk comes only after each requested address was added; the reload then fetches the new
    // members from the service.
    if (result == mrOk)
        DoGetContributors();
}

// ---- the recently added accounts --------------------------------------------------------

TFrm_EnterpriseAddContributorDlg::TFrm_EnterpriseAddContributorDlg(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    setObjectName(QStringLiteral("Frm_EnterpriseAddContributorDlg"));
    QWidget *content = ContentArea();
    auto *root = new QVBoxLayout(content);
    root->setContentsMargins(20, 12, 20, 14);
    root->setSpacing(10);
    auto *stack = new QWidget(content);
    auto *stackLayout = new QGridLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    Lst_Members = CreateMemberList(stack);
    Lst_Members->setObjectName(QStringLiteral("Lst_Members"));
    // Rows here are checked by a click and not selected, so several can be added together.
    Lst_Members->setSelectionMode(QAbstractItemView::NoSelection);
    Txt_NoMember = new QLabel(stack);
    Txt_NoMember->setObjectName(QStringLiteral("Txt_NoMember"));
    Txt_NoMember->setAlignment(Qt::AlignCenter);
    Txt_NoMember->setWordWrap(true);
    Txt_NoMember->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both widgets share one grid cell, so the hint lies over the empty list instead of taking
    // space beside it.
    stackLayout->addWidget(Lst_Members, 0, 0);
    stackLayout->addWidget(Txt_NoMember, 0, 0);

    auto *bottom = new QHBoxLayout;
    Btn_Add = PlainButton(content, "Btn_Add");
    Btn_Cancel = PlainButton(content, "Btn_Cancel");
    bottom->addStretch(1);
    bottom->addWidget(Btn_Add);
    bottom->addWidget(Btn_Cancel);
    root->addWidget(stack, 1);
    root->addLayout(bottom);

    Btn_Add->setEnabled(false);
    connect(Lst_Members, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *AItem) { Lst_MembersItemClick(static_cast<TMemberItem *>(AItem)); });
    connect(Btn_Add, &QPushButton::clicked, this, [this] { Btn_AddClick(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    SetFormSize(460, 460);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    InitStringResource();
    // Hidden until the answer is in, so the dialog does not claim there is nobody to add while it
    // is still loading.
    Txt_NoMember->hide();
}

void TFrm_EnterpriseAddContributorDlg::InitStringResource()
{
    if (!Btn_Add)
        return;
    SetTitle(MessageTable[msgEnterpriseProjectAddContributorTitle]);
    Btn_Cancel->setText(MessageTable[msgClose]);
    Btn_Add->setText(MessageTable[msgEnterpriseProjectAddContributorAdd]);
    Txt_NoMember->setText(MessageTable[msgEnterpriseProjectNoContributorToAddHint]);
}

void TFrm_EnterpriseAddContributorDlg::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    // This request takes its success callback first, the reverse of GetContributorsInfo and
    // AddProjectContributor.
    Enterprise::TSyncManager().GetRecentAddContributorsInfo(
        this, [this](const QList<TEnterpriseMemberInfo> *AList) { FillMembers(AList); },
        [](const QString &AMessage) { TAlert::Ok(FormatMsg(msgTeamRecentMembersNotListed, {AMessage})); });
}

TMemberItem *TFrm_EnterpriseAddContributorDlg::Item(int ARow) const
{
    return static_cast<TMemberItem *>(Lst_Members->item(ARow));
}

// Offers only accounts that are not yet members. A null list, or one whose accounts are all
// members already, leaves no rows and brings up the hint.
void TFrm_EnterpriseAddContributorDlg::FillMembers(const QList<TEnterpriseMemberInfo> *AList)
{
    Lst_Members->clear();
    if (AList)
        for (const TEnterpriseMemberInfo &member : *AList) {
            // Accounts are matched by exact e-mail text, so a difference in case makes two
            // accounts. Without FAllMemberInfo nothing is left out.
            const bool already = FAllMemberInfo &&
                                 std::any_of(FAllMemberInfo->cbegin(), FAllMemberInfo->cend(),
                                             [&](const TEnterpriseMemberInfo &AOld) { return AOld.FEmail == member.FEmail; });
            if (already)
                continue;
            auto *item = new TMemberItem(member);
            item->SetCheckVisible(true);
            Lst_Members->addItem(item);
        }
    Btn_Add->setEnabled(false);
    UpdateNoMemberText();
}

void TFrm_EnterpriseAddContributorDlg::UpdateNoMemberText()
{
    Txt_NoMember->setVisible(Lst_Members->count() == 0);
}

// Stops at the first checked row, since one is enough to enable the button.
void TFrm_EnterpriseAddContributorDlg::UpdateAddButton()
{
    bool any = false;
    for (int row = 0; row < Lst_Members->count() && !any; ++row)
        any = Item(row)->IsChecked();
    Btn_Add->setEnabled(any);
}

void TFrm_EnterpriseAddContributorDlg::Lst_MembersItemClick(TMemberItem *AItem)
{
    if (!AItem)
        return;
    // A click anywhere on the row toggles it; SetChecked asks for the repaint.
    AItem->SetChecked(!AItem->IsChecked());
    UpdateAddButton();
}

void TFrm_EnterpriseAddContributorDlg::Btn_AddClick()
{
    QStringList emails;
    // The addresses are collected before the first request, because the answers delete rows and
    // would upset a walk through the list.
    for (int row = Lst_Members->count() - 1; row >= 0; --row)
        if (Item(row)->IsChecked())
            emails << Item(row)->MemberInfo().FEmail;
    if (emails.isEmpty())
        return;
    // Set before any request goes out, so an answer finds the full count to lower.
    FAddCount = int(emails.size());
    // All at once: each answer takes its own row away.
    for (const QString &email : emails)
        Enterprise::TSyncManager().AddProjectContributor(
            this, FProjectID, [](const QString &AMessage) { TAlert::Ok(FormatMsg(msgTeamMemberNotAdded, {AMessage})); },
            [this](const QString &AEmail) {
                // The row is looked up by address and not by a remembered number, since answers
                // may come in any order and each deletion moves the rows below it.
                for (int row = Lst_Members->count() - 1; row >= 0; --row)
                    if (Item(row)->MemberInfo().FEmail == AEmail) {
                        delete Lst_Members->takeItem(row);
                        break;
                    }
                // Only a success lowers the count. With three addresses and one refused it stops
                // at 1, so the dialog stays open with the refused row still checked.
                --FAddCount;
                UpdateNoMemberText();
                UpdateAddButton();
                if (FAddCount == 0)
                    done(mrOk);
            },
            email);
}

// Gives the team manager the function that opens the contributors dialog, and returns what
// SetContributorsDialog answers.
TTeamManager::TContributorsDialogProc RegisterContributorsDialog()
{
    return TTeamManager::Instance().SetContributorsDialog(
        [](QWidget *AOwner, TProjectInfo *AProject, TProjectManager *AManager) {
            TFrm_EnterpriseContributorsDlg dialog(AOwner);
            // The project and the manager must be set before exec, because the first show event
            // already requests the list for that project.
            dialog.SetProjectInfo(AProject);
            dialog.SetProjectManager(AManager);
            dialog.exec();
        });
}
