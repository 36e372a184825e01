/*
 * Lets the user pick the component an interaction acts on, from a popup with a header link and a
 * tree. Popup builds the window and hands the page worker to the tree, which lists the components
 * under the root group by recursion. A double click on a row, through ClickProc, and a click on
 * the link both end in Report, which passes the component to OnSelected and SelectedProc. When the
 * popup closes, PopupClosed asks the owner through CloseSelf to free the selector, unless
 * ClosePopup did the closing.
 */
#include "UInteractiveTargetComTreeSelector.h"

#include <foundation_ui/ZvUiHelpers.h>

#include <components/UZorvGroup.h>
#include <controls/UPromptWindows.h>
#include <controls/VaskControls.h>
#include <document/UZorvCompositeComBase.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QPainter>

namespace {

// The component pointer takes Qt::UserRole, so the badge flag gets the next role and can be read
// back without looking at the icon.
constexpr int BadgeRole = Qt::UserRole + 1;

QIcon BadgePicture()
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD7, 0x33, 0x00));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    return QIcon(pm);
}

// Null for a missing worker, no active group or an empty selection; the tree then has no badge and
// the header link no caption in brackets.
TZorvComponent *FirstSelected(TZorvPageWorker *AWorker)
{
    if (!AWorker || !AWorker->ActiveGroup() || AWorker->ActiveGroup()->SelItems().isEmpty())
        return nullptr;
    return AWorker->ActiveGroup()->SelItems().first();
}

/** The popup window; telling its owner when it closes. */
class TSelectorPopup : public QFrame
{
public:
    // Qt closes a Qt::Popup window by itself on a press outside it, so the close event is where
    // both that and ClosePopup show up.
    explicit TSelectorPopup(QWidget *AParent) : QFrame(AParent, Qt::Popup) {}
    std::function<void()> OnClosed;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        QFrame::closeEvent(e);
        if (OnClosed)
            OnClosed();
    }
};

} // namespace

// --- tree --------------------------------------------------------------------------

TComponentTreeView::TComponentTreeView(QWidget *AParent) : QTreeWidget(AParent), FSelectedBmp(BadgePicture())
{
    setObjectName(QStringLiteral("treeviewcomponentstyle"));
    setHeaderHidden(true);
    setIndentation(17);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *i) { ItemDoubleClicked(i); });
}

TZorvPageWorker *TComponentTreeView::PageWorker() const
{
    return FPageWorker.data();
}

void TComponentTreeView::SetPageWorker(TZorvPageWorker *AWorker)
{
    FPageWorker = AWorker;
    Build();
}

TZorvComponent *TComponentTreeView::ItemCom(const QTreeWidgetItem *AItem)
{
    return AItem ? qobject_cast<TZorvComponent *>(AItem->data(0, Qt::UserRole).value<QObject *>()) : nullptr;
}

bool TComponentTreeView::HasBadge(const QTreeWidgetItem *AItem)
{
    return AItem && AItem->data(0, BadgeRole).toBool();
}

QTreeWidgetItem *TComponentTreeView::FindItem(const TZorvComponent *ACom) const
{
    for (QTreeWidgetItemIterator it(const_cast<TComponentTreeView *>(this)); *it; ++it)
        if (ItemCom(*it) == ACom)
            return *it;
    return nullptr;
}

void TComponentTreeView::Build()
{
    // Cleared before the check, so a null worker or a page without a root group leaves an empty
    // tree, not the old rows.
    clear();
    if (!FPageWorker || !FPageWorker->RootGroup())
        return;
    setUpdatesEnabled(false);
    AddChildren(FPageWorker->RootGroup(), nullptr, FirstSelected(FPageWorker));
    setUpdatesEnabled(true);
}

void TComponentTreeView::AddChildren(TZorvGroup *AGroup, QTreeWidgetItem *AParentItem, TZorvComponent *ASource)
{
    const QString groupType = AGroup->TypeID();
    const bool groupComposite = dynamic_cast<ICompositeCom *>(AGroup) != nullptr;
    const bool groupIsPanel = groupType == QLatin1String("Panel") || groupType == QLatin1String("ContentPanel");
    TZorvGroup *active = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    QList<QTreeWidgetItem *> rows;
    for (TZorvComponent *child : AGroup->Items()) {
        const QString type = child->TypeID();
        if (type == QLatin1String("Border"))
            continue;
        // A child that fails the first test stays only if the second one rescues it: a non-target
        // directly in a Panel is listed, the same child in a plain group is not. A dropped child
        // takes its whole subtree with it, since the recursion comes later in the loop.
        const bool a = !child->IsSupportSetAsTarget() || (groupComposite && groupType != QLatin1String("ScrollView"));
        const bool b = groupIsPanel || type == QLatin1String("ScrollView") ||
                       type == QLatin1String("ScrollViewContentPanel");
        if (a && !b)
            continue;
        auto *item = new QTreeWidgetItem(QStringList(child->Caption()));
        item->setData(0, Qt::UserRole, QVariant::fromValue<QObject *>(child));
        const bool badge = child == ASource;
        item->setData(0, BadgeRole, badge);
        if (badge)
            item->setIcon(0, FSelectedBmp);
        rows << item;
        // The group being edited is opened because the source is one of its children and would
        // otherwise have no row to carry the badge.
        auto *group = qobject_cast<TZorvGroup *>(child);
        if (group && type != QLatin1String("Master") &&
            (type != QLatin1String("__group__") || group == active))
            AddChildren(group, item, ASource);
    }
    // Each level goes in as one batch, and a child level is attached to its item before that item
    // joins the tree.
    if (AParentItem)
        AParentItem->addChildren(rows);
    else
        addTopLevelItems(rows);
}

