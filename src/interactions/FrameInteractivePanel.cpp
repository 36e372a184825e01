/*
 * Edits one component's interactions through three dependent lists: a chosen trigger fills the
 * targets, a chosen target fills the commands, and a chosen command brings up the frame for its
 * parameters. Update is the way in and rebuilds all of it from the component's entry data. The row
 * vectors run index for index with the lists, and FListboxCheckChangeAllowed stays false during a
 * rebuild to keep the row handlers quiet. Edits take a snapshot before the data changes and hand
 * it to the undo manager afterwards; deletions and added commands also run Update again.
 */
#include "FrameInteractivePanel.h"

#include "UInteractiveTargetComTreeSelector.h"

#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <components/UZorvPopupPanel.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskControls.h>
#include <document/UZorvInteractiveCommandFactory.h>
#include <document/UZorvPages.h>
#include <editor/UUndo.h>
#include <editor/UUndoCommands.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation_ui/UZorvHints.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>

namespace {

// Opaque light grey in 0xAARRGGBB order, shared by the tool bars and the panel's own background so
// that the two blend.
constexpr quint32 ToolbarFill = 0xFFE5E5E5u;

/** The toolbar glyphs, drawn rather than loaded: add, menu, parallel, auto recovery. */
enum class TGlyph { Add, Menu, Parallel, Recovery };

// Draws at twice the size and marks the image with a pixel ratio of 2, so the painter still works
// in logical units. A size of 12 gives a 24 by 24 pixel image drawn on a 12 by 12 grid.
QImage Glyph(TGlyph AKind, int ASize)
{
    QImage img(ASize * 2, ASize * 2, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.4, Qt::SolidLine, Qt::RoundCap));
    const double s = ASize, m = s / 2;
    switch (AKind) {
    case TGlyph::Add:
        p.drawLine(QPointF(m, 2), QPointF(m, s - 2));
        p.drawLine(QPointF(2, m), QPointF(s - 2, m));
        break;
    case TGlyph::Menu:
        // At the menu size of 20, m is 10, so the three strokes lie at y 6, 10 and 14 and run from
        // x 5 to x 15.
        for (double y : {m - 4, m, m + 4})
            p.drawLine(QPointF(m - 5, y), QPointF(m + 5, y));
        break;
    case TGlyph::Parallel:
        p.drawLine(QPointF(s * 0.35, 1), QPointF(s * 0.35, s - 1));
        p.drawLine(QPointF(s * 0.65, 1), QPointF(s * 0.65, s - 1));
        break;
    case TGlyph::Recovery:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc starts at twelve o'clock and sweeps 270 degrees, leaving the upper right
        // quarter open for the arrow head drawn at its start.
        p.drawArc(QRectF(1.5, 1.5, s - 3, s - 3), 90 * 16, 270 * 16);
        p.drawLine(QPointF(m, 1.5), QPointF(m + 3, 0));
        p.drawLine(QPointF(m, 1.5), QPointF(m + 3, 4));
        break;
    }
    return img;
}

// Returns a bar holding a label followed by a stretch. The label comes back through ALabel without
// text, which SetTexts supplies later, and whatever is added to the bar afterwards lands at its
// right end.
QWidget *Toolbar(QWidget *AParent, QLabel *&ALabel)
{
    auto *bar = new QWidget(AParent);
    bar->setFixedHeight(20);
    // A plain child widget does not paint its palette's window colour unless it is told to fill
    // its background.
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(ToolbarFill));
    bar->setPalette(pal);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    ALabel = new QLabel(bar);
    h->addWidget(ALabel);
    h->addStretch(1);
    return bar;
}

// Appends a button to a bar made by Toolbar; the cast below relies on that bar's horizontal
// layout. Because the stretch is already in place, buttons gather on the right in the order they
// are created.
TVaskSpeedButton *ToolButton(QWidget *ABar, TGlyph AGlyph, bool ACheckable)
{
    auto *b = new TVaskSpeedButton(ABar);
    b->setFixedSize(22, 20);
    b->SetBorderVisible(false);
    b->SetHoverAlpha(0.1f);
    b->SetCheckedColor(0xFFE0E0E0u);
    // The image is drawn at the same size the button is told to show, so it is not scaled. The
    // menu glyph needs 20 because its strokes are placed at fixed offsets around the centre.
    const int size = AGlyph == TGlyph::Menu ? 20 : 12;
    b->SetBitmapSize(size);
    b->SetBitmap(Glyph(AGlyph, size));
    b->SetCanChecked(ACheckable);
    auto *h = static_cast<QHBoxLayout *>(ABar->layout());
    h->addSpacing(4);
    h->addWidget(b);
    return b;
}

// Empties a list without its selection and current-row signals. The handlers behind them would
// otherwise run while the list and its row vector disagree.
void ClearList(QListWidget *AList)
{
    const QSignalBlocker block(AList);
    AList->clear();
}

/** Calls its procedure whenever the watched widget's height changes. */
class THeightFollower : public QObject
{
public:
    // The watched widget becomes the parent, so the follower dies with it and needs no owner of
    // its own.
    THeightFollower(QWidget *AWatched, std::function<void(int)> AProc) : QObject(AWatched), FProc(std::move(AProc))
    {
        AWatched->installEventFilter(this);
    }
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Resize) {
            auto *e = static_cast<QResizeEvent *>(AEvent);
            // A change of width alone is ignored, so the procedure runs for height changes and not
            // for each resize.
            if (e->size().height() != e->oldSize().height())
                FProc(e->size().height());
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void(int)> FProc;
};

} // namespace

// --- list box -------------------------------------------------------------------------

const char *TInteractiveListBox::RowMimeType = "application/x-zorvane-interaction-row";

