/*
 * Shows the project's masters as a grid of cards and turns what the user does there into calls on
 * the project. RefreshMasters fills the list, and each row carries its master's ID, which MasterOf
 * looks up in the document at each use, so a row holds no pointer to a master. Hooks of the list
 * lead to placing, deleting or renaming. A rename runs from StartRename through EndRename to a
 * delayed RenameMaster, while the property zvRenamingRow tells the delegate which title to leave
 * out. After ReleaseDisplay the project pointer is null, which the handlers test before use.
 */
#include "UMasterDisplay.h"

#include "UPanelLook.h"
#include "UZorvSimpleProject.h"

#include <components/UWorkerInterface.h>
#include <components/UZorvGroup.h>
#include <controls/UEntryLimits.h>
#include <controls/VaskSearchEdit.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UUserLibTransfer.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLanguage.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QGraphicsScene>
#include <QToolButton>
#include <QVBoxLayout>

#include <pugixml.hpp>

namespace {

constexpr int KMasterIDRole = Qt::UserRole + 1;

/** The worker of a master's content built for its picture only: it belongs to
 *  no page or document (the content is read as stored, not looked up again) and
 *  changes nothing. */
class TThumbWorker final : public TPageWorkerContext, public IGroupWorker
{
public:
    QPointF VerifyComPos(const QPointF &APos, float, float) override { return APos; }
    TZorvGroup *ActiveGroup() const override { return nullptr; }
    TZorvRootGroup *WorkerRootGroup() const override { return nullptr; }
    void GroupContentChanged(int) override {}
    void RecordComLayoutRatios(TZorvComponent *, float, float, TZorvComponent *) override {}
    void AdjustComBound(TZorvComponent *, float, float, TZorvComponent *) override {}
    void AddComsAddUndoCommand(const QList<TZorvComponent *> &) override {}
    void AddComsDeleteUndoCommand(const QList<TZorvComponent *> &) override {}
    void AddGroupOrderUndoCommand(TZorvGroup *, const QStringList &, const QStringList &) override {}
    void StartOnLoadInteraction(TZorvGroup *) override {}
    void RefreshSelectFrame() override {}
    TZorvAbstractDocument *WorkerDocument() const override { return nullptr; }
    bool CheckCanEdit(const char *) const override { return true; }
};

/** A master stores a picture only when it is made or edited in the editor: one
 *  read from elsewhere (an import, an older project) or changed since has none
 *  that shows its content, so it is drawn from the content itself. */
QImage BuildMasterThumb(TZorvMasterPage *AMaster)
{
    TZorvMasterDocument *doc = AMaster ? AMaster->MasterDocument() : nullptr;
    if (!doc)
        return QImage();
    // The master's components themselves: an instance element would look its
    // content up in a document this worker does not have.
    pugi::xml_document copy;
    // The stored children are copied under a node of this function's own, as the parent that
    // CreateComItemsByXMLNode is handed below. The document's own XML stays untouched.
    pugi::xml_node controls = copy.append_child("controls");
    const pugi::xml_node content =
        doc->MasterCtrlData().child("controlProperties").child("groupChildrenDescriptors");
    for (pugi::xml_node c = content.first_child(); c; c = c.next_sibling())
        controls.append_copy(c);
    // A master without components gives a null image, which RefreshMasters takes as nothing to
    // store.
    if (!controls.first_child())
        return QImage();
    TThumbWorker worker;
    // On a canvas of its own, as a page's components are: a text measures its size on one.
    QGraphicsScene canvas;
    // Locals are destroyed in reverse order: root goes before the canvas and the worker it points
    // to. Keep the three declared in this order.
    TZorvRootGroup root(nullptr, &worker);
    canvas.addItem(&root);
    QImage thumb;
    try {
        QList<TZorvComponent *> made;
        root.CreateComItemsByXMLNode(controls, &made, QPointF(), zmForceEqual);
        thumb = SnapComponentsBitmap(made, true, 1.0);
    } catch (const std::exception &) {
        // A master that cannot be built costs its picture, not the whole list: the null image
        // makes RefreshMasters go on without one.
        thumb = QImage();
    }
    // A scene owns the items in it, and root is a local object: it is taken back before both go
    // out of scope.
    canvas.removeItem(&root);
    return thumb;
}

/** One master in its cell: a rounded card with the thumbnail and the title under it. */
class TMasterItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *P, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        P->save();
        P->setRenderHint(QPainter::Antialiasing, true);
        const QRectF Card = QRectF(AOption.rect).adjusted(6.5, 6.5, -6.5, -6.5);
        const bool Sel = AOption.state & QStyle::State_Selected;
        P->setPen(QPen(Sel ? QColor::fromRgba(0xFF41C7D6) : QColor::fromRgba(0xFF999999), Sel ? 2 : 1));
        P->setBrush(QColor::fromRgba(0xFFF3F3F1));
        P->drawRoundedRect(Card, 5, 5);
        // The title takes the bottom strip of the card and the picture what is left above it. In a
        // cell 110 high with its top at 0 the card runs from 6.5 to 103.5, so the title starts at
        // 103 - 18 = 85, and the picture starts at 9 with a height of 85 - 6 - 4 = 75. StartRename
        // places its edit box by the same figures: change them together.
        const QRect Text = QRect(int(Card.left()) + 5, int(Card.bottom()) - 18, int(Card.width()) - 10, 17);
        const QRect Thumb = QRect(int(Card.left()) + 3, int(Card.top()) + 3, int(Card.width()) - 6,
                                  Text.top() - int(Card.top()) - 4);
        const QIcon Icon = AIndex.data(Qt::DecorationRole).value<QIcon>();
        if (!Icon.isNull())
            Icon.paint(P, Thumb, Qt::AlignCenter);
        QFont F = AOption.font;
        F.setPixelSize(11);
        P->setFont(F);
        P->setPen(QColor::fromRgba(0xFF1B1B1B));
        // The title of the row being renamed lies under the edit box: not drawn.
        const QString Title = AIndex.data(Qt::DisplayRole).toString();
        auto *L = qobject_cast<QListView *>(parent());
        // The property holds the row plus one, so that 0, which an unset property also reads as,
        // means no row is being renamed. The first row is stored as 1.
        if (L && L->property("zvRenamingRow").toInt() == AIndex.row() + 1) {
            P->restore();
            return;
        }
        P->drawText(Text, Qt::AlignCenter | Qt::TextSingleLine,
                    QFontMetrics(F).elidedText(Title, Qt::ElideRight, Text.width()));
        P->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // A card fills its grid cell.
        auto *L = qobject_cast<QListView *>(parent());
        return L && L->gridSize().isValid() ? L->gridSize() : QSize(100, 100);
    }
};

