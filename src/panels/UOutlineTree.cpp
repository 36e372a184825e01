/*
 * Shows a group's components as a tree of rows, drawn and hit-tested by hand, and keeps it in step
 * with the editor in both directions. A row registers callbacks on its component under its own
 * address; those of a group add, drop, sort and mark the rows below it. Such changes set
 * FRowsDirty, and VisibleRows rebuilds the flat list of shown rows at the next use. Clicks become
 * calls on the page worker or its active group, whose notifications come back to the rows.
 * FTreeState, FApplyingSelection and FStopAutoScroll hold back the reactions while the outline
 * itself makes a change.
 */
#include "UOutlineTree.h"

#include "UBeforePaint.h"

#include "UPanelLook.h"

#include <components/UZorvGroup.h>
#include <components/UZorvGroupExts.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvComFactory.h>
#include <controls/UEntryLimits.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskAction.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvTypes.h>
#include <editor/UGroupSelection.h>
#include <editor/UTextInput.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first byte is the opacity: hover and selection are faint washes of the colour the frame uses
// in full.
const QColor KHoverColor = QColor::fromRgba(0x1541C7D6);
const QColor KSelectedColor = QColor::fromRgba(0x4041C7D6);
const QColor KFrameColor = QColor::fromRgba(0xFF41C7D6);
const QColor KTextColor = QColor::fromRgba(0xFF1B1B1B);
const QColor KLockedTextColor = QColor::fromRgba(0xFF999999);
const QColor KLineColor = QColor::fromRgba(0xFFB9B9B9);

QFont RowFont(bool ABold)
{
    QFont F = QApplication::font();
    F.setPixelSize(12);
    F.setBold(ABold);
    return F;
}

/** Raises a rebuild failure under the operation's name. */
[[noreturn]] void RaiseOperation(const char *AOperation, const std::exception &AInner)
{
    RaiseError(QStringLiteral("%1.\r\n%2").arg(QLatin1String(AOperation), QString::fromUtf8(AInner.what())));
}

/** Runs a rebuild step; a failure is raised under the operation's name. */
template <typename F> void AsOperation(const char *AOperation, F &&AStep)
{
    // Puts the operation's name in front of the message. An exception not derived from
    // std::exception passes through as it is.
    try {
        AStep();
    } catch (const std::exception &e) {
        RaiseOperation(AOperation, e);
    }
}

/** A notification handler: what it raises is reported, never thrown into the group. */
template <typename F> void AtSlot(TOutlineTreeView *ATree, F &&AStep)
{
    try {
        AStep();
    } catch (const std::exception &e) {
        ATree->ReportRowFailure(e);
    }
}

bool IsGroupRow(TZorvComponent *C)
{
    auto *G = qobject_cast<TZorvGroup *>(C);
    // A read-only group counts as a leaf: it gets no arrow, and its rows are not built along with
    // its parent's.
    return G && G->EditMode() != emReadonly;
}

/** The lock layer of the outline: a locked outline still scrolls. */
class TOutlineLockLayer : public TZorvLockLayer
{
public:
    TOutlineLockLayer(QWidget *AOwner, QAbstractScrollArea *AArea) : TZorvLockLayer(AOwner), FArea(AArea) {}

protected:
    void wheelEvent(QWheelEvent *e) override
    {
        // The layer lies over the rows and would swallow the wheel, so the event is handed to the
        // scroll bar. Accepting it keeps it from travelling on to the widgets behind.
        QApplication::sendEvent(FArea->verticalScrollBar(), e);
        e->accept();
    }

private:
    QAbstractScrollArea *FArea;
};

} // namespace

// ============================================================================================
// rows

TOutlineTreeItem::TOutlineTreeItem(TOutlineTreeView *ATree, TOutlineTreeItem *AParent)
    : FTreeView(ATree), FParentNode(AParent), FLeave(AParent ? AParent->FLeave + 1 : -1)
{
}

TOutlineTreeItem::~TOutlineTreeItem()
{
    // The children go first, then the callbacks that carry this row's address, and last the view's
    // pointers to the row. The view must therefore still be alive whenever a row is deleted.
    Clear();
    Unbind();
    FTreeView->ForgetRow(this);
}

TOutlineTreeItem *TOutlineTreeItem::ItemByIndex(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FChildren.at(AIndex) : nullptr;
}

TOutlineTreeItem *TOutlineTreeItem::FindItemByCom(const TZorvComponent *ACom) const
{
    // The map is keyed by address, and a new component can be given the address of a freed one.
    // FComData turns null when its component is freed, so comparing it tells a stale row from the
    // right one.
    TOutlineTreeItem *I = FChildByCom.value(ACom, nullptr);
    return I && I->FComData == ACom ? I : nullptr;
}

TZorvGroup *TOutlineTreeItem::Group() const
{
    return qobject_cast<TZorvGroup *>(FComData.data());
}

void TOutlineTreeItem::SetComData(TZorvComponent *ACom)
{
    // Releases the earlier component first, so a row is never registered with two. Passing null
    // therefore just unbinds it.
    Unbind();
    FComData = ACom;
    FNaturalWidth = -1;
    if (!ACom)
        return;
    FIsLocked = ACom->Locked();
    auto *P = qobject_cast<TZorvGroup *>(ACom->ParentGroup());
    // Whether the group this component lies in is open for editing; dragging and renaming a row
    // depend on it.
    FIsEditing = P && P->IsEditing();
    FIsLeaf = !IsGroupRow(ACom);
    // A freed component leaves a flagged row that takes part in nothing.
    FFreed = QObject::connect(ACom, &QObject::destroyed, [this] {
        FReleased = true;
        FBound = false;
        FTreeView->RemoveFromSelection(this);
        if (FTreeView->FHoverdItem == this)
            FTreeView->FHoverdItem = nullptr;
        if (FTreeView->FRenameMaster == this)
            FTreeView->FRenameMaster = nullptr;
    });
    // The row's address is the key for all its registrations, which lets Unbind remove exactly
    // these and leave those of others.
    const void *Key = this;
    ACom->AddPropertyChangeNotify(Key, [this](const QString &N, const QVariant &V) {
        AtSlot(FTreeView, [&] { OnPropertyChanged(N, V); });
    });
    if (TZorvGroup *G = Group()) {
        G->AddComsAddNotify(Key, [this](const QList<TZorvComponent *> &L) { AtSlot(FTreeView, [&] { OnAddCom(L); }); });
        G->AddComsRemoveNotify(Key, [this](const QList<TZorvComponent *> &L) { AtSlot(FTreeView, [&] { OnRemoveCom(L); }); });
        G->AddComsZOrderChangedNotify(Key, [this] { AtSlot(FTreeView, [&] { OnZOrderChanged(); }); });
        G->AddComsSelectedChangedNotify(Key, [this] { AtSlot(FTreeView, [&] { OnComSelChanged(); }); });
        G->AddGroupEditChangedNotify(Key, [this] { AtSlot(FTreeView, [&] { OnGroupEditChanged(); }); });
    }
    FBound = true;
}

void TOutlineTreeItem::Unbind()
{
    QObject::disconnect(FFreed);
    TZorvComponent *C = FComData.data();
    // Callbacks are taken off only a component that still exists and was really registered with.
    // For a freed one the list of callbacks went with it.
    if (C && FBound && !FReleased) {
        const void *Key = this;
        C->RemovePropertyChangeNotify(Key);
        if (TZorvGroup *G = Group()) {
            G->RemoveComsAddNotify(Key);
            G->RemoveComsRemoveNotify(Key);
            G->RemoveComsZOrderChangedNotify(Key);
            G->RemoveComsSelectedChangedNotify(Key);
            G->RemoveGroupEditChangedNotify(Key);
        }
    }
    FBound = false;
    FComData = nullptr;
}

bool TOutlineTreeItem::ShowsPadlock() const
{
    return !IsRoot() && FIsLocked && FComData && FComData->CanEdited();
}

void TOutlineTreeItem::SetIsExpanded(bool AValue)
{
    // A leaf cannot be opened, whatever is asked; the root is exempt because its rows must always
    // be reachable.
    if (FIsLeaf && !IsRoot())
        AValue = false;
    if (AValue == FIsExpanded)
        return;
    FIsExpanded = AValue;
    // Opening a row opens its parents as well, up to the root, as it could not be seen otherwise.
    // Closing leaves the parents alone.
    if (AValue && FParentNode)
        FParentNode->SetIsExpanded(true);
    FTreeView->RowsChanged();
}

void TOutlineTreeItem::SetIsSelected(bool AValue)
{
    if (FIsSelected == AValue)
        return;
    FIsSelected = AValue;
    FTreeView->FArea->viewport()->update();
}