// Rows can be dragged and dropped by default. The panel switches both off again for the trigger
// list, which has no order to edit.
TInteractiveListBox::TInteractiveListBox(QWidget *AParent) : QListWidget(AParent)
{
    setObjectName(QStringLiteral("listboxInvertstyle"));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    viewport()->setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

// Encodes the dragged row as "address:row" in decimal: row 3 of a list at address 4096 becomes
// "4096:3". dropEvent splits the text at the colon and compares the address with its own.
QMimeData *TInteractiveListBox::RowMimeData(int ARow) const
{
    auto *data = new QMimeData;
    // The list is named by its address: a drag lives only inside this process.
    data->setData(QString::fromLatin1(RowMimeType),
                  QStringLiteral("%1:%2").arg(quintptr(this)).arg(ARow).toLatin1());
    return data;
}

// Checks the format alone. Whether the row came from this very list is settled in dropEvent, so a
// drag from the other list looks acceptable until it is dropped.
bool TInteractiveListBox::AcceptsDrag(const QMimeData *AData) const
{
    return AData && AData->hasFormat(QString::fromLatin1(RowMimeType));
}

// Replaces the base method, which removes the dragged rows itself once a move has succeeded. Here
// dropEvent moves the row, so a second removal would lose an item.
void TInteractiveListBox::startDrag(Qt::DropActions)
{
    const int row = currentRow();
    if (row < 0)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(RowMimeData(row));
    drag->exec(Qt::MoveAction);
}

void TInteractiveListBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (AcceptsDrag(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TInteractiveListBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (AcceptsDrag(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TInteractiveListBox::dropEvent(QDropEvent *event)
{
    // The event is accepted but reports no action, so that a drag source does not take out a row
    // on its own account. The whole move happens below.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (!AcceptsDrag(event->mimeData()))
        return;
    const QList<QByteArray> parts = event->mimeData()->data(QString::fromLatin1(RowMimeType)).split(':');
    bool okList = false, okRow = false;
    // value() yields an empty array for a missing part, and the conversion then clears its flag,
    // so malformed data ends at the check below instead of reading out of bounds.
    const quintptr list = parts.value(0).toULongLong(&okList);
    const int from = parts.value(1).toInt(&okRow);
    QListWidgetItem *over = itemAt(event->position().toPoint());
    // Refuses rows from another list, a drop beside the rows, and a row number that no longer fits
    // the list.
    if (!okList || !okRow || list != quintptr(this) || !over || from < 0 || from >= count())
        return;
    const int to = row(over);
    if (to == from)
        return;
    // Called while the items still stand in their old order. The panel moves its data and row
    // vector here, so both are in the new order when the current row is set below.
    if (OnRowMoved)
        OnRowMoved(from, to);
    {
        // The rows' model moved first: the list follows without passing through other rows.
        const QSignalBlocker block(this);
        // The target row counts as the position after removal. With A B C D, moving 0 to 2 gives B
        // C A D, and moving 3 to 1 gives A D B C. RowMoved erases and inserts the same way, which
        // keeps list and data in step.
        QListWidgetItem *item = takeItem(from);
        insertItem(to, item);
    }
    // The blocker has ended by now, so a change of the current row reaches the panel's handlers,
    // which read the row vectors in their new order.
    setCurrentRow(to);
}

// Delete is taken here only when a handler is set. The trigger list has none, so there the key
// goes to the base class like any other.
void TInteractiveListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && OnDeleteKey) {
        OnDeleteKey();
        // The handler may have rebuilt the lists and replaced the parameter frame, so the focus is
        // claimed again for the next key press.
        setFocus();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TInteractiveListBox::contextMenuEvent(QContextMenuEvent *event)
{
    // The trigger list is given no menu, so a right click there opens nothing.
    if (ContextMenu)
        ContextMenu->popup(event->globalPos());
}

// --- panel -------------------------------------------------------------------------------

TFrame_InteractivePanel::TFrame_InteractivePanel(QWidget *AParent) : QWidget(AParent)
{
    // Must come first: SetTexts, Clear and UpdateMenuState all reach into the labels, lists,
    // buttons and actions created here.
    BuildLayout();
    SetTexts();
    // The subscription is kept in a member because its handler captures this panel and must not
    // outlive it.
    FLanguage = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { SetTexts(); }));
    Clear(true);
    Disable();
    UpdateMenuState();
}

TFrame_InteractivePanel::~TFrame_InteractivePanel()
{
    // Detaches the frame's callbacks, which capture this panel, before the panel's own members go.
    FreeParamPanel();
    // The selector is created without a parent, so the panel deletes it here if one is still
    // around.
    if (FTargetComSelector)
        delete FTargetComSelector.data();
}

void TFrame_InteractivePanel::BuildLayout()
{
    resize(width(), 680);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(ToolbarFill));
    setPalette(pal);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    VertScrollBox1 = new QScrollArea(this);
    VertScrollBox1->setFrameShape(QFrame::NoFrame);
    VertScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VertScrollBox1->setWidgetResizable(true);
    outer->addWidget(VertScrollBox1);
    // The order matters: the menus are attached to lists that must exist, and the two connect
    // steps use both.
    BuildLists();
    BuildMenus();
    ConnectLists();
    ConnectButtonsAndMenus();
}

/** The triggers, targets and commands lists under their tool bars, then the target's parameters. */
void TFrame_InteractivePanel::BuildLists()
{
    Lay_main = new QWidget;
    auto *main = new QVBoxLayout(Lay_main);
    main->setContentsMargins(6, 0, 6, 0);
    main->setSpacing(0);

    // Builds one titled list and returns its tool bar so that buttons can be appended. The fixed
    // height has to cover the 20 pixel bar and the list: the trigger block uses 20 + 70 of 100 and
    // leaves 10 spare, the other two use 20 + 114 and fill their 134 exactly.
    auto block = [&](QWidget *&ALay, int AHeight, QLabel *&ALabel, TInteractiveListBox *&AList, int AListHeight) {
        ALay = new QWidget(Lay_main);
        ALay->setFixedHeight(AHeight);
        auto *v = new QVBoxLayout(ALay);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        QWidget *bar = Toolbar(ALay, ALabel);
        v->addWidget(bar);
        AList = new TInteractiveListBox(ALay);
        AList->setFixedHeight(AListHeight);
        v->addWidget(AList);
        v->addStretch(1);
        main->addWidget(ALay);
        return bar;
    };
    block(Lay_Event, 100, Lab_Events, Lst_Events, 70);
    // Triggers are listed in the order the component reports them, and RowMoved knows targets and
    // commands only, so these rows must not be dragged.
    Lst_Events->setDragEnabled(false);
    Lst_Events->setAcceptDrops(false);
    QWidget *targetBar = block(Lay_Target, 134, Lab_Targets, Lst_Targets, 114);
    Btn_Add_Target = ToolButton(targetBar, TGlyph::Add, false);
    Btn_TargetParallel = ToolButton(targetBar, TGlyph::Parallel, true);
    Btn_Target_Menu = ToolButton(targetBar, TGlyph::Menu, false);
    QWidget *cmdBar = block(Lay_Cmd, 134, Lab_Comands, Lst_Commands, 114);
    Btn_Add_Cmd = ToolButton(cmdBar, TGlyph::Add, false);
    Btn_AutoRecovery = ToolButton(cmdBar, TGlyph::Recovery, true);
    Btn_Cmd_Parallel = ToolButton(cmdBar, TGlyph::Parallel, true);
    Btn_Cmd_Menu = ToolButton(cmdBar, TGlyph::Menu, false);
    Lay_TargetParams = new QWidget(Lay_main);
    Lay_TargetParams->setObjectName(QStringLiteral("Lay_TargetParams"));
    auto *params = new QVBoxLayout(Lay_TargetParams);
    params->setContentsMargins(0, 0, 0, 0);
    // Starting height of 532, which brings the whole column to 900. ShowParamPanel replaces it
    // with the height of the frame it creates.
    Lay_TargetParams->setFixedHeight(900 - 100 - 134 - 134);
    main->addWidget(Lay_TargetParams);
    main->addStretch(1);
    VertScrollBox1->setWidget(Lay_main);
    FitMainHeight();
}

// The actions are created without text, and SetTexts names them. Each single delete exists twice,
// once in the right-click menu and once in the tool bar's drop menu, so both copies must be
// connected, enabled and translated together.
void TFrame_InteractivePanel::BuildMenus()
{
    Pop_Taraget = new QMenu(this);
    Mu_DeleteSelTarget = Pop_Taraget->addAction(QString());
    Pop_Cmd = new QMenu(this);
    Mu_DeleteSelCmd = Pop_Cmd->addAction(QString());
    Pop_Target_Drop = new QMenu(this);
    Mu_DeleteTarget = Pop_Target_Drop->addAction(QString());
    Mu_DeleteAllTargets = Pop_Target_Drop->addAction(QString());
    Pop_Cmd_Drop = new QMenu(this);
    Mu_DeleteCmd = Pop_Cmd_Drop->addAction(QString());
    Mu_DeleteAllCmds = Pop_Cmd_Drop->addAction(QString());
    // Stays empty here. PopupCommandMenu fills it on each opening with the commands the chosen
    // target supports.
    Pop_CmdItems = new QMenu(this);
    Lst_Targets->ContextMenu = Pop_Taraget;
    Lst_Commands->ContextMenu = Pop_Cmd;
}

void TFrame_InteractivePanel::ConnectLists()
{
    connect(Lst_Events, &QListWidget::itemClicked, this, [this] { EventRowSelected(); });
    connect(Lst_Targets, &QListWidget::itemClicked, this, [this] { TargetRowSelected(); });
    // Commands follow the current row, so moving with the arrow keys changes the parameter frame
    // as a click does.
    connect(Lst_Commands, &QListWidget::currentRowChanged, this, [this] { CommandRowSelected(); });
    // A command picked in the list is picked to be set: its parameters come into view.
    connect(Lst_Commands, &QListWidget::itemClicked, this, [this] { RevealParamPanel(); });
    connect(Lst_Commands, &QListWidget::itemDoubleClicked, this, [this] { RevealParamPanel(); });
    // itemChanged also fires when the code itself sets a check mark. RowChecked tells the two
    // apart by FSettingChecks and FListboxCheckChangeAllowed.
    for (TInteractiveListBox *l : {Lst_Events, Lst_Targets, Lst_Commands})
        connect(l, &QListWidget::itemChanged, this, [this, l](QListWidgetItem *i) { RowChecked(l, i); });
    // A row chosen or let go by any means (keys, a right click, a click beside the rows) is
    // what the buttons and menus act on: the lists below and the menu state follow it.
    connect(Lst_Events, &QListWidget::itemSelectionChanged, this, [this] { EventSelectionChanged(); });
    connect(Lst_Targets, &QListWidget::itemSelectionChanged, this, [this] { TargetSelectionChanged(); });
    connect(Lst_Commands, &QListWidget::itemSelectionChanged, this, [this] { UpdateMenuState(); });
    // These are plain callbacks and not signals: dropEvent calls them directly, before it moves
    // the item and while the list's signals are still on.
    Lst_Targets->OnRowMoved = [this](int f, int t) { RowMoved(Lst_Targets, f, t); };
    Lst_Commands->OnRowMoved = [this](int f, int t) { RowMoved(Lst_Commands, f, t); };
    // With no target selected the key does nothing, whereas the menu action for the same task
    // shows a message.
    Lst_Targets->OnDeleteKey = [this] {
        if (TTargetRow *r = SelectedTargetRow())
            DeleteTarget(r->Target.get());
    };
    Lst_Commands->OnDeleteKey = [this] { DeleteCommand(); };
}

void TFrame_InteractivePanel::ConnectButtonsAndMenus()
{
    connect(Btn_Add_Target, &TVaskSpeedButton::clicked, this, [this] { DoAddTarget(); });
    connect(Btn_Add_Cmd, &TVaskSpeedButton::clicked, this, [this] { PopupCommandMenu(); });
    // The three toggles share one handler, which tells them apart by the button passed in.
    for (TVaskSpeedButton *b : {Btn_TargetParallel, Btn_Cmd_Parallel, Btn_AutoRecovery})
        connect(b, &TVaskSpeedButton::clicked, this, [this, b] { ToggleClicked(b); });
    connect(Btn_Target_Menu, &TVaskSpeedButton::clicked, this, [this] {
        ExitFocusedControl();
        OpenMenuBelow(Pop_Target_Drop, Btn_Target_Menu);
    });
    connect(Btn_Cmd_Menu, &TVaskSpeedButton::clicked, this, [this] {
        ExitFocusedControl();
        OpenMenuBelow(Pop_Cmd_Drop, Btn_Cmd_Menu);
    });
    // Shared by both copies of the action. A row can be current without being selected, in which
    // case the user is asked to choose a target and nothing is deleted.
    auto deleteCurrentTarget = [this] {
        TTargetRow *row = SelectedTargetRow();
        if (TInteractiveTarget *t = row ? row->Target.get() : nullptr)
            DeleteTarget(t);
        else
            TellChooseFirst(msgInteractionChooseTargetFirst);
    };
    connect(Mu_DeleteSelTarget, &QAction::triggered, this, deleteCurrentTarget);
    connect(Mu_DeleteTarget, &QAction::triggered, this, deleteCurrentTarget);
    connect(Mu_DeleteAllTargets, &QAction::triggered, this, [this] { DeleteAllTargets(); });
    // ChosenCommand demands a selected row, but DeleteCommand itself goes by the current row, so
    // the selection has to be tested here.
    auto deleteCommand = [this] {
        if (ChosenCommand())
            DeleteCommand();
        else
            TellChooseFirst(msgInteractionChooseCommandFirst);
    };
    connect(Mu_DeleteSelCmd, &QAction::triggered, this, deleteCommand);
    connect(Mu_DeleteCmd, &QAction::triggered, this, deleteCommand);
    connect(Mu_DeleteAllCmds, &QAction::triggered, this, [this] { DeleteAllCommands(); });
}

// Runs once after the layout is built and again on each language change, so it may only set texts
// and must stay repeatable.
void TFrame_InteractivePanel::SetTexts()
{
    Lab_Events->setText(MessageTable[msgTrigger]);
    Lab_Targets->setText(MessageTable[msgTarget]);
    Lab_Comands->setText(MessageTable[msgCommand]);
    const struct
    {
        TVaskSpeedButton *Button;
        TZorvMessageID Hint;
    } hints[] = {{Btn_Add_Target, msgInteractionAddTarget},
                 {Btn_Add_Cmd, msgInteractionAddCommand},
                 {Btn_Cmd_Parallel, msgInteractionCommandWorkerParallel},
                 {Btn_AutoRecovery, msgInteractionAutoRecovery},
                 {Btn_TargetParallel, msgInteractionTargetWorkParallel}};
    for (const auto &h : hints)
        GetHintManager()->SetHint(h.Button, MessageTable[h.Hint]);
    Mu_DeleteCmd->setText(MessageTable[msgInteractionDeleteCommand]);
    Mu_DeleteSelCmd->setText(MessageTable[msgInteractionDeleteCommand]);
    Mu_DeleteAllCmds->setText(MessageTable[msgInteractionDeleteAllCommand]);
    Mu_DeleteSelTarget->setText(MessageTable[msgInteractionDeleteTarget]);
    Mu_DeleteTarget->setText(MessageTable[msgInteractionDeleteTarget]);
    Mu_DeleteAllTargets->setText(MessageTable[msgInteractionDeleteAllTarget]);
    UpdateMenuState(); // the add-command hint may name what to choose first
}

// Brings the parameter frame into view, once at once and once more after pending layout work.
// Without a frame there is nothing to scroll to.
void TFrame_InteractivePanel::RevealParamPanel()
{
    if (!FParamPanel)
        return;
    ScrollToParamPanel();
    // A frame takes its last height once its own rows are laid out, which may be later in
    // this turn of the event loop: the area follows once more when the turn is done.
    QPointer<QWidget> frame = FParamPanel;
    // Passing this panel as the context drops the queued call if the panel is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, frame] {
            // In the meantime the frame may have been deleted or replaced by another command's
            // frame, and then this scroll is out of date.
            if (frame && frame == FParamPanel)
                ScrollToParamPanel();
        },
        Qt::QueuedConnection);
}

