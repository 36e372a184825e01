// The catalogue lists of the main window's left panel: the basic grid above
// the drawers, filled from the catalogue's models; their sizing, drag
// thumbnails and mouse handling (double click places, a drag drops on the page).
#include "FormMain.h"
#include "UMainPlacing.h"

#include <controls/VaskDrawers.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSearchEdit.h>
#include <document/UZorvComModels.h>
#include <editor/UCropTool.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UZorvEnums.h>
#include <foundation/UZorvaneOptions.h>

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int ModelRole = Qt::UserRole + 43;
constexpr int BasicRowHeight = 32;
constexpr int DrawerRowHeight = 72;

TZorvComModel *ModelOf(const QListWidgetItem *AItem)
{
    return AItem ? static_cast<TZorvComModel *>(AItem->data(ModelRole).value<void *>()) : nullptr;
}

/** The dragged picture of a catalogue item: the sharper one when the model has it. */
class TCatalogueDragThumb : public IListBoxItemDragThumb
{
public:
    QImage GetDragThumb(QListWidgetItem *AItem) override
    {
        TZorvComModel *m = ModelOf(AItem);
        if (!m)
            return QImage();
        return m->ThumbBmp2x().isNull() ? m->ThumbBmp() : m->ThumbBmp2x();
    }
};

TCatalogueDragThumb &CatalogueDragThumb()
{
    static TCatalogueDragThumb thumb;
    return thumb;
}

/** Sets the number of columns of a list laid out as a grid (cells fill the width). */
void SetListColumns(QListWidget *AList, int AColumns, int ARowHeight)
{
    AColumns = std::max(1, AColumns);
    AList->setProperty("Columns", AColumns);
    const int width = std::max(1, AList->viewport()->width());
    AList->setGridSize(QSize(std::max(1, width / AColumns), ARowHeight));
}

/** Watches the sizes the catalogue follows: the left panel and each drawer list. */
class TCatalogueResizeWatch : public QObject
{
public:
    TCatalogueResizeWatch(TFrm_Main &AWindow, QObject *AParent) : QObject(AParent), FWindow(AWindow) {}
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Resize) {
            if (AWatched == FWindow.Rect_LeftPanel) {
                FWindow.Lay_LeftPanelResize();
                return false;
            }
            // The cells fill the width the view has once it is laid out.
            for (TVaskListBox *list : FWindow.CatalogueLists()) {
                if (list->viewport() != AWatched && list != AWatched)
                    continue;
                if (list == FWindow.CatalogueLists().first())
                    SetListColumns(list, list->property("Columns").toInt(), BasicRowHeight);
                else
                    SetListColumns(list, TFrm_Main::DrawerListColumns(list->width()), DrawerRowHeight);
                break;
            }
        } else if (AEvent->type() == QEvent::MouseButtonPress) {
            FWindow.CatalogueMousePress(AWatched);
        } else if (AEvent->type() == QEvent::MouseButtonRelease) {
            FWindow.SetPageDropLayerVisible(false);
        }
        return false;
    }

private:
    TFrm_Main &FWindow;
};

} // namespace

int TFrm_Main::BasicComColumns(double APanelWidth, int ACount)
{
    if (APanelWidth <= 120)
        return 3;
    if (APanelWidth <= 200)
        return 4;
    return std::max(1, ACount);
}

int TFrm_Main::DrawerListColumns(double AListWidth)
{
    return int(std::trunc(AListWidth / 120)) + 1;
}

QList<TVaskListBox *> TFrm_Main::CatalogueLists() const
{
    QList<TVaskListBox *> lists;
    if (Lst_BasicComs)
        lists << Lst_BasicComs;
    if (FZorvComDrawer)
        for (TZorvDrawerItem *item : FZorvComDrawer->Items())
            if (auto *list = qobject_cast<TVaskListBox *>(item->ContentTargetCtrl()))
                lists << list;
    return lists;
}

void TFrm_Main::FillCatalogueList(TVaskListBox *AList, const QList<TZorvComModel *> &AModels, bool ABasic)
{
    AList->setUpdatesEnabled(false);
    AList->clear();
    AList->setViewMode(QListView::IconMode);
    AList->setMovement(QListView::Static);
    // A static grid switches the view's dragging off; the items still drag onto the page.
    AList->setDragEnabled(true);
    AList->setResizeMode(QListView::Adjust);
    AList->setWrapping(true);
    AList->setFlow(QListView::LeftToRight);
    AList->setIconSize(ABasic ? QSize(24, 24) : QSize(48, 48));
    AList->SetDragThumbType(TbLeftTop);
    AList->RegisterItemDragThumb(&CatalogueDragThumb());
    QFont font = AList->font();
    font.setPointSize(TZorvComModelManager::TextServices().IsChineseUI && TZorvComModelManager::TextServices().IsChineseUI() ? 11 : 10);
    for (TZorvComModel *m : AModels) {
        QString name;
        try {
            name = m->GetDisplayName();
        } catch (...) {
            name = m->TypeID();
        }
        auto *item = new QListWidgetItem(AList);
        item->setIcon(QIcon(QPixmap::fromImage(m->ThumbBmp())));
        // The basic grid shows pictures only; the name is the item's tip there.
        if (ABasic)
            item->setToolTip(name);
        else
            item->setText(name);
        item->setFont(font);
        item->setData(ModelRole, QVariant::fromValue(static_cast<void *>(m)));
        SetLibItem(item, TLibItemKind::Catalogue, m->TypeID());
    }
    // The window's own drag: the page is the drop target.
    AList->DragStarter = [this](QListWidgetItem *AItem, const QImage &AThumb, QPoint AOffset) {
        SetDragThumbOffset(-QPointF(AOffset));
        FMBeginDragDrop(QVariant::fromValue(static_cast<void *>(AItem)), AThumb);
    };
    AList->setUpdatesEnabled(true);
}