QString TOutlineTreeItem::DisplayCaption() const
{
    TZorvComponent *C = FComData.data();
    if (!C)
        return QString();
    const QString Caption = C->Caption();
    const QString Name = C->GetDisplayName();
    // A component with caption "OK" and name "Button" reads "OK (Button)". Without a caption it
    // reads "Button", and when both are equal the text is not doubled.
    if (Caption.isEmpty())
        return Name;
    if (Caption != Name)
        return QStringLiteral("%1 (%2)").arg(Caption, Name);
    return Caption;
}

int TOutlineTreeItem::NaturalWidth() const
{
    // Measuring text is costly, so the width is kept; -1 means not measured yet. SetComData and a
    // change of the caption set it back.
    if (FNaturalWidth >= 0)
        return FNaturalWidth;
    int W = FLeave * TOutlineTreeView::LevelIndent + 20 + FTreeView->ItemHeight();
    const QString Text = DisplayCaption();
    // The integer division gives (12 + 2) / 3 = 4 pixels of slack after the text.
    if (!Text.isEmpty())
        W += FTreeView->FRowMetrics->horizontalAdvance(Text) + (12 + 2) / 3;
    FNaturalWidth = W;
    return W;
}

void TOutlineTreeItem::Load()
{
    if (FIsLoaded)
        return;
    TZorvGroup *G = Group();
    if (!G)
        return;
    // Set before the rows are made, so a second call that arrives meanwhile returns at once
    // instead of doubling them.
    FIsLoaded = true;
    AsOperation("TOutlineTreeItem.Load", [&] {
        for (TZorvComponent *C : G->Items()) {
            TOutlineTreeItem *Row = FindItemByCom(C);
            if (!Row)
                Row = AddItem(C);
            // With delayed loading a group inside this one stays empty until it is entered, when
            // OnGroupEditChanged calls Load on it. Otherwise the whole depth is built now.
            if (!FTreeView->FDelayLoad && !Row->FIsLeaf) {
                Row->Load();
                // The field is set directly, not through SetIsExpanded, which would announce a
                // change for each row. Build and OnGroupEditChanged call RowsChanged once at the
                // end.
                if (FTreeView->FAutoExpand)
                    Row->FIsExpanded = true;
            }
        }
    });
}

void TOutlineTreeItem::Clear()
{
    // The rows are taken out of the list before they are deleted, so nothing that runs from their
    // destructors can reach a half-deleted child through this row.
    const QList<TOutlineTreeItem *> Rows = FChildren;
    FChildren.clear();
    FChildByCom.clear();
    qDeleteAll(Rows);
    FIsLoaded = false;
}

TOutlineTreeItem *TOutlineTreeItem::AddItem(TZorvComponent *ACom)
{
    auto *Row = new TOutlineTreeItem(FTreeView, this);
    Row->SetComData(ACom);
    Row->FIsSelected = ACom->IsSelected();
    Row->FIsExpanded = false;
    // The plain address is kept beside the guarded pointer. Once the component is freed FComData
    // is null, and this is what still finds the entry in FChildByCom.
    Row->FKey = ACom;
    FChildByCom.insert(ACom, Row);
    // The position among the children is the z-order. With rows at 0, 1 and 2, a component with
    // z-order 1 goes in before the old row 1; a negative one, or one past the end, is appended.
    const int Z = ACom->ZOrder();
    if (Z >= 0 && Z < Count())
        FChildren.insert(Z, Row);
    else
        FChildren.append(Row);
    return Row;
}

void TOutlineTreeItem::RemoveChild(TOutlineTreeItem *AItem)
{
    FChildren.removeOne(AItem);
    // The address may have passed to a newer component with a row of its own; that entry must
    // stay.
    if (FChildByCom.value(AItem->FKey) == AItem)
        FChildByCom.remove(AItem->FKey);
    delete AItem;
}

void TOutlineTreeItem::SortChildren()
{
    AsOperation("TOutlineTreeItem.SortChildren", [&] {
        // Rows without a component go first, since the comparison below reads the z-order through
        // FComData. Counting down keeps the indexes still to be visited valid while rows are
        // removed.
        for (int i = Count() - 1; i >= 0; --i)
            if (!FChildren.at(i)->FComData)
                RemoveChild(FChildren.at(i));
        std::stable_sort(FChildren.begin(), FChildren.end(), [](TOutlineTreeItem *A, TOutlineTreeItem *B) {
            return A->FComData->ZOrder() < B->FComData->ZOrder();
        });
    });
}

void TOutlineTreeItem::OnPropertyChanged(const QString &AName, const QVariant &AValue)
{
    if (FReleased)
        return;
    if (AName == QLatin1String("Caption")) {
        // Drops the kept width, so that the new caption is measured and the horizontal range can
        // follow it.
        FNaturalWidth = -1;
        FTreeView->UpdateItemsWidth();
    } else if (AName == QLatin1String("Locked")) {
        FIsLocked = AValue.toBool();
    } else if (AName != QLatin1String("IsShow")) {
        // The row shows the name and the lock only: a move or a colour leaves it as it is.
        return;
    }
    // Repaints this row's strip alone. A row inside a closed group has an empty rectangle.
    FTreeView->FArea->viewport()->update(FTreeView->ItemRect(this));
}

void TOutlineTreeItem::OnAddCom(const QList<TZorvComponent *> &AComs)
{
    TZorvGroup *G = Group();
    // FStopCreate is on from Clear until the next Load: additions in that span belong to a page
    // the outline no longer shows.
    if (FReleased || !G || FTreeView->FStopCreate)
        return;
    // A group never entered builds its rows when it is entered.
    if (!IsRoot() && FTreeView->FDelayLoad && !G->IsEditing())
        return;
    // Without this test a group not built yet would show just the new component. Load picks it up
    // later with the others.
    if (!FIsLoaded && !IsRoot())
        return;
    AsOperation("TOutlineTreeItem.OnAddCom", [&] {
        // While the state is not tsNormal, RowsChanged merely marks the rows as stale, so a batch
        // is measured once. The earlier value is put back rather than tsNormal, because this may
        // run inside a load that has its own state. A failure restores it too.
        const TTreeState Old = FTreeView->FTreeState;
        FTreeView->FTreeState = tsAddNode;
        try {
            bool Any = false;
            for (TZorvComponent *C : AComs)
                if (C && C->ParentGroup() == G && !FindItemByCom(C)) {
                    AddItem(C);
                    Any = true;
                }
            // Rows are put at their z-order as they come; one sort settles a batch.
            if (Any)
                SortChildren();
        } catch (...) {
            FTreeView->FTreeState = Old;
            throw;
        }
        FTreeView->FTreeState = Old;
        FTreeView->RowsChanged();
    });
}

void TOutlineTreeItem::OnRemoveCom(const QList<TZorvComponent *> &AComs)
{
    if (FReleased)
        return;
    AsOperation("TOutlineTreeItem.OnRemoveCom", [&] {
        // A set, so that removing many components does not search the list once for each row.
        const QSet<TZorvComponent *> Gone(AComs.cbegin(), AComs.cend());
        QList<TOutlineTreeItem *> Keep, Drop;
        for (TOutlineTreeItem *Row : FChildren)
            (!Row->FComData || Gone.contains(Row->FComData.data()) ? Drop : Keep).append(Row);
        // Leaves the lambda only; the call of RowsChanged at the end still runs.
        if (Drop.isEmpty())
            return;
        // The children list is complete again before the first row is deleted, as each destructor
        // calls back into the view.
        FChildren = Keep;
        for (int i = int(Drop.size()) - 1; i >= 0; --i) {
            TOutlineTreeItem *Row = Drop.at(i);
            if (FChildByCom.value(Row->FKey) == Row)
                FChildByCom.remove(Row->FKey);
            delete Row;
        }
    });
    FTreeView->RowsChanged();
}

