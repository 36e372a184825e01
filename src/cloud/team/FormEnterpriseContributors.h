#pragma once

#include "UTeamManager.h"
#include "UTeamRecords.h"

#include <controls/UDialogForm.h>
#include <document/UEnterpriseTypes.h>
#include <document/UZorvDocumentTreeTypes.h>

#include <QList>
#include <QListWidgetItem>
#include <QPointer>
#include <QStyledItemDelegate>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TProjectManager;

/** What a member row tells its painter, beyond the display text. */
enum TMemberItemRole : int {
    MemberColorRole = Qt::UserRole + 1, ///< the avatar's colour (ARGB)
    MemberLetterRole,                   ///< the avatar's letter
    MemberRoleVisibleRole,              ///< whether the role tag shows
    MemberRoleTextRole,                 ///< the role tag's text
    MemberCheckVisibleRole,             ///< whether the check box shows
    MemberCheckedRole                   ///< whether the check box is ticked
};

/**
 * One member row of the contributors and recent-member lists. The row keeps its
 * member and answers every part the painter asks for from its own fields, so a
 * list of hundreds of members costs one small object per row and no widgets.
 */
class TMemberItem : public QListWidgetItem
{
public:
    static constexpr int ItemType = QListWidgetItem::UserType + 1;

    explicit TMemberItem(const TEnterpriseMemberInfo &AInfo);

    QVariant data(int ARole) const override;

    const TEnterpriseMemberInfo &MemberInfo() const { return FMemberInfo; }
    bool IsChecked() const { return FChecked; }
    /** Ticks or clears the box and repaints the row. */
    void SetChecked(bool AValue);
    void SetCheckVisible(bool AValue) { FCheckVisible = AValue; }
    bool CheckVisible() const { return FCheckVisible; }
    /** The role tag: shown with this text, or hidden for an empty one. */
    void SetRoleText(const QString &AText) { FRoleText = AText; }
    QString RoleText() const { return FRoleText; }

    /** "name（e-mail）", or the e-mail alone for a member without a name. */
    static QString DisplayText(const TEnterpriseMemberInfo &AInfo);

private:
    TEnterpriseMemberInfo FMemberInfo;
    QString FText;
    QString FLetter;
    QString FRoleText;
    quint32 FColor = 0;
    bool FChecked = false;
    bool FCheckVisible = false;
};

/**
 * Paints a member row: the check box, the coloured avatar disc with its letter,
 * the name and e-mail, and the role tag at the right end. Texts from the service
 * are drawn as plain text, elided to the row.
 */
class TMemberItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int RowHeight = 44;

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override;

    /** Where the parts of a row lie (for painting and for tests that click them). */
    static QRect CheckRect(const QRect &ARow);
    static QRect AvatarRect(const QRect &ARow, bool ACheckVisible);
    static QRect RoleRect(const QRect &ARow, const QFontMetrics &AMetrics, const QString &ARoleText);
};

/** A list of member rows painted by TMemberItemDelegate. */
QListWidget *CreateMemberList(QWidget *AParent);

/**
 * The members of a team project. Everybody sees the list; the project's owner
 * also invites accounts by e-mail, removes members (never himself) and opens the
 * recently added accounts. The list is asked for when the dialog shows and after
 * every invitation; a removal takes the row away without asking again.
 */
class TFrm_EnterpriseContributorsDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseContributorsDlg(QWidget *AParent = nullptr);
    ~TFrm_EnterpriseContributorsDlg() override;

    /** Not owned; the title names the project and the owner's controls show only for
     *  a project of the signed-in user. */
    void SetProjectInfo(TProjectInfo *Value);
    /** With a project manager holding a document, a received list also replaces the
     *  document's member list. */
    void SetProjectManager(TProjectManager *Value) { FProjectManager = Value; }
    const QList<TEnterpriseMemberInfo> &MemberList() const { return FMemberList; }

    /** Asks the service for the members and shows them. */
    void DoGetContributors();
    /** Shows a received member list, in its order, and keeps it as the dialog's; the
     *  open document's member list takes it too. Nil (a reply without member list)
     *  shows an empty list. */
    void ShowContributors(const QList<TEnterpriseMemberInfo> *AList);

    QLabel *Txt_ProjectInfo = nullptr;
    QListWidget *Lst_Members = nullptr;
    QWidget *Lay_Action = nullptr;
    QPushButton *Btn_Remove = nullptr;
    QWidget *Lay_Input = nullptr;
    QLineEdit *Edt_UserEmail = nullptr;
    QLabel *Lab_Prompt = nullptr;
    QToolButton *Btn_Add = nullptr;
    QToolButton *Btn_RecentAdd = nullptr;
    QPushButton *Btn_Close = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void UpdateMemberCount();
    void Lst_MembersChange();
    void Edt_UserEmailChangeTracking();
    void Btn_AddClick();
    void Btn_RemoveClick();
    /** The question before a removal: the pages the member is editing (AHeldPages), or
     *  why that could not be checked (ALocksUnknown); confirmed, the member goes. */
    void AskAndRemove(const TEnterpriseMemberInfo &AMember, const QString &AHeldPages, const QString &ALocksUnknown);
    /** The held pages by title when the project is the one open here, else their count. */
    QString HeldPagesText(const QList<TEnterprisePageLockInfo> &AHeld) const;
    void Btn_RecentAddClick();

    QPointer<TProjectInfo> FProjectInfo;
    TProjectManager *FProjectManager = nullptr;
    QList<TEnterpriseMemberInfo> FMemberList;
    bool FShown = false;
};

/**
 * The accounts the user recently added to any team project, less the project's
 * members; the checked ones are invited at once, each by its own request. The
 * dialog ends with OK when every invitation succeeded and stays open after any
 * failure, the failed accounts still listed.
 */
class TFrm_EnterpriseAddContributorDlg : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrm_EnterpriseAddContributorDlg(QWidget *AParent = nullptr);

    /** The members already in the project (not owned; e-mails compared exactly). */
    const QList<TEnterpriseMemberInfo> *FAllMemberInfo = nullptr;
    QString FProjectID;

    /** Invitations still waiting for their answer. */
    int AddCount() const { return FAddCount; }
    TMemberItem *Item(int ARow) const;

    QListWidget *Lst_Members = nullptr;
    QLabel *Txt_NoMember = nullptr;
    QPushButton *Btn_Add = nullptr;
    QPushButton *Btn_Cancel = nullptr;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void FillMembers(const QList<TEnterpriseMemberInfo> *AList);
    void UpdateNoMemberText();
    void UpdateAddButton();
    void Lst_MembersItemClick(TMemberItem *AItem);
    void Btn_AddClick();

    int FAddCount = 0;
    bool FShown = false;
};

/** Makes the team manager show TFrm_EnterpriseContributorsDlg; returns the hook it
 *  had, which the caller puts back with TTeamManager::SetContributorsDialog. */
TTeamManager::TContributorsDialogProc RegisterContributorsDialog();