void TFrm_Main::RefreshCatalogueTexts()
{
    for (TVaskListBox *list : CatalogueLists())
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            TZorvComModel *m = ModelOf(item);
            if (!m)
                continue;
            QString name;
            try {
                name = m->GetDisplayName();
            } catch (...) {
                name = m->TypeID();
            }
            // The basic grid shows pictures only; the name is the item's tip there.
            if (list == Lst_BasicComs)
                item->setToolTip(name);
            else
                item->setText(name);
        }
}

void TFrm_Main::BuildCatalogueLists(const QList<TZorvComModel *> &AModels)
{
    // Grouped by category in their order; a model of no category is left out. An
    // empty category gives an empty list.
    QHash<int, QList<TZorvComModel *>> byCategory;
    for (TZorvComModel *m : AModels)
        if (m && m->HasClassify())
            byCategory[m->ComClassify()] << m;
    FillCatalogueList(Lst_BasicComs, byCategory.value(McBasic), true);
    Lst_BasicComs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Lst_BasicComs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Lst_BasicComs->setFrameShape(QFrame::NoFrame);
    for (TZorvDrawerItem *item : FZorvComDrawer->Items())
        if (auto *list = qobject_cast<TVaskListBox *>(item->ContentTargetCtrl())) {
            FillCatalogueList(list, byCategory.value(item->property("Tag").toInt()), false);
            SetListColumns(list, DrawerListColumns(list->width()), DrawerRowHeight);
        }
    if (!FCatalogueWatch) {
        FCatalogueWatch = new TCatalogueResizeWatch(*this, this);
        Rect_LeftPanel->installEventFilter(FCatalogueWatch);
        for (TVaskListBox *list : CatalogueLists()) {
            list->installEventFilter(FCatalogueWatch);
            // A press clears the other lists' selection and sets the drag's picture up.
            list->viewport()->installEventFilter(FCatalogueWatch);
            connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *AItem) {
                // The crop and break frames keep the page to themselves.
                if (IsCropActive())
                    return;
                if (TZorvComModel *m = ModelOf(AItem))
                    Placing().PlaceCatalogueCom(m->TypeID(), true, nullptr, 0, 0);
            });
        }
        FZorvComDrawer->OnItemOpened = [this](QObject *) {
            for (TVaskListBox *list : CatalogueLists())
                list->setCurrentRow(-1);
            GetAppOption()->ComClassifyOpenedIndex = FZorvComDrawer->OpenItemIndex();
        };
    }
    Lay_LeftPanelResize();
}

void TFrm_Main::Lay_LeftPanelResize()
{
    Lay_LeftPanelResizeFor(Rect_LeftPanel ? Rect_LeftPanel->width() : 0);
}

void TFrm_Main::Lay_LeftPanelResizeFor(double APanelWidth)
{
    if (!Lst_BasicComs)
        return;
    const int count = Lst_BasicComs->count();
    const int columns = BasicComColumns(APanelWidth, count);
    const int rows = count == 0 ? 0 : (count + columns - 1) / columns;
    Lst_BasicComs->setFixedHeight(BasicRowHeight * std::max(1, rows));
    SetListColumns(Lst_BasicComs, columns, BasicRowHeight);
}

void TFrm_Main::CatalogueMousePress(QObject *AWatched)
{
    for (TVaskListBox *list : CatalogueLists()) {
        if (list->viewport() != AWatched)
            continue;
        for (TVaskListBox *other : CatalogueLists())
            if (other != list)
                other->setCurrentRow(-1);
        list->SetDragThumbOffset(QPointF(0, 0));
        list->SetThumbSize(QSize(40, 40));
        // The page shows it takes the item until the button comes up.
        SetPageDropLayerVisible(true);
        return;
    }
}

void TFrm_Main::InitCatalogueSearch()
{
    Edt_SearchCom = new TVaskSearchEdit(Pnl_Coms);
    Edt_SearchCom->setObjectName(QStringLiteral("Edt_SearchCom"));
    Edt_SearchCom->setFixedHeight(22);
    Edt_SearchCom->SetDropItemHeight(30);
    Edt_SearchCom->SetDropDownCount(10);
    Edt_SearchCom->SetDropBackgoundColor(0xFFF0F0F0u);
    Edt_SearchCom->SetDropBorderColor(0xFFD3D3D3u);
    if (auto *column = qobject_cast<QVBoxLayout *>(Pnl_Coms->layout()))
        column->insertWidget(0, Edt_SearchCom);
    // The catalogue itself answers the search (its entries are made as it loads).
    Edt_SearchCom->SetAdapter(&ComModelManager());
    Edt_SearchCom->OnSearchResult = [this](ISearchData *AData) {
        if (AData && PageWorker())
            Placing().PlaceCatalogueCom(AData->GetKey(), true, nullptr, 0, 0);
    };
}
