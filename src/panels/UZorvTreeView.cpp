/*
 * Draws and drives a tree of page and module rows, each row tied to a document node through
 * FItemByNode. Mouse and key input changes Qt's selection, and ReconcileSelection then copies it
 * into FMultiSelected, which also remembers the order in which rows were selected. A drag passes
 * from StartDrag through DoDragOver, where CalcDragData fills FDragData, to CanDropItems,
 * DropItems and PlaceItems. One shared edit box serves the renaming of whichever row FEditItem
 * names. Rows, nodes and tree hold raw pointers to one another, so a dying node reports to
 * NodeDestroyed and a dying row to ItemGone. Module titles show page counts, which stay right only
 * if RecountPages runs after rows have moved.
 */
#include "UZorvTreeView.h"

#include <controls/UPromptWindows.h>
#include <controls/USysUtilsUi.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Read afresh at each call, so lock icons and drop rules follow the project type of that moment.
bool TreeIsTeam()
{
    return CurrentProjectType == ptTeamProject;
}

bool IsMainModuleNode(const TZorvAbstractNode *ANode)
{
    return ANode && ANode->NodeDataType() == ndtMainModuleData;
}

// The main module counts as a module here too. Code that treats it differently has to ask
// IsMainModuleNode first, as ChangeItemStatus does; a null node is neither.
bool IsModuleNode(const TZorvAbstractNode *ANode)
{
    return ANode && (ANode->NodeDataType() == ndtModuleData || ANode->NodeDataType() == ndtMainModuleData);
}

// A top-level row has no parent(), yet its siblings hang under the invisible root, so callers can
// index, insert and remove in the same way at every level. Null means that the row is in no tree.
QTreeWidgetItem *ContainerOf(QTreeWidgetItem *AItem)
{
    if (QTreeWidgetItem *p = AItem->parent())
        return p;
    QTreeWidget *t = AItem->treeWidget();
    return t ? t->invisibleRootItem() : nullptr;
}

/** The expanded state of a subtree, which Qt forgets when an item leaves the view. */
void SaveExpansion(QTreeWidgetItem *AItem, QList<QPair<QTreeWidgetItem *, bool>> &AOut)
{
    AOut.append({AItem, AItem->isExpanded()});
    for (int i = 0; i < AItem->childCount(); ++i)
        SaveExpansion(AItem->child(i), AOut);
}

// Rows that are out of the view at this moment are skipped, because the expanded state is kept by
// the view and not by the row.
void RestoreExpansion(const QList<QPair<QTreeWidgetItem *, bool>> &AStates)
{
    for (const auto &s : AStates)
        if (s.first->treeWidget())
            s.first->setExpanded(s.second);
}

// Moves a point to the centre of a pixel, so that a line one pixel wide fills one column instead
// of smearing over two: 10.3 becomes 10.5 and 10.6 becomes 11.5.
QPointF Crisp(const QPointF &P)
{
    return QPointF(std::round(P.x()) + 0.5, std::round(P.y()) + 0.5);
}

/** Draws icon, title (plain text), modified mark and lock icon of a row. */
class TZorvTreeItemDelegate : public QStyledItemDelegate
{
public:
    explicit TZorvTreeItemDelegate(TZorvTreeView *ATree) : QStyledItemDelegate(ATree), FTree(ATree) {}

    // The style paints only the background and selection; icon, title, mark and lock are laid over
    // it by hand. Rows of a foreign item type go to the standard painting, since the cast to
    // TZorvTreeViewItem holds only for ItemTypeId.
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        auto *item = static_cast<TZorvTreeViewItem *>(FTree->itemFromIndex(AIndex));
        if (!item || item->type() != TZorvTreeViewItem::ItemTypeId) {
            QStyledItemDelegate::paint(APainter, AOption, AIndex);
            return;
        }
        QStyleOptionViewItem opt(AOption);
        initStyleOption(&opt, AIndex);
        opt.text.clear();
        opt.icon = QIcon();
        APainter->save();
        // The opacity stays in force until restore(), so a cut row is dimmed together with its
        // icons and its mark.
        if (item->IsCutStatus())
            APainter->setOpacity(0.5);
        const QWidget *w = opt.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, APainter, w);
        const QRect r = opt.rect;
        const QImage icon = FTree->GetIconBitmap(item->IconType());
        if (!icon.isNull())
            APainter->drawImage(QRectF(r.left() + 2, r.top() + (r.height() - 16) / 2.0, 16, 16), icon);
        // While the row is being renamed the edit box lies over the title, so neither the title
        // nor the modified mark is drawn beneath it.
        if (!item->IsEditStatus()) {
            QFont f = opt.font;
            f.setBold(item->IsBoldStatus());
            APainter->setFont(f);
            APainter->setPen(opt.palette.color(QPalette::Text));
            // The text starts after the icon (2 + 16 + 4 = 22) and leaves 22 pixels free at the
            // right as well. A row 200 wide gives the title 156, and a row narrower than 44 gives
            // it 0 rather than a negative width.
            const QRect textRect(r.left() + 22, r.top(), std::max(0, r.width() - 44), r.height());
            const QString title = item->text(0);
            const QString shown = QFontMetrics(f).elidedText(title, Qt::ElideRight, textRect.width());
            APainter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
            if (item->IsModified()) {
                // The mark follows the shortened title, not the full one. With the row at 0 and 60
                // pixels of shown text, x is 22 + 60 + 4 = 86 and the dot is centred at 89.
                const int x = textRect.left() + QFontMetrics(f).horizontalAdvance(shown) + 4;
                APainter->setPen(Qt::NoPen);
                APainter->setBrush(QColor::fromRgba(0xFFF5A623u));
                APainter->drawEllipse(QPointF(x + 3, r.center().y() + 0.5), 3, 3);
            }
        }
        if (item->IsLockVisible()) {
            const QImage lock = FTree->GetLockBitmap(item->LockType());
            if (!lock.isNull())
                APainter->drawImage(FTree->LockRectOf(item), lock);
        }
        APainter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        // Only the height is replaced. It has to be the same for every row, because the view is
        // set to uniform row heights.
        QSize s = QStyledItemDelegate::sizeHint(AOption, AIndex);
        s.setHeight(FTree->ItemHeight());
        return s;
    }

private:
    TZorvTreeView *FTree;
};

} // namespace

// ---- TTreeTimer ---------------------------------------------------------------

TTreeTimer::TTreeTimer(QObject *AOwner, int AInterval, std::function<void()> AOnTimer)
    : FTimer(new QTimer(AOwner)), FInterval(AInterval), FOnTimer(std::move(AOnTimer))
{
    FTimer->setInterval(AInterval);
    // The lambda keeps a raw pointer to this wrapper, so the wrapper must live as long as the
    // QTimer can fire. The timer repeats; a user that wants a single shot stops it in its own
    // handler, as OnSlowDoubleClickTimer does.
    QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] { Fire(); });
}

// Starting a timer that already runs begins its interval again from zero.
void TTreeTimer::Start()
{
    FTimer->start();
}

void TTreeTimer::Stop()
{
    FTimer->stop();
}

bool TTreeTimer::IsActive() const
{
    return FTimer->isActive();
}

void TTreeTimer::Fire()
{
    if (FOnTimer)
        FOnTimer();
}

// ---- TZorvTreeViewItem ----------------------------------------------------------

TZorvTreeViewItem::TZorvTreeViewItem(TZorvTreeView *ATree) : QTreeWidgetItem(ItemTypeId), FTree(ATree)
{
}

// The node watch is cut first, then the tree drops its pointers to this row. FDataSource is still
// set at that point, and ItemGone needs it to clear the node's map entry.
TZorvTreeViewItem::~TZorvTreeViewItem()
{
    QObject::disconnect(FNodeWatch);
    if (FTree)
        FTree->ItemGone(this);
}

// Binds the row to a page, a module or nothing. Another kind of node raises before any field has
// changed, so the row keeps its old binding.
void TZorvTreeViewItem::SetDataSource(TZorvAbstractNode *ANode)
{
    if (ANode && !dynamic_cast<TZorvPage *>(ANode) && !IsModuleNode(ANode))
        RaiseError(QStringLiteral("UnKnown Error."));
    TZorvAbstractNode *old = FDataSource;
    FDataSource = ANode;
    QObject::disconnect(FNodeWatch);
    // The tree is the context object, so the connection ends with it. By the time destroyed is
    // emitted the node's own part is already gone, so the captured pointer serves only as a key
    // and must not be read through.
    if (ANode && FTree)
        FNodeWatch = QObject::connect(ANode, &QObject::destroyed, FTree,
                                      [tree = FTree, ANode] { tree->NodeDestroyed(ANode); });
    // The row type follows the node, and setting it also picks the icon. Unbinding with null
    // leaves the last type in place.
    if (ANode)
        SetItemType(IsModuleNode(ANode) ? ItModule : ItPage);
    if (FTree)
        FTree->NodeBound(this, old, ANode);
}

void TZorvTreeViewItem::SetItemType(TItemType AValue)
{
    FItemType = AValue;
    ChangeItemStatus();
}