void TOutlineTreeItem::OnComSelChanged()
{
    TZorvGroup *G = Group();
    // Ignores the echo of the outline's own SelNone in DoUpdateItemSelected, which would wipe the
    // list it is about to apply.
    if (FReleased || !G || FTreeView->FApplyingSelection)
        return;
    AsOperation("TOutlineTreeItem.OnComSelChanged", [&] {
        // An empty selection also ends a name edit that is open, and its text is kept. A selection
        // opens this group's row instead, so that the selected rows can be seen.
        if (G->SelItems().isEmpty()) {
            FTreeView->FinishNameEdit();
            for (TOutlineTreeItem *Row : FChildren)
                Row->FIsSelected = false;
        } else {
            SetIsExpanded(true);
        }
        // Clears the marks across the whole outline, whichever group they came from, before this
        // group's selected rows are collected.
        FTreeView->UnmarkSelection();
        QList<TOutlineTreeItem *> Shown;
        // A select-all marks every row: a lookup in the selection list per row would
        // cost rows times selected.
        const QList<TZorvComponent *> &Sel = G->SelItems();
        const QSet<const TZorvComponent *> Selected(Sel.cbegin(), Sel.cend());
        for (TOutlineTreeItem *Row : FChildren)
            if (Row->FComData && Selected.contains(Row->FComData.data())) {
                Row->FIsSelected = true;
                FTreeView->FMultiSelectedItems.append(Row);
                Shown.append(Row);
            }
        // Without multiple selection there is one selected row at most. SetSelected takes the
        // first and unmarks the other shown rows.
        if (!FTreeView->FIsMultiSelect)
            FTreeView->SetSelected(Shown.isEmpty() ? nullptr : Shown.first());
        FTreeView->ScrollToItems(Shown);
    });
    FTreeView->MarksChanged();
}

void TOutlineTreeItem::OnGroupEditChanged()
{
    TZorvGroup *G = Group();
    if (FReleased || !G)
        return;
    AsOperation("TOutlineTreeItem.OnGroupEditChanged", [&] {
        const bool Editing = G->IsEditing();
        // Entering a group builds its rows if that was put off until now. Its own mark goes, as
        // the selection is now made among its children.
        if (Editing) {
            Load();
            FIsSelected = false;
        }
        for (TOutlineTreeItem *Row : FChildren)
            Row->FIsEditing = Editing;
        // The root group is left open in both cases: closing it would empty the outline.
        if (!G->IsRootGroup()) {
            if (Editing)
                SetIsExpanded(true);
            else
                FIsExpanded = false;
        }
        // Must come before the scrolling, which needs the new positions of the rows and the new
        // range of the scroll bar.
        FTreeView->RowsChanged();
        QList<TOutlineTreeItem *> Show;
        // On entering, the selected children are brought into view, or all of them when none is
        // selected. On leaving, it is the group's own row.
        if (Editing) {
            for (TOutlineTreeItem *Row : FChildren)
                if (Row->FComData && G->SelItems().contains(Row->FComData.data()))
                    Show.append(Row);
            if (Show.isEmpty())
                Show = FChildren;
        } else if (!IsRoot()) {
            Show.append(this);
        }
        FTreeView->ScrollToItems(Show);
    });
}

void TOutlineTreeItem::OnZOrderChanged()
{
    if (FReleased)
        return;
    // One pass restores the order for any number of moved components, after which the selected
    // rows are brought back into view.
    AsOperation("TOutlineTreeItem.ChangeItemIndexByZOrder", [&] { SortChildren(); });
    FTreeView->RowsChanged();
    FTreeView->ScrollToItems(FTreeView->FMultiSelectedItems);
}

// ============================================================================================
// the viewport

TOutlineTreeViewport::TOutlineTreeViewport(TOutlineTreeView *ATree) : QAbstractScrollArea(ATree), FTree(ATree)
{
    // Without tracking, moves would arrive only with a button held down, and the hover mark could
    // not follow the pointer.
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
}

void TOutlineTreeViewport::paintEvent(QPaintEvent *e)
{
    QPainter P(viewport());
    FTree->PaintRows(P, e->rect());
}

void TOutlineTreeViewport::mousePressEvent(QMouseEvent *e) { FTree->MousePress(e); }
void TOutlineTreeViewport::mouseMoveEvent(QMouseEvent *e) { FTree->MouseMove(e); }
void TOutlineTreeViewport::mouseReleaseEvent(QMouseEvent *e) { FTree->MouseRelease(e); }
void TOutlineTreeViewport::mouseDoubleClickEvent(QMouseEvent *e) { FTree->MouseDoubleClick(e); }

void TOutlineTreeViewport::contextMenuEvent(QContextMenuEvent *e)
{
    FTree->ContextMenu(e->pos(), e->globalPos());
}

void TOutlineTreeViewport::leaveEvent(QEvent *e)
{
    QAbstractScrollArea::leaveEvent(e);
    // No further move arrives once the pointer is outside, so the hover and the drop mark are
    // taken away here.
    FTree->SetHoverdItem(nullptr);
    FTree->FDropPoint = QPoint();
    viewport()->update();
}

void TOutlineTreeViewport::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The ranges depend on the size of the viewport, and a taller one also uncovers rows whose
    // width has not been measured.
    FTree->UpdateScrollRanges();
    FTree->WidenForRowsInView();
}

void TOutlineTreeViewport::keyPressEvent(QKeyEvent *e)
{
    // Keys on the rows go to the main window's handling through the frame.
    QAbstractScrollArea::keyPressEvent(e);
}

// ============================================================================================
// the outline

TOutlineTreeView::TOutlineTreeView(QWidget *AParent) : QWidget(AParent)
{
    auto *Lay = MakePanelColumn(this, 0);

    FTitleBar = new QWidget(this);
    FTitleBar->setFixedHeight(24);
    FTitleBar->setAutoFillBackground(true);
    QPalette TP = FTitleBar->palette();
    TP.setColor(QPalette::Window, QColor::fromRgba(0xFFD9D9D9));
    FTitleBar->setPalette(TP);
    auto *TL = new QHBoxLayout(FTitleBar);
    TL->setContentsMargins(5, 0, 4, 0);
    FTitle = new QLabel(FTitleBar);
    QFont TF = FTitle->font();
    TF.setBold(true);
    FTitle->setFont(TF);
    TL->addWidget(FTitle);
    TL->addStretch(1);
    auto *Btn = new QLabel(FTitleBar);
    Btn->setFixedSize(15, 15);
    Btn->setAlignment(Qt::AlignCenter);
    Btn->setStyleSheet(QStringLiteral("QLabel{background:#F0F0F0;border:1px solid #C9C9C9;font-size:9px}"
                                      "QLabel:hover{background:#DDDDDD}"));
    // The button is a plain label without a click signal; eventFilter acts on the release of the
    // mouse over it.
    Btn->installEventFilter(this);
    FExpandButton = Btn;
    TL->addWidget(Btn);
    Lay->addWidget(FTitleBar);

    FArea = new TOutlineTreeViewport(this);
    Lay->addWidget(FArea, 1);
    FLockLayer = new TOutlineLockLayer(FArea->viewport(), FArea);
    FLockLayer->setGeometry(FArea->viewport()->rect());
    // Scrolling brings rows into view that were not measured before, so the content width may have
    // to grow.
    connect(FArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { WidenForRowsInView(); });
    FLockLayer->SetIsLocked(false);

    FRootItem = std::make_unique<TOutlineTreeItem>(this, nullptr);
    FRowMetrics = std::make_unique<QFontMetrics>(RowFont(false));

    FItemPopupMenu = new QMenu(this);
    FRenameMenuItem = new QAction(this);
    connect(FRenameMenuItem, &QAction::triggered, this, [this] {
        // With exactly one row selected, the row is in the list or in FSelected, depending on the
        // mode.
        if (SelCount() == 1)
            StartRenaming(FIsMultiSelect ? FMultiSelectedItems.first() : FSelected);
    });
    BindAction();
    ResetStringResource();
    SetExpandState(esNormal);

    FLockSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TZorvPageLockedMessage>(
        [this](const void *, TZorvPageLockedMessage &AMsg) { ApplyLock(AMsg.IsCanEdit()); }));
    FLanguageSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { ResetStringResource(); }));
}

TOutlineTreeView::~TOutlineTreeView()
{
    // Makes a build that is still waiting out of date.
    ++FLoadGeneration;
    // Each row calls ForgetRow on this view while it is destroyed. The rows are deleted here,
    // while the members that call touches still exist.
    FRootItem.reset();
}

void TOutlineTreeView::ReportRowFailure(const std::exception &AError)
{
    FLastRowFailure = QString::fromUtf8(AError.what());
    WriteLog(FLastRowFailure);
}

void TOutlineTreeView::ResetStringResource()
{
    FTitle->setText(QLatin1Char(' ') + MessageTable[msgComOutline]);
    FRenameMenuItem->setText(MessageTable[msgRename]);
}

void TOutlineTreeView::BindAction()
{
    // Starts from an empty menu, so this can run again once other actions have been set. Clearing
    // deletes the actions the menu owns, such as the separators; the rename action belongs to the
    // view and survives. An action that is null is passed over.
    FItemPopupMenu->clear();
    auto Add = [this](TAcrossAction *A) {
        if (A)
            FItemPopupMenu->addAction(A);
    };
    for (TAcrossAction *A : {CopyAction, CopyImgAction, CutAction, PasteAction, CloneAction, DelAction})
        Add(A);
    FItemPopupMenu->addSeparator();
    Add(ForwardAction);
    Add(BackWardAction);
    FItemPopupMenu->addSeparator();
    FItemPopupMenu->addAction(FRenameMenuItem);
    Add(LockAction);
}

