#pragma once

// Sharing an own cloud library: the accounts it is shared with, one added by e-mail,
// one removed by its row's link; and the recent-share dialog that shares with several
// recent team contacts at once.

#include <assets/UZorvUserLibManager.h>
#include "UUserLibCloudDialog.h"

#include <QListWidgetItem>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TZorvUserLibAsset;
class TZorvUserLibManager;

/** One shared account: its e-mail and a "Delete" link. */
class TUserListItem : public QWidget
{
    Q_OBJECT
public:
    explicit TUserListItem(QWidget *AParent);
    void SetUserInfo(const TUserLibShareUserInfo &AInfo);
    const TUserLibShareUserInfo &UserInfo() const { return FUserInfo; }

    QLabel *FLabEmail;
    QLabel *FLabDelete;
    std::function<void(const TUserLibShareUserInfo &)> FOnDelteProc;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    TUserLibShareUserInfo FUserInfo;
};

class TFrm_UserLibShareDlg : public TUserLibCloudDialog
{
    Q_OBJECT
public:
    TFrm_UserLibShareDlg(QWidget *AOwner, TZorvUserLibManager *AManager);
    void SetUserLib(TZorvUserLibAsset *ALib);
    const QList<TUserLibShareUserInfo> &UserList() const { return FUserList; }
    /** The row of the shared account at @p AIndex. */
    TUserListItem *Row(int AIndex) const;
    /** Something was shared or unshared while the dialog showed. */
    bool Changed() const { return FChanged; }

    QLabel *Lab_Name;
    QLabel *Lab_ShareCount;
    QLineEdit *Edt_UserEmail;
    QLabel *Lab_Prompt;
    QToolButton *Btn_Add;
    QToolButton *Btn_RecentAdd;
    QListWidget *Lst_User;
    QPushButton *Btn_Close;
    QWidget *Lay_Background;

protected:
    void InitStringResource() override;
    void DoShow() override { AskShareList(); }
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    void AskShareList();
    void AddRow(const TUserLibShareUserInfo &AInfo);
    void UpdateCount();
    void Btn_AddClick();
    void OnDeleteClick(const TUserLibShareUserInfo &AInfo);
    void Btn_RecentAddClick();

    TZorvUserLibManager *FManager;
    TZorvUserLibAsset *FUserLib = nullptr;
    QString FLibGuid;
    QString FLibID;
    QList<TUserLibShareUserInfo> FUserList;
    bool FChanged = false;
};

/** One offered contact of the recent-share dialog. */
class TUserLibMemberItem : public QListWidgetItem
{
public:
    explicit TUserLibMemberItem(const TUserLibShareUserInfo &AInfo);
    TUserLibShareUserInfo FMemberInfo;
};

class TFrm_UserLibRecentShareDlg : public TUserLibCloudDialog
{
    Q_OBJECT
public:
    TFrm_UserLibRecentShareDlg(QWidget *AOwner, TZorvUserLibManager *AManager);
    void SetUserLib(TZorvUserLibAsset *ALib);
    /** The accounts already shared (not owned); set before showing. */
    const QList<TUserLibShareUserInfo> *FAllMemberInfo = nullptr;

    QListWidget *Lst_Members;
    QLabel *Txt_NoMember;
    QPushButton *Btn_Add;
    QPushButton *Btn_Cancel;

protected:
    void InitStringResource() override;
    void DoShow() override;

private:
    void FillMembers(const QList<struct TUserLibRecentContact> &AContacts);
    void UpdateNoMemberHint();
    void UpdateAddButton();
    void Btn_AddClick();

    TZorvUserLibManager *FManager;
    QString FLibGuid;
    QString FLibID;
    int FAddCount = 0;
};

/** The share dialog for @p ALib, modal over @p AParent; true when it changed the shares. */
bool ShowUserLibShareDlg(QWidget *AParent, TZorvUserLibManager *AManager, TZorvUserLibAsset *ALib);