void TZorvTreeViewItem::SetIsModified(bool AValue)
{
    // Every edit of the page says so again: the tree repaints only when the mark changes.
    if (FIsModified == AValue)
        return;
    // The repaint is queued, so several changes within one edit leave the painting to the event
    // loop.
    FIsModified = AValue;
    // The mark changes in the middle of an edit: the tree repaints with the canvas, not before it.
    if (FTree)
        QMetaObject::invokeMethod(FTree->viewport(), qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void TZorvTreeViewItem::SetIsCutStatus(bool AValue)
{
    FIsCutStatus = AValue;
    if (FTree)
        FTree->viewport()->update();
}

// Modules cannot be the open item, so the call does nothing for them. For a page the bold title
// goes with the flag, and ChangeItemStatus then picks the selected form of its icon.
void TZorvTreeViewItem::SetIsOpenItem(bool AValue)
{
    if (FItemType == ItModule)
        return;
    FIsOpenItem = AValue;
    FIsBoldStatus = AValue;
    ChangeItemStatus();
    if (FTree)
        FTree->viewport()->update();
}

// Shows or hides the tree's one edit box for this row without applying any text; SetIsEditStatus
// does the renaming. Hiding acts on the box only if it stands on this row, so closing one row
// cannot take the box away from another.
void TZorvTreeViewItem::ShowEditor(bool AShow)
{
    FIsEditStatus = AShow;
    if (!FTree)
        return;
    QLineEdit *edit = FTree->FEdit;
    if (AShow) {
        // A box opened any way (F2, a new page, the slow click's own timer) ends a slow
        // click's rename still waiting: it would open a second time over the first.
        FTree->CancelSlowClickRename();
        // FEditItem has to be set before PlaceEditor, which returns at once when no row is being
        // edited.
        FTree->FEditItem = this;
        FTree->PlaceEditor();
        edit->show();
    } else if (FTree->FEditItem == this) {
        edit->hide();
        FTree->FEditItem = nullptr;
    }
    FTree->viewport()->update();
}

// Opens the box, or closes it and applies what was typed. OnItemBeforeRename has to grant the
// change first; with no handler set the answer stays false and nothing happens.
void TZorvTreeViewItem::SetIsEditStatus(bool AValue)
{
    bool canRename = false;
    if (OnItemBeforeRename)
        OnItemBeforeRename(this, canRename);
    if (!canRename)
        return;
    FIsEditStatus = AValue;
    if (!FTree)
        return;
    QLineEdit *edit = FTree->FEdit;
    const bool shown = FTree->FEditItem == this && edit->isVisible();
    // Closing a row whose box is not on screen has nothing to apply. This also stops a second
    // close that arrives while the first is still handling the rename.
    if (!AValue && !shown)
        return;
    // The text is taken before the box is hidden and emptied. Both happen before OnItemRename
    // runs, so a loss of focus inside the handler finds no edited row and cannot apply the title
    // twice.
    const QString text = edit->text();
    if (shown && !AValue && !text.isEmpty()) {
        ShowEditor(false);
        edit->clear();
        // Applied even when the row has been scrolled out of view: dropping
        // a title the user typed would lose their edit without a word.
        if (OnItemRename)
            OnItemRename(this, text);
    }
    // For an empty text this is the step that closes the box, and no rename is sent. After a
    // rename it only repeats the closing.
    ShowEditor(AValue);
    if (FDataSource) {
        if (AValue) {
            // The box gets the node's own title, not the row's text, which for a module may end in
            // a page count: a row showing "Login (3)" is edited as "Login".
            edit->setText(FDataSource->Title());
            edit->selectAll();
            edit->setFocus();
            // Starting a rename drops the clipboard, and with it the dimming of cut rows.
            FTree->ClearClipboard();
        } else {
            // The row is written again from the node, so it shows the title the node really has,
            // whatever the rename handler did with the text.
            CalcShowText();
        }
    }
}

// A module with 5 pages shows "Name (5)", one with none shows just the name, and pages carry no
// count. The count is the one RecountFrom stored, so it must be up to date before this runs.
void TZorvTreeViewItem::CalcShowText()
{
    if (!FDataSource)
        return;
    QString t = FDataSource->Title();
    if (IsModuleNode(FDataSource) && FTree) {
        const int n = FTree->PageCountOf(this);
        if (n > 0)
            t += QStringLiteral(" (%1)").arg(n);
    }
    // Setting the same text would still make the view handle a data change, so it is compared
    // first.
    if (text(0) != t)
        setText(0, t);
}

// Picks the icon from the node's colour, its kind and its state. Icons come in pairs, plain then
// open: a page with status value 3 gets titWhite + 6, or titWhite + 7 when it is the open item.
// Folders count the same way from titFolderWhite, with expanded as the second form.
void TZorvTreeViewItem::ChangeItemStatus()
{
    TTreeIconType t = titWhite;
    if (FDataSource) {
        // A status outside the known colours would make the sum below point at an icon of some
        // other group, so it raises instead.
        const int colour = int(FDataSource->PageStatus());
        if (colour < int(psWhite) || colour > int(psGray))
            RaiseError(QStringLiteral("UnKnown Error."));
        if (IsMainModuleNode(FDataSource))
            t = titMainModule;
        else if (IsModuleNode(FDataSource))
            t = TTreeIconType(int(titFolderWhite) + colour * 2 + (isExpanded() ? 1 : 0));
        else
            t = TTreeIconType(int(titWhite) + colour * 2 + (FIsOpenItem ? 1 : 0));
    }
    FIconType = t;
    // During a batch the repaint is left to EndUpdate.
    if (FTree && !FTree->IsUpdating())
        FTree->viewport()->update();
}

// The lock is switched off first, so each early return leaves a row without icon and hint. Locks
// exist only in team projects, and the main module has none.
void TZorvTreeViewItem::ChangeItemLockInfo()
{
    FLockVisible = false;
    FLockHint.clear();
    if (!TreeIsTeam() || !FTree || !FDataSource || IsMainModuleNode(FDataSource))
        return;
    const TEnterprisePageLockInfo &lock = FDataSource->LockEidtorInfo();
    // User 0 means that nobody holds the page.
    if (lock.UserID == 0) {
        FLockType = ltUnlock;
        FLockHint = MessageTable[msgEnterpriseProjectTreeClickToLock];
    } else if (FDataSource->IsLockedEditor()) {
        FLockType = ltLockMine;
        FLockHint = MessageTable[msgEnterpriseProjectTreeClickToUnLock];
    } else {
        FLockType = ltLockOthers;
        FLockHint = FormatMsg(msgEnterpriseProjectTreeClickToLockByLocked, {lock.UserName});
    }
    // The icon takes up its place, and answers clicks, only if a bitmap was registered for this
    // kind of lock.
    FLockVisible = FTree->HasLockBitmap(FLockType);
    FTree->viewport()->update();
}

// Hiding also collapses the whole subtree, in the rows and in the nodes alike. Showing only
// unhides: the expanded states are not brought back, so the rows come up closed.
void TZorvTreeViewItem::SetChildrenVisible(bool AVisible)
{
    for (int i = 0; i < childCount(); ++i) {
        auto *c = static_cast<TZorvTreeViewItem *>(child(i));
        c->SetChildrenVisible(AVisible);
        c->setHidden(!AVisible);
        if (!AVisible) {
            c->setExpanded(false);
            if (c->FDataSource)
                c->FDataSource->SetIsExpanded(false);
        }
    }
    if (!AVisible) {
        setExpanded(false);
        if (FDataSource)
            FDataSource->SetIsExpanded(false);
        ChangeItemStatus();
    }
}

// The expand rule: a row with children opens and a row that lost its last child closes.
// FSuppressExpandRule turns it off, and then the caller has to set expansion and icon.
void TZorvTreeViewItem::AfterChildrenChanged()
{
    if (FTree && FTree->FSuppressExpandRule)
        return;
    setExpanded(childCount() > 0);
    ChangeItemStatus();
}

void TZorvTreeViewItem::AddChildItem(TZorvTreeViewItem *AChild)
{
    addChild(AChild);
    AfterChildrenChanged();
}

void TZorvTreeViewItem::InsertChildItem(int AIndex, TZorvTreeViewItem *AChild)
{
    insertChild(AIndex, AChild);
    AfterChildrenChanged();
}

// Returns null for a row that is not a direct child. Otherwise the row leaves the tree with its
// subtree and belongs to the caller, who has to insert or delete it.
TZorvTreeViewItem *TZorvTreeViewItem::TakeChildItem(TZorvTreeViewItem *AChild)
{
    const int i = indexOfChild(AChild);
    if (i < 0)
        return nullptr;
    takeChild(i);
    AfterChildrenChanged();
    return AChild;
}

TZorvTreeViewItem *TZorvTreeViewItem::ParentItem() const
{
    return static_cast<TZorvTreeViewItem *>(parent());
}

TZorvTreeViewItem *TZorvTreeViewItem::ChildItem(int AIndex) const
{
    return static_cast<TZorvTreeViewItem *>(child(AIndex));
}

// The position among the siblings, at the top level too, and -1 for a row in no tree. The
// const_cast is there because Qt's index functions take a non-const item; nothing is changed.
int TZorvTreeViewItem::SiblingIndex() const
{
    auto *self = const_cast<TZorvTreeViewItem *>(this);
    if (QTreeWidgetItem *p = parent())
        return p->indexOfChild(self);
    return treeWidget() ? treeWidget()->indexOfTopLevelItem(self) : -1;
}

// Counted from 1 for a top-level row, which is why the drag code multiplies the indentation by
// Level() - 1.
int TZorvTreeViewItem::Level() const
{
    int n = 1;
    for (QTreeWidgetItem *p = parent(); p; p = p->parent())
        ++n;
    return n;
}

// Turns the pointer into a drop target in FDragData. The height picks a reference row R, and the
// sideways position then picks between into R, after R, or after an ancestor of R. With an
// indentation of 16 and R at level 3 (E = 32): X = 50 enters R, X = 40 goes after R, and X = 20
// goes after its ancestor at level 2.
void TZorvTreeViewItem::CalcDragData(const QPointF &APoint)
{
    if (!FDragEnter || !FTree)
        return;
    const QRectF r = FTree->ItemRectOf(this);
    const double ind = FTree->indentation();
    const double x = APoint.x() - r.left();
    const double y = APoint.y() - r.top();
    // X is measured from the left edge of the top-level rows, so positions over rows of different
    // depth can be compared with E.
    const double X = x + (Level() - 1) * ind;
    TZorvTreeViewItem *R = this;
    // In the upper half the drop belongs to the gap above, so it is measured from the sibling
    // before, or from the parent for a first child. The first top-level row has neither and leaves
    // FDragData as it was.
    if (r.height() / 2 > y) {
        const int idx = SiblingIndex();
        TZorvTreeViewItem *parentItem = ParentItem();
        if (idx > 0) {
            QTreeWidgetItem *c = ContainerOf(this);
            auto *s = static_cast<TZorvTreeViewItem *>(c->child(idx - 1));
            while (s->isHidden() && s->isExpanded() && s->childCount() > 0)
                s = s->ChildItem(s->childCount() - 1);
            R = s;
        } else if (parentItem) {
            R = parentItem;
        } else {
            return;
        }
    }
    if (!R || R->isHidden())
        return;
    const double E = (R->Level() - 1) * ind;
    TDragData &d = FTree->FDragData;
    if (X > E) {
        if (X - E > ind) {
            d.DragMarker = DmEnter;
            d.ParentItem = R;
            d.DestItem = R;
        } else {
            d.DragMarker = DmAfter;
            // A top-level row is entered as its own parent. DropItems reads that equality as
            // "append inside this row", so rows dropped after a top-level row become its children.
            d.ParentItem = R->ParentItem() ? R->ParentItem() : R;
            d.DestItem = R;
        }
        return;
    }
    // The pointer is left of R, so its column names the ancestor to drop after: X = 20 with an
    // indentation of 16 gives level 2. Positions left of the first column count as level 1.
    const int L = std::max(1, int(X / ind) + 1);
    TZorvTreeViewItem *T = R;
    while (T->Level() != L && T->ParentItem())
        T = T->ParentItem();
    d.DragMarker = DmAfter;
    d.DestItem = T;
    d.ParentItem = T->ParentItem() ? T->ParentItem() : T;
}

// ---- TZorvTreeView ---------------------------------------------------------------

TZorvTreeView::TZorvTreeView(QWidget *AParent) : QTreeWidget(AParent)
{
    setColumnCount(1);
    header()->hide();
    header()->setStretchLastSection(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setIndentation(16);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view's own dragging stays off because mouseMoveEvent starts the drag itself, with its
    // own threshold and picture.
    setDragEnabled(false);
    setAcceptDrops(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A double click is passed to ItemClick, so it must not open or close a module as well.
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setItemDelegate(new TZorvTreeItemDelegate(this));
    FContentSlideTimer = new TTreeTimer(this, 100, [this] { SlideTick(); });
    FTimerSlowDoubleClick = new TTreeTimer(this, 400, [this] { OnSlowDoubleClickTimer(); });
    // A child of the viewport, so the rectangles from visualItemRect can be used for it without
    // conversion.
    FEdit = new QLineEdit(viewport());
    FEdit->hide();
    FEdit->installEventFilter(this);
    // Every selection change, by Qt or by this class, comes through here and brings FMultiSelected
    // into step.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { ReconcileSelection(); });
    // Any change of rows, wherever it comes from, makes the row shape new.
    QAbstractItemModel *m = model();
    auto bump = [this] { ++FRowsGeneration; };
    connect(m, &QAbstractItemModel::rowsInserted, this, bump);
    connect(m, &QAbstractItemModel::rowsRemoved, this, bump);
    connect(m, &QAbstractItemModel::rowsMoved, this, bump);
    connect(m, &QAbstractItemModel::layoutChanged, this, bump);
    connect(m, &QAbstractItemModel::modelReset, this, bump);
    // The rename box stays on its row however the rows move under it: rows made or gone
    // above it, a scroll, a module opened or closed, the tree resized.
    auto follow = [this] {
        // Queued, because the view has not finished laying out its rows when these signals arrive,
        // and the rectangle read now could be the old one.
        if (FEditItem)
            QMetaObject::invokeMethod(this, [this] { PlaceEditor(); }, Qt::QueuedConnection);
    };
    connect(m, &QAbstractItemModel::rowsInserted, this, follow);
    connect(m, &QAbstractItemModel::rowsRemoved, this, follow);
    connect(m, &QAbstractItemModel::rowsMoved, this, follow);
    connect(m, &QAbstractItemModel::layoutChanged, this, follow);
    connect(this, &QTreeWidget::itemExpanded, this, follow);
    connect(this, &QTreeWidget::itemCollapsed, this, follow);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceEditor(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceEditor(); });
    // The folder icon follows the expanded state whoever changed it: the expander, a key or a
    // command.
    connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *i) {
        if (i->type() == TZorvTreeViewItem::ItemTypeId)
            static_cast<TZorvTreeViewItem *>(i)->ChangeItemStatus();
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *i) {
        if (i->type() == TZorvTreeViewItem::ItemTypeId)
            static_cast<TZorvTreeViewItem *>(i)->ChangeItemStatus();
    });
}

// The rows are deleted here rather than by the base class, because their destructors call ItemGone
// on this object. FDestroying is set before that, so ItemGone returns at once instead of tidying
// lists that are about to go.
TZorvTreeView::~TZorvTreeView()
{
    FDestroying = true;
    FTimerSlowDoubleClick->Stop();
    FContentSlideTimer->Stop();
    clear();
}

void TZorvTreeView::AddIconBitmap(TTreeIconType AIconType, const QImage &ABitmap)
{
    if (FIconBmps.count(AIconType))
        RaiseError(QStringLiteral("Duplicates not allowed"));
    FIconBmps.emplace(AIconType, ABitmap);
}

// An unregistered icon gives a null image, which the delegate leaves undrawn.
QImage TZorvTreeView::GetIconBitmap(TTreeIconType AIconType) const
{
    auto it = FIconBmps.find(AIconType);
    return it == FIconBmps.end() ? QImage() : it->second;
}

void TZorvTreeView::AddLockBitmap(TItemLockType ALockType, const QImage &ABitmap)
{
    if (FLockBmps.count(ALockType))
        RaiseError(QStringLiteral("Duplicates not allowed"));
    FLockBmps.emplace(ALockType, ABitmap);
}

QImage TZorvTreeView::GetLockBitmap(TItemLockType ALockType) const
{
    auto it = FLockBmps.find(ALockType);
    return it == FLockBmps.end() ? QImage() : it->second;
}

// The order of the colours must match the order of the page status values, since ChangeItemStatus
// computes the same indexes. For c = 1 titWhite + 2 gets the blue icon and titWhite + 3 its
// selected form. A second call raises, as the icons are then registered already.
void TZorvTreeView::RegisterDefaultBitmaps()
{
    static const char *const colours[] = {"white", "blue", "green", "red", "yellow", "gray"};
    for (int c = 0; c < 6; ++c) {
        const QString name = QString::fromLatin1(colours[c]);
        AddIconBitmap(TTreeIconType(titWhite + c * 2), LoadBitmapFromResourceKey(QStringLiteral("tree_icon_") + name));
        AddIconBitmap(TTreeIconType(titWhite + c * 2 + 1),
                      LoadBitmapFromResourceKey(QStringLiteral("tree_icon_%1_selected").arg(name)));
        AddIconBitmap(TTreeIconType(titFolderWhite + c * 2),
                      LoadBitmapFromResourceKey(QStringLiteral("tree_folder_") + name));
        AddIconBitmap(TTreeIconType(titFolderWhite + c * 2 + 1),
                      LoadBitmapFromResourceKey(QStringLiteral("tree_folder_%1_open").arg(name)));
    }
    AddIconBitmap(titMainModule, LoadBitmapFromResourceKey(QStringLiteral("tree_icon_main_floder")));
    AddLockBitmap(ltLockMine, LoadBitmapFromResourceKey(QStringLiteral("tree_lock_mine")));
    AddLockBitmap(ltLockOthers, LoadBitmapFromResourceKey(QStringLiteral("tree_lock_others")));
    AddLockBitmap(ltUnlock, LoadBitmapFromResourceKey(QStringLiteral("tree_unlock")));
}

// ---- items -------------------------------------------------------------------------

TZorvTreeViewItem *TZorvTreeView::FindTreeViewItem(TZorvAbstractNode *APageItem) const
{
    return APageItem ? FItemByNode.value(APageItem, nullptr) : nullptr;
}

TZorvTreeViewItem *TZorvTreeView::TopItem(int AIndex) const
{
    QTreeWidgetItem *i = topLevelItem(AIndex);
    return i && i->type() == TZorvTreeViewItem::ItemTypeId ? static_cast<TZorvTreeViewItem *>(i) : nullptr;
}

// Takes viewport coordinates. A point beside a row, over its expander, still finds the row, so the
// mouse handlers compare x with the row's left edge themselves.
TZorvTreeViewItem *TZorvTreeView::ItemAtPoint(const QPointF &APoint) const
{
    QTreeWidgetItem *i = itemAt(APoint.toPoint());
    return i && i->type() == TZorvTreeViewItem::ItemTypeId ? static_cast<TZorvTreeViewItem *>(i) : nullptr;
}

QRectF TZorvTreeView::ItemRectOf(TZorvTreeViewItem *AItem) const
{
    return AItem ? QRectF(visualItemRect(AItem)) : QRectF();
}

// Placed from the viewport's right edge and not from the row, so the locks of all levels stand in
// one column: a viewport 300 wide puts them at 280 to 296. Painting, clicks and hints all use this
// rectangle and so agree.
QRectF TZorvTreeView::LockRectOf(TZorvTreeViewItem *AItem) const
{
    if (!AItem || !AItem->IsLockVisible())
        return QRectF();
    const QRectF r = ItemRectOf(AItem);
    if (r.isEmpty())
        return QRectF();
    return QRectF(viewport()->width() - 20, r.top() + (r.height() - 16) / 2, 16, 16);
}

// The view remembers the uniform row height, so a new one shows only after a fresh layout.
void TZorvTreeView::SetItemHeight(int AValue)
{
    FItemHeight = AValue;
    doItemsLayout();
}

bool TZorvTreeView::IsItemInVisualArea(TZorvTreeViewItem *AItem) const
{
    const QRectF r = ItemRectOf(AItem);
    return !r.isEmpty() && QRectF(viewport()->rect()).intersects(r);
}

// A row counts as contained when at least its middle is in view; otherwise the answer says on
// which side it lies. In a viewport 300 high a row from 280 to 308 is contained, while one from
// 290 to 318 is amDownOver. A row without a rectangle also gives amDownOver.
TItemInVisualAreaMode TZorvTreeView::IsItemInVisualAreaDetail(TZorvTreeViewItem *AItem) const
{
    const QRectF r = ItemRectOf(AItem);
    const QRectF v(viewport()->rect());
    if (!r.isEmpty()) {
        if (v.contains(r))
            return amContain;
        const double mid = r.center().y();
        if (v.intersects(r) && mid > v.top() && mid < v.bottom())
            return amContain;
    }
    return r.top() >= v.top() ? amDownOver : amUpOver;
}

// Batches nest: only the outermost pair switches painting, and an EndUpdate without its
// BeginUpdate is ignored.
void TZorvTreeView::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        setUpdatesEnabled(false);
}