void TOutlineTreeView::SetExpandState(TLibsExpandState AValue)
{
    FExpandState = AValue;
    static_cast<QLabel *>(FExpandButton)->setText(AValue == esMax ? QStringLiteral("\u2750") : QStringLiteral("\u25A1"));
    // The view changes its own symbol and reports the state; giving it more or less room is left
    // to the receiver.
    if (OnExpandChanged)
        OnExpandChanged(AValue);
}

bool TOutlineTreeView::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FExpandButton && AEvent->type() == QEvent::MouseButtonRelease) {
        // Stores an open name edit before the layout around it changes.
        FinishNameEdit();
        SetExpandState(FExpandState == esMax ? esNormal : esMax);
        return true;
    }
    if (FEdit && AWatched == FEdit) {
        // The event goes on to the edit box afterwards, which has its own work to do on losing the
        // focus. Escape, in contrast, is used up here.
        if (AEvent->type() == QEvent::FocusOut)
            CommitNameEdit(true);
        else if (AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Escape) {
            CommitNameEdit(false);
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TOutlineTreeView::SetShowLeaveLine(bool AValue)
{
    FShowLeaveLine = AValue;
    FArea->viewport()->update();
}

void TOutlineTreeView::ApplyLock(bool AIsCanEdit)
{
    FIsLocked = !AIsCanEdit;
    // FIsLocked records the state for each kind of project, but the covering layer comes up in a
    // team project alone.
    FLockLayer->SetIsLocked(FIsLocked && CurrentProjectType == ptTeamProject);
    FLockLayer->setGeometry(FArea->viewport()->rect());
}

// ---- loading ---------------------------------------------------------------------------------

void TOutlineTreeView::Load(TZorvGroup *AGroup)
{
    // Clear turns FStopCreate on and raises the generation, so both are set after it.
    Clear();
    FStopCreate = false;
    SetSelected(nullptr);
    FHoverdItem = nullptr;
    // Each Clear and each Load raises this number. If this call leaves it at 6, another Load
    // raises it to 7 in Clear and to 8 here; the first build then finds 8 instead of 6 and does
    // nothing.
    const quint64 Gen = ++FLoadGeneration;
    QPointer<TOutlineTreeView> Self(this);
    QPointer<TZorvGroup> Group(AGroup);
    // After the page's opening has been handled; a Clear, another Load or the
    // group's end in between make it moot.
    CallBySyncThread([Self, Group, Gen] {
        if (!Self || !Group || Self->FLoadGeneration != Gen)
            return;
        try {
            Self->Build(Group.data());
        } catch (const std::exception &e) {
            Self->ReportRowFailure(e);
        }
    });
}

void TOutlineTreeView::Build(TZorvGroup *AGroup)
{
    // Any state but tsNormal makes RowsChanged skip the measuring, so a large page is measured
    // once, at the end.
    FTreeState = tsLoaded;
    try {
        FRootItem->SetComData(AGroup);
        FRootItem->FIsExpanded = true;
        FRootItem->Load();
        for (TOutlineTreeItem *Row : FRootItem->FChildren)
            Row->FIsEditing = AGroup->IsEditing();
    } catch (...) {
        // A failed build must not leave the state behind, or the outline would stop measuring and
        // repainting. The rows made so far stay, and Load reports the error.
        FTreeState = tsNormal;
        RowsChanged();
        throw;
    }
    FTreeState = tsNormal;
    RowsChanged();
}

void TOutlineTreeView::Clear()
{
    ++FLoadGeneration;
    if (FEdit)
        FEdit->hide();
    FEditCom = nullptr;
    FIsEditingName = false;
    FMultiSelectedItems.clear();
    FRootItem->Clear();
    FRootItem->SetComData(nullptr);
    // From here on, notifications about added components make no rows, until Load allows it again.
    FStopCreate = true;
    if (FDelayEditorTimer)
        FDelayEditorTimer->stop();
    RowsChanged();
}

void TOutlineTreeView::ForgetRow(TOutlineTreeItem *AItem)
{
    // The one place where the view drops its plain pointers to a row, called from each row's
    // destructor. A new member that points to a row needs its line here, or it dangles after the
    // row is deleted.
    FMultiSelectedItems.removeAll(AItem);
    if (FSelected == AItem)
        FSelected = nullptr;
    if (FHoverdItem == AItem)
        FHoverdItem = nullptr;
    if (FRenameMaster == AItem) {
        FRenameMaster = nullptr;
        if (FDelayEditorTimer)
            FDelayEditorTimer->stop();
    }
    if (FPressItem == AItem)
        FPressItem = nullptr;
    if (FDragItem == AItem) {
        FDragItem = nullptr;
        FDropPoint = QPoint();
    }
    // FRows may still hold the deleted row, so it must be rebuilt before it is read. It is only
    // marked here, because the tree is in the middle of a change; whoever deleted the row calls
    // RowsChanged afterwards.
    FRowsDirty = true;
}

void TOutlineTreeView::RemoveFromSelection(TOutlineTreeItem *AItem)
{
    FMultiSelectedItems.removeAll(AItem);
    if (FSelected == AItem)
        FSelected = nullptr;
}

// ---- rows shown ------------------------------------------------------------------------------

void TOutlineTreeView::RowsChanged()
{
    // Marks the flat list as stale in each case, but measures and repaints only outside a batch.
    // The batch repeats the call when it is done.
    FRowsDirty = true;
    if (FTreeState != tsNormal)
        return;
    UpdateItemsWidth();
    FArea->viewport()->update();
}

const QVector<TOutlineTreeItem *> &TOutlineTreeView::VisibleRows() const
{
    // The list is rebuilt at the first question after a change, however many changes came before
    // it.
    if (!FRowsDirty)
        return FRows;
    FRows.clear();
    FRowIndex.clear();
    // The front-most component (the last child) is shown first.
    std::function<void(const TOutlineTreeItem *)> Walk = [&](const TOutlineTreeItem *AItem) {
        for (int i = AItem->Count() - 1; i >= 0; --i) {
            TOutlineTreeItem *Row = AItem->FChildren.at(i);
            // The index is stored before the walk goes down, so a parent comes before its
            // children. With children A and B, and B open with C and D, the order is B, D, C, A
            // with the indexes 0 to 3.
            FRowIndex.insert(Row, int(FRows.size()));
            FRows.append(Row);
            if (Row->FIsExpanded && Row->Count() > 0)
                Walk(Row);
        }
    };
    // After Clear the root has no component, and the outline is empty.
    if (FRootItem->FComData)
        Walk(FRootItem.get());
    FRowsDirty = false;
    return FRows;
}

QRect TOutlineTreeView::ItemRect(const TOutlineTreeItem *AItem) const
{
    // Called for its effect: it brings FRowIndex up to date before the lookup. A row inside a
    // closed group is not in it and gets an empty rectangle, which callers test for.
    VisibleRows();
    const auto It = FRowIndex.constFind(AItem);
    if (It == FRowIndex.constEnd())
        return QRect();
    const int W = qMax(FContentWidth, FArea->viewport()->width());
    // Viewport coordinates, so they hold until the next scroll. With rows 20 high and the view
    // scrolled by 45, the row at index 3 starts at 3 * 20 - 45 = 15.
    return QRect(-FArea->horizontalScrollBar()->value(), It.value() * FItemHeight - FArea->verticalScrollBar()->value(),
                 W, FItemHeight);
}

QRect TOutlineTreeView::ExpandRect(const TOutlineTreeItem *AItem) const
{
    const QRect R = ItemRect(AItem);
    if (R.isEmpty())
        return R;
    // A leaf gets this box too although no arrow is drawn in it: the name starts to its right,
    // which keeps rows of one level aligned.
    return QRect(R.left() + 7 + LevelIndent * AItem->FLeave, R.top() + (FItemHeight - ArrowSize) / 2, ArrowSize,
                 ArrowSize);
}

QRect TOutlineTreeView::NameRect(const TOutlineTreeItem *AItem) const
{
    const QRect R = ItemRect(AItem);
    if (R.isEmpty())
        return R;
    const QRect B = ExpandRect(AItem);
    return QRect(QPoint(B.right() + 1, R.top()), QPoint(R.right(), R.bottom()));
}

TOutlineTreeItem *TOutlineTreeView::ItemAt(const QPoint &APos) const
{
    const QVector<TOutlineTreeItem *> &Rows = VisibleRows();
    const int Y = APos.y() + FArea->verticalScrollBar()->value();
    // Integer division rounds towards zero, so with rows 20 high a position of -5 would give index
    // 0 and hit the first row.
    if (Y < 0)
        return nullptr;
    const int I = Y / FItemHeight;
    return I < Rows.size() ? Rows.at(I) : nullptr;
}

void TOutlineTreeView::UpdateItemsWidth()
{
    if (FTreeState != tsNormal)
        return;
    // Only the rows in view are measured: a page of hundreds of components is listed at once
    // and its captions are measured as they come into view (WidenForRowsInView).
    FContentWidth = WidestRowInView();
    UpdateScrollRanges();
}

void TOutlineTreeView::WidenForRowsInView()
{
    if (FTreeState != tsNormal)
        return;
    // The width only grows here, so the horizontal range does not jump back and forth while
    // scrolling. UpdateItemsWidth, called when the rows change, may shrink it again.
    if (const int W = WidestRowInView(); W > FContentWidth) {
        FContentWidth = W;
        UpdateScrollRanges();
    }
}

int TOutlineTreeView::WidestRowInView() const
{
    const QVector<TOutlineTreeItem *> &Rows = VisibleRows();
    const int Top = FArea->verticalScrollBar()->value();
    // Rows partly in view count as well. With rows 20 high, a scroll position of 45 and a viewport
    // of 100, the rows 2 to 7 are measured.
    const int Last = qMin(int(Rows.size()) - 1, (Top + FArea->viewport()->height()) / FItemHeight);
    int W = 0;
    for (int I = qMax(0, Top / FItemHeight); I <= Last; ++I)
        W = qMax(W, Rows.at(I)->NaturalWidth());
    return W;
}

void TOutlineTreeView::UpdateScrollRanges()
{
    const QSize V = FArea->viewport()->size();
    const int H = int(VisibleRows().size()) * FItemHeight;
    // setRange may move the current value, and that signal leads through WidenForRowsInView back
    // to here. This ends because the width must have grown for each new round.
    FArea->verticalScrollBar()->setRange(0, qMax(0, H - V.height()));
    FArea->verticalScrollBar()->setPageStep(V.height());
    FArea->verticalScrollBar()->setSingleStep(FItemHeight);
    FArea->horizontalScrollBar()->setRange(0, qMax(0, FContentWidth - V.width()));
    FArea->horizontalScrollBar()->setPageStep(V.width());
    FLockLayer->setGeometry(FArea->viewport()->rect());
}

void TOutlineTreeView::ScrollToItems(const QList<TOutlineTreeItem *> &AItems)
{
    if (FStopAutoScroll || AItems.isEmpty())
        return;
    // The first and the last item stand for the whole list. If either lies in a closed group, the
    // view stays where it is.
    const QRect A = ItemRect(AItems.first()), B = ItemRect(AItems.last());
    if (A.isEmpty() || B.isEmpty())
        return;
    const QRect R = A.united(B);
    const QRect V = FArea->viewport()->rect();
    // The distance to scroll. A block that fits and starts 30 above the view gives -30; one whose
    // bottom is at 119 when the view ends at 99 gives 20. One that is already in view leaves 0.
    int D = 0;
    const bool Short = V.height() < R.height();
    if (R.top() < V.top())
        D = R.top() - V.top() + (Short ? FItemHeight : 0);
    else if (R.top() > V.bottom())
        D = Short ? R.top() - V.top() - FItemHeight : R.bottom() - V.bottom();
    else if (Short)
        D = R.top() - V.top() - FItemHeight;
    else if (R.bottom() > V.bottom())
        D = R.bottom() - V.bottom();
    if (D)
        FArea->verticalScrollBar()->setValue(FArea->verticalScrollBar()->value() + D);
}

// ---- selection -------------------------------------------------------------------------------

int TOutlineTreeView::SelCount() const
{
    return FIsMultiSelect ? int(FMultiSelectedItems.size()) : (FSelected ? 1 : 0);
}

void TOutlineTreeView::SetSelected(TOutlineTreeItem *AItem)
{
    FSelected = AItem;
    // In single mode the marks of the shown rows are made to match at once. In multiple mode
    // FMultiSelectedItems decides, and the marks are left alone.
    if (!FIsMultiSelect)
        for (TOutlineTreeItem *Row : VisibleRows())
            Row->FIsSelected = Row == AItem;
    FArea->viewport()->update();
}

void TOutlineTreeView::UnmarkSelection()
{
    for (TOutlineTreeItem *Row : FMultiSelectedItems)
        Row->FIsSelected = false;
    FMultiSelectedItems.clear();
}

void TOutlineTreeView::MarksChanged()
{
    // One pass serves a whole burst of notifications. RepaintChangedMarks lowers the flag first,
    // so a change that comes later asks for a new pass.
    if (FMarksPending)
        return;
    FMarksPending = true;
    // A selection is often taken in steps (emptied, then filled again): the rows are
    // compared with what they show once the steps are over.
    PostBeforePaint(this, [this] { RepaintChangedMarks(); });
}

void TOutlineTreeView::RepaintChangedMarks()
{
    FMarksPending = false;
    const QVector<TOutlineTreeItem *> &Rows = VisibleRows();
    const int Top = FArea->verticalScrollBar()->value();
    const int First = qMax(0, Top / FItemHeight);
    const int Last = qMin(int(Rows.size()) - 1, (Top + FArea->viewport()->height()) / FItemHeight);
    QRegion Dirty;
    // FShownSelected is what PaintRows last drew for a row. Only rows in view that would now look
    // different are repainted, which keeps a large selection cheap.
    for (int I = First; I <= Last; ++I)
        if (Rows.at(I)->FShownSelected != ShowsSelected(I))
            // The neighbours' frame edges change with it.
            Dirty += QRect(0, (I - 1) * FItemHeight - Top, FArea->viewport()->width(), 3 * FItemHeight);
    if (!Dirty.isEmpty())
        FArea->viewport()->update(Dirty);
}

bool TOutlineTreeView::ShowsSelected(int AIndex) const
{
    const QVector<TOutlineTreeItem *> &Rows = VisibleRows();
    // Indexes outside the list are allowed and count as not selected, so PaintRows can ask about
    // the neighbours of the first and last row without a check.
    if (AIndex < 0 || AIndex >= Rows.size())
        return false;
    const TOutlineTreeItem *R = Rows.at(AIndex);
    // The row's mark alone is not enough: the component must agree that it is selected.
    return R->FIsSelected && R->ComData() && R->ComData()->IsSelected();
}

void TOutlineTreeView::ClearSelection(bool AClearEditor)
{
    UnmarkSelection();
    // With false the marks in the outline go while the editor keeps its selection, for a caller
    // that applies a new one right after.
    if (AClearEditor && FPageWorker)
        if (TZorvGroup *G = FPageWorker->ActiveGroup())
            G->SelNone(true);
    FArea->viewport()->update();
}

void TOutlineTreeView::SelectItemByClick(TOutlineTreeItem *AItem, Qt::KeyboardModifiers AShift)
{
    TZorvComponent *C = AItem ? AItem->ComData() : nullptr;
    TZorvGroup *G = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!C || !G)
        return;
    // A selection is made in the active group alone. In single mode a click on a row elsewhere
    // just takes the marks off.
    const bool InActive = C->ParentGroup() == G;
    if (!FIsMultiSelect) {
        if (InActive) {
            SetSelected(AItem);
            G->SelOneItem(C);
        } else {
            SetSelected(nullptr);
        }
        return;
    }
    // A plain click on a selected row takes it out here, and the last step puts it back at the
    // end, so a multiple selection survives the click. On an unselected row the others are
    // cleared. With Ctrl or Shift this is skipped, and the last step toggles the row.
    if (!(AShift & (Qt::ControlModifier | Qt::ShiftModifier))) {
        if (InActive && AItem->FIsSelected) {
            AItem->FIsSelected = false;
            FMultiSelectedItems.removeAll(AItem);
        } else {
            ClearSelection(false);
        }
    }
    // A popup panel is always selected alone.
    auto IsPopupPanel = [](TOutlineTreeItem *R) {
        TZorvComponent *C = R ? R->ComData() : nullptr;
        return C && (qobject_cast<TZorvInvisualInteractiveCom *>(C) || TZorvFactory::IsInvisualInteractiveCom(C->TypeID()));
    };
    bool AnyPopup = IsPopupPanel(AItem);
    for (TOutlineTreeItem *R : FMultiSelectedItems)
        AnyPopup = AnyPopup || IsPopupPanel(R);
    // This applies both ways: when the clicked row is a popup panel, and when one is already
    // selected and another row joins it.
    if (AnyPopup)
        ClearSelection(false);
    if (InActive) {
        if (AItem->FIsSelected) {
            AItem->FIsSelected = false;
            FMultiSelectedItems.removeAll(AItem);
        } else {
            FMultiSelectedItems.append(AItem);
        }
    }
    DoUpdateItemSelected(true);
}

void TOutlineTreeView::DoUpdateItemSelected(bool AApply)
{
    TZorvGroup *G = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!AApply || !G)
        return;
    // A copy, because the calls below lead to notifications that empty FMultiSelectedItems and
    // fill it again.
    const QList<TOutlineTreeItem *> Rows = FMultiSelectedItems;
    // Emptying the group's list tells the rows; the outline's own list is what it takes.
    FApplyingSelection = true;
    try {
        G->SelNone(false);
    } catch (...) {
        // The flag must come down on a failure too, or the outline would ignore each later change
        // of the selection.
        FApplyingSelection = false;
        throw;
    }
    FApplyingSelection = false;
    // Puts the wanted rows back, marks them, and hands their components to the group one by one.
    // SelCurrentItems below then makes the group take them as its selection.
    FMultiSelectedItems = Rows;
    for (TOutlineTreeItem *Row : Rows) {
        Row->FIsSelected = true;
        if (Row->ComData())
            G->AddComToSelItems(Row->ComData());
    }
    // The group tells the rows back; the outline keeps its place meanwhile.
    FStopAutoScroll = true;
    try {
        G->SelCurrentItems();
    } catch (...) {
        FStopAutoScroll = false;
        throw;
    }
    FStopAutoScroll = false;
    FArea->viewport()->update();
}

