#pragma once

#include "UCloudProtocol.h"

#include <controls/UDialogForm.h>

#include <QFrame>
#include <QList>
#include <QListWidgetItem>

#include <functional>
#include <memory>

class QHeaderView;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QToolButton;

/**
 * The live cells of one project row: texts, the share address with its copy and view
 * buttons, the publish switch and the row's actions. Only the hovered row carries it;
 * the list paints the other rows to the same columns.
 */
class TFrmCloudProjectItemRender : public QFrame
{
    Q_OBJECT
public:
    explicit TFrmCloudProjectItemRender(QWidget *AParent = nullptr);

    void SetProject(const TCloudProjectInfo &AProject);
    const TCloudProjectInfo &Project() const { return FProject; }
    /** Shows the stored project again, the publish switch enabled. */
    void Restore();
    /** The publish switch and the actions show only while hovered. */
    void SetHovered(bool AValue);
    bool Hovered() const { return FHovered; }
    /** Each cell takes its header column's width minus 10. */
    void ResetLayout(const QList<int> &AColumnWidths);

    QLabel *FLabName = nullptr;
    QLabel *FLabType = nullptr;
    QLabel *FLabDate = nullptr;
    QLabel *FLabCode = nullptr;
    QLabel *Lab_Password = nullptr;
    QLabel *Txt_URL = nullptr;
    QLabel *Img_State = nullptr;
    QPushButton *Btn_Publish = nullptr;
    QToolButton *Btn_Copy = nullptr;
    QToolButton *Btn_Check = nullptr;
    QToolButton *Btn_Download = nullptr;
    QToolButton *Btn_Delete = nullptr;
    QToolButton *Btn_Setting = nullptr;
    QToolButton *Btn_History = nullptr;
    QToolButton *Btn_Review = nullptr;
    /** The cells in column order: name, type, date, URL area, view code, password, state
     *  area, publish area, action area. */
    QList<QWidget *> FControlList;

    std::function<void()> FOnDelete;
    std::function<void()> FOnDownLoad;
    /** The published state asked for. */
    std::function<void(bool)> FOnPublieshedChanged;
    std::function<void()> FOnSetting;
    std::function<void()> FOnViewHistory;
    std::function<void(const TCloudProjectInfo &)> FOnReview;
    /** The share address: opened (check or the text) or copied. */
    std::function<void(const QString &)> FOnOpenURL;
    std::function<void(const QString &)> FOnCopyURL;

private:
    TCloudProjectInfo FProject;
    bool FHovered = false;
};

/**
 * "My cloud projects": the signed-in user's cloud projects in a table under a header of
 * resizable columns. The dialog talks to nobody itself: the sync engine gives it the
 * procedures that fetch the list, download, delete and publish a project.
 */
class TFrm_CloudList : public TFrm_Dialog
{
    Q_OBJECT
public:
    /** One project row. */
    class TItemRender : public QListWidgetItem
    {
    public:
        TItemRender(QListWidget *AList, const TCloudProjectInfo &AProject);
        /** The live cells while the row is hovered, else none. */
        TFrmCloudProjectItemRender *FRender = nullptr;
        TCloudProjectInfo FProject;
        bool FHovered = false;
        /** A publish switch waits for the service. */
        bool FPublishing = false;
        /** The release the row's double click counts from; -1 none. */
        qint64 FLastRelease = -1;
        std::function<void(TItemRender *, bool)> FOnPublishedChangeProc;
        std::function<void(const TCloudProjectInfo &)> FOnDownloadProc;
        std::function<void(const TCloudProjectInfo &)> FOnDeleteProc;
        std::function<void(const TCloudProjectInfo &)> FOnSettingProc;
        std::function<void(const TCloudProjectInfo &)> FOnViewHistoryProc;
        std::function<void(const TCloudProjectInfo &)> FOnReview;
    };