void TFrame_InteractivePanel::ScrollToParamPanel()
{
    // The frame may have come with this very event: the lists and the frame are laid out as
    // they will be shown before the area scrolls to it.
    Lay_main->resize(Lay_main->width(), Lay_main->maximumHeight());
    // Activating the layout places the blocks now; otherwise the scroll below would use the
    // positions from before the frame arrived.
    if (QLayout *l = Lay_main->layout())
        l->activate();
    VertScrollBox1->ensureWidgetVisible(Lay_TargetParams, 0, 0);
}

// Sums the maximum heights, because setFixedHeight changes those at once while the real heights
// may wait for the layout. At the start this is 100 + 134 + 134 + 532 = 900. Call it after each
// change of Lay_TargetParams' height, or the scroll area keeps the old extent.
void TFrame_InteractivePanel::FitMainHeight()
{
    Lay_main->setFixedHeight(Lay_Event->maximumHeight() + Lay_Target->maximumHeight() + Lay_Cmd->maximumHeight() +
                             Lay_TargetParams->maximumHeight());
}

TZorvPageWorker *TFrame_InteractivePanel::PageWorker() const
{
    return FPageWorker.data();
}

// Stores the worker and nothing more: the lists keep what they show until the next Update.
void TFrame_InteractivePanel::SetPageWorker(TZorvPageWorker *AWorker)
{
    FPageWorker = AWorker;
}

TZorvComponent *TFrame_InteractivePanel::CurrentCom() const
{
    return FCurrentCom.data();
}

// An index of zero or above also proves that the source is still there, which is why FCurrentCom
// is used without a further check.
TInteractiveEntry *TFrame_InteractivePanel::Entry() const
{
    const int i = EntryIndex();
    return i >= 0 ? FCurrentCom->InteractiveEntries().Items(i) : nullptr;
}

// Gives the entry to work on, or -1 without a source or without entries. A stored index that does
// not fit falls back to the first entry: with two entries, both -1 and 5 give 0.
int TFrame_InteractivePanel::EntryIndex() const
{
    if (!FCurrentCom)
        return -1;
    const int n = FCurrentCom->InteractiveEntries().Count();
    if (n == 0)
        return -1;
    return (FSelEntryIndex >= 0 && FSelEntryIndex < n) ? FSelEntryIndex : 0;
}

// Qt can keep a current row after its selection is gone, so both are required. The result points
// into FEventRows and is valid only until that vector is refilled.
TEventReco *TFrame_InteractivePanel::SelectedEventRow()
{
    const int r = Lst_Events->currentRow();
    return (r >= 0 && r < FEventRows.size() && Lst_Events->item(r)->isSelected()) ? &FEventRows[r] : nullptr;
}

// Goes by the current row, selected or not, and looks the event up by its type each time. The
// result can be null although a row exists, as not each listed trigger has an event in the entry.
TInteractiveEvent *TFrame_InteractivePanel::SelectedEvent() const
{
    const int r = Lst_Events->currentRow();
    TInteractiveEntry *e = Entry();
    if (r < 0 || r >= FEventRows.size() || !e)
        return nullptr;
    return e->Data()->GetEvent(FEventRows[r].EventType);
}

