#pragma once

// The quick-action toolbar beside the one selected component: buttons, a
// drop-down list and a colour box for the actions the component offers
// (IAssistToolbarCom). It knows nothing of what the actions do: it hands
// every user action to the component and then tells its listener.

#include <foundation/UZorvEnums.h>
#include <platform/ZvMessaging.h>

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QFrame;
class TZorvComponent;
class TZorvPageWorker;

enum TZorvAssistControlType { actButton, actComboEdit, actColorBox };

struct TZorvComAssistItem
{
    TZorvComAssistActionKind Kind = asList;
    TZorvAssistControlType ControlType = actButton;
    QString IconAssets;
    QString Tooltip;
};

/** The table of every possible item, in toolbar order; built once per process
 *  (its tooltips keep the language active then). */
class TZorvComAssistConfig
{
public:
    static const QList<TZorvComAssistItem> &Items();
};

/**
 * A small drop-down with an optional editable text: the rows are a string
 * list, the chosen row is shown in the edit. Choosing another row raises
 * OnChange; an edited text (CanEdit only) raises OnTextChange.
 */
class TCustomEditComboBox : public QWidget
{
    Q_OBJECT
public:
    explicit TCustomEditComboBox(QWidget *AParent = nullptr);
    ~TCustomEditComboBox() override;

    const QStringList &Items() const { return FItems; }
    void SetItems(const QStringList &AItems);
    QString Delimiter() const { return FDelimiter; }
    void SetDelimiter(const QString &AValue);
    QString ItemText() const { return FItemText; }
    void SetItemText(const QString &AValue);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int AValue) { FRowCount = AValue; }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int AValue);
    int ItemIndex() const { return FItemIndex; }
    /** Raises "Index out of bounds" above the row count; a row count or -1 shows no text. */
    void SetItemIndex(int AValue);
    QString Text() const;
    TZorvComponent *TargetCom() const { return FTargetCom; }
    void SetTargetCom(TZorvComponent *ACom) { FTargetCom = ACom; }
    bool CanEdit() const { return FCanEdit; }
    void SetCanEdit(bool AValue);

    /** Opens the drop-down, or closes it when open. */
    void TogglePopup();
    bool IsPopup() const;
    /** What a click on a row of the drop-down does. */
    void ChooseRow(int ARow);

    QLineEdit *Edit() const { return FEdit; }
    QWidget *Button() const { return FBtn; }
    QFrame *Popup() const { return FPopup; }
    QListWidget *List() const { return FList; }

    std::function<void(QObject *Sender)> OnChange;
    std::function<void(QObject *Sender)> OnTextChange;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void ShowRowText();
    void LeaveEdit();

    QLineEdit *FEdit = nullptr;
    QWidget *FBtn = nullptr;
    QFrame *FPopup = nullptr;
    QListWidget *FList = nullptr;
    QStringList FItems;
    int FItemIndex = -1;
    QString FOldText;
    QString FDelimiter = QStringLiteral(",");
    QString FItemText;
    int FRowCount = 5;
    int FItemHeight = 24;
    QPointer<TZorvComponent> FTargetCom;
    bool FCanEdit = false;
};

/**
 * The toolbar: one control per table item, the visible ones laid in a row
 * from offset 2 (height 22, padding 2), white with a 1 px #666666 border.
 * It lives on the page worker's parent (the worker itself when it has none).
 */
class TAssistToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit TAssistToolbar(TZorvPageWorker *APageWorker);
    ~TAssistToolbar() override;

    /** Re-reads the selected component: shows the items of its actions, or hides. */
    void Refresh();
    /** Places the toolbar next to the selected component. */
    void UpdatePos();
    /** The shown component moved on screen (zoom, a nudge, a settled frame): back beside it.
     *  Nothing while the frame is dragged, in preview, or when another component is selected. */
    void FollowSelection();
    void ShowSelf() { show(); }
    void HideSelf() { hide(); }
    TZorvComponent *CurrentSelCom() const { return FCurrentSelCom; }
    void SetCurrentSelCom(TZorvComponent *ACom);
    TZorvComAssistActionKinds ActionKinds() const { return FActionKinds; }
    bool CanShow() const { return FCanShow; }
    /** While one lives, FollowSelection and scrolling do not place it: a caller
     *  that refreshes or places the toolbar right after places it once, not also
     *  on the way. */
    class THoldPlacement
    {
    public:
        explicit THoldPlacement(TAssistToolbar *ABar) : FBar(ABar)
        {
            if (FBar)
                ++FBar->FHeld;
        }
        ~THoldPlacement()
        {
            if (FBar)
                --FBar->FHeld;
        }
        THoldPlacement(const THoldPlacement &) = delete;
        THoldPlacement &operator=(const THoldPlacement &) = delete;

    private:
        QPointer<TAssistToolbar> FBar;
    };
    /** How many times it was placed beside a component (each placement maps and moves it). */
    int Placements() const { return FPlacements; }
    /** The control of a kind's item, nil for none. */
    QWidget *ItemControl(TZorvComAssistActionKind AKind) const;
    /** Hands an action to the selected component, then raises OnActionExecute. */
    void RunAction(TZorvComAssistActionKind AKind, const QVariant &AValue);

    std::function<void(QObject *Sender, TZorvComponent *SelCom, TZorvComAssistActionKind ActionKind)>
        OnActionExecute;

    static constexpr int BarHeight = 22;
    static constexpr int Padding = 2;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void ShowItems(TZorvComAssistActionKinds AKinds);
    void MeasureSize();
    TZorvComponent *SelectedOne() const;

    QPointer<TZorvPageWorker> FPageWorker;
    TZorvComAssistActionKinds FActionKinds;
    QPointer<TZorvComponent> FCurrentSelCom;
    bool FCanShow = false;
    int FPlacements = 0;
    int FHeld = 0;
    QList<QWidget *> FControls;
    TMessageSubscription FClearSubscription;
};

/** The worker's toolbar, made on first use (the page editor's own; one per worker). */
TAssistToolbar &AssistToolbar(TZorvPageWorker &AWorker);
/** The worker's toolbar when one was made, else nil. */
TAssistToolbar *FindAssistToolbar(const TZorvPageWorker &AWorker);
