#pragma once

#include "UInteractiveFrameCmdUtils.h"

#include <document/UZorvInteractiveData.h>
#include <foundation/UMessageID.h>
#include <platform/ZvMessaging.h>

#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QAction;
class QScrollArea;
class TVaskSpeedButton;
class TZorvComponent;
class TZorvPageWorker;
class TInteractiveComSelector;

/** The main window's answer to a picked target: ask for trigger and command and add them. */
using TInteractiveTargetSelectEvent =
    std::function<void(QObject *Sender, TZorvComponent *ASourceCom, TInteractiveEntry *AEntry,
                       const QString &ANewTargetID, const QString &AParamName, const QVariant &AValue)>;

/**
 * A list of the interaction editor: rows with check boxes that can be dragged
 * to another place of the same list. The drag carries the list and the row
 * in a private type, so a row dropped on another list is refused.
 */
class TInteractiveListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TInteractiveListBox(QWidget *AParent = nullptr);
    static const char *RowMimeType;
    /** The drag data of a row of this list. */
    QMimeData *RowMimeData(int ARow) const;
    /** Called with the dragged and the target row before the row moves. */
    std::function<void(int AFrom, int ATo)> OnRowMoved;
    std::function<void()> OnDeleteKey;
    QMenu *ContextMenu = nullptr;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool AcceptsDrag(const QMimeData *AData) const;
};

/**
 * The "Component interaction" section of the inspector: the triggers the
 * selected component offers, the targets of the selected trigger and the
 * commands of the selected target, with the selected command's parameter
 * frame below. Every edit is one interaction undo step of the page editor.
 * Rows refer to the model weakly: an undo replaces the entry's data, and a
 * row whose node is gone acts as if there were none.
 */
class TFrame_InteractivePanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFrame_InteractivePanel(QWidget *AParent = nullptr);
    ~TFrame_InteractivePanel() override;

    void Update(TZorvComponent *ACurrentCom, const TInteractiveRecord &ARec, bool IsClearAll);
    void Clear(bool IsClearAll = true);
    void UpdateMenuState();
    void Disable() {}
    void Enable() {}

    TZorvPageWorker *PageWorker() const;
    void SetPageWorker(TZorvPageWorker *AWorker);
    TInteractiveTargetSelectEvent OnInteractiveTargetSelect;
    TZorvComponent *CurrentCom() const;
    int TitleBarHeight() const { return 20; }
    int MinHeight() const { return TitleBarHeight(); }
    /** The parameter frame of the selected command, or null. */
    QWidget *ParamPanel() const { return FParamPanel; }
    /** Scrolls the lists so that the parameter frame is in view (nothing without one). */
    void RevealParamPanel();
    /** The open target picker, or null. */
    TInteractiveComSelector *TargetComSelector() const { return FTargetComSelector; }
    /** The target whose commands are listed (null when gone). */
    TInteractiveTarget *CurrentTarget() const { return FCurrentTarget.get(); }

    QWidget *Lay_main = nullptr, *Lay_Event = nullptr, *Lay_Target = nullptr, *Lay_Cmd = nullptr,
            *Lay_TargetParams = nullptr;
    QScrollArea *VertScrollBox1 = nullptr;
    QLabel *Lab_Events = nullptr, *Lab_Targets = nullptr, *Lab_Comands = nullptr;
    TInteractiveListBox *Lst_Events = nullptr, *Lst_Targets = nullptr, *Lst_Commands = nullptr;
    TVaskSpeedButton *Btn_Add_Target = nullptr, *Btn_TargetParallel = nullptr, *Btn_Target_Menu = nullptr,
                     *Btn_Add_Cmd = nullptr, *Btn_AutoRecovery = nullptr, *Btn_Cmd_Parallel = nullptr,
                     *Btn_Cmd_Menu = nullptr;
    QMenu *Pop_Taraget = nullptr, *Pop_Cmd = nullptr, *Pop_Target_Drop = nullptr, *Pop_Cmd_Drop = nullptr,
          *Pop_CmdItems = nullptr;
    QAction *Mu_DeleteSelTarget = nullptr, *Mu_DeleteTarget = nullptr, *Mu_DeleteAllTargets = nullptr,
            *Mu_DeleteSelCmd = nullptr, *Mu_DeleteCmd = nullptr, *Mu_DeleteAllCmds = nullptr;