// Lists the masters in the order the module gives them, leaving out those marked as deleted.
// Without a manager, document or module the list is empty, so a caller can loop over it without a
// check.
QList<TZorvMasterPage *> MastersOf(TProjectManager *AManager)
{
    QList<TZorvMasterPage *> R;
    TZorvDocument *D = AManager ? AManager->Document() : nullptr;
    TZorvMainMasterModule *M = D ? D->MasterModule() : nullptr;
    if (!M)
        return R;
    for (TZorvAbstractNode *N : M->NodeItems())
        if (auto *P = dynamic_cast<TZorvMasterPage *>(N); P && !P->IsDeleted())
            R << P;
    return R;
}

} // namespace

// ---- search entries ----------------------------------------------------------------------------

ISearchData *TMasterSearchAdapter::GetItem(int AIndex) const
{
    return AIndex >= 0 && AIndex < GetCount() ? FItems.at(size_t(AIndex)).get() : nullptr;
}

void TMasterSearchAdapter::RefreshAdapters(TProjectManager *AManager, bool AWithPinyin)
{
    // The old entries go first: when there is no project to read, the search is left empty rather
    // than with the entries of an earlier one.
    CleanAdapter();
    TZorvDocument *D = AManager ? AManager->Document() : nullptr;
    TZorvMainMasterModule *M = D ? D->MasterModule() : nullptr;
    if (!M)
        return;
    for (TZorvAbstractNode *N : M->AllNodeItems()) {
        auto *P = dynamic_cast<TZorvMasterPage *>(N);
        if (!P)
            continue;
        QString Match = P->Title();
        if (AWithPinyin)
            Match += QLatin1Char(',') + GetPinyinInitials(P->Title());
        // The typed text is matched against Match, while the tree path is what the drop-down
        // shows. The entry keeps the ID and no pointer, because the master may be gone by the time
        // the entry is chosen.
        FItems.push_back(std::make_unique<TMasterSearchData>(P->ID(), Match, P->GetTreePath(QStringLiteral("/"))));
    }
}