void TZorvTreeView::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

int TZorvTreeView::PageCountOf(TZorvTreeViewItem *AItem) const
{
    return AItem ? AItem->FPageCount : 0;
}

// Stores and returns the number of pages below a row, not counting the row itself. Folders add
// only their contents: a module with two pages, one of which holds a third, has 3.
int TZorvTreeView::RecountFrom(TZorvTreeViewItem *AItem)
{
    int n = 0;
    for (int i = 0; i < AItem->childCount(); ++i) {
        auto *c = AItem->ChildItem(i);
        TZorvAbstractNode *node = c->DataSource();
        // A deleted node of a team project counts nothing, nor what is under it.
        if (!node || node->IsDeleted())
            continue;
        const int below = RecountFrom(c);
        n += c->ItemType() == ItPage ? 1 + below : below;
    }
    AItem->FPageCount = n;
    return n;
}

// Runs in two passes, because CalcShowText reads the stored counts: first the whole tree is
// counted, then the module titles are written. It must run after a change of rows, since nothing
// else here renews the counts.
void TZorvTreeView::RecountPages()
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (TZorvTreeViewItem *t = TopItem(i))
            RecountFrom(t);
    QList<TZorvTreeViewItem *> stack;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (TZorvTreeViewItem *t = TopItem(i))
            stack.append(t);
    while (!stack.isEmpty()) {
        TZorvTreeViewItem *it = stack.takeLast();
        // A folder may sit under a page: the walk goes through pages too.
        if (it->ItemType() == ItModule)
            it->CalcShowText();
        for (int i = 0; i < it->childCount(); ++i)
            stack.append(it->ChildItem(i));
    }
}

void TZorvTreeView::NodeBound(TZorvTreeViewItem *AItem, TZorvAbstractNode *AOld, TZorvAbstractNode *ANew)
{
    ++FRowsGeneration;
    // The entry goes only if it still names this row, as another row may have been bound to the
    // same node in the meantime.
    if (AOld && FItemByNode.value(AOld) == AItem)
        FItemByNode.remove(AOld);
    if (ANew)
        FItemByNode.insert(ANew, AItem);
}