// ---- groups, double clicks, hover, locks -------------------------------------------------------

void TOutlineTreeView::CloseGroup(TZorvGroup *AGroup)
{
    if (!FPageWorker || !AGroup)
        return;
    TZorvGroup *Active = FPageWorker->ActiveGroup();
    // Ends the editing of AGroup itself when it is the active one. If a locked group directly
    // inside it is active instead, that one is ended.
    if (Active == AGroup)
        FPageWorker->EndEditGroup(AGroup, true);
    else if (Active && Active->ParentGroup() == AGroup && Active->Locked())
        FPageWorker->EndEditGroup(Active, true);
}

void TOutlineTreeView::ItemExpandeChange(TOutlineTreeItem *AItem)
{
    if (!FPageWorker || !AItem || !AItem->ComData())
        return;
    try {
        auto *G = qobject_cast<TZorvGroup *>(AItem->ComData());
        if (!G)
            return;
        // The arrow does not open or close the row itself. It enters or leaves the group in the
        // editor, and OnGroupEditChanged moves the row in answer.
        if (AItem->FIsExpanded) {
            if (G->IsEditing())
                CloseGroup(G);
        } else {
            auto *P = qobject_cast<TZorvGroup *>(G->ParentGroup());
            // A group can be entered only from the parent that is open, so the editor goes down
            // one level at a time.
            if (P && P->IsEditing() && G->EditMode() != emReadonly)
                FPageWorker->EditGroup(G, true);
        }
    } catch (const std::exception &e) {
        RaiseOperation("TOutlineTreeView.ItemExpandeChange", e);
    }
}