// ---- the list ----------------------------------------------------------------------------------

TMasterListBox::TMasterListBox(QWidget *AParent) : QListWidget(AParent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Renaming uses the panel's own edit box, laid over the title, so the list's built-in editors
    // stay off.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(96, 72));
    // With this policy a right click arrives as customContextMenuRequested, which BuildItemMenu
    // answers.
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The main window takes the rows of a list so tagged over the page.
    setProperty("TagString", QStringLiteral("AutoDrag"));
    setSpacing(0);
    setItemDelegate(new TMasterItemDelegate(this));
}

void TMasterListBox::resizeEvent(QResizeEvent *e)
{
    QListWidget::resizeEvent(e);
    if (OnResize)
        OnResize();
}

void TMasterListBox::mousePressEvent(QMouseEvent *e)
{
    // The base class goes first here and in the handlers below, so that the current row and the
    // selection are already up to date when a hook reads them.
    QListWidget::mousePressEvent(e);
    if (OnPress)
        OnPress(e);
}

void TMasterListBox::mouseReleaseEvent(QMouseEvent *e)
{
    QListWidget::mouseReleaseEvent(e);
    if (OnRelease)
        OnRelease(e);
}

void TMasterListBox::mouseDoubleClickEvent(QMouseEvent *e)
{
    QListWidget::mouseDoubleClickEvent(e);
    if (OnDoubleClick)
        OnDoubleClick(e);
}

void TMasterListBox::keyReleaseEvent(QKeyEvent *e)
{
    QListWidget::keyReleaseEvent(e);
    if (OnKeyRelease)
        OnKeyRelease(e);
}

// ---- the panel ---------------------------------------------------------------------------------

TFrame_MasterDisplay::TFrame_MasterDisplay(QWidget *AParent, TProjectManager *AManager)
    : QWidget(AParent), FProjectManager(AManager), FAdapter(std::make_unique<TMasterSearchAdapter>())
{
    auto *Lay = MakePanelColumn(this, 2);
    BuildHeader(Lay);
    BuildSearch(Lay);
    BuildList(Lay);
    BuildItemMenu();
    // A child of the viewport, so the rectangle visualItemRect gives can be used for it without
    // conversion.
    FRenameEdit = new QLineEdit(FList->viewport());
    LimitTextLength(FRenameEdit, MasterNameMaxLength);
    FRenameEdit->hide();
    FRenameEdit->installEventFilter(this);

    IsChineseInterface = [] { return LanguageManager().CurrentLocale() == mslChinese; };
    // Needs the title, the search box and the actions of both menus, so it comes after the Build
    // calls. The subscription below repeats it at each change of language.
    ResetStringResource();
    FLanguageSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { ResetStringResource(); }));
    UpdateColumns();
}