// Removes the row of a node that is being destroyed. The map entry is taken first, and a node
// without a row needs nothing more.
void TZorvTreeView::NodeDestroyed(QObject *ANode)
{
    auto *key = static_cast<TZorvAbstractNode *>(ANode);
    TZorvTreeViewItem *item = FItemByNode.take(key);
    if (!item || FDestroying)
        return;
    // Cleared before the row is touched, so that nothing reads the dead node while the row is
    // taken out and deleted.
    item->FDataSource = nullptr;
    TZorvTreeViewItem *parent = item->ParentItem();
    // Taken out through the parent, so the expand rule closes a parent left without children. A
    // top-level row leaves the tree when it is deleted.
    if (parent)
        parent->TakeChildItem(item);
    delete item;
    // Inside a batch no recount is made here, nor does EndUpdate make one, so the batch has to
    // call RecountPages itself, as DropItems does.
    if (!IsUpdating())
        RecountPages();
}

// Clears every place where the tree may still point at a row that is being deleted. A new member
// that holds row pointers has to be cleared here as well, or it will dangle.
void TZorvTreeView::ItemGone(TZorvTreeViewItem *AItem)
{
    if (FDestroying)
        return;
    if (AItem->FDataSource && FItemByNode.value(AItem->FDataSource) == AItem)
        FItemByNode.remove(AItem->FDataSource);
    if (FOpenItem == AItem)
        FOpenItem = nullptr;
    if (FMoveOverItem == AItem)
        FMoveOverItem = nullptr;
    if (FDragItem == AItem)
        FDragItem = nullptr;
    if (FCurrentClickItem == AItem)
        FCurrentClickItem = nullptr;
    if (FOldMouseDownItem == AItem)
        FOldMouseDownItem = nullptr;
    if (FSelected == AItem)
        FSelected = nullptr;
    if (FRangeAnchor == AItem)
        FRangeAnchor = nullptr;
    if (FPressedItem == AItem)
        FPressedItem = nullptr;
    // The row is going, so the box is put away without applying its text.
    if (FEditItem == AItem) {
        FEditItem = nullptr;
        FEdit->hide();
    }
    FMultiSelected.removeAll(AItem);
    FInternalMultiSelected.removeAll(AItem);
    // One lost row ends the whole clipboard. The row is removed from the list first, so that
    // ClearClipboard does not set marks on a row in the middle of its destruction.
    if (FClipboardList.contains(AItem)) {
        FClipboardList.removeAll(AItem);
        ClearClipboard();
    }
    if (FDragData.ParentItem == AItem || FDragData.DestItem == AItem)
        FDragData = TDragData();
    // Emptying the list makes CanDropItems refuse the rest of this drag.
    if (FDragList.contains(AItem))
        FDragList.clear();
}

// ---- selection ----------------------------------------------------------------------

void TZorvTreeView::ReconcileSelection()
{
    // Brings FMultiSelected into line with Qt's selection while keeping the order of selection,
    // which selectedItems() does not promise. Rows no longer selected are removed and new ones go
    // to the end. SelectItems blocks this during its batch to keep its own order.
    if (FDestroying || FSelectingBatch)
        return;
    const QList<QTreeWidgetItem *> sel = selectedItems();
    // Collected first, because the list cannot be shortened while it is being walked.
    QList<TZorvTreeViewItem *> gone;
    for (TZorvTreeViewItem *i : std::as_const(FMultiSelected))
        if (!i->isSelected())
            gone.append(i);
    for (TZorvTreeViewItem *i : gone) {
        FMultiSelected.removeAll(i);
        // Deselecting a row ends its rename as if confirmed, so typed text is applied.
        if (i->IsEditStatus())
            i->SetIsEditStatus(false);
    }
    QSet<TZorvTreeViewItem *> known(FMultiSelected.cbegin(), FMultiSelected.cend());
    for (QTreeWidgetItem *q : sel) {
        if (q->type() != TZorvTreeViewItem::ItemTypeId)
            continue;
        auto *i = static_cast<TZorvTreeViewItem *>(q);
        if (!known.contains(i)) {
            known.insert(i);
            FMultiSelected.append(i);
        }
    }
    // If the main row was deselected, the row selected most recently takes its place.
    if (FSelected && !FSelected->isSelected())
        FSelected = FMultiSelected.isEmpty() ? nullptr : FMultiSelected.last();
}

void TZorvTreeView::SetItemSelectedState(TZorvTreeViewItem *AItem, bool ASelected)
{
    // Asking first avoids a needless selection change.
    if (AItem && AItem->isSelected() != ASelected)
        AItem->setSelected(ASelected);
}

// Makes a row the main one. Outside multi-select mode the other rows are deselected; inside it
// they stay. Null clears the selection.
void TZorvTreeView::SetSelected(TZorvTreeViewItem *AItem)
{
    if (!AItem) {
        ClearSelection();
        return;
    }
    // Walks a copy, because each deselection signals ReconcileSelection, which shortens the list.
    if (!FMultiSelectMode)
        for (TZorvTreeViewItem *i : QList<TZorvTreeViewItem *>(FMultiSelected))
            if (i != AItem)
                SetItemSelectedState(i, false);
    SetItemSelectedState(AItem, true);
    FSelected = AItem;
    // NoUpdate moves only Qt's current row; without it the call would also change the selection
    // just made.
    setCurrentItem(AItem, 0, QItemSelectionModel::NoUpdate);
    if (!FMultiSelected.contains(AItem))
        FMultiSelected.append(AItem);
    FCurrentClickItem = AItem;
    // The main row is now another one, so a click waiting for its slow second click is forgotten.
    if (FOldMouseDownItem != AItem)
        FOldMouseDownItem = nullptr;
}

void TZorvTreeView::SelectOnly(TZorvTreeViewItem *AItem)
{
    FMultiSelectMode = false;
    SetSelected(AItem);
    FRangeAnchor = AItem;
}

void TZorvTreeView::SelectAllJoinable()
{
    if (!FMultiSelect || !FSelected)
        return;
    TZorvTreeViewItem *keep = FSelected;
    // A selection made by the key keeps the rule of one made by clicks, which the
    // tree's commands rely on (one parent, or one kind of row).
    QList<TZorvTreeViewItem *> rows;
    // Only rows on display are gathered: hidden rows are skipped, and collapsed rows are not
    // entered.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *AParent) {
        for (int i = 0; i < AParent->childCount(); ++i) {
            QTreeWidgetItem *c = AParent->child(i);
            if (c->isHidden() || c->type() != TZorvTreeViewItem::ItemTypeId)
                continue;
            auto *item = static_cast<TZorvTreeViewItem *>(c);
            bool joins = item == keep;
            switch (FMultiSelectionMode) {
            case MtNone: joins = true; break;
            case MtSameItemType: joins = joins || (c->parent() == keep->parent() && item->ItemType() == keep->ItemType()); break;
            case MtSameParent: joins = joins || c->parent() == keep->parent(); break;
            }
            if (joins)
                rows << item;
            if (c->isExpanded())
                walk(c);
        }
    };
    walk(invisibleRootItem());
    // The main row is put in front, since SelectItems makes the first row of its list the main one
    // and CanSelectItem measures later rows against that same first row.
    rows.removeAll(keep);
    rows.prepend(keep);
    SelectItems(rows);
    FRangeAnchor = keep;
}

void TZorvTreeView::ClearSelection()
{
    const QList<TZorvTreeViewItem *> copy = FMultiSelected;
    clearSelection();
    for (int i = int(copy.size()) - 1; i >= 0; --i)
        SetItemSelectedState(copy[i], false);
    FMultiSelected.clear();
    FSelected = nullptr;
}

