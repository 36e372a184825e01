#pragma once

// The "My libraries" tab of the resource area: one drawer per shown library of
// the signed-in account, each opening onto a grid of its components that drag
// onto the page, insert on a double click, take a new name in place and go on
// Delete; a search box over every shown component; the library menu (create,
// import, pictures, edit, show or hide) and the component menu (rename, delete,
// pictures). What the user does with a component goes out through the library
// manager's events; the main window acts on them.

#include <assets/UZorvUserLibManager.h>
#include <assets/UZorvUserLibSync.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskListBox.h>
#include <foundation/ComSearchInterface.h>
#include <platform/ZvMessaging.h>

#include <QHash>
#include <QImage>
#include <QListWidgetItem>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QVBoxLayout;
class TVaskSearchEdit;
class TVaskSpeedButton;
class TZorvDrawerStrip;

/**
 * One component of a drawer's grid. It keeps the ids of its library and
 * component, never the objects: the group may reload under a grid that has not
 * been rebuilt yet, and an id then finds nothing instead of a freed object.
 */
class TItemRender : public QListWidgetItem
{
public:
    /** @p ALibPath is the folder of the component's library, when the caller has it at hand. */
    explicit TItemRender(TZorvUserLibComAsset *ACom, const QString &ALibPath = QString());
    QVariant data(int ARole) const override;
    void SetComAsset(TZorvUserLibComAsset *ACom, const QString &ALibPath = QString());
    /** The component in @p AGroup, or null when it is gone. */
    TZorvUserLibComAsset *ComAsset(const TZorvUserLibGroup *AGroup) const;
    const QString &LibID() const { return FLibID; }
    const QString &ComID() const { return FComID; }
    const QString &Name() const { return FName; }
    const QImage &Thumb() const { return FThumb; }
    /** The thumbnail scaled for a cell, made once per size. */
    QPixmap ScaledThumb(QSize ASize, qreal ARatio) const;

    /** The name text hides while the in-place edit shows. */
    bool IsEditing = false;
    /** Set once the edit has ended, so leaving the box does not end it again. */
    bool HasExited = false;
    std::function<void(TZorvUserLibComAsset *ACom, const QString &ANewName)> FOnRename;
    std::function<void(TZorvUserLibComAsset *ACom, bool ARebuild)> FOnDelete;

private:
    QString FLibID;
    QString FLibPath;
    QString FComID;
    QString FName;
    QImage FThumb;
    mutable std::unique_ptr<QPixmap> FScaled;
};

/** Every component of the shown libraries, in drawer order, for the search box. */
class TSearchAdapter : public TCommonInterfaced, public ISearchDataAdapter
{
public:
    void SetGroup(TZorvUserLibGroup *AGroup) { FGroup = AGroup; }
    int GetCount() const override;
    ISearchData *GetItem(int AIndex) const override;

private:
    TZorvUserLibGroup *FGroup = nullptr;
};

/** What the create and edit entries of the library menu ask the user. */
struct TUserLibInfoAnswer
{
    QString Name;
    QString Description;
    /** The picture file chosen for a new library; empty for the built-in one. */
    QString ThumbFile;
    bool ThumbChanged = false;
    /** The thumbnail shown when the dialog ended (edit). */
    QImage Thumb;
};

/** The add-library dialog: @p AEditLib null creates, else edits that library. False on cancel.
 *  TFrm_AddLibDlg unless another is installed. */
using TUserLibInfoDialog = std::function<bool(QWidget *AParent, TZorvUserLibAsset *AEditLib, TUserLibInfoAnswer &AAnswer)>;

class TFrame_UserLibs : public QWidget, public IUserLibDisplay
{
    Q_OBJECT
public:
    TFrame_UserLibs(QWidget *AParent, TZorvUserLibManager *AManager);
    ~TFrame_UserLibs() override;

    // IUserLibDisplay
    void BuildLibrary(bool AIsRefreshDrawerInfo, const QString &AShowLibGuid) override;
    void SetSearchFocus() override;

    void SetUserLibGroup(TZorvUserLibGroup *AGroup);
    void ResetString();
    /** Lays the open drawer's grid out for the scroll box's width and sizes the accordion. */
    void AdjustDrawerHeight();
    /** Columns of a grid in a scroll box this wide. */
    static int ColumnsFor(int AScrollBoxWidth) { return AScrollBoxWidth / 120 + 1; }
    /** Installs the dialog of the create and edit entries (empty: TFrm_AddLibDlg); returns the previous one. */
    static TUserLibInfoDialog SetLibInfoDialog(TUserLibInfoDialog ADialog);

    TZorvDrawerStrip *Drawers() const { return FUserLibDrawer; }
    TVaskListBox *CurrentListBox() const { return FCurrentListBox; }
    /** The grid of the drawer at @p AIndex; null while that drawer has never been open. */
    TVaskListBox *ListBoxAt(int AIndex) const;
    QScrollArea *ScrollBox() const { return ScrollBox_Coms; }
    TVaskSearchEdit *SearchEdit() const { return Edt_SearchComs; }
    TSearchAdapter *SearchAdapter() const { return FSearchAdapter.get(); }
    /** The in-place edit of a component's name while it shows. */
    QLineEdit *RenameEdit() const;
    /** The open grid's height as last laid out: rows x 100, 20 when empty, 0 with none open. */
    int ContentHeight() const;
    /** How often the grids were filled (a rename to the same name fills none). */
    int BuildCount() const { return FBuildCount; }
    /** The overlay while every library synchronises; null otherwise. */
    TFullScreenAlertWindow *SyncAlert() const { return FFullScreenAlert; }