/** The panel's title and the sort button with its menu. */
void TFrame_MasterDisplay::BuildHeader(QVBoxLayout *Lay)
{
    auto *Head = new QHBoxLayout();
    Head->setContentsMargins(6, 2, 4, 2);
    FTitle = new QLabel(this);
    FTitle->setTextFormat(Qt::PlainText);
    QPalette TP = FTitle->palette();
    TP.setColor(QPalette::WindowText, QColor::fromRgba(0xFF707070));
    FTitle->setPalette(TP);
    Head->addWidget(FTitle, 1);
    FSortButton = new QToolButton(this);
    FSortButton->setArrowType(Qt::DownArrow);
    FSortButton->setAutoRaise(true);
    FSortMenu = new QMenu(this);
    FSortByName = FSortMenu->addAction(QString());
    FSortByDate = FSortMenu->addAction(QString());
    // A checkable action flips its own mark when triggered. UpdateSortMenu therefore sets both
    // marks afresh each time the menu is about to open.
    FSortByName->setCheckable(true);
    FSortByDate->setCheckable(true);
    connect(FSortMenu, &QMenu::aboutToShow, this, &TFrame_MasterDisplay::UpdateSortMenu);
    auto SetSort = [this](TAssetSortType AType) {
        TZorvDocument *D = FProjectManager ? FProjectManager->Document() : nullptr;
        if (!D || !D->MasterModule())
            return;
        // The order is kept in the document's module, not in the panel. The refresh then goes
        // through the display the manager has registered, and falls back on this panel if there is
        // none.
        D->MasterModule()->SetSortType(AType);
        if (IMasterDisplay *M = FProjectManager->Masters())
            M->RefreshMasters();
        else
            RefreshMasters();
    };
    connect(FSortByName, &QAction::triggered, this, [SetSort] { SetSort(stSortByName); });
    connect(FSortByDate, &QAction::triggered, this, [SetSort] { SetSort(stSortByDate); });
    connect(FSortButton, &QToolButton::clicked, this, [this] {
        FSortMenu->popup(FSortButton->mapToGlobal(QPoint(0, FSortButton->height())));
    });
    Head->addWidget(FSortButton);
    Lay->addLayout(Head);
}

void TFrame_MasterDisplay::BuildSearch(QVBoxLayout *Lay)
{
    FSearch = new TVaskSearchEdit(this);
    FSearch->SetDropItemHeight(30);
    FSearch->SetDropDownCount(10);
    FSearch->SetDropBackgoundColor(0xFFF0F0F0);
    FSearch->SetDropNavigationBarHeight(50);
    // The search box gets a bare pointer; FAdapter stays the owner, and the destructor takes the
    // pointer back.
    FSearch->SetAdapter(FAdapter.get());
    FSearch->installEventFilter(this);
    FSearch->OnSearchResult = [this](ISearchData *AData) {
        auto *D = dynamic_cast<TMasterSearchAdapter::TMasterSearchData *>(AData);
        TZorvDocument *Doc = FProjectManager ? FProjectManager->Document() : nullptr;
        // The chosen entry may be older than the last change to the document, so the master is
        // looked up by its ID and nothing is placed when it is not found.
        if (D && Doc)
            if (TZorvMasterPage *M = Doc->FindMasterByID(D->ID))
                PlaceMaster(M);
    };
    Lay->addWidget(FSearch);
}

/** The masters' list: presses and releases go to the project's events, a double click places the master. */
void TFrame_MasterDisplay::BuildList(QVBoxLayout *Lay)
{
    FList = new TMasterListBox(this);
    Lay->addWidget(FList, 1);
    FList->OnResize = [this] { UpdateColumns(); };
    FList->OnPress = [this](QMouseEvent *e) {
        if (FList->itemAt(e->pos()) && FProjectManager)
            FProjectManager->Events().DoProjectMasterMouseEvent(FList, evtMouseDown);
    };
    FList->OnRelease = [this](QMouseEvent *) {
        // Unlike a press, a release is passed on wherever it happens, also off the rows: a press
        // that began on a row may end anywhere.
        if (FProjectManager)
            FProjectManager->Events().DoProjectMasterMouseEvent(FList, evtMouseUp);
    };
    FList->OnDoubleClick = [this](QMouseEvent *e) {
        if (FList->itemAt(e->pos()) && FList->currentItem() && FList->currentItem()->isSelected())
            PlaceMaster(MasterOf(FList->currentItem()));
    };
    FList->OnKeyRelease = [this](QKeyEvent *e) {
        // value(0) gives null for an empty selection instead of failing as at(0) would.
        QListWidgetItem *I = FList->selectedItems().value(0);
        if (!I)
            return;
        if (e->key() == Qt::Key_Delete)
            DeleteMaster(MasterOf(I));
        else if (e->key() == Qt::Key_F2)
            StartRename(I);
    };
}