void TComponentTreeView::ItemDoubleClicked(QTreeWidgetItem *AItem)
{
    TZorvComponent *com = ItemCom(AItem);
    if (!ClickProc || !com)
        return;
    if (com->TypeID() == QLatin1String("ScrollViewContentPanel")) {
        TToast::Show(FormatMsg(msgInteractionTargetIsInvalid, {com->Caption()}));
        return;
    }
    ClickProc(com);
}

// --- selector ------------------------------------------------------------------------

TInteractiveComSelector::TInteractiveComSelector() = default;

TInteractiveComSelector::~TInteractiveComSelector()
{
    if (FPopup) {
        // The callback holds this selector by bare pointer, so it is cleared before the popup is
        // deleted. The cast is needed because FPopup is kept as a plain QWidget.
        if (auto *p = dynamic_cast<TSelectorPopup *>(FPopup.data()))
            p->OnClosed = nullptr;
        delete FPopup.data();
    }
}

void TInteractiveComSelector::Popup(QWidget *AParent, QWidget *APlacementTarget, TZorvPageWorker *AWorker,
                                    const QString &AEventType)
{
    FPageWorker = AWorker;
    FCurrentEventType = AEventType;
    auto *popup = new TSelectorPopup(AParent);
    popup->OnClosed = [this] { PopupClosed(); };
    FPopup = popup;
    popup->resize(300, 400);
    popup->setObjectName(QStringLiteral("InteractiveComSelector"));
    popup->setStyleSheet(QStringLiteral("#InteractiveComSelector{border:1px solid #393939;background:white;}"));
    auto *v = new QVBoxLayout(popup);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(0);

    auto *header = new QWidget(popup);
    header->setFixedHeight(30);
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(10, 2, 10, 2);
    FLink = new TVasklabel(header);
    FLink->SetIsLink(true);
    FLink->SetIsUnderLineAlways(true);
    FLink->SetIsShowLinkColor(true);
    FLink->SetLinkColor(0xFFD73300u);
    FLink->SetFontNormalColor(0xFF333333u);
    FLink->setWordWrap(false);
    QString text = MessageTable[msgInteractionLinkToSelf];
    if (TZorvComponent *source = FirstSelected(AWorker))
        text += QStringLiteral(" (") + source->Caption() + QLatin1Char(')');
    FLink->setText(text);
    connect(FLink, &TVasklabel::clicked, this, [this] {
        // The source is looked up again at the click, so a selection changed since the popup
        // opened is the one reported, and an empty one reports nothing.
        if (TZorvComponent *source = FirstSelected(FPageWorker))
            Report(source);
    });
    h->addWidget(FLink);
    h->addStretch(1);
    v->addWidget(header);

    FTree = new TComponentTreeView(popup);
    FTree->IsDisplayCompositeComSub = IsDisplayCompositeComSub;
    FTree->IsDisplayInvisibleCom = IsDisplayInvisibleCom;
    FTree->IsDisplayGroupSub = IsDisplayGroupSub;
    FTree->IsDisplayInvisibleCompositeComSub = IsDisplayInvisibleCompositeComSub;
    FTree->CurrentEventType = AEventType;
    FTree->ClickProc = [this](TZorvComponent *c) { Report(c); };
    // Comes last because it builds the rows at once; the settings and ClickProc are in place by
    // then.
    FTree->SetPageWorker(AWorker);
    auto *treeBox = new QWidget(popup);
    auto *t = new QVBoxLayout(treeBox);
    t->setContentsMargins(2, 2, 2, 2);
    t->addWidget(FTree);
    v->addWidget(treeBox, 1);

    if (APlacementTarget) {
        const QPoint topLeft = APlacementTarget->mapToGlobal(QPoint(0, 0));
        // The popup's bottom edge is meant to meet the target's top edge: with the target at
        // global y 600 and a height of 400, the requested top is 200.
        MovePopupInsideScreen(popup, QPoint(topLeft.x(), topLeft.y() - popup->height()), APlacementTarget);
    }
    popup->show();
}

void TInteractiveComSelector::Report(TZorvComponent *ACom)
{
    // OnSelected may free this selector; the guarded pointer is then null, and SelectedProc, a
    // member of the freed object, is not touched.
    QPointer<TInteractiveComSelector> self(this);
    if (OnSelected)
        OnSelected(this, ACom);
    if (self && SelectedProc)
        SelectedProc(ACom);
}

TVasklabel *TInteractiveComSelector::HeaderLink() const
{
    return FLink.data();
}

void TInteractiveComSelector::ClosePopup()
{
    // Lowered before closing because close() runs closeEvent, and with it PopupClosed, before it
    // returns. The flag is not raised again, so calling Release is then up to the caller.
    FAutoRelease = false;
    if (FPopup)
        FPopup->close();
}

void TInteractiveComSelector::PopupClosed()
{
    if (FAutoRelease)
        Release();
}

void TInteractiveComSelector::Release()
{
    if (CloseSelf)
        CloseSelf();
}