void TOutlineTreeView::ItemDblClick(TOutlineTreeItem *AItem)
{
    TZorvComponent *C = AItem ? AItem->ComData() : nullptr;
    if (!C || !FPageWorker || AItem->FIsLocked)
        return;
    // A true double click cancels the rename that a slow pair of clicks may have started, and its
    // clicks no longer count towards one.
    if (FDelayEditorTimer)
        FDelayEditorTimer->stop();
    FRenameMaster = nullptr;
    AItem->FClickCount = 0;
    AItem->FLongDblClickTick = 0;
    auto *P = qobject_cast<TZorvGroup *>(C->ParentGroup());
    // The row lies outside the group that is open. The double click leaves that group, unless it
    // is the root, and does nothing more.
    if (!P || !P->IsEditing()) {
        if (TZorvGroup *A = FPageWorker->ActiveGroup(); A && !A->IsRootGroup())
            FPageWorker->EndEditGroup(A, true);
        return;
    }
    if (SelCount() == 1)
        C->DoDoubleClickAfterSelected(0, 0);
    auto *G = qobject_cast<TZorvGroup *>(C);
    const bool Enterable = G && (P->IsEditing() || P->IsRootGroup()) && G->EditMode() != emReadonly;
    if (!Enterable) {
        // A component that takes text opens its text input, provided it is selected alone. A group
        // that cannot be entered is closed instead, if it is being edited.
        auto *T = dynamic_cast<IComTextInputer *>(C);
        if (T && !T->IsIgnoreTextInput()) {
            if (SelCount() == 1)
                if (ITextInputer *In = WorkerTextInputer(*FPageWorker))
                    ShowTextInputer(*FPageWorker, *In);
        } else if (G) {
            CloseGroup(G);
        }
        return;
    }
    if (AItem->FIsExpanded)
        CloseGroup(G);
    else
        ItemExpandeChange(AItem);
}

void TOutlineTreeView::SetHoverdItem(TOutlineTreeItem *AItem)
{
    if (AItem == FHoverdItem)
        return;
    try {
        // The old component loses its hover before the new one gets it, so that two are not lit at
        // once.
        if (FHoverdItem && FHoverdItem->ComData())
            FHoverdItem->ComData()->SetIsHovered(false);
        FHoverdItem = AItem && AItem->ComData() ? AItem : nullptr;
        // The row is coloured in any case, but the component on the page lights up only when it is
        // unlocked and its group is open.
        if (FHoverdItem && !FHoverdItem->FIsLocked) {
            auto *P = qobject_cast<TZorvGroup *>(FHoverdItem->ComData()->ParentGroup());
            if (P && P->IsEditing())
                FHoverdItem->ComData()->SetIsHovered(true);
        }
    } catch (const std::exception &) {
        FHoverdItem = nullptr;
    }
    FArea->viewport()->update();
}

void TOutlineTreeView::UnlockItem(TOutlineTreeItem *AItem)
{
    if (!AItem || !AItem->ComData())
        return;
    AItem->ComData()->SetIsLocked(false, true);
    AItem->FIsLocked = false;
    FArea->viewport()->update();
}

// ---- renaming --------------------------------------------------------------------------------

void TOutlineTreeView::DoLongDblClick(TOutlineTreeItem *AItem)
{
    if (SelCount() != 1)
        return;
    // The timer is made at the first use and then kept. Each call starts it afresh, so the last
    // row asked for is the one renamed.
    if (!FDelayEditorTimer) {
        FDelayEditorTimer = new QTimer(this);
        FDelayEditorTimer->setSingleShot(true);
        FDelayEditorTimer->setInterval(400);
        connect(FDelayEditorTimer, &QTimer::timeout, this, &TOutlineTreeView::RenameTimerTick);
    }
    FDelayEditorTimer->stop();
    FRenameMaster = AItem;
    // The wait of 400 ms leaves time for a true double click, which stops the timer in
    // ItemDblClick.
    FDelayEditorTimer->start();
}

void TOutlineTreeView::RenameTimerTick()
{
    if (FDelayEditorTimer)
        FDelayEditorTimer->stop();
    TOutlineTreeItem *Row = FRenameMaster;
    // Cleared before the edit opens, so the pending row is used once.
    FRenameMaster = nullptr;
    if (Row)
        StartRenaming(Row);
}

void TOutlineTreeView::StartRenaming(TOutlineTreeItem *AItem)
{
    if (!AItem || !AItem->ComData())
        return;
    if (!FEdit) {
        // Made once and used for each row. As a child of the viewport it takes the rectangle of
        // NameRect as it is.
        FEdit = new QLineEdit(FArea->viewport());
        // A component's name, as its caption row in the inspector takes it.
        LimitTextLength(FEdit, ComTextMaxLength);
        FEdit->hide();
        FEdit->installEventFilter(this);
        connect(FEdit, &QLineEdit::returnPressed, this, [this] { CommitNameEdit(true); });
    }
    // Scrolls first, because the rectangle used for the edit box depends on the scroll position.
    ScrollToItems({AItem});
    TZorvComponent *C = AItem->ComData();
    // The component is remembered and not the row, since the rows may be rebuilt while the name is
    // typed.
    FEditCom = C;
    FEdit->setGeometry(NameRect(AItem));
    FEdit->setText(C->Caption().isEmpty() ? C->GetDisplayName() : C->Caption());
    FEdit->show();
    FEdit->selectAll();
    FEdit->setFocus(Qt::OtherFocusReason);
    FIsEditingName = true;
}