// Selects the rows in the order given and makes the first one the main row. Null entries, repeats
// and rows outside this tree are dropped. An empty list leaves the selection as it is.
void TZorvTreeView::SelectItems(const QList<TZorvTreeViewItem *> &AList)
{
    if (!AList.isEmpty()) {
        // The argument may be a list that changes while the old selection is cleared, so it is
        // copied first.
        const QList<TZorvTreeViewItem *> list = AList;
        ClearSelection();
        FMultiSelectMode = true;
        // One selection change for the whole list, and the list kept in its order.
        QItemSelection range;
        QList<TZorvTreeViewItem *> chosen;
        QSet<TZorvTreeViewItem *> seen;
        for (TZorvTreeViewItem *i : list) {
            if (!i || i->treeWidget() != this || seen.contains(i))
                continue;
            seen.insert(i);
            chosen.append(i);
            const QModelIndex idx = indexFromItem(i);
            range.select(idx, idx);
        }
        // Without this flag ReconcileSelection would fill the list in Qt's order before the chosen
        // order is stored.
        FSelectingBatch = true;
        selectionModel()->select(range, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        FSelectingBatch = false;
        FMultiSelected = chosen;
        // Multi-select mode is still on here, so making the first row the main one does not
        // deselect the others.
        if (!chosen.isEmpty())
            SetSelected(chosen.first());
        FMultiSelectMode = false;
    }
    viewport()->update();
}

TMultiSelection TZorvTreeView::MultiSelection() const
{
    if (FMultiSelected.isEmpty())
        return stNone;
    const TItemType first = FMultiSelected.first()->ItemType();
    for (TZorvTreeViewItem *i : FMultiSelected)
        if (i->ItemType() != first)
            return stMixed;
    return first == ItModule ? stModule : stPage;
}

// Tests a row against the first selected one, which sets the parent and kind for the rest. With
// nothing selected any row may start a selection.
bool TZorvTreeView::CanSelectItem(TZorvTreeViewItem *AItem) const
{
    if (!AItem)
        return false;
    if (FMultiSelected.isEmpty())
        return true;
    TZorvTreeViewItem *first = FMultiSelected.first();
    switch (FMultiSelectionMode) {
    case MtNone:
        return true;
    case MtSameItemType:
        return AItem->parent() == first->parent() && AItem->ItemType() == first->ItemType();
    case MtSameParent:
        return AItem->parent() == first->parent();
    }
    return false;
}

// Puts the k-th selected row at the k-th index under AParent, or at the top level for null. Rows
// are placed one after the other, so an index counts the rows already inserted; one past the end
// is brought down to it.
void TZorvTreeView::RestoreMultiSelected(TZorvTreeViewItem *AParent, const QList<int> &AIndexes)
{
    QTreeWidgetItem *target = AParent ? static_cast<QTreeWidgetItem *>(AParent) : invisibleRootItem();
    // Taking an item out deselects it: the list is copied first.
    const QList<TZorvTreeViewItem *> items = FMultiSelected;
    try {
        for (int k = 0; k < items.size() && k < AIndexes.size(); ++k) {
            TZorvTreeViewItem *i = items[k];
            // A row cannot move into itself or its own subtree. Meeting one ends the call, and the
            // rows placed before it stay where they were put.
            for (QTreeWidgetItem *a = target; a; a = a->parent())
                if (a == i)
                    return;
            QTreeWidgetItem *c = ContainerOf(i);
            if (c)
                c->removeChild(i);
            target->insertChild(std::min(AIndexes[k], target->childCount()), i);
        }
    } catch (...) {
    }
}

// Compares only positions among siblings, so rows of different parents are mixed by index and do
// not come out in display order.
void TZorvTreeView::SortItemsByIndex(QList<TZorvTreeViewItem *> &AList, bool IsAscending)
{
    // Each index is asked once; a stable sort keeps equal indexes in their order.
    QList<QPair<int, TZorvTreeViewItem *>> keyed;
    keyed.reserve(AList.size());
    for (TZorvTreeViewItem *i : std::as_const(AList))
        keyed.append({i->SiblingIndex(), i});
    std::stable_sort(keyed.begin(), keyed.end(), [IsAscending](const auto &A, const auto &B) {
        return IsAscending ? A.first < B.first : A.first > B.first;
    });
    for (int k = 0; k < keyed.size(); ++k)
        AList[k] = keyed[k].second;
}

TZorvTreeViewItem *TZorvTreeView::EndSelected(bool ATop) const
{
    // Of equal sibling indexes the first found wins.
    TZorvTreeViewItem *r = nullptr;
    for (TZorvTreeViewItem *i : FMultiSelected)
        if (!r || (ATop ? i->SiblingIndex() < r->SiblingIndex() : i->SiblingIndex() > r->SiblingIndex()))
            r = i;
    return r;
}

namespace {

/** The last row shown below an item (itself when it shows none). */
QTreeWidgetItem *LastShownBelow(QTreeWidgetItem *AItem)
{
    while (AItem->isExpanded()) {
        QTreeWidgetItem *last = nullptr;
        for (int i = AItem->childCount() - 1; i >= 0 && !last; --i)
            if (!AItem->child(i)->isHidden())
                last = AItem->child(i);
        if (!last)
            break;
        AItem = last;
    }
    return AItem;
}

/** The row shown before an item in display order, hidden rows skipped. */
QTreeWidgetItem *ShownAbove(QTreeWidgetItem *AItem)
{
    QTreeWidgetItem *c = ContainerOf(AItem);
    if (!c)
        return nullptr;
    // With no shown sibling before it, the row above is the parent; the first top-level row gets
    // null.
    for (int i = c->indexOfChild(AItem) - 1; i >= 0; --i)
        if (!c->child(i)->isHidden())
            return LastShownBelow(c->child(i));
    return AItem->parent();
}

/** The row shown after an item in display order, hidden rows skipped. */
QTreeWidgetItem *ShownBelow(QTreeWidgetItem *AItem)
{
    if (AItem->isExpanded())
        for (int i = 0; i < AItem->childCount(); ++i)
            if (!AItem->child(i)->isHidden())
                return AItem->child(i);
    // After the last child the search climbs: the next row is the following sibling of the nearest
    // ancestor that has one shown.
    for (QTreeWidgetItem *a = AItem; a; a = a->parent()) {
        QTreeWidgetItem *c = ContainerOf(a);
        if (!c)
            return nullptr;
        for (int i = c->indexOfChild(a) + 1; i < c->childCount(); ++i)
            if (!c->child(i)->isHidden())
                return c->child(i);
    }
    return nullptr;
}

} // namespace

TZorvTreeViewItem *TZorvTreeView::VisibleNeighbour(TZorvTreeViewItem *AItem, bool AUp) const
{
    QTreeWidgetItem *n = AUp ? ShownAbove(AItem) : ShownBelow(AItem);
    return n && n->type() == TZorvTreeViewItem::ItemTypeId ? static_cast<TZorvTreeViewItem *>(n) : nullptr;
}

// Does not skip hidden rows; the End key steps up from a hidden one with VisibleNeighbour.
TZorvTreeViewItem *TZorvTreeView::LastDisplayItem() const
{
    TZorvTreeViewItem *i = TopItem(topLevelItemCount() - 1);
    while (i && i->isExpanded() && i->childCount() > 0)
        i = i->ChildItem(i->childCount() - 1);
    return i;
}

// Selects the rows shown between two ends and drops those outside. Rows the selection rule refuses
// are left out of the middle. Without a start the range is the end row alone.
void TZorvTreeView::SelectRange(TZorvTreeViewItem *AFrom, TZorvTreeViewItem *ATo)
{
    if (!AFrom)
        AFrom = ATo;
    const QRect a = visualItemRect(AFrom), b = visualItemRect(ATo);
    // The heights of both ends tell which way to walk, so the walk from AFrom goes towards ATo.
    const bool down = a.top() <= b.top();
    QList<TZorvTreeViewItem *> range;
    for (TZorvTreeViewItem *i = AFrom; i; i = VisibleNeighbour(i, !down)) {
        range.append(i);
        if (i == ATo)
            break;
    }
    const bool wasMulti = FMultiSelectMode;
    // Rows outside the range go first, so that CanSelectItem below judges against rows that are
    // staying.
    for (TZorvTreeViewItem *i : QList<TZorvTreeViewItem *>(FMultiSelected))
        if (!range.contains(i))
            SetItemSelectedState(i, false);
    FMultiSelectMode = true;
    for (TZorvTreeViewItem *i : range)
        if (i->isSelected() || CanSelectItem(i))
            SetItemSelectedState(i, true);
    FMultiSelectMode = wasMulti;
    // The end becomes the main row only if the rule let it in.
    if (ATo->isSelected()) {
        FSelected = ATo;
        setCurrentItem(ATo, 0, QItemSelectionModel::NoUpdate);
    }
}

// Ctrl or Meta toggles the row, and wins if Shift is held too; Shift alone selects from the
// anchor. The anchor is not moved, so further Shift presses span from the same row. Multi-select
// mode stays on until the key is released or the focus is lost.
void TZorvTreeView::PressWithModifiers(TZorvTreeViewItem *AItem, Qt::KeyboardModifiers AMods)
{
    FMultiSelectMode = true;
    if (AItem->IsEditStatus())
        AItem->SetIsEditStatus(false);
    if (AMods & (Qt::ControlModifier | Qt::MetaModifier)) {
        if (AItem->isSelected()) {
            SetItemSelectedState(AItem, false);
        } else if (CanSelectItem(AItem)) {
            SetSelected(AItem);
        }
        return;
    }
    if (!FMultiSelected.isEmpty() && !CanSelectItem(AItem))
        return;
    SelectRange(FRangeAnchor ? FRangeAnchor : FSelected, AItem);
}

void TZorvTreeView::PlainPress(TZorvTreeViewItem *AItem)
{
    FMultiSelectMode = false;
    // Pressing on one of several selected rows may be the start of dragging them, so the selection
    // is kept and noted. mouseReleaseEvent reduces it to this row if no drag came.
    FPressKeptSelection = AItem->isSelected() && FMultiSelected.size() > 1;
    if (!AItem->isSelected()) {
        SetSelected(AItem);
        FRangeAnchor = AItem;
    } else if (FMultiSelected.size() <= 1) {
        SetSelected(AItem);
    }
}

// ---- open item ----------------------------------------------------------------------

void TZorvTreeView::SetOpenItem(TZorvTreeViewItem *AItem)
{
    // Closes the old page row, then opens the new one. Opening the row already open does nothing,
    // so its page is not opened again; null closes without opening anything.
    if (AItem == FOpenItem)
        return;
    if (FOpenItem) {
        TZorvTreeViewItem *old = FOpenItem;
        old->SetIsOpenItem(false);
        // The box goes away without applying its text.
        if (old->FIsEditStatus)
            old->ShowEditor(false);
        if (old->DataSource())
            FPageNavigation.SetLastOpenPage(old->DataSource()->ID());
    }
    if (AItem && AItem != FSelected)
        SetSelected(AItem);
    // Set before DoOpenPage, because the handler receives only the tree and has to find the open
    // row there.
    FOpenItem = AItem;
    if (AItem) {
        AItem->SetIsOpenItem(true);
        DoOpenPage();
    }
}

// Differs from SetOpenItem with null in that the page is not recorded as the last open one.
void TZorvTreeView::ForgetOpenItem()
{
    if (!FOpenItem)
        return;
    FOpenItem->SetIsOpenItem(false);
    if (FOpenItem->FIsEditStatus)
        FOpenItem->ShowEditor(false);
    FOpenItem = nullptr;
}

void TZorvTreeView::DoOpenPage()
{
    if (OnOpenPage)
        OnOpenPage(this);
}

bool TZorvTreeView::CanAutoExpand(TZorvTreeViewItem *AItem) const
{
    return AItem && AItem->ItemType() == ItModule;
}

// ---- clipboard marks --------------------------------------------------------------------

void TZorvTreeView::SetClipboardType(TClipboardType AValue)
{
    FClipboardType = AValue;
    for (TZorvTreeViewItem *i : std::as_const(FClipboardList))
        i->SetIsCutStatus(AValue == CtCut);
}

void TZorvTreeView::ClearClipboard()
{
    // The type is reset while the list still holds its rows, since that call is what takes the cut
    // marks off them.
    SetClipboardType(CtNone);
    FClipboardList.clear();
}

// ---- looks ---------------------------------------------------------------------------

void TZorvTreeView::SetIsUseConnectineLine(bool AValue)
{
    FIsUseConnectionLine = AValue;
    viewport()->update();
}

void TZorvTreeView::SetConnectLineColor(const QColor &AValue)
{
    FConnectLineColor = AValue;
    viewport()->update();
}

// ---- rename editor ------------------------------------------------------------------

void TZorvTreeView::PlaceEditor()
{
    // The box leaves the icon free and is at least 40 wide. A row at 32 that is 200 wide gives a
    // box from 52, 176 wide, ending 4 pixels before the row does.
    if (!FEditItem)
        return;
    const QRect r = visualItemRect(FEditItem);
    FEdit->setGeometry(r.left() + 20, r.top() + 1, std::max(40, r.width() - 24), r.height() - 2);
}

// Gives the rename up. The row is released before the focus moves, so the focus loss seen by
// eventFilter finds no edited row and does not apply the text.
void TZorvTreeView::EndEditorWithoutRename()
{
    if (TZorvTreeViewItem *i = FEditItem) {
        FEdit->clear();
        i->ShowEditor(false);
        i->CalcShowText();
    }
    setFocus();
}

bool TZorvTreeView::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FEdit && FEditItem) {
        if (AEvent->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(AEvent);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (FEdit->text().isEmpty())
                    EndEditorWithoutRename();
                else
                    FEditItem->SetIsEditStatus(false);
                // Handled keys stop here; passed on, Enter could also reach the tree, where it
                // opens the selected page.
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                EndEditorWithoutRename();
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut) {
            // The window handing the focus to another window or a menu for a while is not
            // the user leaving the box: the focus comes back to it with the window (a page
            // made from the tree's menu opens its box while the menu is still closing).
            const Qt::FocusReason why = static_cast<QFocusEvent *>(AEvent)->reason();
            if (FEditItem && FEdit->isVisible() && why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
                FEditItem->SetIsEditStatus(false);
        }
    }
    return QTreeWidget::eventFilter(AWatched, AEvent);
}