// The same double test as for triggers. The row can outlive its target, since it holds a weak
// reference, so callers check Target as well.
TFrame_InteractivePanel::TTargetRow *TFrame_InteractivePanel::SelectedTargetRow()
{
    const int r = Lst_Targets->currentRow();
    return (r >= 0 && r < FTargetRows.size() && Lst_Targets->item(r)->isSelected()) ? &FTargetRows[r] : nullptr;
}

// The command of the current row even when that row is not selected. Actions that need an explicit
// choice go through ChosenCommand.
TInteractiveCommand *TFrame_InteractivePanel::SelectedCommand() const
{
    const int r = Lst_Commands->currentRow();
    return (r >= 0 && r < FCommandRows.size()) ? FCommandRows[r].get() : nullptr;
}

TInteractiveCommand *TFrame_InteractivePanel::ChosenCommand() const
{
    const int r = Lst_Commands->currentRow();
    return (r >= 0 && Lst_Commands->item(r) && Lst_Commands->item(r)->isSelected()) ? SelectedCommand() : nullptr;
}

// Looks a component up by ID from the page's root group, and gives null when there is no worker,
// no root group or no match.
TZorvComponent *TFrame_InteractivePanel::FindCom(const QString &AID) const
{
    if (!FPageWorker || !FPageWorker->RootGroup())
        return nullptr;
    return FPageWorker->RootGroup()->GetComByID(AID, true);
}

// Sets a check mark without it counting as a user edit. The earlier flag value is put back instead
// of false, so a call made while the flag is already set does not clear it too soon.
void TFrame_InteractivePanel::SetRowCheck(QListWidgetItem *AItem, bool AChecked)
{
    if (!AItem)
        return;
    const bool was = FSettingChecks;
    FSettingChecks = true;
    AItem->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
    FSettingChecks = was;
}

// --- Update and the three lists -------------------------------------------------------------

void TFrame_InteractivePanel::Clear(bool)
{
    // Vectors and lists are emptied together because rows are matched by index; leaving one of
    // them filled would pair items with the wrong data.
    FEventRows.clear();
    FTargetRows.clear();
    FCommandRows.clear();
    ClearList(Lst_Events);
    ClearList(Lst_Targets);
    ClearList(Lst_Commands);
    FreeParamPanel();
    FCurrentTarget.reset();
    FShownEvent.reset();
    FCurrentCom = nullptr;
}

// Rebuilds the panel for a component and restores a choice of trigger, target and command. Null
// leaves the lists empty, and so does a TZorvInvisualInteractiveCom. The choice comes from the
// record, from the component's own memory, or from the first checked trigger, in that order.
void TFrame_InteractivePanel::Update(TZorvComponent *ACurrentCom, const TInteractiveRecord &ARec, bool IsClearAll)
{
    // The record may be the source's own, which the steps below reset.
    const TInteractiveRecord rec = ARec;
    // Set before Entry is first asked, because EntryIndex reads it.
    FSelEntryIndex = rec.EntryIndex;
    Clear(true);
    FCurrentCom = ACurrentCom;
    Btn_Add_Target->setEnabled(ACurrentCom != nullptr);
    if (ACurrentCom && !qobject_cast<TZorvInvisualInteractiveCom *>(ACurrentCom)) {
        // Until the end of the rebuild the row handlers return early, so filling the lists cannot
        // write to the data or start a nested rebuild.
        FListboxCheckChangeAllowed = false;
        TInteractiveRecord &last = ACurrentCom->LastInteractiveRec;
        // The remembered choice belongs to one entry. When another entry is asked for, or none
        // (-1), it is dropped so that pointers from the old entry are not used with the new one.
        if (FSelEntryIndex == -1 || FSelEntryIndex != last.EntryIndex) {
            last.Clear();
            last.EntryIndex = 0;
        }
        TInteractiveEntry *entry = Entry();
        FEventRows = ACurrentCom->QueryInteractiveEventsSupported();
        for (const TEventReco &reco : FEventRows) {
            TInteractiveEvent *e = entry ? entry->Data()->GetEvent(reco.EventType) : nullptr;
            // A trigger can be chosen once its event holds at least one behaviour. The others are
            // still listed, but disabled and unchecked, so that row numbers match FEventRows.
            const bool usable = e && e->BehaviourItems.Count() > 0;
            auto *item = new QListWidgetItem(reco.EventCaption);
            Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
            if (usable)
                flags |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            item->setFlags(flags);
            item->setCheckState(usable && e->IsChecked ? Qt::Checked : Qt::Unchecked);
            Lst_Events->addItem(item);
        }
        TInteractiveRecord r;
        // A record that names an event wins. Otherwise IsClearAll decides between the component's
        // remembered choice and a blank record for the same entry.
        if (rec.Event)
            r = rec;
        else if (IsClearAll)
            r = last;
        else
            r.EntryIndex = rec.EntryIndex;
        // With no event named so far, the first trigger with a check mark is opened. If none is
        // checked, the row stays -1 and the lists below remain empty.
        if (!r.Event && entry)
            for (int i = 0; i < FEventRows.size(); ++i)
                if (Lst_Events->item(i)->checkState() == Qt::Checked) {
                    if (TInteractiveEvent *e = entry->Data()->GetEvent(FEventRows[i].EventType))
                        r.Event = e;
                    break;
                }
        int row = -1;
        if (TInteractiveEvent *e = r.Event.get()) {
            for (int i = 0; i < FEventRows.size(); ++i)
                if (FEventRows[i].EventType == e->EventType) {
                    row = i;
                    break;
                }
            if (row >= 0) {
                SetRowCheck(Lst_Events->item(row), e->IsChecked);
                ShowTargets(e, r.Target.get(), r.Command.get());
                // Written back so that the next Update without an event of its own returns to this
                // choice.
                last = r;
            }
        }
        // The current trigger is set after ShowTargets has run, so during that call no trigger row
        // counted as selected and its memory was not filled. The lines below make up for that.
        Lst_Events->setCurrentRow(row);
        if (row >= 0 && FTargetRows.size() > 0) {
            FEventRows[row].LastTarget = FCurrentTarget;
            if (TInteractiveCommand *c = SelectedCommand())
                FEventRows[row].LastCommand = c;
        }
        FListboxCheckChangeAllowed = true;
    }
    UpdateMenuState();
}

// Fills the target list from the event's first behaviour and then shows the commands of the chosen
// target. T and C are the wished-for choice and may be null.
void TFrame_InteractivePanel::ShowTargets(TInteractiveEvent *E, TInteractiveTarget *T, TInteractiveCommand *C)
{
    // The old value is kept because this runs both inside Update, where the flag is already false,
    // and from a click, where it is true.
    const bool allowed = FListboxCheckChangeAllowed;
    FListboxCheckChangeAllowed = false;
    ClearList(Lst_Targets);
    ClearList(Lst_Commands);
    FTargetRows.clear();
    FCommandRows.clear();
    FreeParamPanel();
    FCurrentTarget = T;
    // EventSelectionChanged compares against this to avoid building the same list a second time.
    FShownEvent = E;
    TZorvComponent *source = FCurrentCom;
    if (source && E) {
        // An event without behaviours has nothing to run, so its check mark in the data is cleared
        // too.
        if (E->BehaviourItems.IsEmpty()) {
            E->IsChecked = false;
        } else {
            TInteractiveBehaviour *b = E->BehaviourItems.First();
            Btn_TargetParallel->SetIsChecked(b->ExecMode == emParallel);
            int row = -1;
            for (int i = 0; i < b->TargetItems.Count(); ++i) {
                TInteractiveTarget *t = b->TargetItems[i];
                QString text;
                if (t->TargetID == source->ID()) {
                    text = MessageTable[msgSelf];
                    // The source is a target like any other: commands are added to it the same way.
                    t->SetTargetCom(source);
                } else {
                    TZorvComponent *com = FindCom(t->TargetID);
                    // The component may be missing, for example when the ID is not found on the
                    // page. The row is still added, with no caption, because row numbers have to
                    // match TargetItems.
                    t->SetTargetCom(com);
                    text = com ? com->Caption() : QString();
                }
                auto *item = new QListWidgetItem(text);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                               Qt::ItemIsDragEnabled);
                item->setCheckState(t->IsChecked ? Qt::Checked : Qt::Unchecked);
                {
                    const QSignalBlocker block(Lst_Targets);
                    Lst_Targets->addItem(item);
                }
                FTargetRows.append({TWeakNode<TInteractiveTarget>(t), {}});
                if (t == T)
                    row = i;
            }
            // The first target is taken only when none was asked for. If T was given but is not in
            // the list, no row is chosen and the command list stays empty.
            if (row < 0 && !FTargetRows.isEmpty() && !T) {
                row = 0;
                T = FTargetRows[0].Target.get();
            }
            if (TEventReco *er = SelectedEventRow())
                er->LastTarget = T;
            Lst_Targets->setCurrentRow(row);
            // Must be set before ShowCommands, which leads to ShowParamPanel, and that reads
            // FCurrentTarget to find the component.
            FCurrentTarget = row >= 0 ? T : nullptr;
            if (row >= 0 && T)
                ShowCommands(T, C);
        }
    }
    FListboxCheckChangeAllowed = allowed;
}