void TOutlineTreeView::CommitNameEdit(bool ACommit)
{
    if (!FEdit || !FEdit->isVisible())
        return;
    // Component and text are taken and the member cleared before the box is hidden. Hiding takes
    // the focus away, which can lead back here through eventFilter; that second call then finds no
    // component and changes nothing.
    QPointer<TZorvComponent> C = FEditCom;
    const QString Text = FEdit->text();
    FEditCom = nullptr;
    FIsEditingName = false;
    FEdit->hide();
    // Nothing is written for a cancelled edit, a component that is gone, or a caption that did not
    // change, so no empty undo step arises.
    if (!ACommit || !C || !FPageWorker || C->Caption() == Text)
        return;
    // One property change through the editor: one undo step and the page
    // marked modified, selected or not.
    FPageWorker->AssignComPropValue({C.data()}, QStringLiteral("Caption"), Text);
}

void TOutlineTreeView::FinishNameEdit()
{
    if (FEdit && FEdit->isVisible())
        CommitNameEdit(true);
}

// ---- mouse -------------------------------------------------------------------------------------

void TOutlineTreeView::MousePress(QMouseEvent *e)
{
    // Taking the focus also stores an open name edit, through the FocusOut branch of eventFilter.
    FArea->setFocus(Qt::MouseFocusReason);
    TOutlineTreeItem *Row = ItemAt(e->pos());
    // Kept for the release, which counts as a click only on the same row, and for the move that
    // may start a drag.
    FPressItem = Row;
    FPressPos = e->pos();
    if (!Row) {
        // An empty part of the outline: the editor selects nothing either.
        FinishNameEdit();
        if (e->button() == Qt::LeftButton)
            ClearSelection(true);
        return;
    }
    if (!Row->ComData())
        return;
    FPressOnArrow = !Row->FIsLeaf && ExpandRect(Row).contains(e->pos());
    // A fast second press arrives as a double click event and not as a press, so this still
    // describes the first one. If that hit the arrow, the double click does not enter the row.
    FCanDblClick = !FPressOnArrow;
    TZorvGroup *G = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    // Dragging is for the left button on an unlocked row of the active group, because a drop
    // changes the order within one group.
    FIsCanDrag = e->button() == Qt::LeftButton && !Row->FIsLocked && G && Row->ComData()->ParentGroup() == G;
}