// ---- mouse ---------------------------------------------------------------------------

void TZorvTreeView::mousePressEvent(QMouseEvent *event)
{
    // A press while a slow second click's rename waits ends it, on its row (a third click)
    // or anywhere else: the rename is for a row left alone after the click, never for the
    // row pressed next.
    CancelSlowClickRename();
    const QPointF p = event->position();
    FMouseDownPoint = p;
    FIsFullOperationMouseClick = false;
    TZorvTreeViewItem *item = ItemAtPoint(p);
    FPressedItem = item;
    // A press on a row with another button leaves the selection alone. A press on empty space goes
    // to Qt, which clears it.
    if (!item || event->button() != Qt::LeftButton) {
        if (!item)
            QTreeWidget::mousePressEvent(event);
        return;
    }
    // On the expander: Qt opens or closes the module.
    if (p.x() < visualItemRect(item).left()) {
        // With no pressed row the release is not taken for a click, and the same holds for the
        // lock icon below.
        FPressedItem = nullptr;
        QTreeWidget::mousePressEvent(event);
        return;
    }
    if (item->IsLockVisible() && LockRectOf(item).contains(p)) {
        FPressedItem = nullptr;
        if (item->OnLockImageClick)
            item->OnLockImageClick(item);
        return;
    }
    // Only arms the drag; mouseMoveEvent starts it once the pointer has moved far enough.
    FStartDrag = true;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (FMultiSelect && (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier)))
        PressWithModifiers(item, mods);
    else
        PlainPress(item);
    setFocus(Qt::MouseFocusReason);
}

void TZorvTreeView::mouseMoveEvent(QMouseEvent *event)
{
    FContentSlideTimer->Stop();
    const QPointF p = event->position();
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    if (!ItemAtPoint(p) || FMouseDownPoint.isNull())
        return;
    // A movement of up to 4 pixels in both directions still counts as a click; more than 4 in
    // either one starts the drag.
    if (std::abs(p.x() - FMouseDownPoint.x()) <= 4 && std::abs(p.y() - FMouseDownPoint.y()) <= 4)
        return;
    if (!FStartDrag || !FIsDragAllowed)
        return;
    StartDrag(p);
}

void TZorvTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    // The state of the press is copied and reset before any handler runs. A click counts only when
    // press and release hit the same row, and after a drag there is none, because StartDrag
    // cleared FPressedItem.
    FStartDrag = false;
    FIsFullOperationMouseClick = true;
    const QPointF p = event->position();
    TZorvTreeViewItem *item = ItemAtPoint(p);
    TZorvTreeViewItem *pressed = FPressedItem;
    FPressedItem = nullptr;
    const bool keptSelection = FPressKeptSelection;
    FPressKeptSelection = false;
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    // A press on a multi-selection kept it for a drag; released without one it was a
    // click, and a click on a row makes that row the selection.
    if (item && item == pressed && keptSelection && item->isSelected())
        SelectOnly(item);
    if (item && item == pressed && item->IsClickHooked)
        ItemClick(item);
    if (!FIsUseRepeatClickRename) {
        FOldMouseDownItem = nullptr;
        FClickOnTheIntervalTime = 0;
        return;
    }
    if (item && item == pressed)
        RepeatClick(item);
}

void TZorvTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    TZorvTreeViewItem *item = ItemAtPoint(p);
    if (event->button() != Qt::LeftButton || !item) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    if (p.x() < visualItemRect(item).left()) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    FMouseDownPoint = p;
    FIsFullOperationMouseClick = false;
    // Qt sends this event in place of a second press, so the pressed row is set here and the
    // release that follows is again a click.
    FPressedItem = item;
    if (item->IsDoubleClickHooked)
        ItemClick(item);
}

// Two clicks on the same row, 400 to 6000 apart on the UI clock, ask for a rename. After a click
// at 1000, one at 2000 starts the timer, while one at 1200 just becomes the new first click.
void TZorvTreeView::RepeatClick(TZorvTreeViewItem *AItem)
{
    const qint64 now = UiClockNow();
    const qint64 d = now - FClickOnTheIntervalTime;
    if (AItem == FOldMouseDownItem && d >= 400 && d <= 6000) {
        // A third click inside the wait has cancelled the rename at its press.
        FTimerSlowDoubleClick->Start();
        return;
    }
    FOldMouseDownItem = AItem;
    FClickOnTheIntervalTime = now;
}

void TZorvTreeView::CancelSlowClickRename()
{
    if (!FTimerSlowDoubleClick->IsActive())
        return;
    FTimerSlowDoubleClick->Stop();
    // Both halves of the pair are forgotten, so the click that cancelled the rename can only be a
    // first one.
    FOldMouseDownItem = nullptr;
    FClickOnTheIntervalTime = 0;
}

void TZorvTreeView::OnSlowDoubleClickTimer()
{
    FTimerSlowDoubleClick->Stop();
    // The rename opens only if the clicked row is still the one selected last; a command may have
    // chosen another during the wait.
    if (FOldMouseDownItem && FOldMouseDownItem == FCurrentClickItem)
        FOldMouseDownItem->SetIsEditStatus(FIsFullOperationMouseClick);
    FOldMouseDownItem = nullptr;
}