    QLabel *Lab_LibsTitle;
    TVaskSpeedButton *Btn_Menu;
    TVaskSpeedButton *Btn_Manager;
    TVaskSpeedButton *Btn_Sync;
    TVaskSearchEdit *Edt_SearchComs;
    QMenu *Pop_UserLib;
    QAction *MenuItem_Create;
    QAction *MenuItem_Download;
    QAction *MenuItem_Import;
    QAction *MenuItem_Sp_ImportImages;
    QAction *MenuItem_ImportImages;
    QAction *MenuItem_Edit;
    QAction *MenuItem_DisplayLib;
    QMenu *Pop_MyLib;
    QAction *MenuItem_Rename;
    QAction *MenuItem_Delete;
    QAction *MenuItem_ImportPictures;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void showEvent(QShowEvent *AEvent) override;

private:
    void BuildBars(QVBoxLayout *ALayout);
    void BuildMenus();
    void CreateDrawers(const QString &AShowLibGuid);
    TVaskListBox *NewListBox(TZorvUserLibAsset *ALib);
    /** The grid of the drawer at @p AIndex, made when first needed. */
    TVaskListBox *GridOf(int AIndex);
    void FillGrid(TVaskListBox *AList, TZorvUserLibAsset *ALib);
    void OnMyLibsOpenItemChanged();
    void ClearSelections(TVaskListBox *AExcept);
    TVaskListBox *ListOf(QObject *AWatched) const;
    TItemRender *ItemAt(TVaskListBox *AList, QPoint APoint) const;
    TZorvUserLibComAsset *ComAt(TVaskListBox *AList, QPoint APoint) const;
    TZorvUserLibAsset *LibOf(TVaskListBox *AList) const;
    TZorvUserLibAsset *OpenedLib() const;
    /** The drawers stand for the shown libraries, in order. */
    bool DrawersMatch() const;
    bool IsStale() const;

    void ListMouseDown(TVaskListBox *AList, QPoint APoint);
    void ListMouseUp(TVaskListBox *AList, QPoint APoint);
    void ListDblClick(TVaskListBox *AList, QPoint APoint);
    bool ListKeyUp(TVaskListBox *AList, int AKey);
    void ListContextMenu(TVaskListBox *AList, QPoint APoint, QPoint AGlobal);

    void StartRename(TVaskListBox *AList, TItemRender *AItem);
    void RenameKey(int AKey);
    void RenameLeft();
    void EndRenameEdit();
    void RenameComAsset(TZorvUserLibComAsset *ACom, const QString &ANewName);
    void DeleteComAsset(TZorvUserLibComAsset *ACom, bool ARebuild);

    void UpdateLibMenu();
    void UpdateComMenu();
    void MenuItem_CreateClick();
    void MenuItem_ImportClick();
    void MenuItem_ImportImagesClick();
    void MenuItem_EditClick();
    void MenuItem_DisplayLibClick();
    void MenuItem_RenameClick();
    void MenuItem_DeleteClick();

    /** The sync of every library, one after another, each started from the previous one's end. */
    void Btn_SyncClick();
    void ShowSyncAlert();
    void StartMultiSync(const TUserLibSyncCallBackInfo &AInfo);
    void DoMultiSync();
    void MultiSyncCallBack(const TUserLibSyncCallBackInfo &AInfo);
    void FinishMultiSync();

    QWidget *Lay_Title;
    QWidget *Lay_Edit;
    QWidget *Lay_Manager;
    QWidget *CalloutRectangle_MyComs;
    QScrollArea *ScrollBox_Coms;
    QPointer<QLineEdit> FRenameEdit;

    std::unique_ptr<TSearchAdapter> FSearchAdapter;
    TZorvUserLibGroup *FUserLibGroup = nullptr;
    TZorvUserLibManager *FManager;
    TZorvDrawerStrip *FUserLibDrawer = nullptr;
    QRect FListBoxMouseDownPosRange;
    /** Each grid and its viewport, to the grid: what the event filter watches. */
    QHash<QObject *, TVaskListBox *> FGrids;
    QPointer<TVaskListBox> FCurrentListBox;
    QPointer<TVaskListBox> FRenameList;
    TItemRender *FRenameItem = nullptr;
    bool FIsShowAddLibDlg = false;
    bool FIsShowEditDlg = false;
    int FBuildCount = 0;
    QList<TUserLibSyncCallBackInfo> FSyncInfoList;
    QStringList FSyncLibGuidList;
    QPointer<TFullScreenAlertWindow> FFullScreenAlert;
    TMessageSubscription FLanguageSubscription;
    class TItemDelegate;
    TItemDelegate *FDelegate;
    class TDragThumb;
    std::unique_ptr<TDragThumb> FDragThumb;
};

/** Makes the panel in @p AHost, filling it (an earlier one there goes), over @p AGroup,
 *  raising @p AManager's events (the program's when null); null when @p AHost is not a
 *  widget. The windows' IUserLibWidgets::CreateUserLibPanel answers with it. */
TFrame_UserLibs *CreateUserLibsFrame(QObject *AHost, TZorvUserLibGroup *AGroup, TZorvUserLibManager *AManager);