    using TListSuccess = std::function<void(const QList<TCloudProjectInfo> &)>;
    using TListFailure = std::function<void(const QString &AMessage)>;
    /** What publishing answered: the view code, share address and password (empty when
     *  unpublished) and whether the project is published now. */
    using TPublishResult = std::function<void(const QString &AKey, const QString &AShareURL, const QString &APassword,
                                              bool AIsPublished)>;

    explicit TFrm_CloudList(QWidget *AParent = nullptr);
    ~TFrm_CloudList() override;

    /** Fetches the list: success with the projects, failure with the service's message
     *  (empty when none came). Called on show and on a click on the failure message. */
    std::function<void(TListSuccess, TListFailure)> OnCreateComplete;
    std::function<void(const QString &AID, const QString &AName, bool AOpenAfter)> OnStartDownload;
    /** Deletes the project from the cloud; success with its ID. */
    std::function<void(const QString &AName, const QString &AID, std::function<void(const QString &)> ASuccess,
                       std::function<void()> AFailure)>
        OnRemoveFromCloud;
    /** Publishes (AIsPublished false) or unpublishes the project. */
    std::function<void(const QString &AID, bool AIsPublished, TPublishResult AResult, std::function<void()> AFailure,
                       TZorvPlatform APlatform)>
        OnPublish;
    /** A revision was downloaded to open. */
    std::function<void(const QString &AFileName)> OnDownloadRevision;
    /** The share password of the project; true when it changed (AProject then holds it). */
    std::function<bool(QWidget *AParent, TCloudProjectInfo &AProject)> OnSetSharePassword;
    /** The old-project notice before publishing; empty: the real one. */
    std::function<int()> OldProjectNotice;

    /** 0 to 100; the bar and its label show only in between. */
    void Progress(int AValue);
    /** While running the list cannot close and takes no input. */
    void SetIsRuning(bool AValue);
    bool IsRuning() const { return FIsRuning; }
    void SetProgressBarVisible(bool AValue);
    void LoadList();
    /** Lays the hovered row's cells and the painted rows out to the header's columns. */
    void ResetColumns();

    int ProjectCount() const;
    TCloudProjectInfo Project(int ARow) const;
    TItemRender *Item(int ARow) const;
    /** The row the pointer is over (or the selected one), else none. */
    TItemRender *HoveredItem() const { return FHovered; }
    /** The live cells, on the hovered row. */
    TFrmCloudProjectItemRender *RowFrame() const { return FFrame; }
    /** The row's buttons, which show only on the hovered row: hovers it first. */
    QToolButton *DownloadButton(int ARow);
    QToolButton *DeleteButton(int ARow);
    void HoverRow(int ARow);

    QHeaderView *Header = nullptr;
    QListWidget *List = nullptr;
    QLabel *Lab_Message = nullptr;
    QProgressBar *Pb_Download = nullptr;
    QLabel *Lab_Progress = nullptr;
    QPushButton *Btn_Close = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ShowProjects(const QList<TCloudProjectInfo> &AProjects);
    void ShowFailure(const QString &AMessage);
    void ShowMessage(const QString &AText, bool AClickable);
    void SetHoveredItem(TItemRender *AItem);
    void PlaceFrame();
    bool ViewportMouse(QMouseEvent *AEvent);
    void Download(const TCloudProjectInfo &AProject);
    void Remove(const TCloudProjectInfo &AProject);
    void PublishedChange(TItemRender *AItem, bool APublished);
    void SetSharePassword(const TCloudProjectInfo &AProject);
    void ViewHistory(const TCloudProjectInfo &AProject);
    void Review(const TCloudProjectInfo &AProject);
    void ApplyToRow(const QString &AID, const std::function<void(TItemRender &)> &AChange);
    int RowOf(const QString &AID) const;

    QStandardItemModel *FHeaderModel = nullptr;
    TFrmCloudProjectItemRender *FFrame = nullptr;
    TItemRender *FHovered = nullptr;
    QList<int> FColumnWidths;
    bool FIsRuning = false;
    bool FLoaded = false;
    bool FMessageClickable = false;
    /** Answers that arrive after the dialog is gone are dropped. */
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