// Fills the command list for one target and opens the parameters of the chosen command. Unlike
// ShowTargets, it falls back to the first row even when the command asked for is not found.
void TFrame_InteractivePanel::ShowCommands(TInteractiveTarget *T, TInteractiveCommand *C)
{
    const bool allowed = FListboxCheckChangeAllowed;
    FListboxCheckChangeAllowed = false;
    ClearList(Lst_Commands);
    FCommandRows.clear();
    FreeParamPanel();
    if (FCurrentCom && T) {
        Btn_Cmd_Parallel->SetIsChecked(T->ExecMode == emParallel);
        Btn_AutoRecovery->SetIsChecked(T->IsAutoRecovery);
        int row = -1;
        for (int i = 0; i < T->CommandItems.Count(); ++i) {
            TInteractiveCommand *c = T->CommandItems[i];
            auto *item = new QListWidgetItem(c->GetTitle());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
            item->setCheckState(c->IsChecked ? Qt::Checked : Qt::Unchecked);
            {
                const QSignalBlocker block(Lst_Commands);
                Lst_Commands->addItem(item);
            }
            FCommandRows.append(TWeakNode<TInteractiveCommand>(c));
            if (c == C)
                row = i;
        }
        if (row < 0 && !FCommandRows.isEmpty())
            row = 0;
        TInteractiveCommand *cmd = row >= 0 ? FCommandRows[row].get() : nullptr;
        // The choice is remembered on the trigger row and on the target row, so coming back
        // through either one finds the same command again.
        if (TEventReco *er = SelectedEventRow())
            er->LastCommand = cmd;
        if (TTargetRow *tr = SelectedTargetRow())
            tr->LastCommand = cmd;
        if (cmd) {
            // The frame is built here directly, because CommandRowSelected returns early while the
            // flag is false and would not build it.
            ShowParamPanel(cmd);
            Lst_Commands->setCurrentRow(row);
        }
    }
    FListboxCheckChangeAllowed = allowed;
}

void TFrame_InteractivePanel::FreeParamPanel()
{
    if (FParamPanel) {
        if (auto *p = dynamic_cast<IInteractiveCmdParamPanel *>(FParamPanel.data())) {
            // The callbacks are removed first, so a value committed while the frame is being
            // destroyed cannot record an undo step against a half-updated panel.
            p->SetOnCommandValueChange(nullptr);
            p->SetOnCommandValueChangeBefore(nullptr);
        }
        delete FParamPanel.data();
    }
    FParamPanel = nullptr;
}

// Replaces the parameter frame with the one registered for the command's name. Commands without a
// registered frame leave the area empty.
void TFrame_InteractivePanel::ShowParamPanel(TInteractiveCommand *C)
{
    FreeParamPanel();
    if (!FCurrentCom || !C)
        return;
    const TInteractiveCmdFrameClass cls = GetInteractiveCommandFrameClass(C->CmdName);
    if (!cls || !cls.Create)
        return;
    try {
        QWidget *frame = cls.Create(Lay_TargetParams);
        // Stored before anything can fail below, so that a frame left half-loaded by an exception
        // is still found and freed by the next FreeParamPanel.
        FParamPanel = frame;
        Lay_TargetParams->layout()->addWidget(frame);
        Lay_TargetParams->setFixedHeight(frame->height());
        FitMainHeight();
        // A frame grows and shrinks with its choices (a multi-line text, an animation's
        // rows): the place below the lists takes its height each time, leaving no band.
        QPointer<TFrame_InteractivePanel> self(this);
        // The follower belongs to the frame, and the guarded pointer covers a resize that arrives
        // while the panel itself is going away.
        new THeightFollower(frame, [self](int AHeight) {
            if (!self || !self->Lay_TargetParams)
                return;
            self->Lay_TargetParams->setFixedHeight(AHeight);
            self->FitMainHeight();
        });
        // The target and the command both get the component before the frame loads, since the
        // frame receives these two objects and nothing else to read from.
        TInteractiveTarget *target = FCurrentTarget.get();
        if (target) {
            TZorvComponent *com = target->TargetID == FCurrentCom->ID() ? FCurrentCom.data() : FindCom(target->TargetID);
            target->SetTargetCom(com);
            C->TargetCom = com;
        }
        auto *panel = dynamic_cast<IInteractiveCmdParamPanel *>(frame);
        if (!panel)
            return;
        // Changes are held off during loading, and the callbacks are set only after it, so filling
        // the fields leads to no undo step.
        panel->SetIsChangeAllow(false);
        panel->SetCommandValue(target, C);
        // A widget that has not been shown yet gets its resize event on showing, so the follower
        // may not have seen a height changed by loading. It is compared directly here.
        if (Lay_TargetParams->maximumHeight() != frame->height()) {
            Lay_TargetParams->setFixedHeight(frame->height());
            FitMainHeight();
        }
        // Runs after a value has changed and uses the snapshot that the callback below took
        // beforehand. Clearing it afterwards makes one snapshot serve one undo step.
        panel->SetOnCommandValueChange([this](QObject *) {
            SetModified();
            RecordUndo(FCommandValueChangeBeforeInteractiveData);
            FCommandValueChangeBeforeInteractiveData.reset();
        });
        panel->SetOnCommandValueChangeBefore(
            [this](QObject *) { FCommandValueChangeBeforeInteractiveData = TakeSnapshot(); });
        panel->SetIsChangeAllow(true);
        frame->show();
        frame->update();
    } catch (const std::exception &e) {
        // A frame that cannot show its command (a stack switch aimed at another
        // kind) stays as far as it got; the edit itself is not affected.
        WriteLog(QStringLiteral("Interaction editor: the parameters of \"%1\" could not be shown: %2")
                     .arg(C->CmdName, QString::fromUtf8(e.what())));
    }
}

// --- undo steps --------------------------------------------------------------------------

std::shared_ptr<TInteractiveData> TFrame_InteractivePanel::TakeSnapshot() const
{
    // Null means there is no state to keep: no source, no entry, or an entry index of -1.
    // RecordUndo accepts null and then adds no step, so callers need not test it.
    TInteractiveEntry *entry = Entry();
    if (!FCurrentCom || FSelEntryIndex == -1 || !entry)
        return nullptr;
    std::shared_ptr<TInteractiveData> snap;
    entry->Data()->AssignTo(snap);
    return snap;
}

