#pragma once

// "My team projects": the team project files here that were never uploaded, then the
// team projects the service lists for the user, with what can be done to each.

#include "FrameProjectItemRender.h"
#include "UTeamManager.h"

#include <controls/UDialogForm.h>

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class TEnterpriseFileManager;

/**
 * Loads its list when first shown and on "Refresh"; while a request runs the list, the
 * buttons and closing are blocked under a transparent overlay. Opening a project (a
 * local file, a team file already here, or one downloaded now) calls the open handler
 * with its path and closes with mrOk. Deleting asks for the word "delete" and refuses
 * the open project; only the user's own projects can be deleted.
 */
class TFormTeamProjectList : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormTeamProjectList(QWidget *AParent = nullptr);
    ~TFormTeamProjectList() override;

    /** The column widths in order; 0 takes what remains. */
    static const QList<int> &ColumnWidths();

    void SetOnOpenDownloadProject(std::function<void(const QString &AFileName)> AProc)
    {
        FOnOpenDownloadProject = std::move(AProc);
    }
    /** The team folder the list reads and deletes in; nil: the program's. Not owned. */
    void SetFileManager(TEnterpriseFileManager *AManager) { FFileManager = AManager; }
    /** Clears and fills the list again: local entries at once, the service's after. */
    void LoadList();
    /** Adds the service's projects after the rows shown and selects the first row. */
    void ShowProjects(TProjectInfoList &&AList);
    void ClearList();
    bool IsBusy() const { return FBusy; }
    /** Off: showing does not load, the caller fills the list. */
    bool LoadOnShow = true;

    int RowCount() const;
    TProjectListBoxItem *Row(int ARow) const;
    /** The row's frame, made now if it was never in view. */
    TFrameProjectItemRender *RowFrame(int ARow) const;
    TProjectListBoxItem *SelectedRow() const;
    /** Raises AAction for the row's project as its buttons do. */
    void ProjectAction(TProjectInfo *AProject, TSyncProjectAction AAction);

    QWidget *Lay_Head = nullptr;
    QListWidget *Lst_Project = nullptr;
    QWidget *Lay_Modal = nullptr;
    QPushButton *Btn_Close = nullptr;
    QPushButton *Btn_Refresh = nullptr;
    QProgressBar *Pb_Download = nullptr;
    QWidget *Lay_Team = nullptr;
    QToolButton *Btn_Team = nullptr;

    void reject() override;

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void BuildHeader();
    void SetBusy(bool ABusy);
    TProjectListBoxItem *AddRow(std::unique_ptr<TProjectInfo> AProject);
    void ShowVisibleRows();
    void SelectionChanged();
    void PlaceModal();
    TEnterpriseFileManager &Files() const;
    int RowOf(const TProjectInfo *AProject) const;

    void Publish(TProjectInfo *AProject);
    void Download(TProjectInfo *AProject);
    void OpenProject(const QString &AFileName);
    void Remove(TProjectInfo *AProject);
    void RemoveLocal(TProjectInfo *AProject);
    void ShowHistory(TProjectInfo *AProject);
    void Fail(const QString &AMessage);

    QStringList FHederName;
    std::function<void(const QString &AFileName)> FOnOpenDownloadProject;
    /** The local entries shown (records owned by their rows). */
    QList<TProjectInfo *> FLocalProjectList;
    TEnterpriseFileManager *FFileManager = nullptr;
    bool FIsDownloading = false;
    bool FBusy = false;
    bool FLoaded = false;
    /** Answers that arrive after the dialog went are dropped. */
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

/** Installs the list as the team manager's list dialog (parented to the application's
 *  main form); returns the previous one, which the caller puts back. */
TTeamManager::TListDialogProc RegisterTeamProjectListDialog();