/** The rows' context menu: rename and delete. */
void TFrame_MasterDisplay::BuildItemMenu()
{
    FItemMenu = new QMenu(this);
    FRenameAction = FItemMenu->addAction(QString());
    FDeleteAction = FItemMenu->addAction(QString());
    // The entries act on the tile the menu was opened on, which a right click selects alone;
    // opened beside the tiles they act on none (not on a selection out of the pointer's way).
    connect(FItemMenu, &QMenu::aboutToShow, this, [this] {
        const bool Any = ItemOfID(FMenuMasterID) != nullptr;
        FRenameAction->setEnabled(Any);
        FDeleteAction->setEnabled(Any);
    });
    connect(FRenameAction, &QAction::triggered, this, [this] {
        // Looked up again by ID rather than kept as a row pointer: a refresh while the menu is
        // open would delete the rows.
        if (QListWidgetItem *I = ItemOfID(FMenuMasterID))
            StartRename(I);
    });
    connect(FDeleteAction, &QAction::triggered, this, [this] {
        if (QListWidgetItem *I = ItemOfID(FMenuMasterID))
            DeleteMaster(MasterOf(I));
    });
    connect(FList, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) {
        QListWidgetItem *I = FList->itemAt(P);
        // An empty ID stands for a click beside the tiles. ItemOfID finds nothing for it, which
        // turns both entries off in aboutToShow.
        FMenuMasterID = I ? I->data(KMasterIDRole).toString() : QString();
        if (I) {
            FList->setCurrentItem(I);
            I->setSelected(true);
        }
        FItemMenu->popup(FList->viewport()->mapToGlobal(P));
    });
}

TFrame_MasterDisplay::~TFrame_MasterDisplay()
{
    // FAdapter is a member and is destroyed before the QWidget base deletes its children, the
    // search box among them. Without this the box would outlive its adapter while still pointing
    // to it.
    FSearch->SetAdapter(nullptr);
}

void TFrame_MasterDisplay::ResetStringResource()
{
    // The fixed texts only: the titles on the tiles come from the masters and do not depend on the
    // language.
    FTitle->setText(MessageTable[msgMaster]);
    FSearch->SetPromptText(MessageTable[msgSearch]);
    FSearch->SetNothingFoundText(MessageTable[msgSearchNothingFound]);
    FRenameAction->setText(MessageTable[msgRename]);
    FDeleteAction->setText(MessageTable[msgDelete]);
    FSortByName->setText(MessageTable[msgSortByName]);
    FSortByDate->setText(MessageTable[msgSortByTime]);
}

void TFrame_MasterDisplay::UpdateSortMenu()
{
    TZorvDocument *D = FProjectManager ? FProjectManager->Document() : nullptr;
    FSortByName->setChecked(false);
    FSortByDate->setChecked(false);
    // Without a document neither order is marked; both marks were cleared just above.
    if (!D || !D->MasterModule())
        return;
    switch (D->MasterModule()->SortType()) {
    case stSortByName: FSortByName->setChecked(true); break;
    case stSortByDate: FSortByDate->setChecked(true); break;
    default: RaiseError(QStringLiteral("UnKnown Error."));
    }
}

void TFrame_MasterDisplay::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    UpdateColumns();
}

void TFrame_MasterDisplay::UpdateColumns()
{
    // One column more than whole ColumnWidth steps fit, so a cell always comes out narrower than
    // ColumnWidth. At a width of 250 there are 250 / 120 + 1 = 3 columns; if Room is then 230, a
    // cell is 230 / 3 - 1 = 75 wide and its icon 63 by 78.
    const int W = FList->width();
    FColumns = W / ColumnWidth + 1;
    // The list lays its cells out as if its scroll bar were there: keep room for it. Its
    // own frame gives the room, not its viewport, which a hidden list sizes only when shown.
    const int Room = FList->contentsRect().width() - FList->verticalScrollBar()->sizeHint().width();
    // Room can be zero or less before the panel is laid out; the grid still needs a width of at
    // least 1.
    const int Cell = qMax(1, Room / FColumns - 1);
    FList->setGridSize(QSize(Cell, RowHeight));
    FList->setIconSize(QSize(Cell - 12, RowHeight - 32));
}

TZorvMasterPage *TFrame_MasterDisplay::MasterOf(QListWidgetItem *AItem) const
{
    TZorvDocument *D = FProjectManager ? FProjectManager->Document() : nullptr;
    return AItem && D ? D->FindMasterByID(AItem->data(KMasterIDRole).toString()) : nullptr;
}

