// The masters panel: the project's master pages as a grid of thumbnails with
// their titles. The designer finds a master by typing, renames and deletes
// masters (a master still used by a page is kept), picks the sort order and
// places a master on the open page by a double click, by choosing it in the
// search drop-down or by dragging it onto the page.
#pragma once

#include <document/UZorvProjectEvents.h>
#include <foundation/ComSearchInterface.h>
#include <platform/ZvMessaging.h>

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

/** The longest name a master takes, wherever it is named (made, renamed). */
constexpr int MasterNameMaxLength = 50;

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;
class TProjectManager;
class TVaskSearchEdit;
class TZorvMasterPage;

/** The search box's entries: every master with its path and search text. */
class TMasterSearchAdapter : public ISearchDataAdapter
{
public:
    class TMasterSearchData : public TSearchDataItem
    {
    public:
        TMasterSearchData(const QString &AID, const QString &AMatch, const QString &ADisplay)
            : TSearchDataItem(AMatch, ADisplay, QStringLiteral("")), ID(AID)
        {
        }
        const QString ID;
    };

    int GetCount() const override { return int(FItems.size()); }
    ISearchData *GetItem(int AIndex) const override;
    /** One entry per master; with AWithPinyin the search text also holds the
     *  pinyin initials of the title, so a Chinese title is found by them. */
    void RefreshAdapters(TProjectManager *AManager, bool AWithPinyin);
    void CleanAdapter() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TMasterSearchData>> FItems;
};

/** The grid of masters; presses and releases go to the main window's drag. */
class TMasterListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TMasterListBox(QWidget *AParent);
    std::function<void(QMouseEvent *)> OnPress, OnRelease, OnDoubleClick;
    std::function<void(QKeyEvent *)> OnKeyRelease;
    /** The list's own size changed (also while hidden, when its parent's did not). */
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
};

class TFrame_MasterDisplay : public QWidget, public IMasterDisplay
{
    Q_OBJECT
public:
    static constexpr int ColumnWidth = 120;
    static constexpr int RowHeight = 110;

    TFrame_MasterDisplay(QWidget *AParent, TProjectManager *AManager);
    ~TFrame_MasterDisplay() override;

    // --- IMasterDisplay ---------------------------------------------------------
    void RefreshMasters() override;
    void ReleaseDisplay() override;
    void SetSearchFocus() override;
    QObject *GetParent() override { return parent(); }

    TMasterListBox *List() const { return FList; }
    TVaskSearchEdit *SearchEdit() const { return FSearch; }
    QToolButton *SortButton() const { return FSortButton; }
    QMenu *SortMenu() const { return FSortMenu; }
    QMenu *ItemMenu() const { return FItemMenu; }
    QAction *SortByNameItem() const { return FSortByName; }
    QAction *SortByDateItem() const { return FSortByDate; }
    QAction *RenameItem() const { return FRenameAction; }
    QAction *DeleteItem() const { return FDeleteAction; }
    QLabel *Title() const { return FTitle; }
    TMasterSearchAdapter *Adapter() const { return FAdapter.get(); }
    int ColumnCount() const { return FColumns; }
    /** The master a row shows. */
    TZorvMasterPage *MasterOf(QListWidgetItem *AItem) const;
    QListWidgetItem *ItemOf(const TZorvMasterPage *AMaster) const;
    /** The tile of the master with this ID, or none. */
    QListWidgetItem *ItemOfID(const QString &AID) const;
    /** The rename box while a row is renamed, else null. */
    QLineEdit *RenameEdit() const { return FRenameEdit; }

    void StartRename(QListWidgetItem *AItem);
    void DeleteMaster(TZorvMasterPage *AMaster);
    /** Applies a new title to the selected row's master; refused when it holds
     *  a character a file name may not. */
    void RenameMaster(TZorvMasterPage *AMaster, const QString &ATitle);
    /** Marks the sort menu's entry of the current order (raises for an unknown one). */
    void UpdateSortMenu();
    void ResetStringResource();

    /** Whether the search text holds pinyin initials (the interface is Chinese). */
    std::function<bool()> IsChineseInterface;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void BuildHeader(QVBoxLayout *Lay);
    void BuildSearch(QVBoxLayout *Lay);
    void BuildList(QVBoxLayout *Lay);
    void BuildItemMenu();
    void UpdateColumns();
    void EndRename(bool ACommit);
    void ScheduleRename(const QString &AMasterID, const QString &AText);
    void PlaceMaster(TZorvMasterPage *AMaster);

    TProjectManager *FProjectManager;
    std::unique_ptr<TMasterSearchAdapter> FAdapter;
    QLabel *FTitle = nullptr;
    QToolButton *FSortButton = nullptr;
    QMenu *FSortMenu = nullptr;
    QAction *FSortByName = nullptr;
    QAction *FSortByDate = nullptr;
    TVaskSearchEdit *FSearch = nullptr;
    TMasterListBox *FList = nullptr;
    QMenu *FItemMenu = nullptr;
    QAction *FRenameAction = nullptr;
    QAction *FDeleteAction = nullptr;
    /** The master whose tile the item menu was opened on; empty beside the tiles. */
    QString FMenuMasterID;
    QLineEdit *FRenameEdit = nullptr;
    QListWidgetItem *FRenameItem = nullptr;
    bool FHasExited = false;
    int FColumns = 1;
    TMessageSubscription FLanguageSubscription;
};