bool TZorvTreeView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize)
        PlaceEditor();
    if (event->type() == QEvent::ToolTip) {
        auto *h = static_cast<QHelpEvent *>(event);
        TZorvTreeViewItem *item = ItemAtPoint(h->pos());
        if (item && item->IsLockVisible() && LockRectOf(item).contains(h->pos())) {
            // The user name in the hint is shown as typed, never as markup.
            QToolTip::showText(h->globalPos(), Qt::convertFromPlainText(item->LockHint()), viewport());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        // Returning true also on a miss keeps Qt from looking for a hint of its own.
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

// ---- keys ----------------------------------------------------------------------------

bool TZorvTreeView::IsRenameBoxKey() const
{
    // Keys the edit box does not use travel up to the tree. This tells them apart, so that an
    // arrow key typed in the box does not move the selection.
    QWidget *focus = QApplication::focusWidget();
    return FEdit && FEdit->isVisible() && focus && (focus == FEdit || FEdit->isAncestorOf(focus));
}

void TZorvTreeView::keyPressEvent(QKeyEvent *event)
{
    // A key after a slow second click is the user doing something else than renaming.
    CancelSlowClickRename();
    if (IsRenameBoxKey()) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & (Qt::ControlModifier | Qt::MetaModifier);
    if (FMultiSelect && (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        FMultiSelectMode = true;
        FOldSelected = FMultiSelected.size() > 1;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAllJoinable();
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_End:
    case Qt::Key_Home: {
        // Home and End select a single row even while Shift is held.
        FMultiSelectMode = false;
        const bool end = event->key() == Qt::Key_End;
        TZorvTreeViewItem *i = end ? LastDisplayItem() : TopItem(0);
        if (i && i->isHidden())
            i = VisibleNeighbour(i, end);
        if (i) {
            SetSelected(i);
            FRangeAnchor = i;
            scrollToItem(i);
        }
        event->accept();
        return;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (ctrl) {
            if (event->key() == Qt::Key_Up)
                MoveNodeUp();
            else
                MoveNodeDown();
        } else {
            MoveSelection(event->key() == Qt::Key_Up);
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens pages only, and not the one already open. The focus is then set back on the
        // tree, so the keys go on working there.
        if (FSelected && FSelected->ItemType() == ItPage && FSelected != FOpenItem) {
            SetOpenItem(FSelected);
            setFocus();
        }
        event->accept();
        return;
    case Qt::Key_Left:
        if (FSelected && FSelected->isExpanded())
            FSelected->setExpanded(false);
        event->accept();
        return;
    case Qt::Key_Right:
        if (FSelected && FSelected->childCount() > 0)
            FSelected->setExpanded(true);
        event->accept();
        return;
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

void TZorvTreeView::keyReleaseEvent(QKeyEvent *event)
{
    if (IsRenameBoxKey()) {
        event->accept();
        return;
    }
    // Releasing any one of these keys ends multi-select mode, even if another is still down.
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control || event->key() == Qt::Key_Meta)
        FMultiSelectMode = false;
    QTreeWidget::keyReleaseEvent(event);
}

void TZorvTreeView::MoveSelection(bool AUp)
{
    if (!FSelected)
        return;
    // The range keeps its anchor (the item a plain click or key selected) and
    // moves its other end, so Shift with Up and Down grows the range and shrinks
    // it again. A selection made with Ctrl has no anchor inside it: its far end
    // becomes one and the moving end starts at the near end.
    const bool anchored = FRangeAnchor && FRangeAnchor->isSelected() && FMultiSelected.contains(FRangeAnchor);
    // With rows 2 and 5 selected by Ctrl, Shift and Down make row 2 the anchor and row 5 the
    // moving end, so the range becomes 2 to 6.
    if (FMultiSelectMode && FMultiSelected.size() > 1 && !anchored) {
        FRangeAnchor = EndSelected(!AUp);
        FSelected = EndSelected(AUp);
    }
    FOldSelected = false;
    TZorvTreeViewItem *next = VisibleNeighbour(FSelected, AUp);
    if (!next)
        return;
    if (!FMultiSelectMode) {
        SetSelected(next);
        FRangeAnchor = next;
        scrollToItem(next);
        return;
    }
    // The range stops at a row that may not join instead of jumping over it.
    if (!CanSelectItem(next) && !next->isSelected())
        return;
    if (!FRangeAnchor || !FMultiSelected.contains(FRangeAnchor))
        FRangeAnchor = FSelected;
    SelectRange(FRangeAnchor, next);
    scrollToItem(next);
}

void TZorvTreeView::focusOutEvent(QFocusEvent *event)
{
    FContentSlideTimer->Stop();
    // Gone elsewhere after a slow second click, the user must not find the rename box
    // taking the focus back from where he went.
    CancelSlowClickRename();
    // The release of Shift or Ctrl goes to the control that has the focus then: a mode
    // left on would add the next row selected by a command to the old selection.
    FMultiSelectMode = false;
    QTreeWidget::focusOutEvent(event);
}

// ---- painting -------------------------------------------------------------------------

void TZorvTreeView::paintEvent(QPaintEvent *event)
{
    // The rows are painted first, so that the connecting lines and the drop line lie on top of
    // them.
    QTreeWidget::paintEvent(event);
    QPainter p(viewport());
    if (FIsUseConnectionLine) {
        // An exception in the decoration must not leave the paint event, and the drop line is
        // still drawn after it.
        try {
            PaintConnectingLines(p);
        } catch (...) {
        }
    }
    PaintDropLine(p);
}

void TZorvTreeView::PaintConnectingLines(QPainter &APainter)
{
    TZorvTreeViewItem *top = TopItem(0);
    if (!top || !top->isExpanded())
        return;
    QPen pen(FConnectLineColor, 1, Qt::DashLine);
    APainter.setPen(pen);
    const double ind = indentation();
    const int h = viewport()->height();
    auto lastVisibleChild = [](QTreeWidgetItem *P) -> QTreeWidgetItem * {
        for (int i = P->childCount() - 1; i >= 0; --i)
            if (!P->child(i)->isHidden())
                return P->child(i);
        return nullptr;
    };
    auto hasVisibleChild = [&](QTreeWidgetItem *P) { return lastVisibleChild(P) != nullptr; };
    // Row by row over what is in view: each row draws its own share of the
    // lines from a module down to its last child.
    for (QTreeWidgetItem *q = itemAt(QPoint(1, 1)); q; q = itemBelow(q)) {
        const QRect rc = visualItemRect(q);
        // Ends the walk below the viewport, so the work depends on the rows in view and not on the
        // size of the tree.
        if (rc.top() > h)
            break;
        if (rc.isEmpty())
            continue;
        // Only the lines under the first top-level item.
        QTreeWidgetItem *root = q;
        while (root->parent())
            root = root->parent();
        if (root != top)
            continue;
        const double mid = rc.top() + rc.height() / 2.0;
        if (q->isExpanded() && hasVisibleChild(q)) {
            // The column under this row's expander. A row at 32 with an indentation of 16 gives
            // 26, and its child at 48 computes the same 26 as XP, so the pieces of the line meet.
            const double X = rc.left() - ind / 2 + 2;
            APainter.drawLine(Crisp({X, double(rc.top() + FItemHeight - 6)}), Crisp({X, double(rc.bottom() + 1)}));
        }
        QTreeWidgetItem *P = q->parent();
        if (!P)
            continue;
        const double XP = rc.left() - ind - ind / 2 + 2;
        const bool isLast = lastVisibleChild(P) == q;
        // The last child ends the vertical line at its middle, forming a corner; the others carry
        // it through to the next row.
        APainter.drawLine(Crisp({XP, double(rc.top())}), Crisp({XP, isLast ? mid : double(rc.bottom() + 1)}));
        const bool expander = hasVisibleChild(q);
        // A row with an expander gets a short stub so the line does not run through the arrow: for
        // a row at 48 it ends at 34, and at 47 without an expander.
        const double endX = expander ? rc.left() - ind + 2 : rc.left() - ind + 2 + 15;
        APainter.drawLine(Crisp({XP, mid}), Crisp({std::min(endX, double(rc.left()) - 1), mid}));
        // Lines of ancestors that still have children further down pass through the row.
        QTreeWidgetItem *A = P;
        double XA = XP - ind;
        // XA moves one indentation left for each ancestor; an ancestor that is the last shown
        // child of its parent draws nothing, because its line ended higher up.
        while (A->parent()) {
            if (lastVisibleChild(A->parent()) != A)
                APainter.drawLine(Crisp({XA, double(rc.top())}), Crisp({XA, double(rc.bottom() + 1)}));
            A = A->parent();
            XA -= ind;
        }
    }
}

// Computes the line that shows where a drop would land. It is given for a forbidden target as
// well: IsAllowed only picks the colour.
bool TZorvTreeView::DropLine(QPointF &AFrom, QPointF &ATo, bool &IsAllowed)
{
    TZorvTreeViewItem *dest = FDragData.DestItem;
    if (!FShowDragPropmtLine || !dest || !FDragData.ParentItem)
        return false;
    IsAllowed = CanDropItems();
    const QRectF r = ItemRectOf(dest);
    double y = r.bottom();
    double x0 = r.left();
    const double step = indentation() + 20;
    if (FDragData.DragMarker == DmEnter) {
        x0 += step;
    } else {
        if (dest->isExpanded() && dest->childCount() > 0) {
            TZorvTreeViewItem *last = dest;
            // Rows dropped after an open row land below its whole subtree, so the line is drawn
            // under the last descendant. If that row has no rectangle, the line stays under the
            // target itself.
            while (last->isExpanded() && last->childCount() > 0)
                last = last->ChildItem(last->childCount() - 1);
            const QRectF lr = ItemRectOf(last);
            if (!lr.isEmpty())
                y = lr.bottom();
        }
        // Dropping after the first top-level row puts the rows inside it, so the line is indented
        // as for entering.
        if (dest == TopItem(0))
            x0 += step;
    }
    AFrom = QPointF(std::round(x0), std::round(y));
    ATo = QPointF(std::round(r.right()), std::round(y));
    return true;
}

void TZorvTreeView::PaintDropLine(QPainter &APainter)
{
    QPointF from, to;
    bool allowed = false;
    if (!DropLine(from, to, allowed))
        return;
    QPen pen(allowed ? FDragFlagColor : FDisableDragPromptColor, 1, Qt::SolidLine);
    APainter.setPen(pen);
    APainter.setBrush(Qt::NoBrush);
    APainter.drawEllipse(QPointF(from.x() - 3, from.y()), 3, 3);
    APainter.drawLine(from, to);
}

// ---- dragging ---------------------------------------------------------------------------

bool TZorvTreeView::CanStartDrag()
{
    // At most 100 rows can be dragged at once.
    return FInternalMultiSelected.size() < 101;
}

// Joins the pictures of the dragged rows in one transparent image, keeping the gaps between them.
// ATopLeft is in viewport coordinates. If no row has a rectangle the image is null, and StartDrag
// gives up.
QImage TZorvTreeView::BuildDragPicture(QPointF &ATopLeft) const
{
    QRectF all;
    for (TZorvTreeViewItem *i : FInternalMultiSelected) {
        const QRectF r = ItemRectOf(i);
        if (!r.isEmpty())
            all = all.isNull() ? r : all.united(r);
    }
    if (all.isEmpty())
        return QImage();
    QImage pic(int(all.width()), int(all.height()), QImage::Format_ARGB32_Premultiplied);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.setOpacity(windowOpacity());
    for (TZorvTreeViewItem *i : FInternalMultiSelected) {
        const QRect r = visualItemRect(i).intersected(all.toRect());
        if (r.isEmpty())
            continue;
        const QImage row = viewport()->grab(r).toImage();
        p.drawImage(QRectF(r).translated(-all.topLeft()), row);
    }
    ATopLeft = all.topLeft();
    return pic;
}

bool TZorvTreeView::StartDrag(const QPointF &APoint)
{
    (void)APoint;
    FStartDrag = false;
    SyncInternalSelection();
    if (!CanStartDrag())
        return false;
    QPointF topLeft;
    const QImage pic = BuildDragPicture(topLeft);
    if (pic.isNull() || FInternalMultiSelected.isEmpty())
        return false;
    // The distance from the first dragged row to the point of the press, so the picture hangs from
    // the pointer where it was grabbed.
    const QPointF grab = FMouseDownPoint - ItemRectOf(FInternalMultiSelected.first()).topLeft();
    FDragList = FInternalMultiSelected;
    SortItemsByIndex(FDragList, true);
    // The press ends here: its release must not count as a click.
    FPressedItem = nullptr;
    FIsFullOperationMouseClick = true;
    if (auto *form = dynamic_cast<TZorvForm *>(ApplicationMainForm()); form && form->isAncestorOf(this)) {
        form->SetDragThumbOffset(-grab);
        form->FMBeginDragDrop(QVariant::fromValue(static_cast<QObject *>(this)), pic);
        // On this route DoDragDrop closes the slide mode again. On Qt's route below it is closed
        // once exec returns.
        OpenSlideMode();
        return true;
    }
    // Outside the program's main form Qt's drag carries the items, still only
    // inside this tree: the data names no item, the tree keeps its own list.
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    // The data is this tree's address as a number. IsOwnDrag compares it, so another tree refuses
    // the drag.
    mime->setData(QString::fromLatin1(ZvTreeItemsMimeType), QByteArray::number(quintptr(this)));
    drag->setMimeData(mime);
    drag->setPixmap(QPixmap::fromImage(pic));
    drag->setHotSpot(grab.toPoint());
    OpenSlideMode();
    drag->exec(Qt::MoveAction);
    CloseSlideMode();
    return true;
}

// Follows the pointer from row to row. AOperation is Move over any row, even one that cannot take
// the drop; the colour of the line shows that, and DoDragDrop checks again.
void TZorvTreeView::DoDragOver(const QPointF &APoint, bool IsTreeItems, TDragOperation &AOperation)
{
    SetSlidePointer(APoint);
    TZorvTreeViewItem *item = ItemAtPoint(APoint);
    if (item && item == FDragItem) {
        if (IsTreeItems)
            item->CalcDragData(APoint);
        AOperation = TDragOperation::Move;
    } else {
        if (FDragItem) {
            TZorvTreeViewItem *old = FDragItem;
            old->FDragEnter = false;
            // A row left behind gets back the selected state it had when the pointer came onto it.
            SetItemSelectedState(old, old->FOldSelected);
            FShowDragPropmtLine = false;
        }
        FDragItem = item;
        FMoveOverItem = item;
        if (item) {
            item->FOldSelected = item->isSelected();
            if (IsTreeItems) {
                // Has to be set before CalcDragData, which ignores rows that are not marked as
                // entered.
                item->FDragEnter = true;
                item->CalcDragData(APoint);
            }
            FShowDragPropmtLine = true;
            AOperation = TDragOperation::Move;
        } else {
            AOperation = TDragOperation::None;
        }
    }
    viewport()->update();
}

void TZorvTreeView::DoDragLeave()
{
    // FDragList is kept, so the same drag can come back into the tree and still be dropped.
    if (TZorvTreeViewItem *old = FDragItem) {
        old->FDragEnter = false;
        SetItemSelectedState(old, old->FOldSelected);
    }
    FDragItem = nullptr;
    FShowDragPropmtLine = false;
    ClearSlidePointer();
    viewport()->update();
}

void TZorvTreeView::DoDragDrop(const QPointF &APoint)
{
    if (TZorvTreeViewItem *d = FDragItem) {
        d->FDragEnter = false;
        FDragItem = nullptr;
        FMoveOverItem = nullptr;
    }
    FShowDragPropmtLine = false;
    TZorvTreeViewItem *item = ItemAtPoint(APoint);
    if (item) {
        item->FDragEnter = false;
        // The press that began the drag must not count as the first click of a slow rename.
        FOldMouseDownItem = nullptr;
        FClickOnTheIntervalTime = 0;
        if (CanDropItems()) {
            DropItems();
            if (item->ItemType() == ItModule && !item->isExpanded())
                item->setExpanded(true);
            // Taking rows out of the tree deselects them, so the moved rows are selected again.
            SelectItems(FDragList);
        }
    }
    // Cleared only now, because CanDropItems and DropItems read their target from it.
    FDragData = TDragData();
    CloseSlideMode();
    ClearSlidePointer();
    viewport()->update();
}

bool TZorvTreeView::CanDropItems()
{
    TZorvTreeViewItem *dest = FDragData.DestItem, *parentItem = FDragData.ParentItem;
    if (!dest || !parentItem || FDragList.isEmpty())
        return false;
    for (TZorvTreeViewItem *d : FDragList) {
        if (d == dest)
            return false;
        // Checks the whole chain above the target, since a row dropped into its own subtree would
        // cut that subtree off from the tree.
        for (QTreeWidgetItem *a = parentItem; a; a = a->parent())
            if (a == d)
                return false;
    }
    if (!TreeIsTeam() || IsMainModuleNode(dest->DataSource()))
        return true;
    TZorvAbstractNode *first = FDragList.first()->DataSource();
    TZorvAbstractNode *oldParent = first ? first->ParentNode() : nullptr;
    TZorvAbstractNode *destNode = dest->DataSource(), *parentNode = parentItem->DataSource();
    // In a team project, rows that stay under their old parent may be reordered without a lock:
    // either dropped after a sibling, or dropped into that same parent. Other moves need the
    // target node to be locked by this user. The first dragged row speaks for the rest.
    if (oldParent && destNode && parentNode) {
        if (oldParent->ID() != destNode->ID()) {
            if (oldParent->ID() == parentNode->ID() && FDragData.DragMarker == DmAfter)
                return true;
        } else if (FDragData.DragMarker == DmEnter) {
            return true;
        }
    }
    return destNode && destNode->IsLockedEditor();
}

// Moves rows in one step or not at all. Mode 0 appends to AParent, mode 1 puts the rows first, and
// any other mode puts them right after FDragData.DestItem. On an exception the rows return to
// their old places and the result is false.
bool TZorvTreeView::PlaceItems(const QList<TZorvTreeViewItem *> &AList, TZorvTreeViewItem *AParent, int AMode,
                               int AIndex)
{
    (void)AIndex;
    QList<TZorvTreeViewItem *> list = AList;
    SortItemsByIndex(list, true);
    struct TWas
    {
        TZorvTreeViewItem *Item;
        QTreeWidgetItem *Parent;
        int Index;
    };
    QList<TWas> was;
    QList<QPair<QTreeWidgetItem *, bool>> expansion;
    for (TZorvTreeViewItem *i : list) {
        // Noted for all rows before the first one is detached, as each removal shifts the indexes
        // of those behind it.
        was.append({i, ContainerOf(i), i->SiblingIndex()});
        SaveExpansion(i, expansion);
    }
    auto detach = [](TZorvTreeViewItem *i) {
        if (auto *p = i->ParentItem())
            p->TakeChildItem(i);
        else if (QTreeWidgetItem *c = ContainerOf(i))
            c->removeChild(i);
    };
    try {
        for (int k = int(list.size()) - 1; k >= 0; --k)
            detach(list[k]);
        if (AMode == 0) { // append as the last children
            for (TZorvTreeViewItem *i : list)
                AParent->AddChildItem(i);
        } else if (AMode == 1) { // insert as the first children, keeping the order
            // Inserted backwards at position 0 to keep the order: C, then B, then A gives A, B, C.
            for (int k = int(list.size()) - 1; k >= 0; --k)
                AParent->InsertChildItem(0, list[k]);
        } else { // right after the destination
            TZorvTreeViewItem *dest = FDragData.DestItem;
            // Read after the rows were detached. A target at index 3 with two dragged rows above
            // it has moved to 1, so insertion starts at 2.
            int at = dest->SiblingIndex() + 1;
            QTreeWidgetItem *c = ContainerOf(dest);
            for (TZorvTreeViewItem *i : list) {
                if (c == AParent)
                    AParent->InsertChildItem(at++, i);
                else
                    c->insertChild(at++, i);
            }
        }
        RestoreExpansion(expansion);
        return true;
    } catch (...) {
        for (TZorvTreeViewItem *i : list) {
            try {
                detach(i);
            } catch (...) {
            }
        }
        // The list is in ascending order, so by the time a row goes back the dragged rows that
        // stood before it are in place and its old index is right again.
        for (const TWas &w : was) {
            try {
                w.Parent->insertChild(std::min(w.Index, w.Parent->childCount()), w.Item);
            } catch (...) {
            }
        }
        RestoreExpansion(expansion);
        return false;
    }
}

void TZorvTreeView::DropItems()
{
    BeginUpdate();
    TZorvTreeViewItem *oldParent = FDragList.first()->ParentItem();
    TZorvTreeViewItem *dest = FDragData.DestItem, *parentItem = FDragData.ParentItem;
    // After a row means mode 2, or mode 0 when the row is its own parent at the top level.
    // Entering an open row puts the rows first, where the user sees them; entering a closed one
    // appends them.
    int mode;
    if (FDragData.DragMarker == DmAfter)
        mode = dest == parentItem ? 0 : 2;
    else
        mode = dest->isExpanded() ? 1 : 0;
    const bool ok = PlaceItems(FDragList, mode == 2 ? parentItem : dest, mode, -1);
    if (ok && mode == 2)
        SelectItems(FDragList);
    if (oldParent && oldParent->childCount() == 0) {
        oldParent->setExpanded(false);
        oldParent->ChangeItemStatus();
    }
    // The counts must be right before DoDragDropEnd is told of the move, and no other step of the
    // drop renews them.
    RecountPages();
    if (ok)
        DoDragDropEnd(FDragList, parentItem);
    EndUpdate();
}

// Empty in this class. DropItems calls it only after a successful move, with the new page counts
// in place and painting still held back.
void TZorvTreeView::DoDragDropEnd(const QList<TZorvTreeViewItem *> &AList, TZorvTreeViewItem *AParentItem)
{
    (void)AList;
    (void)AParentItem;
}

// Scrolls while a drag rests near an edge. The zone is 1.5 rows high at the bottom and one row at
// the top: with rows of 28 in a viewport of 300 it scrolls down for y above 258 and up for y below
// 28.
void TZorvTreeView::SlideTick()
{
    const QPointF p = FHasSlidePointer ? FSlidePointer : QPointF(viewport()->mapFromGlobal(QCursor::pos()));
    if (!QRectF(viewport()->rect()).contains(p))
        return;
    QScrollBar *sb = verticalScrollBar();
    if (viewport()->height() < p.y() + 1.5 * FItemHeight)
        sb->setValue(sb->value() + GetSlideStep());
    else if (p.y() < FItemHeight)
        sb->setValue(sb->value() - GetSlideStep());
}

// ---- the form's drag and Qt's -------------------------------------------------------

void TZorvTreeView::DragOver(const TDragObject &Data, const QPointF &Point, TDragOperation &Operation)
{
    // Only a drag begun by this tree is treated as moving rows; another source just marks the row
    // under the pointer. The point is given relative to the tree, so the viewport's offset is
    // taken off.
    const bool mine = Data.Source.canConvert<QObject *>() && Data.Source.value<QObject *>() == this;
    DoDragOver(Point - QPointF(viewport()->pos()), mine, Operation);
}

void TZorvTreeView::DragLeave()
{
    DoDragLeave();
}

void TZorvTreeView::DragDrop(const TDragObject &Data, const QPointF &Point)
{
    (void)Data;
    DoDragDrop(Point - QPointF(viewport()->pos()));
}

namespace {
bool IsOwnDrag(const QMimeData *AMime, const QObject *ATree)
{
    return AMime && AMime->hasFormat(QString::fromLatin1(ZvTreeItemsMimeType))
           && AMime->data(QString::fromLatin1(ZvTreeItemsMimeType)) == QByteArray::number(quintptr(ATree));
}
} // namespace

void TZorvTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (IsOwnDrag(event->mimeData(), this))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TZorvTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!IsOwnDrag(event->mimeData(), this)) {
        event->ignore();
        return;
    }
    TDragOperation op = TDragOperation::None;
    DoDragOver(event->position(), true, op);
    // DoDragOver gives None when no row is under the pointer, and the event is then refused at
    // that spot.
    if (op == TDragOperation::None)
        event->ignore();
    else
        event->acceptProposedAction();
}

void TZorvTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    DoDragLeave();
    event->accept();
}

void TZorvTreeView::dropEvent(QDropEvent *event)
{
    if (!IsOwnDrag(event->mimeData(), this)) {
        event->ignore();
        return;
    }
    DoDragDrop(event->position());
    event->acceptProposedAction();
}

// ---- the link drag's view of the tree -------------------------------------------------

TZorvAbstractNode *TZorvTreeView::NodeAt(const QPointF &APoint) const
{
    // The question itself is const, but while the slide timer runs it also passes the pointer on
    // for scrolling, hence the cast.
    auto *self = const_cast<TZorvTreeView *>(this);
    if (FContentSlideTimer->IsActive())
        self->SetSlidePointer(APoint);
    TZorvTreeViewItem *i = ItemAtPoint(APoint);
    return i ? i->DataSource() : nullptr;
}

// Null for an unknown node as well as for a top-level one.
TZorvAbstractNode *TZorvTreeView::ParentItem(TZorvAbstractNode *ANode) const
{
    TZorvTreeViewItem *i = FindTreeViewItem(ANode);
    TZorvTreeViewItem *p = i ? i->ParentItem() : nullptr;
    return p ? p->DataSource() : nullptr;
}

bool TZorvTreeView::IsItemExpanded(TZorvAbstractNode *ANode) const
{
    TZorvTreeViewItem *i = FindTreeViewItem(ANode);
    return i && i->isExpanded();
}

QRectF TZorvTreeView::ItemRect(TZorvAbstractNode *ANode) const
{
    return ItemRectOf(FindTreeViewItem(ANode));
}

TItemInVisualAreaMode TZorvTreeView::ItemInVisualArea(TZorvAbstractNode *ANode) const
{
    return IsItemInVisualAreaDetail(FindTreeViewItem(ANode));
}

void TZorvTreeView::SetLinkDragModes(bool AOn)
{
    if (AOn) {
        OpenSlideMode();
        OpenMoveOverMode();
    } else {
        CloseSlideMode();
        CloseMoveOverMode();
        ClearSlidePointer();
        // Switching off also forgets the row the link was last over, so it does not stay marked.
        FMoveOverItem = nullptr;
    }
}

void TZorvTreeView::SetMoveOverItem(TZorvAbstractNode *ANode)
{
    // A null node, or one without a row, clears the mark.
    FMoveOverItem = FindTreeViewItem(ANode);
}