QListWidgetItem *TFrame_MasterDisplay::ItemOf(const TZorvMasterPage *AMaster) const
{
    return AMaster ? ItemOfID(AMaster->ID()) : nullptr;
}

QListWidgetItem *TFrame_MasterDisplay::ItemOfID(const QString &AID) const
{
    // The test for an empty ID sits in the loop condition, so such a search ends before the first
    // row. The search is linear over the rows.
    for (int i = 0; !AID.isEmpty() && i < FList->count(); ++i)
        if (FList->item(i)->data(KMasterIDRole).toString() == AID)
            return FList->item(i);
    return nullptr;
}

void TFrame_MasterDisplay::RefreshMasters()
{
    // Closes the rename box before the rows are deleted, because EndRename still reads the row it
    // was opened on.
    EndRename(false);
    FList->setUpdatesEnabled(false);
    FList->clear();
    for (TZorvMasterPage *M : MastersOf(FProjectManager)) {
        auto *I = new QListWidgetItem(FList);
        I->setText(M->Title());
        // Tool tips show text that looks like markup as rich text; escaping keeps a title such as
        // "<b>" literal.
        I->setToolTip(M->Title().toHtmlEscaped());
        I->setData(KMasterIDRole, M->ID());
        I->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        // A built picture is stored in the master, and the test below then finds it like any
        // other. When building fails, a picture the master already has is still used.
        if (M->IsNeedMakeThumb())
            if (const QImage Built = BuildMasterThumb(M); !Built.isNull())
                M->SetThumb(Built);
        if (M->HasThumb())
            I->setIcon(QIcon(QPixmap::fromImage(M->Thumb())));
    }
    FList->setUpdatesEnabled(true);
}

void TFrame_MasterDisplay::ReleaseDisplay()
{
    // The manager goes on without it: the panel forgets it at once.
    FProjectManager = nullptr;
    FAdapter->CleanAdapter();
    FList->clear();
    // Deletion waits for the event loop, since the caller may still be inside one of the panel's
    // own handlers. Until then events can still arrive and find no project.
    deleteLater();
}

void TFrame_MasterDisplay::SetSearchFocus()
{
    FSearch->setFocus(Qt::OtherFocusReason);
}

void TFrame_MasterDisplay::PlaceMaster(TZorvMasterPage *AMaster)
{
    if (AMaster && FProjectManager)
        FProjectManager->Events().DoProjectCreateMasterEvent(AMaster);
}

void TFrame_MasterDisplay::DeleteMaster(TZorvMasterPage *AMaster)
{
    TZorvDocument *D = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!AMaster || !D)
        return;
    // The open page is saved first, so that its references are current.
    if (IProjectDisplay *P = FProjectManager->Display())
        FProjectManager->Events().DoProjectPageChangeEvent(P->GetCurrentOpenPage(), PmOnlySave);
    // The keys are the IDs of the pages that use the master. A single one is enough to keep it.
    const QStringList Refs = AMaster->PageReferences().keys();
    if (Refs.isEmpty()) {
        D->MasterModule()->RemoveNode(AMaster, true, true);
        RefreshMasters();
        return;
    }
    QString Text = MessageTable[msgMasterUsedByPages] + QLatin1Char('\n');
    QStringList Paths;
    // A reference whose page is not found is left out of the message, but it still counts as a use
    // above.
    for (const QString &ID : Refs)
        if (TZorvPage *Page = D->FindPageByID(ID))
            Paths << Page->GetTreePath(QStringLiteral("/"));
    Paths.sort();
    for (const QString &Path : Paths)
        Text += QStringLiteral("\r\n") + Path;
    TAlert::Ok(Text, MessageTable[msgMasterCannotRemove]);
}