// Takes the state from before the edit, so the snapshot must be made ahead of the first change.
// Without a snapshot, source, worker or undo manager it does nothing.
void TFrame_InteractivePanel::RecordUndo(const std::shared_ptr<TInteractiveData> &ASnapshot)
{
    if (!ASnapshot || !FCurrentCom || !FPageWorker || !FPageWorker->UndoManager())
        return;
    try {
        // A failure here is logged and goes no further: the edit has already been made and stays,
        // just without an undo step.
        FPageWorker->UndoManager()->AddCommand(std::make_unique<TInteractiveCmd>(FCurrentCom, *ASnapshot, EntryIndex()));
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Interaction editor: the undo step was not recorded: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TFrame_InteractivePanel::SetModified()
{
    if (FPageWorker && FPageWorker->CurrentPage())
        FPageWorker->CurrentPage()->SetIsModified(true);
}

void TFrame_InteractivePanel::WritePageData()
{
    if (FPageWorker)
        FPageWorker->SavePageComsData(false);
}

// --- row handlers -------------------------------------------------------------------------

void TFrame_InteractivePanel::EventRowSelected()
{
    Lst_Events->setFocus();
    TEventReco *row = SelectedEventRow();
    // The flag is false during a rebuild, when setCurrentRow would otherwise lead back here and
    // start over.
    if (!FListboxCheckChangeAllowed || !row || !FCurrentCom)
        return;
    TInteractiveEvent *e = SelectedEvent();
    // Copied before the call because ShowTargets and ShowCommands overwrite the row's memory while
    // they run.
    const TWeakNode<TInteractiveTarget> lastTarget = row->LastTarget;
    const TWeakNode<TInteractiveCommand> lastCommand = row->LastCommand;
    ShowTargets(e, lastTarget.get(), lastCommand.get());
    FCurrentCom->LastInteractiveRec.Event = e;
    UpdateMenuState();
}

// Covers choices made without a click, such as by arrow keys. The targets are rebuilt only if the
// chosen event is not the one on show, but the menu state is refreshed in any case, as the row may
// just have been let go.
void TFrame_InteractivePanel::EventSelectionChanged()
{
    if (FListboxCheckChangeAllowed && FCurrentCom && SelectedEventRow() && SelectedEvent() != FShownEvent.get())
        EventRowSelected();
    UpdateMenuState();
}

// The counterpart for targets: commands are rebuilt only when the selected target differs from
// FCurrentTarget.
void TFrame_InteractivePanel::TargetSelectionChanged()
{
    TTargetRow *row = SelectedTargetRow();
    if (FListboxCheckChangeAllowed && FCurrentCom && row && row->Target.get() != FCurrentTarget.get())
        TargetRowSelected();
    UpdateMenuState();
}

void TFrame_InteractivePanel::TargetRowSelected()
{
    Lst_Targets->setFocus();
    TTargetRow *row = SelectedTargetRow();
    if (!FListboxCheckChangeAllowed || !row || !FCurrentCom)
        return;
    TInteractiveTarget *t = row->Target.get();
    // Set ahead of ShowCommands, whose parameter frame is loaded for FCurrentTarget.
    FCurrentTarget = t;
    ShowCommands(t, row->LastCommand.get());
    FCurrentCom->LastInteractiveRec.Target = t;
    if (TEventReco *er = SelectedEventRow())
        er->LastTarget = t;
    UpdateMenuState();
}

// Runs when the current command row changes. During a rebuild it returns at once, because
// ShowCommands has already made the frame.
void TFrame_InteractivePanel::CommandRowSelected()
{
    if (!FListboxCheckChangeAllowed || !FCurrentCom)
        return;
    TInteractiveCommand *c = SelectedCommand();
    if (!c)
        return;
    Lst_Commands->setFocus();
    ShowParamPanel(c);
    FCurrentCom->LastInteractiveRec.Command = c;
    if (TEventReco *er = SelectedEventRow())
        er->LastCommand = c;
    if (TTargetRow *tr = SelectedTargetRow())
        tr->LastCommand = c;
    UpdateMenuState();
}

// Writes a check mark the user has changed into the data behind the row, then chooses that row.
// The two flags in the first test filter out marks set by the code.
void TFrame_InteractivePanel::RowChecked(TInteractiveListBox *AList, QListWidgetItem *AItem)
{
    if (!FListboxCheckChangeAllowed || FSettingChecks || !AItem || !FCurrentCom)
        return;
    const int r = AList->row(AItem);
    const bool checked = AItem->checkState() == Qt::Checked;
    // Points at the IsChecked field of whichever object the row stands for, so that one block
    // below serves all three lists. It stays null if the row no longer has an object.
    bool *flag = nullptr;
    if (AList == Lst_Events) {
        TInteractiveEntry *entry = Entry();
        TInteractiveEvent *e = (entry && r >= 0 && r < FEventRows.size()) ? entry->Data()->GetEvent(FEventRows[r].EventType)
                                                                          : nullptr;
        flag = e ? &e->IsChecked : nullptr;
    } else if (AList == Lst_Targets) {
        TInteractiveTarget *t = (r >= 0 && r < FTargetRows.size()) ? FTargetRows[r].Target.get() : nullptr;
        flag = t ? &t->IsChecked : nullptr;
    } else {
        TInteractiveCommand *c = (r >= 0 && r < FCommandRows.size()) ? FCommandRows[r].get() : nullptr;
        flag = c ? &c->IsChecked : nullptr;
    }
    // itemChanged is not limited to check marks, so the data is touched only when the value really
    // differs. The snapshot comes first, otherwise undo would restore the new state.
    if (flag && *flag != checked) {
        std::shared_ptr<TInteractiveData> snap = TakeSnapshot();
        *flag = checked;
        SetModified();
        WritePageData();
        RecordUndo(snap);
    }
    // Ticking a row also makes it the current one, and the handler below then shows what belongs
    // to it.
    AList->setCurrentRow(r);
    if (AList == Lst_Events)
        EventRowSelected();
    else if (AList == Lst_Targets)
        TargetRowSelected();
    else
        CommandRowSelected();
}

// Applies a drag to the data and the row vector. It runs from dropEvent before the list widget
// moves its own item, with ATo meaning the position after removal.
void TFrame_InteractivePanel::RowMoved(TInteractiveListBox *AList, int AFrom, int ATo)
{
    std::shared_ptr<TInteractiveData> snap = TakeSnapshot();
    if (AList == Lst_Targets) {
        TInteractiveEvent *e = SelectedEvent();
        TInteractiveBehaviour *b = e ? e->BehaviourItems.First() : nullptr;
        if (!b || AFrom >= b->TargetItems.Count() || ATo >= b->TargetItems.Count())
            return;
        // Raw() gives read-only access, so the constness is cast away to reorder in place. The
        // list's own Delete is avoided because the element is to be kept, not removed.
        auto &items = const_cast<TInteractiveTargetList::TItems &>(b->TargetItems.Raw());
        // Holds the entry by value while it is out of the vector; a reference would be left
        // pointing at another element after the erase.
        auto moved = items[size_t(AFrom)];
        items.erase(items.begin() + AFrom);
        items.insert(items.begin() + ATo, moved);
        // The same shift as in the data, so that row numbers keep leading to the right target.
        FTargetRows.move(AFrom, ATo);
    } else {
        TInteractiveTarget *t = FCurrentTarget.get();
        if (!t || AFrom >= t->CommandItems.Count() || ATo >= t->CommandItems.Count())
            return;
        auto &items = const_cast<TInteractiveCommandList::TItems &>(t->CommandItems.Raw());
        auto moved = items[size_t(AFrom)];
        items.erase(items.begin() + AFrom);
        items.insert(items.begin() + ATo, moved);
        FCommandRows.move(AFrom, ATo);
    }
    RecordUndo(snap);
    SetModified();
}

// --- adding -----------------------------------------------------------------------------------

void TFrame_InteractivePanel::ExitFocusedControl()
{
    // Leaving the focused control commits what it holds before the lists change.
    if (QWidget *f = QApplication::focusWidget(); f && isAncestorOf(f))
        f->clearFocus();
}

// Opens a selector for picking the target component. The panel adds nothing itself at this point:
// the pick arrives in TargetComSelected.
void TFrame_InteractivePanel::DoAddTarget()
{
    ExitFocusedControl();
    // One selector at a time: an earlier one is released before its pointer is overwritten below.
    if (FTargetComSelector)
        FTargetComSelector->deleteLater();
    auto *selector = new TInteractiveComSelector;
    selector->IsDisplayCompositeComSub = true;
    selector->IsDisplayInvisibleCom = false;
    FTargetComSelector = selector;
    // The closure holds a guarded pointer, so closing twice or after deletion does no harm.
    QPointer<TInteractiveComSelector> guard(selector);
    // Freed after the handler that closed it has returned.
    selector->CloseSelf = [guard] {
        if (guard)
            guard->deleteLater();
    };
    TEventReco *row = SelectedEventRow();
    selector->Popup(this, Btn_Add_Target, FPageWorker, row ? row->EventType : QString());
    selector->OnSelected = [this](QObject *, TZorvComponent *c) { TargetComSelected(c); };
}

// Turns the picked component into a target and passes it to OnInteractiveTargetSelect. This needs
// exactly one selected item in the active group, a current source, and a component that can be
// found by ID on the page.
void TFrame_InteractivePanel::TargetComSelected(TZorvComponent *ACom)
{
    // Closing may schedule the selector for deletion, so a guarded copy decides at the end whether
    // Release can still be called.
    QPointer<TInteractiveComSelector> selector = FTargetComSelector;
    if (selector)
        selector->ClosePopup();
    TZorvGroup *active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (active && active->SelItems().size() == 1 && ACom && FCurrentCom) {
        TZorvComponent *found = FindCom(ACom->ID());
        if (found && OnInteractiveTargetSelect) {
            QString id = found->ID(), param;
            QVariant value = QString();
            TZorvGroupBase *parent = found->ParentGroup();
            auto isPanel = [](QObject *o) {
                return dynamic_cast<IStackPanelCom *>(o) != nullptr || dynamic_cast<IContentPanelCom *>(o) != nullptr;
            };
            // A stacked or content panel is targeted itself, starting at index 0. A child of such
            // a panel is replaced by its parent with the child's position as the index: picking
            // the third child gives the parent's ID and the value 2.
            if (isPanel(found)) {
                param = QStringLiteral("SelecedIndex");
                value = QVariant::fromValue(uchar(0));
            } else if (parent && isPanel(parent)) {
                id = parent->ID();
                param = QStringLiteral("SelecedIndex");
                value = QVariant::fromValue(qint32(parent->Items().indexOf(found)));
            }
            OnInteractiveTargetSelect(this, FCurrentCom, Entry(), id, param, value);
        }
    }
    if (selector)
        selector->Release();
}

// Names the first choice still missing before a command can be added, or returns -1 when a trigger
// and a living target are both chosen. Callers compare with -1 before using the result as a
// message.
TZorvMessageID TFrame_InteractivePanel::MissingChoiceForCommand()
{
    // An empty target list has two causes. If a trigger is selected, or there are no triggers to
    // select, a target has to be added; otherwise a trigger has to be chosen first.
    if (Lst_Targets->count() == 0)
        return SelectedEventRow() || Lst_Events->count() == 0 ? msgInteractionAddTargetFirst
                                                               : msgInteractionChooseTriggerFirst;
    if (!SelectedEventRow())
        return msgInteractionChooseTriggerFirst;
    TTargetRow *row = SelectedTargetRow();
    // The row may still be there after its target has gone, so the weak reference is tested too.
    if (!row || !row->Target)
        return msgInteractionChooseTargetFirst;
    return TZorvMessageID(-1);
}

void TFrame_InteractivePanel::TellChooseFirst(TZorvMessageID AMessage)
{
    TToast::ShowOver(window(), MessageTable[AMessage]);
}

void TFrame_InteractivePanel::PopupCommandMenu()
{
    ExitFocusedControl();
    if (const TZorvMessageID missing = MissingChoiceForCommand(); missing != TZorvMessageID(-1)) {
        TellChooseFirst(missing);
        return;
    }
    // The row cannot be null here, because MissingChoiceForCommand has just returned -1 and that
    // includes a selected target row.
    TInteractiveTarget *t = SelectedTargetRow()->Target.get();
    auto *com = t ? qobject_cast<TZorvComponent *>(t->TargetCom()) : nullptr;
    // No menu opens for a target without a component or for a popup panel.
    if (!com || qobject_cast<TZorvPopupPanelBase *>(com))
        return;
    const TInteractiveCommandList &cmds = com->InteractiveCmdsSupportedView();
    if (cmds.Count() == 0)
        return;
    Pop_CmdItems->clear();
    // The menu can stay open while the data changes, so the target is captured weakly and reads as
    // null if it has been deleted by the time an action fires.
    const TWeakNode<TInteractiveTarget> menuTarget(t);
    for (int i = 0; i < cmds.Count(); ++i) {
        const QString name = cmds[i]->CmdName;
        QAction *a = Pop_CmdItems->addAction(GetInteractiveCommandTitle(name));
        a->setData(name);
        connect(a, &QAction::triggered, this, [this, name, menuTarget] { AddCommandToTarget(name, menuTarget.get()); });
    }
    OpenMenuBelow(Pop_CmdItems, Btn_Add_Cmd);
}

void TFrame_InteractivePanel::AddCommandToTarget(const QString &ACmdName, TInteractiveTarget *AMenuTarget)
{
    if (!FCurrentCom)
        return;
    // The menu was made for one target: the command goes to it only while it is still the
    // chosen one, never to another row that took its place meanwhile.
    TZorvMessageID missing = MissingChoiceForCommand();
    // Looked up again and not taken from the menu, since the selection may have moved while the
    // menu was open.
    TTargetRow *row = SelectedTargetRow();
    TInteractiveTarget *t = row ? row->Target.get() : nullptr;
    if (missing == TZorvMessageID(-1) && (!AMenuTarget || t != AMenuTarget))
        missing = msgInteractionChooseTargetFirst;
    if (missing != TZorvMessageID(-1)) {
        TellChooseFirst(missing);
        return;
    }
    auto *com = qobject_cast<TZorvComponent *>(t->TargetCom());
    TEventReco *er = SelectedEventRow();
    if (!com || !er)
        return;
    // Taken after all the checks have passed and just before the data changes.
    std::shared_ptr<TInteractiveData> snap = TakeSnapshot();
    TInteractiveRecord rec;
    try {
        // If this throws, the method ends without marking the page or recording a step. Otherwise
        // rec serves as the source's remembered choice and as the record Update restores.
        FCurrentCom->AddInteractiveCmd(Entry(), er->EventType, rec, true, ACmdName, com);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Interaction editor: the command was not added: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    SetModified();
    RecordUndo(snap);
    FCurrentCom->LastInteractiveRec = rec;
    Update(FCurrentCom, rec, true);
    // A new command is added to be set: its parameters come into view.
    RevealParamPanel();
}

void TFrame_InteractivePanel::OpenMenuBelow(QMenu *AMenu, QWidget *AButton)
{
    // Places the menu's top left corner at the button's bottom left corner, in screen coordinates.
    AMenu->popup(AButton->mapToGlobal(QPoint(0, AButton->height())));
}

// --- deleting -------------------------------------------------------------------------------

void TFrame_InteractivePanel::RemoveCommand(int ARow)
{
    // Out-of-range rows are ignored, which covers the -1 that currentRow gives when nothing is
    // current.
    if (ARow < 0 || ARow >= FCommandRows.size())
        return;
    const TWeakNode<TInteractiveCommand> cmd = FCommandRows.takeAt(ARow);
    {
        const QSignalBlocker block(Lst_Commands);
        // takeItem hands the item over to the caller, so it must be deleted here. Signals are off
        // because the row vector is already shorter than the list.
        delete Lst_Commands->takeItem(ARow);
    }
    if (TInteractiveTarget *t = FCurrentTarget.get()) {
        // The data is searched by object and not by row, and a command that is no longer there is
        // simply skipped.
        const int i = t->CommandItems.IndexOf(cmd.get());
        if (i >= 0)
            t->CommandItems.Delete(i);
    }
}

// Takes a target out of the row vector, the list and the event. When it was the last one, the
// event is removed as well and the trigger row is unchecked and let go.
void TFrame_InteractivePanel::RemoveTarget(int ARow)
{
    if (ARow < 0 || ARow >= FTargetRows.size() || !FCurrentCom)
        return;
    TInteractiveTarget *t = FTargetRows.takeAt(ARow).Target.get();
    {
        const QSignalBlocker block(Lst_Targets);
        delete Lst_Targets->takeItem(ARow);
    }
    TInteractiveRecord &last = FCurrentCom->LastInteractiveRec;
    // Read now, because SelectedEvent depends on the current trigger row, which is reset further
    // down.
    TInteractiveEvent *e = SelectedEvent();
    if (t) {
        t->CommandItems.Clear();
        FCurrentTarget.reset();
        ClearList(Lst_Commands);
        FCommandRows.clear();
        // Removed last in this block: the event's data holds the target, so t must not be used
        // after this call.
        if (e)
            e->RemoveTargetByID(t->TargetID);
    }
    last.Command.reset();
    last.Target.reset();
    if (!FTargetRows.isEmpty()) {
        // The remembered choice moves to the last remaining target, which the following Update
        // will open.
        if (e && !e->BehaviourItems.IsEmpty() && !e->BehaviourItems.Last()->TargetItems.IsEmpty())
            last.Target = e->BehaviourItems.Last()->TargetItems.Last();
        return;
    }
    // The trigger's last target is gone, and the trigger's event with it.
    Lst_Targets->setCurrentRow(-1);
    // Has to come before the trigger's current row is set to -1, since currentItem would then be
    // null and the mark would stay.
    SetRowCheck(Lst_Events->currentItem(), false);
    if (TInteractiveEntry *entry = Entry(); entry && e) {
        const int i = entry->Data()->EventItems.IndexOf(e);
        if (i >= 0)
            entry->Data()->EventItems.Delete(i);
    }
    // With no trigger current, SelectedEvent returns null, so the deleted event cannot be reached
    // through the list.
    Lst_Events->setCurrentRow(-1);
    last.Event.reset();
}

// The common end of the four deletions: saves the data, marks the page and rebuilds the lists from
// the source's remembered record. The callers must have brought that record up to date beforehand.
void TFrame_InteractivePanel::RefreshAfterDelete()
{
    WritePageData();
    SetModified();
    FreeParamPanel();
    if (TZorvComponent *source = FCurrentCom) {
        const TInteractiveRecord rec = source->LastInteractiveRec;
        Update(source, rec, true);
        source->update();
    }
}

void TFrame_InteractivePanel::DeleteTarget(TInteractiveTarget *ATarget)
{
    if (!ATarget)
        return;
    int row = -1;
    // Translates the target into its row number; a target that is not on show is left alone.
    for (int i = 0; i < FTargetRows.size(); ++i)
        if (FTargetRows[i].Target.get() == ATarget)
            row = i;
    if (row < 0)
        return;
    // The snapshot is taken before the removal and recorded after the refresh, so the undo step
    // holds the state with the target still in place.
    std::shared_ptr<TInteractiveData> snap = TakeSnapshot();
    RemoveTarget(row);
    RefreshAfterDelete();
    RecordUndo(snap);
}

void TFrame_InteractivePanel::DeleteAllTargets()
{
    if (FTargetRows.isEmpty() || !FCurrentCom)
        return;
    std::shared_ptr<TInteractiveData> snap = TakeSnapshot();
    // Goes from the end: with three targets the rows are 2, 1 and 0, and the last call also
    // removes the event. The check of FCurrentCom above is needed, since RemoveTarget returns
    // without shortening the vector when there is no source, and the loop would not end.
    while (!FTargetRows.isEmpty())
        RemoveTarget(FTargetRows.size() - 1);
    FCurrentCom->LastInteractiveRec.Target.reset();
    FCurrentCom->LastInteractiveRec.Command.reset();
    RefreshAfterDelete();
    Lst_Targets->setCurrentRow(-1);
    RecordUndo(snap);
}

void TFrame_InteractivePanel::DeleteCommand()
{
    TInteractiveCommand *cmd = SelectedCommand();
    if (!cmd || !FCurrentCom)
        return;
    std::shared_ptr<TInteractiveData> snap = TakeSnapshot();
    if (Lst_Commands->count() < 2) {
        // A target without commands would do nothing: it goes with its last command.
        int row = -1;
        for (int i = 0; i < FTargetRows.size(); ++i)
            if (FTargetRows[i].Target.get() == FCurrentTarget.get())
                row = i;
        // The displayed target is looked up by object, and the list's current row serves only if
        // it is not found.
        RemoveTarget(row >= 0 ? row : Lst_Targets->currentRow());
    } else {
        RemoveCommand(Lst_Commands->currentRow());
    }
    // The first remaining command is opened next. After a removed target the vector is empty, and
    // null is stored.
    FCurrentCom->LastInteractiveRec.Command = FCommandRows.isEmpty() ? nullptr : FCommandRows.first().get();
    RefreshAfterDelete();
    RecordUndo(snap);
}

void TFrame_InteractivePanel::DeleteAllCommands()
{
    if (FCommandRows.isEmpty() || !FCurrentCom)
        return;
    std::shared_ptr<TInteractiveData> snap = TakeSnapshot();
    // Counts down because each removal shifts the rows behind it.
    for (int i = FCommandRows.size() - 1; i >= 0; --i)
        RemoveCommand(i);
    FCurrentCom->LastInteractiveRec.Command.reset();
    Lst_Commands->setCurrentRow(-1);
    // As in DeleteCommand, a target is not kept without commands, so its row goes too.
    const int row = Lst_Targets->currentRow();
    if (row >= 0 && row < FTargetRows.size()) {
        FTargetRows[row].LastCommand.reset();
        SetRowCheck(Lst_Targets->item(row), false);
        RemoveTarget(row);
    }
    RefreshAfterDelete();
    RecordUndo(snap);
}

// --- toggles and menus --------------------------------------------------------------------------

void TFrame_InteractivePanel::ToggleClicked(TVaskSpeedButton *AButton)
{
    // The state is read after the button has handled the click, so this is the value to store.
    const bool on = AButton->IsChecked();
    std::shared_ptr<TInteractiveData> snap = TakeSnapshot();
    bool changed = false;
    if (AButton == Btn_TargetParallel) {
        TInteractiveEvent *e = SelectedEvent();
        if (e && !e->BehaviourItems.IsEmpty()) {
            // ShowTargets reads the mode from the first behaviour too, so what is stored here is
            // what the button shows next time.
            e->BehaviourItems.First()->ExecMode = on ? emParallel : emSequence;
            changed = true;
        }
    } else if (TInteractiveTarget *t = FCurrentTarget.get()) {
        if (AButton == Btn_Cmd_Parallel)
            t->ExecMode = on ? emParallel : emSequence;
        else
            t->IsAutoRecovery = on;
        // Set only when there was an object to change; with nothing chosen, the click neither
        // marks the page nor adds an undo step.
        changed = true;
    }
    if (!changed)
        return;
    SetModified();
    RecordUndo(snap);
}

// Brings buttons, menu actions and hints in line with the current selection. It changes no
// interaction data, so it may be called at any time after the layout is built.
void TFrame_InteractivePanel::UpdateMenuState()
{
    const bool targetSelected = SelectedTargetRow() != nullptr;
    const bool hasTargets = Lst_Targets->count() > 0;
    Mu_DeleteTarget->setEnabled(targetSelected);
    Mu_DeleteSelTarget->setEnabled(targetSelected);
    Mu_DeleteAllTargets->setEnabled(hasTargets);
    Btn_TargetParallel->setEnabled(hasTargets);
    Btn_Add_Target->setEnabled(FCurrentCom && !qobject_cast<TZorvInvisualInteractiveCom *>(FCurrentCom.data()));
    Btn_Target_Menu->setEnabled(Btn_Add_Target->isEnabled());
    // The current command is enough for the recovery button below, while the delete actions ask
    // for one that is really selected.
    TInteractiveCommand *cmd = SelectedCommand();
    const bool hasCommands = Lst_Commands->count() > 0;
    Mu_DeleteSelCmd->setEnabled(ChosenCommand() != nullptr);
    Mu_DeleteCmd->setEnabled(ChosenCommand() != nullptr);
    Mu_DeleteAllCmds->setEnabled(hasCommands);
    Btn_Cmd_Parallel->setEnabled(hasCommands);
    // "Terminate" only stops other runs: there is nothing to recover.
    Btn_AutoRecovery->setEnabled(hasCommands && !(cmd && cmd->CmdName == QLatin1String("Terminate")));
    TInteractiveTarget *t = FCurrentTarget.get();
    // Setting the mark again here covers the case where no target is left, which shows it as off.
    Btn_AutoRecovery->SetIsChecked(t && t->IsAutoRecovery);
    TTargetRow *row = SelectedTargetRow();
    QObject *com = (row && row->Target) ? row->Target->TargetCom() : nullptr;
    // Commands are added to a target of the chosen trigger: without both chosen the button
    // is off, and its hint names what to choose first.
    const TZorvMessageID missing = MissingChoiceForCommand();
    Btn_Add_Cmd->setEnabled(missing == TZorvMessageID(-1) && com && !qobject_cast<TZorvInvisualInteractiveCom *>(com));
    // Without a source the ordinary hint is used, since asking for a trigger or target would make
    // no sense with nothing to edit.
    GetHintManager()->SetHint(Btn_Add_Cmd, MessageTable[missing == TZorvMessageID(-1) || !FCurrentCom ? msgInteractionAddCommand : missing]);
    Btn_Cmd_Menu->setEnabled(com != nullptr);
}