private:
    struct TTargetRow
    {
        TWeakNode<TInteractiveTarget> Target;
        TWeakNode<TInteractiveCommand> LastCommand;
    };

    void BuildLayout();
    void BuildLists();
    void BuildMenus();
    void ConnectLists();
    void ConnectButtonsAndMenus();
    void SetTexts();
    void FitMainHeight();
    void ScrollToParamPanel();
    TInteractiveEntry *Entry() const;
    int EntryIndex() const;
    TInteractiveEvent *SelectedEvent() const;
    TEventReco *SelectedEventRow();
    TTargetRow *SelectedTargetRow();
    TInteractiveCommand *SelectedCommand() const;
    /** The command of the highlighted command row; none when the row was let go. */
    TInteractiveCommand *ChosenCommand() const;
    TZorvComponent *FindCom(const QString &AID) const;

    void ShowTargets(TInteractiveEvent *E, TInteractiveTarget *T, TInteractiveCommand *C);
    void ShowCommands(TInteractiveTarget *T, TInteractiveCommand *C);
    void ShowParamPanel(TInteractiveCommand *C);
    void FreeParamPanel();

    std::shared_ptr<TInteractiveData> TakeSnapshot() const;
    void RecordUndo(const std::shared_ptr<TInteractiveData> &ASnapshot);
    void SetModified();
    void WritePageData();

    void EventRowSelected();
    void TargetRowSelected();
    void CommandRowSelected();
    void RowChecked(TInteractiveListBox *AList, QListWidgetItem *AItem);
    void RowMoved(TInteractiveListBox *AList, int AFrom, int ATo);

    void DoAddTarget();
    void TargetComSelected(TZorvComponent *ACom);
    void PopupCommandMenu();
    void AddCommandToTarget(const QString &ACmdName, TInteractiveTarget *AMenuTarget);
    /** What the designer has to choose before a command can be added; none when all is chosen. */
    TZorvMessageID MissingChoiceForCommand();
    /** Tells, over the panel's window, what to choose before a pick can act. */
    void TellChooseFirst(TZorvMessageID AMessage);
    void EventSelectionChanged();
    void TargetSelectionChanged();
    void RemoveCommand(int ARow);
    void RemoveTarget(int ARow);
    void RefreshAfterDelete();
    void DeleteTarget(TInteractiveTarget *ATarget);
    void DeleteAllTargets();
    void DeleteCommand();
    void DeleteAllCommands();
    void ToggleClicked(TVaskSpeedButton *AButton);
    void OpenMenuBelow(QMenu *AMenu, QWidget *AButton);
    void ExitFocusedControl();
    /** Sets a row's check box from code, without the check handler. */
    void SetRowCheck(QListWidgetItem *AItem, bool AChecked);

    QPointer<TZorvComponent> FCurrentCom;
    QPointer<TZorvPageWorker> FPageWorker;
    TWeakNode<TInteractiveTarget> FCurrentTarget;
    /** The event whose targets are listed. */
    TWeakNode<TInteractiveEvent> FShownEvent;
    QPointer<TInteractiveComSelector> FTargetComSelector;
    QPointer<QWidget> FParamPanel;
    bool FListboxCheckChangeAllowed = true;
    bool FSettingChecks = false;
    std::shared_ptr<TInteractiveData> FCommandValueChangeBeforeInteractiveData;
    int FSelEntryIndex = -1;
    QList<TEventReco> FEventRows;
    QList<TTargetRow> FTargetRows;
    QList<TWeakNode<TInteractiveCommand>> FCommandRows;
    TMessageSubscription FLanguage;
};