void TFrame_MasterDisplay::StartRename(QListWidgetItem *AItem)
{
    TZorvMasterPage *M = MasterOf(AItem);
    if (!M)
        return;
    // Return and Escape set this flag before they close the box, so that the loss of focus which
    // follows is not taken as a second, committing end.
    FHasExited = false;
    FRenameItem = AItem;
    const QRect R = FList->visualItemRect(AItem);
    // Lays the box over the title the delegate draws. For a cell 110 high at the top, bottom() is
    // 109 and the box starts at 109 - 24 = 85, where paint puts the text; 11 from the left matches
    // its 6.5 margin plus 5.
    FRenameEdit->setGeometry(R.left() + 11, R.bottom() - 6 - 18, qMax(20, R.width() - 22), 17);
    FList->setProperty("zvRenamingRow", FList->row(AItem) + 1);
    FList->viewport()->update();
    FRenameEdit->setText(M->Title());
    FRenameEdit->show();
    FRenameEdit->selectAll();
    FRenameEdit->setFocus(Qt::OtherFocusReason);
}

void TFrame_MasterDisplay::EndRename(bool ACommit)
{
    // Several paths lead here (keys, loss of focus, a refresh); the box's visibility makes the
    // later ones do nothing.
    if (!FRenameEdit->isVisible())
        return;
    // Master and text are read before the box is hidden and FRenameItem cleared below.
    TZorvMasterPage *M = MasterOf(FRenameItem);
    const QString Text = FRenameEdit->text().trimmed();
    FRenameEdit->hide();
    FList->setProperty("zvRenamingRow", 0);
    FList->viewport()->update();
    FRenameItem = nullptr;
    if (ACommit && M && Text != M->Title())
        ScheduleRename(M->ID(), Text);
}

void TFrame_MasterDisplay::ScheduleRename(const QString &AMasterID, const QString &AText)
{
    // After the edit box has finished its own event.
    QPointer<TFrame_MasterDisplay> Self(this);
    // In the meantime the panel, the project or the master may go away. The guarded pointer and
    // the ID let the call find that out, where captured pointers would dangle.
    CallByTimeOut(10, [Self, AMasterID, AText] {
        if (!Self || !Self->FProjectManager || !Self->FProjectManager->Document())
            return;
        if (TZorvMasterPage *M = Self->FProjectManager->Document()->FindMasterByID(AMasterID))
            Self->RenameMaster(M, AText);
    });
}

void TFrame_MasterDisplay::RenameMaster(TZorvMasterPage *AMaster, const QString &ATitle)
{
    // Takes effect only while some row is selected, whichever master is passed in.
    if (!AMaster || FList->selectedItems().isEmpty())
        return;
    const QString Title = ATitle.trimmed();
    if (!IsValidFileName(Title, false))
        return;
    AMaster->SetTitle(Title);
    if (QListWidgetItem *I = ItemOf(AMaster)) {
        // Read back from the master, so the tile shows the title as it was stored.
        I->setText(AMaster->Title());
        I->setToolTip(AMaster->Title().toHtmlEscaped());
    }
}

bool TFrame_MasterDisplay::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The entries are a snapshot, so they are rebuilt each time the search box gets the focus.
    // Titles changed in between are then found under their new names.
    if (AWatched == FSearch && AEvent->type() == QEvent::FocusIn)
        FAdapter->RefreshAdapters(FProjectManager, IsChineseInterface && IsChineseInterface());
    if (AWatched == FRenameEdit) {
        if (AEvent->type() == QEvent::KeyPress) {
            const int Key = static_cast<QKeyEvent *>(AEvent)->key();
            if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
                FHasExited = true;
                EndRename(true);
                // The key is used up here, so neither the edit box nor the widgets around it act
                // on it as well.
                return true;
            }
            if (Key == Qt::Key_Escape) {
                FHasExited = true;
                EndRename(false);
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut) {
            // Clicking elsewhere commits the name, unlike Escape.
            if (!FHasExited)
                EndRename(true);
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

std::shared_ptr<IMasterDisplay> TZorvPanelsDisplayFactory::CreateMasterDisplay(QObject *AParent, TProjectManager *AManager)
{
    // The panel belongs to its parent widget; the manager only lets it go.
    auto *Panel = new TFrame_MasterDisplay(qobject_cast<QWidget *>(AParent), AManager);
    return std::shared_ptr<IMasterDisplay>(Panel, [](IMasterDisplay *) {});
}