void TOutlineTreeView::MouseMove(QMouseEvent *e)
{
    TOutlineTreeItem *Row = ItemAt(e->pos());
    if (!(e->buttons() & Qt::LeftButton)) {
        SetHoverdItem(Row);
        return;
    }
    if (FDragItem) {
        UpdateDropFlag(Row, e->pos());
        return;
    }
    if (!FIsCanDrag || !FAllowDrag || !FPressItem || (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    // Shorter movements still count as a click, so a shaking hand does not start a drag.
    if ((e->pos() - FPressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    TOutlineTreeItem *Item = FPressItem;
    TZorvGroup *G = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    // Checked again although the press did so: the group or the lock may have changed while the
    // button was held.
    if (!Item->ComData() || !G || Item->ComData()->ParentGroup() != G || Item->FIsLocked)
        return;
    // The drag moves a single component, so the selection is reduced to it. The notification
    // updates the rows, and the count below shows whether that worked.
    G->SelOneItem(Item->ComData());
    if (SelCount() == 1 && Item->FIsEditing) {
        FDragItem = Item;
        UpdateDropFlag(Row, e->pos());
    }
}

void TOutlineTreeView::MouseRelease(QMouseEvent *e)
{
    TOutlineTreeItem *Row = ItemAt(e->pos());
    if (FDragItem) {
        // A failed drop is reported and the drag still ends below; otherwise the next move would
        // carry on with it.
        try {
            DropAt(e->pos());
        } catch (const std::exception &ex) {
            ReportRowFailure(ex);
        }
        FDragItem = nullptr;
        FIsCanDrag = false;
        FDropPoint = QPoint();
        FArea->viewport()->update();
        return;
    }
    FIsCanDrag = false;
    FDropPoint = QPoint();
    if (FInDoubleClick) {
        // The release that ends a double click is no click.
        FInDoubleClick = false;
        if (Row) {
            Row->FClickCount = 0;
            Row->FLongDblClickTick = 0;
        }
        return;
    }
    // Pressing on one row and letting go on another does nothing.
    if (!Row || Row != FPressItem || !Row->ComData())
        return;
    if (e->button() == Qt::RightButton)
        return; // the context menu handles it
    // The padlock of a locked row unlocks it.
    if (ShowsPadlockAt(Row, e->pos())) {
        TZorvGroup *G = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
        if (G && Row->ComData()->ParentGroup() == G)
            UnlockItem(Row);
        return;
    }
    if (Row->FIsLocked)
        return;
    try {
        // The click that selects a row is the first of the pair that renames, so earlier clicks
        // are forgotten.
        if (!Row->FIsSelected) {
            Row->FClickCount = 0;
            Row->FLongDblClickTick = 0;
        }
        // Both press and release must be on the arrow. Sliding off it before letting go counts as
        // a click on the row.
        if (FPressOnArrow && ExpandRect(Row).contains(e->pos())) {
            ItemExpandeChange(Row);
            return;
        }
        SelectItemByClick(Row, e->modifiers());
        // The slow double click on the name renames.
        if (!NameRect(Row).contains(e->pos()) || (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
            Row->FClickCount = 0;
            Row->FLongDblClickTick = 0;
            return;
        }
        const qint64 Now = UiClockNow();
        ++Row->FClickCount;
        const qint64 Since = Now - Row->FLongDblClickTick;
        // With a first click at 1000, a second at 1700 comes 700 later and starts the rename. One
        // at 1300 is too soon: it becomes the new first click, and a third at 1900, 600 later,
        // renames.
        if (Row->FClickCount % 2 == 0 && Since > 400 && Since < 2000) {
            if (!Row->FIsLocked && Row->FIsEditing)
                DoLongDblClick(Row);
            Row->FClickCount = 0;
            Row->FLongDblClickTick = 0;
        } else {
            Row->FClickCount = 1;
            Row->FLongDblClickTick = Now;
        }
    } catch (const std::exception &ex) {
        ReportRowFailure(ex);
    }
}

void TOutlineTreeView::MouseDoubleClick(QMouseEvent *e)
{
    // Set for the release that follows, which MouseRelease then drops instead of counting it as
    // another click.
    FInDoubleClick = true;
    TOutlineTreeItem *Row = ItemAt(e->pos());
    try {
        if (!Row) {
            // An empty part: leave the group being edited.
            if (FPageWorker)
                if (TZorvGroup *A = FPageWorker->ActiveGroup(); A && !A->IsRootGroup())
                    FPageWorker->EndEditGroup(A, true);
            return;
        }
        if (!Row->FIsLocked && FCanDblClick && !ExpandRect(Row).contains(e->pos()))
            ItemDblClick(Row);
    } catch (const std::exception &ex) {
        ReportRowFailure(ex);
    }
}

bool TOutlineTreeView::ShowsPadlockAt(const TOutlineTreeItem *AItem, const QPoint &APos) const
{
    if (!AItem->ShowsPadlock())
        return false;
    const QRect R = ItemRect(AItem);
    const int Right = FArea->viewport()->width();
    // The square is measured from the right edge of the viewport and not from the row, which may
    // be wider and scrolled. It covers the place where PaintRows draws the padlock.
    return QRect(Right - FItemHeight, R.top(), FItemHeight, FItemHeight).contains(APos);
}

void TOutlineTreeView::ContextMenu(const QPoint &APos, const QPoint &AGlobalPos)
{
    TOutlineTreeItem *Row = ItemAt(APos);
    TZorvGroup *G = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (!Row || !Row->ComData() || Row->FIsLocked || !G || Row->ComData() == G || Row->ComData()->ParentGroup() != G ||
        !Row->FIsEditing)
        return;
    // A right click inside a selection keeps it, so the menu applies to all of it; on another row
    // it selects that row first.
    if (!Row->FIsSelected)
        SelectItemByClick(Row, Qt::NoModifier);
    if (CopyAction)
        CopyAction->setEnabled(CopyAction->isEnabled());
    FItemPopupMenu->popup(AGlobalPos);
}

// ---- dragging rows ---------------------------------------------------------------------------

void TOutlineTreeView::UpdateDropFlag(TOutlineTreeItem *AItem, const QPoint &APos)
{
    // A null point means no mark, and PaintRows then draws none. It is set again below when the
    // pointer is over a row that can take one.
    FDropPoint = QPoint();
    if (AItem && FDragItem && AItem->ComData() && !AItem->FIsLocked &&
        (AItem->FParentNode == FDragItem->FParentNode || AItem->FLeave == 0)) {
        const QRect R = ItemRect(AItem);
        const int X = R.left() + AItem->FLeave * LevelIndent + 20;
        // Over the upper half of a row the line goes to its top edge, over the lower half to the
        // one below, the same halves DropAt uses.
        FDropPoint = QPoint(X, APos.y() < R.center().y() ? R.top() : R.bottom() + 1);
    }
    FArea->viewport()->update();
}

void TOutlineTreeView::DropAt(const QPoint &APos)
{
    TOutlineTreeItem *Dragged = FDragItem;
    if (!Dragged || Dragged->IsRoot() || !Dragged->ComData() || !FPageWorker)
        return;
    TOutlineTreeItem *Parent = Dragged->FParentNode;
    TOutlineTreeItem *Target = ItemAt(APos);
    // The order changes among the children of one parent, so a row of another group is no target.
    if (Target && Target->FParentNode != Parent)
        Target = nullptr;
    if (!Target && Parent && Parent->IsRoot() && Parent->Count() > 0) {
        // Above the list the top row, below it the bottom row.
        const QVector<TOutlineTreeItem *> &Rows = VisibleRows();
        if (!Rows.isEmpty()) {
            if (APos.y() < ItemRect(Rows.first()).top())
                Target = Parent->FChildren.last();
            else if (APos.y() > ItemRect(Rows.last()).bottom())
                Target = Parent->FChildren.first();
        }
    }
    if (!Target || Target == Dragged || !Target->ComData())
        return;
    const int Z = Dragged->ComData()->ZOrder();
    int Z2 = Target->ComData()->ZOrder();
    const int Y = APos.y() - ItemRect(Target).top();
    const bool LowerHalf = Y > FItemHeight / 2;
    // The top row has the highest z-order. Dragging z-order 1 onto 4 gives 4 in the upper half,
    // which pushes the target down to 3, and 3 in the lower half, just beneath it. Dragging 4 onto
    // 1 gives 2 in the upper half and 1 in the lower.
    if (Z < Z2 && LowerHalf)
        --Z2;
    else if (Z >= Z2 && !LowerHalf)
        ++Z2;
    auto *G = qobject_cast<TZorvGroup *>(Dragged->ComData()->ParentGroup());
    // An unchanged place makes no move, and so no change on the page.
    if (G && Z != Z2)
        MoveComToZOrder(G, Dragged->ComData(), Z2);
}

// ---- painting --------------------------------------------------------------------------------

void TOutlineTreeView::PaintRows(QPainter &P, const QRect &AClip)
{
    P.fillRect(AClip, QColor::fromRgba(0xFFFAFAFA));
    const QVector<TOutlineTreeItem *> &Rows = VisibleRows();
    if (Rows.isEmpty())
        return;
    const int Top = FArea->verticalScrollBar()->value();
    // Draws just the rows the clip touches, so the cost of a repaint does not grow with the number
    // of components.
    const int First = qMax(0, (AClip.top() + Top) / FItemHeight);
    const int Last = qMin(int(Rows.size()) - 1, (AClip.bottom() + Top) / FItemHeight);
    const int W = FArea->viewport()->width();
    for (int I = First; I <= Last; ++I) {
        TOutlineTreeItem *Row = Rows.at(I);
        const bool Sel = ShowsSelected(I);
        // Recorded for RepaintChangedMarks, which compares it with the state at that time. It is
        // set for a row without a component as well.
        Row->FShownSelected = Sel;
        // A freed component leaves its line blank until the row itself is removed.
        if (!Row->ComData())
            continue;
        const QRect R = ItemRect(Row);
        const QRect Box = ExpandRect(Row);
        const QRect Name(QPoint(Box.right() + 1, R.top()), QPoint(qMax(R.right(), W - 1), R.bottom()));
        if (Sel) {
            P.fillRect(Name, KSelectedColor);
            P.setPen(QPen(KFrameColor, 1));
            const QRect F = Name; // aliased 1-pixel lines on the rectangle's own pixels
            P.drawLine(F.topLeft(), F.bottomLeft());
            P.drawLine(F.topRight(), F.bottomRight());
            // Neighbouring selected rows share one frame.
            if (!ShowsSelected(I - 1))
                P.drawLine(F.topLeft(), F.topRight());
            if (!ShowsSelected(I + 1))
                P.drawLine(F.bottomLeft(), F.bottomRight());
        } else if (Row == FHoverdItem) {
            P.fillRect(Name, KHoverColor);
        }
        const QColor TextColor = Row->FIsLocked ? KLockedTextColor : KTextColor;
        if (!Row->FIsLeaf) {
            P.setRenderHint(QPainter::Antialiasing, true);
            QPainterPath Arrow;
            if (Row->FIsExpanded) {
                const QRectF B = QRectF(Box).adjusted(1, 1, -1, -1);
                Arrow.moveTo(B.right(), B.top());
                Arrow.lineTo(B.right(), B.bottom());
                Arrow.lineTo(B.left(), B.bottom());
            } else {
                const QRectF B(Box);
                Arrow.moveTo(B.left() + B.width() * 0.2, B.top());
                Arrow.lineTo(B.left() + B.width() * 0.8, B.center().y());
                Arrow.lineTo(B.left() + B.width() * 0.2, B.bottom());
            }
            Arrow.closeSubpath();
            P.fillPath(Arrow, TextColor);
            P.setRenderHint(QPainter::Antialiasing, false);
        }
        P.setFont(RowFont(Sel));
        P.setPen(TextColor);
        // The text ends FItemHeight - 4 pixels before the right edge, which keeps the place of the
        // padlock free whether or not there is one.
        const QRect TextRect(QPoint(Box.right() + 1 + 5, R.top()),
                             QPoint(qMax(R.right(), W - 1) - (FItemHeight - 4), R.bottom()));
        P.drawText(TextRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Row->DisplayCaption());
        if (Row->ShowsPadlock()) {
            // A padlock at the right end of the line.
            const QRectF L(W - FItemHeight + (FItemHeight - 12) / 2.0, R.top() + (FItemHeight - 12) / 2.0, 12, 12);
            P.setRenderHint(QPainter::Antialiasing, true);
            P.setPen(QPen(KTextColor, 1.5));
            P.setBrush(Qt::NoBrush);
            // Qt counts angles in sixteenths of a degree: 180 * 16 is the half circle of the
            // shackle.
            P.drawArc(QRectF(L.left() + 3, L.top(), 6, 8), 0, 180 * 16);
            P.setPen(Qt::NoPen);
            P.setBrush(KTextColor);
            P.drawRect(QRectF(L.left() + 1.5, L.top() + 5, 9, 7));
            P.setBrush(Qt::NoBrush);
            P.setRenderHint(QPainter::Antialiasing, false);
        }
        // Level lines: from under the arrow down to the last shown child, a branch to each.
        if (FShowLeaveLine && !Row->FIsLeaf && Row->FIsExpanded && Row->Count() > 0) {
            QPen Dash(KLineColor, 1, Qt::CustomDashLine, Qt::FlatCap);
            Dash.setDashPattern({2, 2});
            P.setPen(Dash);
            const double X = Box.center().x() + Box.width() / 5.0 + 0.5;
            const double Y0 = Box.bottom() + 1 + 0.5;
            // Rows are listed from the last child to the first, so the first child is the lowest
            // one on the screen and the line ends there.
            const QRect LastChild = ItemRect(Row->FChildren.first());
            const double Y1 = LastChild.center().y() + 0.5;
            P.drawLine(QPointF(X, Y0), QPointF(X, Y1));
            for (TOutlineTreeItem *C : Row->FChildren) {
                const QRect CB = ExpandRect(C);
                const double CY = CB.center().y() + 0.5;
                // The branch of a group stops at its arrow. A leaf has none, so its branch runs on
                // across the empty box to the name.
                P.drawLine(QPointF(X, CY), QPointF(CB.left() + (C->FIsLeaf ? CB.width() : 0), CY));
            }
        }
    }
    // Drawn after the rows, so that the line lies on top of them.
    if (!FDropPoint.isNull()) {
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(QPen(KFrameColor, 2));
        P.drawLine(QPointF(FDropPoint.x() + 4, FDropPoint.y()), QPointF(W, FDropPoint.y()));
        P.setBrush(Qt::NoBrush);
        P.drawEllipse(QRectF(FDropPoint.x() - 8, FDropPoint.y() - 4, 8, 8));
    }
}
