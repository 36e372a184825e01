#pragma once

// The library manager: one row per library of the account with what can be done to a
// whole library (upload, share, sync, edit, export, delete or unsubscribe, show in the
// panel). On opening it refreshes the store from the cloud list under a busy indicator.

#include "UUserLibCloudDialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class TZorvUserLibAsset;
class TZorvUserLibGroup;
class TZorvUserLibManager;

/** One library of the manager dialog. */
class TFrame_UserLibItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 118;

    TFrame_UserLibItem(QWidget *AParent, TZorvUserLibManager *AManager);
    void SetUserLib(TZorvUserLibAsset *ALib);
    TZorvUserLibAsset *UserLib() const { return FUserLib; }
    void UpdateInfo();
    void UpdateState();

    /** Lays or lifts the dialog's busy veil. */
    std::function<void(bool)> FShowShade;
    /** The dialog removes the row of that name. */
    std::function<void(const QString &)> FOnDelete;
    /** Asks where to export (empty: cancelled); a save dialog unless a test answers. */
    static std::function<QString(QWidget *, const QString &AName)> OnPickExportFile;

    QWidget *Rect_Background;
    QLabel *Img_Thumb;
    QLabel *Img_IsPublic;
    QLabel *Lab_Name;
    QToolButton *Btn_Delete;
    QToolButton *Btn_Export;
    QToolButton *Btn_Sync;
    QToolButton *Btn_Edit;
    QLabel *Lab_OwnerTitle;
    QLabel *Lab_OwnerEmail;
    QLabel *Lab_Sharecount;
    QLabel *Lab_Description;
    QCheckBox *Chk_LibShow;
    QPushButton *Btn_Publish;
    QPushButton *Btn_Share;

private:
    bool IsMine() const;
    void SetGrey(bool AGrey);
    void Shade(bool AOn) const;
    void Btn_SyncClick();
    void Btn_PublishClick();
    void Btn_DeleteClick();
    void Btn_ShareClick();
    void Btn_EditClick();
    void Btn_ExportClick();
    void Chk_LibShowChange();
    void RemovedFromCloud(int ACode, const QString &AMessage, bool AWasShown);

    TZorvUserLibManager *FManager;
    TZorvUserLibAsset *FUserLib = nullptr;
    QString FLibGuid;
    bool FIsShowEditDlg = false;
    bool FIsShowShareDlg = false;
    bool FIsShow = false;
    bool FUpdating = false;
};

class TFrm_UserLibManagerDlg : public TUserLibCloudDialog
{
    Q_OBJECT
public:
    TFrm_UserLibManagerDlg(QWidget *AOwner, TZorvUserLibManager *AManager);
    ~TFrm_UserLibManagerDlg() override;

    void SetUserLibGroup(TZorvUserLibGroup *AGroup) { FUserLibGroup = AGroup; }
    void InitUserLibs();
    const QList<TFrame_UserLibItem *> &Items() const { return FUserLibItemList; }
    /** The cloud list has answered and the rows stand. */
    bool IsReady() const { return FReady; }

    QWidget *Lay_UserLibs;
    QScrollArea *ScrollBox_Libs;
    QWidget *Lay_Rows;
    QLabel *Lab_NoLibs;
    QLabel *Ani_Process;
    QPushButton *Btn_Cancel;

protected:
    void InitStringResource() override;
    void DoShow() override;

private:
    void DeleteItem(const QString &AName);
    void FreeRows();

    TZorvUserLibManager *FManager;
    TZorvUserLibGroup *FUserLibGroup = nullptr;
    int FUserLibItemCount = 0;
    QList<TFrame_UserLibItem *> FUserLibItemList;
    bool FReady = false;
};

/** Opens the manager modally over @p AParent (once at a time); rebuilds the panel after. */
void ShowUserLibManagerDlg(QWidget *AParent, TZorvUserLibManager *AManager);
