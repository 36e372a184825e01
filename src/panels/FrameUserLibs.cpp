/*
 * Shows the user's component libraries as a strip of drawers, one per shown library, with a grid
 * of components in the open one. BuildLibrary is the central refresh: it renews the strip when
 * needed, fills the open grid and empties the closed ones, and edits, imports and syncs end in it.
 * Grid items keep IDs, not asset pointers, and look the component up in the group when it is
 * needed. One event filter takes the grids' mouse and key events and passes picks and drags to the
 * manager's event object. The stored opened index, FCurrentListBox and the strip's open index
 * describe the same drawer and are moved together. A sync of all libraries runs as a chain of
 * callbacks, one library at a time.
 */
#include "FrameUserLibs.h"

#include "FormAddLibDlg.h"
#include "FormPublicLibManagerDlg.h"
#include "FormUserLibManagerDlg.h"

#include <components/ULibItems.h>
#include <controls/UAppRes.h>
#include <controls/UDialogRows.h>
#include <controls/UEntryLimits.h>
#include <controls/UPromptWindows.h>
#include <controls/USysUtilsUi.h>
#include <controls/VaskControls.h>
#include <controls/VaskDrawers.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSearchEdit.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The row height of a grid. AdjustDrawerHeight multiplies the rows by it and also sets it as the
// grid's cell height, so the two stay equal and no row is cut off.
constexpr int LibItemHeight = 100;
constexpr int TitleHeight = 25;
// The height an open drawer gets when its library has no components, so that it still shows as
// open.
constexpr int EmptyContentHeight = 20;
constexpr int TextHeight = 17;
// The role under which a TItemRender answers with its own address. The delegate has only a model
// index and RenderOf only a base item; both get back to the full item through it.
constexpr int RenderRole = Qt::UserRole + 61;
constexpr quint32 PanelColor = 0xFFFAFAFAu;

// Holds the one replacement for the built-in library dialog, shared by all panels. It is made on
// first use and starts empty, and an empty function means that ShowAddLibDialog is used.
TUserLibInfoDialog &InstalledLibInfoDialog()
{
    static TUserLibInfoDialog dialog;
    return dialog;
}

/** The add-library dialog, titled for a new library or for editing one. */
bool ShowAddLibDialog(QWidget *AParent, TZorvUserLibAsset *AEditLib, TUserLibInfoAnswer &AAnswer)
{
    TFrm_AddLibDlg dialog(AParent);
    if (AEditLib) {
        dialog.SetUserLib(AEditLib);
        dialog.SetTitle(MessageTable[msgUserLibEditLibInfoTitle]);
        dialog.Btn_Yes->setText(MessageTable[msgOK]);
    }
    // On a cancel AAnswer is left as the caller passed it. The fields are read below while the
    // dialog still exists, as it is a local and goes with the return.
    if (dialog.exec() != mrOk)
        return false;
    AAnswer.Name = dialog.GetLibName();
    AAnswer.Description = dialog.GetLibDescription();
    AAnswer.ThumbChanged = dialog.IsThumbModified();
    // The file is named only for a changed picture, so an edit that keeps the old one gives an
    // empty string here. Thumb is filled in both cases, which is why callers look at ThumbChanged
    // first.
    AAnswer.ThumbFile = AAnswer.ThumbChanged ? dialog.ThumbFile() : QString();
    AAnswer.Thumb = dialog.ThumbBitmap();
    return true;
}

// The common way to ask for a library's name, description and picture. A null AEditLib means a new
// library. An installed dialog replaces the built-in one altogether and must fill AAnswer itself;
// its result is returned as it is.
bool AskLibInfo(QWidget *AParent, TZorvUserLibAsset *AEditLib, TUserLibInfoAnswer &AAnswer)
{
    const TUserLibInfoDialog &installed = InstalledLibInfoDialog();
    return installed ? installed(AParent, AEditLib, AAnswer) : ShowAddLibDialog(AParent, AEditLib, AAnswer);
}

// Sets both roles because plain widgets fill themselves from Window, while item views and their
// viewports use Base. With one of them missing, part of the panel would keep the application's
// colour.
void FillLibBackground(QWidget *AWidget, quint32 AColor)
{
    AWidget->setAutoFillBackground(true);
    QPalette pal = AWidget->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(AColor));
    pal.setColor(QPalette::Base, QColor::fromRgba(AColor));
    AWidget->setPalette(pal);
}

// Gives null for a null item, and also for an item that holds nothing under RenderRole, because
// the empty variant converts to a null pointer.
TItemRender *RenderOf(const QListWidgetItem *AItem)
{
    return AItem ? static_cast<TItemRender *>(AItem->data(RenderRole).value<void *>()) : nullptr;
}

/** The parts of a cell: the rounded card, the thumbnail on it, the name under it. */
struct TCellParts
{
    QRectF Card;
    QRect Picture;
    QRect Text;
};

// Used by the delegate and by StartRename, so the edit box lies exactly over the drawn name. A 120
// x 100 cell at 0,0 gives a card of 108 x 88 at 6,6, a text line of 98 x 17 at 11,76 and a picture
// of 102 x 66 at 9,9. The lower bound of 1 keeps the sizes valid in a very small cell.
TCellParts CellParts(const QRect &ACell)
{
    TCellParts parts;
    const QRect card = ACell.adjusted(6, 6, -6, -6);
    // Moved in by half a pixel so that the one pixel border runs along pixel centres and comes out
    // sharp.
    parts.Card = QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5);
    parts.Text = QRect(card.left() + 5, card.bottom() - 1 - TextHeight + 1, std::max(1, card.width() - 10), TextHeight);
    parts.Picture = QRect(card.left() + 3, card.top() + 3, std::max(1, card.width() - 6),
                          std::max(1, parts.Text.top() - 1 - card.top() - 3));
    return parts;
}

// The position among the shown libraries, not an ID, so it can point to another library or past
// the end once that list changes. Callers check it against the current list. Without an options
// object the answer is -1, the same as no open drawer.
int OpenedIndexOption()
{
    TAppOption *o = GetAppOption();
    return o ? o->UserLibOpenedIndex : -1;
}

/** A toast through the window's widgets, as the manager's own messages go. */
void ShowToast(const QString &AText)
{
    if (IUserLibWidgets *w = UserLibWidgets())
        w->Toast(AText);
    else
        TToast::Show(AText);
}

void SetOpenedIndexOption(int AIndex)
{
    if (TAppOption *o = GetAppOption())
        o->UserLibOpenedIndex = AIndex;
}

} // namespace

// ---- items ---------------------------------------------------------------------

TItemRender::TItemRender(TZorvUserLibComAsset *ACom, const QString &ALibPath)
{
    SetComAsset(ACom, ALibPath);
}

QVariant TItemRender::data(int ARole) const
{
    // Answered from the fields: a grid of hundreds of components stores no second copy of
    // them, and the file a drop reads is named only when a drop asks for it.
    switch (ARole) {
    case RenderRole: return QVariant::fromValue(static_cast<void *>(const_cast<TItemRender *>(this)));
    case Qt::ToolTipRole: return FName;
    case Qt::SizeHintRole: return QSize(120, LibItemHeight);
    case LibItemKindRole: return int(TLibItemKind::UserLibCom);
    case LibItemValueRole: return UserLibComFile(FLibPath, FComID);
    default: return QListWidgetItem::data(ARole);
    }
}

// Copies what the cell needs, so the item stays valid after the component is freed. A null
// component leaves the item without ID, name and picture. FillGrid passes the folder in, asked
// once per library; with an empty path the library is asked here. The scaled picture is dropped
// because it was made from the former thumbnail.
void TItemRender::SetComAsset(TZorvUserLibComAsset *ACom, const QString &ALibPath)
{
    TZorvUserLibAsset *lib = ACom ? ACom->Lib() : nullptr;
    FLibID = lib ? lib->Info().ID : QString();
    FLibPath = ALibPath.isEmpty() && lib ? lib->GetPath() : ALibPath;
    FComID = ACom ? ACom->Info().ID : QString();
    FName = ACom ? ACom->Info().Name : QString();
    FThumb = ACom ? ACom->Thumb() : QImage();
    FScaled.reset();
}

// Looks the component up by its IDs on each call. The answer is null once the group, the library
// or the component is gone, so callers have to test it.
TZorvUserLibComAsset *TItemRender::ComAsset(const TZorvUserLibGroup *AGroup) const
{
    TZorvUserLibAsset *lib = AGroup ? AGroup->FindLib(FLibID) : nullptr;
    return lib ? lib->FindComAsset(FComID) : nullptr;
}

QPixmap TItemRender::ScaledThumb(QSize ASize, qreal ARatio) const
{
    if (FThumb.isNull())
        return QPixmap();
    // Fits the picture into the cell in device pixels and never enlarges it. A 200 x 100 thumbnail
    // in a 102 x 66 place becomes 102 x 51 at ratio 1. At ratio 2 it could be 204 x 102, but is
    // held at 200 x 100 and so is drawn 100 x 50 in logical pixels.
    const QSize fit = FThumb.size().scaled(ASize * ARatio, Qt::KeepAspectRatio).boundedTo(FThumb.size());
    // Made for the cells that are drawn: most of a long grid never is.
    if (!FScaled || FScaled->size() != fit) {
        FScaled = std::make_unique<QPixmap>(QPixmap::fromImage(FThumb.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        FScaled->setDevicePixelRatio(ARatio);
    }
    return *FScaled;
}

// ---- search --------------------------------------------------------------------

int TSearchAdapter::GetCount() const
{
    // Counts over the shown libraries only, in the same order in which GetItem walks them, so the
    // indices from 0 to the count less one are the ones GetItem can answer.
    if (!FGroup)
        return 0;
    int count = 0;
    for (const TZorvUserLibAsset *lib : FGroup->ShowUserLibList())
        count += int(lib->AssetList().size());
    return count;
}

ISearchData *TSearchAdapter::GetItem(int AIndex) const
{
    if (!FGroup || AIndex < 0)
        return nullptr;
    // Treats the libraries as one long list by taking off the size of each one passed. With
    // libraries of 3 and 5 components, index 4 is not below 3, becomes 1, and gives the second
    // component of the second library. An index past the end runs out of the loop and gives null.
    for (const TZorvUserLibAsset *lib : FGroup->ShowUserLibList()) {
        const auto &coms = lib->AssetList();
        if (AIndex < coms.size())
            return coms.at(AIndex)->SearchEntry();
        AIndex -= int(coms.size());
    }
    return nullptr;
}

// ---- painting and dragging -----------------------------------------------------

/** Draws a component's cell: the card, its thumbnail fitted in, its name elided. */
class TFrame_UserLibs::TItemDelegate : public QAbstractItemDelegate
{
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        const TItemRender *item = static_cast<const TItemRender *>(AIndex.data(RenderRole).value<void *>());
        if (!item)
            return;
        const TCellParts parts = CellParts(AOption.rect);
        const bool selected = AOption.state & QStyle::State_Selected;
        const qreal ratio = APainter->device()->devicePixelRatioF();
        APainter->save();
        // The card's rectangle starts at a half pixel, and the cached picture already holds that
        // half pixel inside it. Taking 0.5 off puts the picture on whole pixels, where it is
        // copied without blurring.
        APainter->drawPixmap(parts.Card.topLeft() - QPointF(0.5, 0.5), Card(parts.Card, selected, ratio));
        const QPixmap pic = item->ScaledThumb(parts.Picture.size(), ratio);
        if (!pic.isNull()) {
            // The size is taken in logical pixels, the unit of the cell. The pixel size would put
            // the picture off centre on a scaled display.
            const QSizeF size = pic.deviceIndependentSize();
            const QPointF at = QRectF(parts.Picture).center() - QPointF(size.width() / 2, size.height() / 2);
            APainter->drawPixmap(at, pic);
        }
        // The name is left out during a rename, as the edit box stands in its place. StartRename
        // and EndRenameEdit change the flag and repaint the viewport to match.
        if (!item->IsEditing) {
            QFont f = APainter->font();
            f.setPixelSize(11);
            APainter->setFont(f);
            APainter->setPen(QColor::fromRgba(0xFF333333u));
            APainter->drawText(parts.Text, Qt::AlignCenter | Qt::TextSingleLine,
                               QFontMetrics(f).elidedText(item->Name(), Qt::ElideRight, parts.Text.width()));
        }
        APainter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &) const override
    {
        const auto *view = qobject_cast<const QListView *>(AOption.widget);
        // AdjustDrawerHeight sets a grid size from the panel's width, and that one wins. The fixed
        // size serves a view that has no grid size yet.
        return view && view->gridSize().isValid() ? view->gridSize() : QSize(120, LibItemHeight);
    }

private:
    /** The rounded card with its border, drawn once per size and state: every cell of a grid
     *  has the same, and stroking its curve per cell costs more than copying it. */
    QPixmap Card(const QRectF &ACard, bool ASelected, qreal ARatio) const
    {
        // One pixel more than the distance between the border lines, because the border covers
        // half a pixel on either side. A card of 107 x 87 needs a picture of 108 x 88.
        const QSize size(std::max(1, int(std::lround(ACard.width())) + 1), std::max(1, int(std::lround(ACard.height())) + 1));
        QPixmap &cached = FCards[ASelected ? 1 : 0];
        // The array index stands for the selected state; size and pixel ratio are compared here. A
        // resized panel or a move to a screen with another ratio therefore makes the card again at
        // its next drawing.
        if (cached.isNull() || cached.devicePixelRatio() != ARatio || cached.deviceIndependentSize().toSize() != size) {
            QPixmap made(size * ARatio);
            made.setDevicePixelRatio(ARatio);
            made.fill(Qt::transparent);
            QPainter p(&made);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath card;
            card.addRoundedRect(QRectF(0.5, 0.5, ACard.width(), ACard.height()), 5, 5);
            p.fillPath(card, QColor::fromRgba(ASelected ? 0xFFDDF3F6u : 0xFFF3F3F1u));
            p.setPen(QPen(QColor::fromRgba(ASelected ? 0xFF41C7D6u : 0xFF999999u), 1));
            p.drawPath(card);
            p.end();
            cached = made;
        }
        return cached;
    }
    // One picture for the unselected and one for the selected state. They are mutable because
    // paint is const and fills them on demand.
    mutable QPixmap FCards[2];
};

/** The dragged picture: the component's thumbnail at 50 x 50. */
class TFrame_UserLibs::TDragThumb : public IListBoxItemDragThumb
{
public:
    QImage GetDragThumb(QListWidgetItem *AItem) override
    {
        const TItemRender *item = RenderOf(AItem);
        if (!item || item->Thumb().isNull())
            return QImage();
        // Keeps the proportions, so 50 x 50 is a limit and not the result: a 200 x 100 thumbnail
        // is dragged as 50 x 25.
        return item->Thumb().scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
};

// ---- the panel -----------------------------------------------------------------

TFrame_UserLibs::TFrame_UserLibs(QWidget *AParent, TZorvUserLibManager *AManager)
    : QWidget(AParent), FSearchAdapter(std::make_unique<TSearchAdapter>()), FManager(AManager),
      FDelegate(new TItemDelegate(this)), FDragThumb(std::make_unique<TDragThumb>())
{
    setObjectName(QStringLiteral("Pnl_Libs"));
    FillLibBackground(this, PanelColor);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    // The bars come before BuildMenus, which connects to their buttons, and both come before
    // ResetString, which sets texts on the buttons and on the menu entries.
    BuildBars(lay);

    CalloutRectangle_MyComs = new QWidget(this);
    CalloutRectangle_MyComs->setObjectName(QStringLiteral("CalloutRectangle_MyComs"));
    FillLibBackground(CalloutRectangle_MyComs, PanelColor);
    auto *callout = new QVBoxLayout(CalloutRectangle_MyComs);
    callout->setContentsMargins(0, 0, 0, 0);
    ScrollBox_Coms = new QScrollArea(CalloutRectangle_MyComs);
    ScrollBox_Coms->setObjectName(QStringLiteral("ScrollBox_Coms"));
    ScrollBox_Coms->setFrameShape(QFrame::NoFrame);
    ScrollBox_Coms->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not size the strip itself: AdjustDrawerHeight works out the height from
    // titles and rows. The filter on the viewport below calls it again when the available space
    // changes.
    ScrollBox_Coms->setWidgetResizable(false);
    FillLibBackground(ScrollBox_Coms->viewport(), PanelColor);
    ScrollBox_Coms->viewport()->installEventFilter(this);
    callout->addWidget(ScrollBox_Coms);
    lay->addWidget(CalloutRectangle_MyComs, 1);

    BuildMenus();

    // The controls are built without texts and get them here. The same method runs again on a
    // language change, so a new text belongs in ResetString and not where its control is made.
    ResetString();
    FLanguageSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { ResetString(); }));
}

/** The title line, and the line of the menu, manager and sync buttons with the search box. */
void TFrame_UserLibs::BuildBars(QVBoxLayout *ALayout)
{
    QHBoxLayout *title = nullptr;
    Lay_Title = DialogRows::Line(this, title, {QMargins(6, 0, 6, 0)});
    Lay_Title->setFixedHeight(28);
    Lab_LibsTitle = new QLabel(Lay_Title);
    Lab_LibsTitle->setObjectName(QStringLiteral("Lab_LibsTitle"));
    // A palette colour rather than a style sheet: a sheet makes the label restyle itself.
    QPalette grey = Lab_LibsTitle->palette();
    grey.setColor(QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    Lab_LibsTitle->setPalette(grey);
    title->addWidget(Lab_LibsTitle);
    ALayout->addWidget(Lay_Title);

    QHBoxLayout *edit = nullptr;
    Lay_Edit = DialogRows::Line(this, edit, {QMargins(6, 0, 6, 6), 4});
    QHBoxLayout *buttons = nullptr;
    Lay_Manager = DialogRows::Line(Lay_Edit, buttons, {QMargins(), 0});
    auto button = [this, buttons](const char *AName, const QString &APicture) {
        auto *b = new TVaskSpeedButton(Lay_Manager);
        b->setObjectName(QLatin1String(AName));
        b->setFixedSize(24, 22);
        b->SetBorderVisible(false);
        b->SetBitmapSize(16);
        b->SetHoverAlpha(0.1f);
        b->SetCanChecked(false);
        if (!APicture.isEmpty())
            b->SetBitmap(ResourceManager().GetPicRes(APicture));
        buttons->addWidget(b);
        return b;
    };
    Btn_Menu = button("Btn_Menu", QStringLiteral("IconLibMenu"));
    Btn_Manager = button("Btn_Manager", QStringLiteral("UserLibManager"));
    Btn_Sync = button("Btn_Sync", QStringLiteral("IconLibSync"));
    connect(Btn_Sync, &TVaskSpeedButton::clicked, this, [this] { Btn_SyncClick(); });
    edit->addWidget(Lay_Manager);
    Edt_SearchComs = new TVaskSearchEdit(Lay_Edit);
    Edt_SearchComs->setObjectName(QStringLiteral("Edt_SearchComs"));
    Edt_SearchComs->setFixedHeight(22);
    Edt_SearchComs->SetDropItemHeight(30);
    Edt_SearchComs->SetDropDownCount(10);
    Edt_SearchComs->SetDropBackgoundColor(0xFFF0F0F0u);
    Edt_SearchComs->SetDropBorderColor(0xFFF0F0F0u);
    Edt_SearchComs->SetDropNavigationBarHeight(50);
    // The search box gets a plain pointer while the panel keeps the adapter. The destructor takes
    // it out of the box again before the adapter is freed.
    Edt_SearchComs->SetAdapter(FSearchAdapter.get());
    // A result of another kind, or an entry without a component, is ignored. A real hit is
    // reported to the manager's listeners; the grid's selection does not change.
    Edt_SearchComs->OnSearchResult = [this](ISearchData *AData) {
        auto *entry = dynamic_cast<TSearchEntry *>(AData);
        if (entry && entry->GetCom())
            FManager->Event()->DispatchSearchEvent(entry->GetCom());
    };
    edit->addWidget(Edt_SearchComs, 1);
    ALayout->addWidget(Lay_Edit);
}

/** The panel's menu and the menu of one library, with what their entries do. */
void TFrame_UserLibs::BuildMenus()
{
    Pop_UserLib = new QMenu(this);
    Pop_UserLib->setObjectName(QStringLiteral("Pop_UserLib"));
    // Entries start with an empty text, since ResetString names them, and keep an object name that
    // does not depend on the language.
    auto entry = [](QMenu *AMenu, const char *AName) {
        QAction *a = AMenu->addAction(QString());
        a->setObjectName(QLatin1String(AName));
        return a;
    };
    MenuItem_Create = entry(Pop_UserLib, "MenuItem_Create");
    MenuItem_Download = entry(Pop_UserLib, "MenuItem_Download");
    MenuItem_Import = entry(Pop_UserLib, "MenuItem_Import");
    MenuItem_Sp_ImportImages = Pop_UserLib->addSeparator();
    MenuItem_Sp_ImportImages->setObjectName(QStringLiteral("MenuItem_Sp_ImportImages"));
    MenuItem_ImportImages = entry(Pop_UserLib, "MenuItem_ImportImages");
    MenuItem_Edit = entry(Pop_UserLib, "MenuItem_Edit");
    MenuItem_DisplayLib = entry(Pop_UserLib, "MenuItem_DisplayLib");
    MenuItem_DisplayLib->setCheckable(true);
    // This menu opens from the menu button and from a drawer's title, so its entries are set when
    // it is about to show, which covers both ways. The component menu has one way in, and
    // ListContextMenu updates it there.
    connect(Pop_UserLib, &QMenu::aboutToShow, this, [this] { UpdateLibMenu(); });
    connect(MenuItem_Create, &QAction::triggered, this, [this] { MenuItem_CreateClick(); });
    connect(MenuItem_Import, &QAction::triggered, this, [this] { MenuItem_ImportClick(); });
    connect(MenuItem_ImportImages, &QAction::triggered, this, [this] { MenuItem_ImportImagesClick(); });
    connect(MenuItem_Edit, &QAction::triggered, this, [this] { MenuItem_EditClick(); });
    connect(MenuItem_DisplayLib, &QAction::triggered, this, [this] { MenuItem_DisplayLibClick(); });

    Pop_MyLib = new QMenu(this);
    Pop_MyLib->setObjectName(QStringLiteral("Pop_MyLib"));
    MenuItem_Rename = entry(Pop_MyLib, "MenuItem_Rename");
    MenuItem_Delete = entry(Pop_MyLib, "MenuItem_Delete");
    MenuItem_ImportPictures = entry(Pop_MyLib, "MenuItem_ImportPictures");
    connect(MenuItem_Rename, &QAction::triggered, this, [this] { MenuItem_RenameClick(); });
    connect(MenuItem_Delete, &QAction::triggered, this, [this] { MenuItem_DeleteClick(); });
    // Shares its handler with the panel menu's import entry. Both work on the library of the open
    // drawer.
    connect(MenuItem_ImportPictures, &QAction::triggered, this, [this] { MenuItem_ImportImagesClick(); });

    connect(Btn_Manager, &TVaskSpeedButton::clicked, this, [this] { ShowUserLibManagerDlg(window(), FManager); });
    connect(MenuItem_Download, &QAction::triggered, this, [this] { ShowPublicLibManagerDlg(window(), FManager); });
    connect(Btn_Menu, &TVaskSpeedButton::clicked, this, [this] {
        QPointer<TFrame_UserLibs> self(this);
        // The menu opens from a timer, once the click has been handled to its end, with its corner
        // at the button's lower left. If the panel goes within the 10 milliseconds, nothing opens.
        QTimer::singleShot(10, this, [self] {
            if (self)
                self->Pop_UserLib->popup(self->Btn_Menu->mapToGlobal(QPoint(0, self->Btn_Menu->height())));
        });
    });
}

TFrame_UserLibs::~TFrame_UserLibs()
{
    // The alert is a child of the window, not of the panel, so the panel has to delete it.
    // Deleting is harmless when there is none.
    delete FFullScreenAlert.data();
    // The grids are child widgets and are deleted only by the base destructor, when FGrids no
    // longer exists. Their events must have stopped coming here by then.
    for (auto it = FGrids.cbegin(); it != FGrids.cend(); ++it)
        it.key()->removeEventFilter(this);
    FGrids.clear();
    // The box outlives FSearchAdapter for the same reason, as members are destroyed before child
    // widgets, so it must not keep the pointer or the handler that captures this panel.
    Edt_SearchComs->SetAdapter(nullptr);
    Edt_SearchComs->OnSearchResult = nullptr;
    // The manager's display is dropped only while it is still this panel. Another panel that has
    // taken its place stays registered.
    if (FManager && FManager->Display() == this)
        FManager->DropDisplay();
}

TUserLibInfoDialog TFrame_UserLibs::SetLibInfoDialog(TUserLibInfoDialog ADialog)
{
    // Returns the former dialog so that a caller can put it back later. Passing an empty function
    // brings back the built-in dialog.
    TUserLibInfoDialog old = std::move(InstalledLibInfoDialog());
    InstalledLibInfoDialog() = std::move(ADialog);
    return old;
}

void TFrame_UserLibs::ResetString()
{
    Lab_LibsTitle->setText(MessageTable[msgUserLibMyLibs]);
    Edt_SearchComs->SetPromptText(MessageTable[msgSearch]);
    Edt_SearchComs->SetNothingFoundText(MessageTable[msgSearchNothingFound]);
    Btn_Manager->setToolTip(MessageTable[msgUserLibManageUserLibs]);
    Btn_Sync->setToolTip(MessageTable[msgUserLibSync]);
    const QString more = QStringLiteral("...");
    MenuItem_Create->setText(MessageTable[msgUserLibCreateLib] + more);
    MenuItem_Download->setText(MessageTable[msgUserLibDownloadPublicLibs] + more);
    MenuItem_Import->setText(MessageTable[msgUserLibImportLib] + more);
    MenuItem_ImportImages->setText(MessageTable[msgUserLibImportPictures] + more);
    MenuItem_Edit->setText(MessageTable[msgUserLibEditUserLib]);
    MenuItem_DisplayLib->setText(MessageTable[msgUserLibShowUserLib]);
    MenuItem_Rename->setText(MessageTable[msgUserLibComRename]);
    MenuItem_Delete->setText(MessageTable[msgUserLibComRemove]);
    MenuItem_ImportPictures->setText(MessageTable[msgUserLibImportPictures] + more);
}

void TFrame_UserLibs::SetUserLibGroup(TZorvUserLibGroup *AGroup)
{
    // Gives panel and search the same group but rebuilds nothing. The drawers follow with the next
    // BuildLibrary; a panel without drawers counts as stale, so its first showEvent does it.
    FUserLibGroup = AGroup;
    FSearchAdapter->SetGroup(AGroup);
}

void TFrame_UserLibs::SetSearchFocus()
{
    Edt_SearchComs->setFocus(Qt::OtherFocusReason);
}

// Only looks: the answer is null for a drawer whose grid has not been made yet. GridOf is the
// method that makes one.
TVaskListBox *TFrame_UserLibs::ListBoxAt(int AIndex) const
{
    return FUserLibDrawer ? qobject_cast<TVaskListBox *>(FUserLibDrawer->Content(AIndex)) : nullptr;
}

TVaskListBox *TFrame_UserLibs::NewListBox(TZorvUserLibAsset *ALib)
{
    auto *list = new TVaskListBox;
    list->setObjectName(QStringLiteral("Lst_UserLibComs"));
    list->setProperty("StyleLookup", QStringLiteral("listboxInvertstyle"));
    list->setProperty("TagString", QString::fromLatin1(AutoDragTag));
    // The way back from a grid to its library: LibOf reads this ID and looks it up in the group,
    // so the grid holds no library pointer that could go stale.
    list->setProperty("LibGuid", ALib->Info().ID);
    list->UseDragGrid(QAbstractItemView::ExtendedSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid is made as tall as its rows and the scroll box around the strip does the scrolling.
    // A bar of its own would scroll inside the scrolled area.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::StrongFocus);
    // One delegate serves all the grids. A view does not take ownership of its delegate, so
    // deleting a grid leaves it in place for the others.
    list->setItemDelegate(FDelegate);
    list->setProperty("Columns", 3);
    list->SetDragThumbType(TbLeftTop);
    list->SetThumbSize(QSize(50, 50));
    list->RegisterItemDragThumb(FDragThumb.get());
    FillLibBackground(list, PanelColor);
    list->viewport()->setAutoFillBackground(false);
    // Keys arrive at the list and mouse events at its viewport, so both are watched, and both map
    // to the list in FGrids. eventFilter tells them apart by comparing with the viewport.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    FGrids.insert(list, list);
    FGrids.insert(list->viewport(), list);
    return list;
}

void TFrame_UserLibs::CreateDrawers(const QString &AShowLibGuid)
{
    // The edit box is a child of an old grid's viewport and FRenameItem belongs to that grid, so
    // the rename ends while both still exist. The pointers into the old grids are cleared before
    // these are deleted.
    if (FRenameEdit)
        EndRenameEdit();
    FCurrentListBox = nullptr;
    FRenameItem = nullptr;
    // The old grids stop reporting before they go: a widget being destroyed still sends events.
    for (auto it = FGrids.cbegin(); it != FGrids.cend(); ++it)
        it.key()->removeEventFilter(this);
    FGrids.clear();
    // takeWidget hands the strip back to the caller, so it is deleted here, together with its
    // grids and their items.
    if (QWidget *old = ScrollBox_Coms->takeWidget())
        delete old;
    FUserLibDrawer = new TZorvDrawerStrip;
    FUserLibDrawer->setObjectName(QStringLiteral("FUserLibDrawer"));
    FillLibBackground(FUserLibDrawer, PanelColor);
    FUserLibDrawer->SetTitleHeight(TitleHeight);
    FUserLibDrawer->SetLineColor(0xFFB9B9B9u);
    FUserLibDrawer->resize(ScrollBox_Coms->viewport()->width(), ScrollBox_Coms->viewport()->height());
    FUserLibDrawer->OnItemOpened = [this](int) { OnMyLibsOpenItemChanged(); };
    FUserLibDrawer->OnTitleMenu = [this](int, QPoint AGlobal) { Pop_UserLib->popup(AGlobal); };
    const QList<TZorvUserLibAsset *> libs = FUserLibGroup ? FUserLibGroup->ShowUserLibList() : QList<TZorvUserLibAsset *>();
    for (int i = 0; i < libs.size(); ++i) {
        TZorvUserLibAsset *lib = libs.at(i);
        // The library's ID goes along as the drawer's tag. GridOf, OpenedLib and DrawersMatch rely
        // on it to know which library a drawer stands for.
        FUserLibDrawer->AddItem(lib->Info().Name, lib->Info().ID);
        // Stored before the option is read below, so the library asked for is the one that opens.
        // An ID that is not among the shown libraries leaves the former index in force.
        if (lib->Info().ID == AShowLibGuid)
            SetOpenedIndexOption(i);
    }
    ScrollBox_Coms->setWidget(FUserLibDrawer);
    FUserLibDrawer->show();
    if (libs.isEmpty())
        return;
    const int index = OpenedIndexOption();
    // A stored index past the drawers (libraries hidden since) opens none.
    const bool open = AShowLibGuid.isEmpty() ? index >= 0 && index < libs.size() : index < libs.size();
    // A grid is made only for the drawer that opens and is still empty here; filling is left to
    // BuildLibrary. With index 4 stored and three libraries shown, all drawers stay closed and
    // there is no current grid.
    FUserLibDrawer->SetOpenItemIndex(open ? index : -1);
    FCurrentListBox = open ? GridOf(index) : nullptr;
}

// Makes a drawer's grid on first need and returns the same one afterwards. Null means an index
// outside the strip or a library that has left the group. A new grid has no Filled property, which
// reads as false.
TVaskListBox *TFrame_UserLibs::GridOf(int AIndex)
{
    if (!FUserLibDrawer || AIndex < 0 || AIndex >= FUserLibDrawer->Count())
        return nullptr;
    if (TVaskListBox *list = ListBoxAt(AIndex))
        return list;
    TZorvUserLibAsset *lib = FUserLibGroup ? FUserLibGroup->FindLib(FUserLibDrawer->Tag(AIndex)) : nullptr;
    if (!lib)
        return nullptr;
    TVaskListBox *list = NewListBox(lib);
    FUserLibDrawer->SetContent(AIndex, list);
    return list;
}

void TFrame_UserLibs::FillGrid(TVaskListBox *AList, TZorvUserLibAsset *ALib)
{
    // Repainting is off while the cells change, so the grid goes from the old content to the new
    // in one step.
    AList->setUpdatesEnabled(false);
    QList<QListWidgetItem *> items;
    items.reserve(ALib->AssetList().size());
    const QString folder = ALib->GetPath();
    for (TZorvUserLibComAsset *com : ALib->AssetList()) {
        auto *item = new TItemRender(com, folder);
        // The handlers capture the panel. That holds because the items live in grids that are
        // children of the panel and do not outlast it.
        item->FOnRename = [this](TZorvUserLibComAsset *ACom, const QString &AName) { RenameComAsset(ACom, AName); };
        item->FOnDelete = [this](TZorvUserLibComAsset *ACom, bool ARebuild) { DeleteComAsset(ACom, ARebuild); };
        items << item;
    }
    AList->ReplaceItems(items);
    // Set for an empty library too, so its drawer is not filled again at each opening. It is the
    // flag that tells an empty library from a grid that was emptied because its drawer closed.
    AList->setProperty("Filled", true);
    AList->setUpdatesEnabled(true);
}

// Brings the panel in line with the group. Pass true when titles may have changed, as the check
// for changed drawers compares IDs only. A non-empty AShowLibGuid also opens that library's
// drawer; with an empty one the open drawer or the stored index decides.
void TFrame_UserLibs::BuildLibrary(bool AIsRefreshDrawerInfo, const QString &AShowLibGuid)
{
    const QList<TZorvUserLibAsset *> libs = FUserLibGroup ? FUserLibGroup->ShowUserLibList() : QList<TZorvUserLibAsset *>();
    if (!FUserLibDrawer)
        CreateDrawers(AShowLibGuid);
    else if (AIsRefreshDrawerInfo || !DrawersMatch())
        CreateDrawers(AShowLibGuid);
    ++FBuildCount;
    // The items are about to be replaced, so an open rename ends first, while its item can still
    // be reached. The pointer is cleared right after.
    if (FRenameEdit)
        EndRenameEdit();
    FRenameItem = nullptr;
    ScrollBox_Coms->setUpdatesEnabled(false);
    for (int i = 0; i < libs.size() && i < FUserLibDrawer->Count(); ++i) {
        TZorvUserLibAsset *lib = libs.at(i);
        // Needed when the strip was kept: CreateDrawers did not run, so the requested drawer has
        // still to be opened here, and strip, stored index and current grid are set together.
        if (lib->Info().ID == AShowLibGuid && FUserLibDrawer->OpenItemIndex() != i) {
            FUserLibDrawer->SetOpenItemIndex(i);
            SetOpenedIndexOption(i);
            FCurrentListBox = GridOf(i);
        }
        // Only the open grid is filled; a closed one empties and fills again when it opens.
        if (FUserLibDrawer->OpenItemIndex() == i) {
            if (TVaskListBox *list = GridOf(i))
                FillGrid(list, lib);
        } else if (TVaskListBox *list = ListBoxAt(i)) {
            // Done only where a grid exists, so a drawer that was never opened gets none. Clearing
            // Filled makes OnMyLibsOpenItemChanged fill the grid afresh, with the components as
            // they are then.
            list->clear();
            list->setProperty("Filled", false);
        }
    }
    ScrollBox_Coms->setUpdatesEnabled(true);
    // Comes after the filling, because the height follows from the number of cells in the open
    // grid.
    AdjustDrawerHeight();
    if (FManager)
        FManager->SetIsNeedBuildLibrary(false);
}

QLineEdit *TFrame_UserLibs::RenameEdit() const
{
    return FRenameEdit.data();
}

int TFrame_UserLibs::ContentHeight() const
{
    return FUserLibDrawer ? FUserLibDrawer->property("ContentHeight").toInt() : 0;
}

// True when the strip has the shown libraries' IDs in the same order. A renamed library still
// matches, which is why an edit asks for new drawers itself.
bool TFrame_UserLibs::DrawersMatch() const
{
    const QList<TZorvUserLibAsset *> libs = FUserLibGroup ? FUserLibGroup->ShowUserLibList() : QList<TZorvUserLibAsset *>();
    if (!FUserLibDrawer || FUserLibDrawer->Count() != libs.size())
        return false;
    for (int i = 0; i < libs.size(); ++i)
        if (FUserLibDrawer->Tag(i) != libs.at(i)->Info().ID)
            return false;
    return true;
}

bool TFrame_UserLibs::IsStale() const
{
    if (!DrawersMatch())
        return true;
    const QList<TZorvUserLibAsset *> &libs = FUserLibGroup->ShowUserLibList();
    for (int i = 0; i < libs.size(); ++i) {
        const TVaskListBox *list = ListBoxAt(i);
        // Only filled grids are compared. A closed and emptied grid has a count of 0 that says
        // nothing about its library.
        if (list && list->property("Filled").toBool() && list->count() != libs.at(i)->AssetList().size())
            return true;
    }
    return false;
}

void TFrame_UserLibs::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    // The account may have changed while the tab was hidden.
    if (IsStale())
        BuildLibrary(true, QString());
}

// Sizes the strip from the open grid and the titles. With a viewport 361 wide, 3 columns and 7
// components, a cell is 120 wide and 3 rows make 300. Four titles of 25 add 100. A box 350 high is
// too small, so the strip becomes 410 with its margin of 10; a box 600 high is simply filled.
void TFrame_UserLibs::AdjustDrawerHeight()
{
    if (!FUserLibDrawer)
        return;
    // Without drawers the group still covers the box: it carries the panel's colour.
    if (FUserLibDrawer->Count() == 0) {
        FUserLibDrawer->resize(ScrollBox_Coms->viewport()->size());
        return;
    }
    const int width = ScrollBox_Coms->viewport()->width();
    int content = 0;
    if (FUserLibDrawer->OpenItemIndex() >= 0 && FCurrentListBox) {
        const int columns = ColumnsFor(ScrollBox_Coms->width());
        if (FCurrentListBox->property("Columns").toInt() != columns)
            FCurrentListBox->setProperty("Columns", columns);
        // One pixel is kept back, so the columns together are narrower than the viewport and none
        // wraps to the next row.
        FCurrentListBox->setGridSize(QSize(std::max(1, (width - 1) / columns), LibItemHeight));
        const int count = FCurrentListBox->count();
        content = count == 0 ? EmptyContentHeight
                             : int(std::trunc(std::ceil(double(count) / columns) * LibItemHeight));
    }
    FUserLibDrawer->setProperty("ContentHeight", content);
    const int titles = FUserLibDrawer->TitleHeight() * FUserLibDrawer->Count();
    const int box = ScrollBox_Coms->viewport()->height();
    const int height = box < content + titles ? content + titles + 10 : box;
    // A strip taller than the box brings up the scroll bar, which narrows the viewport and leads
    // back here through the resize event. Skipping an unchanged size lets that come to rest.
    if (FUserLibDrawer->size() != QSize(width, height))
        FUserLibDrawer->resize(width, height);
}

void TFrame_UserLibs::OnMyLibsOpenItemChanged()
{
    // The selection goes in all the grids, so the commands for selected components cannot act on
    // cells in a closed drawer.
    ClearSelections(nullptr);
    const int index = FUserLibDrawer ? FUserLibDrawer->OpenItemIndex() : -1;
    SetOpenedIndexOption(index);
    FCurrentListBox = index >= 0 ? GridOf(index) : nullptr;
    TZorvUserLibAsset *lib = LibOf(FCurrentListBox);
    if (FCurrentListBox && lib && !FCurrentListBox->property("Filled").toBool())
        FillGrid(FCurrentListBox, lib);
    // The library just opened becomes the one stored for adding components, but only if it may be
    // changed. Opening a read-only one leaves the former choice.
    if (lib && lib->CheckPermission())
        if (TAppOption *o = GetAppOption())
            o->UserLibAddComLibGuid = lib->Info().ID;
    // Comes after the filling: the height is worked out from the grid's current count.
    AdjustDrawerHeight();
}

// Keeps the selection within one grid. ListMouseDown spares the grid that was pressed; null clears
// them all.
void TFrame_UserLibs::ClearSelections(TVaskListBox *AExcept)
{
    if (!FUserLibDrawer)
        return;
    for (int i = 0; i < FUserLibDrawer->Count(); ++i)
        if (TVaskListBox *list = ListBoxAt(i); list && list != AExcept)
            list->clearSelection();
}

TVaskListBox *TFrame_UserLibs::ListOf(QObject *AWatched) const
{
    // By address only: the watched object may be half destroyed.
    return FGrids.value(AWatched, nullptr);
}

TItemRender *TFrame_UserLibs::ItemAt(TVaskListBox *AList, QPoint APoint) const
{
    return AList ? RenderOf(AList->itemAt(APoint)) : nullptr;
}

TZorvUserLibComAsset *TFrame_UserLibs::ComAt(TVaskListBox *AList, QPoint APoint) const
{
    TItemRender *item = ItemAt(AList, APoint);
    return item ? item->ComAsset(FUserLibGroup) : nullptr;
}

TZorvUserLibAsset *TFrame_UserLibs::LibOf(TVaskListBox *AList) const
{
    return AList && FUserLibGroup ? FUserLibGroup->FindLib(AList->property("LibGuid").toString()) : nullptr;
}

TZorvUserLibAsset *TFrame_UserLibs::OpenedLib() const
{
    const int index = FUserLibDrawer ? FUserLibDrawer->OpenItemIndex() : -1;
    if (index < 0 || !FUserLibGroup)
        return nullptr;
    // Goes by the drawer's own tag, so it still names the right library if the list has changed
    // order since the strip was made.
    return FUserLibGroup->FindLib(FUserLibDrawer->Tag(index));
}

// Takes events from three sources: the scroll box's viewport, the rename box and the grids. True
// is returned only for keys handled here and for the context menu, which then go no further. Mouse
// events are watched and passed on, so the list does its own selecting and dragging.
bool TFrame_UserLibs::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == ScrollBox_Coms->viewport()) {
        if (AEvent->type() == QEvent::Resize)
            AdjustDrawerHeight();
        return QWidget::eventFilter(AWatched, AEvent);
    }
    if (FRenameEdit && AWatched == FRenameEdit.data()) {
        if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(AEvent)->key();
            // These keys end the rename and are kept from the line edit, which is on its way out
            // by then. Losing the focus is passed on, as the line edit handles that itself.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                RenameKey(key);
                return true;
            }
        } else if (AEvent->type() == QEvent::FocusOut) {
            RenameLeft();
        }
        return QWidget::eventFilter(AWatched, AEvent);
    }
    TVaskListBox *list = ListOf(AWatched);
    if (!list)
        return QWidget::eventFilter(AWatched, AEvent);
    const bool onViewport = AWatched == list->viewport();
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
        if (onViewport && static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton)
            ListMouseDown(list, static_cast<QMouseEvent *>(AEvent)->position().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        if (onViewport && static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton)
            ListMouseUp(list, static_cast<QMouseEvent *>(AEvent)->position().toPoint());
        break;
    case QEvent::MouseButtonDblClick:
        if (onViewport && static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton)
            ListDblClick(list, static_cast<QMouseEvent *>(AEvent)->position().toPoint());
        break;
    case QEvent::ContextMenu:
        if (onViewport) {
            auto *e = static_cast<QContextMenuEvent *>(AEvent);
            ListContextMenu(list, e->pos(), e->globalPos());
            return true;
        }
        break;
    case QEvent::KeyRelease:
        // Acts on the release and skips the releases that auto-repeat sends, so holding Delete
        // down removes components once.
        if (!onViewport && !static_cast<QKeyEvent *>(AEvent)->isAutoRepeat()
            && ListKeyUp(list, static_cast<QKeyEvent *>(AEvent)->key()))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrame_UserLibs::ListMouseDown(TVaskListBox *AList, QPoint APoint)
{
    ClearSelections(AList);
    // Left and top as far as right and bottom: 4 pixels either way is still a click.
    FListBoxMouseDownPosRange = QRect(APoint - QPoint(4, 4), QSize(9, 9));
    // The press is reported on an empty spot too, with a null component, so listeners have to
    // allow for it.
    FManager->Event()->DispatchStartDragEvent(AList, ComAt(AList, APoint));
}

void TFrame_UserLibs::ListMouseUp(TVaskListBox *AList, QPoint APoint)
{
    // A release outside the small square counts as a drag and is reported with a null component.
    // After a press at 50,50 a release from 46 to 54 on both axes is a click and names the
    // component under it.
    TZorvUserLibComAsset *com = FListBoxMouseDownPosRange.contains(APoint) ? ComAt(AList, APoint) : nullptr;
    FManager->Event()->DispatchEndDragEvent(AList, com);
}

void TFrame_UserLibs::ListDblClick(TVaskListBox *AList, QPoint APoint)
{
    if (TZorvUserLibComAsset *com = ComAt(AList, APoint))
        FManager->Event()->DispatchDbClickEvent(com);
}

// Returns whether the key was used. Only F2 and Delete count, and only in a library that may be
// changed. With several cells selected Delete removes them all, and F2 is swallowed without
// effect, since a rename needs a single cell. With none selected the key goes on to the list.
bool TFrame_UserLibs::ListKeyUp(TVaskListBox *AList, int AKey)
{
    if (AKey != Qt::Key_F2 && AKey != Qt::Key_Delete)
        return false;
    TZorvUserLibAsset *lib = LibOf(AList);
    if (!lib || !lib->CheckPermission())
        return false;
    const QList<QListWidgetItem *> selected = AList->selectedItems();
    if (selected.size() > 1) {
        if (AKey == Qt::Key_Delete)
            MenuItem_DeleteClick();
        return true;
    }
    TItemRender *item = selected.isEmpty() ? nullptr : RenderOf(selected.first());
    if (!item)
        return false;
    if (AKey == Qt::Key_Delete) {
        // The rebuild that follows frees the item and the handler it holds.
        const auto remove = item->FOnDelete;
        if (remove)
            remove(item->ComAsset(FUserLibGroup), true);
    } else {
        StartRename(AList, item);
    }
    return true;
}

void TFrame_UserLibs::ListContextMenu(TVaskListBox *AList, QPoint APoint, QPoint AGlobal)
{
    // The menu acts on what is under the pointer: an unselected item becomes the selection.
    QListWidgetItem *item = AList->itemAt(APoint);
    if (item) {
        if (!item->isSelected()) {
            AList->clearSelection();
            item->setSelected(true);
        }
        // NoUpdate moves the current item without touching the selection. Otherwise a right click
        // within several selected cells would reduce them to one, and Delete would act on that one
        // only.
        AList->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    } else {
        AList->clearSelection();
    }
    // Has to follow the selection above, because the entries are enabled by the number of selected
    // cells.
    UpdateComMenu();
    Pop_MyLib->popup(AGlobal);
}

// ---- rename --------------------------------------------------------------------

void TFrame_UserLibs::StartRename(TVaskListBox *AList, TItemRender *AItem)
{
    TZorvUserLibAsset *lib = LibOf(AList);
    if (!AList || !AItem || !lib || !lib->CheckPermission())
        return;
    // There is one edit box for the whole panel. An earlier rename is closed without taking over
    // its text.
    if (FRenameEdit)
        EndRenameEdit();
    FRenameList = AList;
    FRenameItem = AItem;
    AItem->HasExited = false;
    AItem->IsEditing = true;
    // Scrolling comes first, as the rectangle read below is in viewport coordinates and would be
    // out of date after it.
    AList->scrollToItem(AItem);
    const TCellParts parts = CellParts(AList->visualItemRect(AItem));
    FRenameEdit = new QLineEdit(AList->viewport());
    FRenameEdit->setObjectName(QStringLiteral("FEdit"));
    LimitTextLength(FRenameEdit, 50);
    FRenameEdit->setFrame(false);
    FRenameEdit->setGeometry(parts.Text);
    QFont f = FRenameEdit->font();
    f.setPixelSize(11);
    FRenameEdit->setFont(f);
    FRenameEdit->setText(AItem->Name());
    // The filter is in place before the box gets the focus, so Return, Escape and the later loss
    // of focus all reach this panel.
    FRenameEdit->installEventFilter(this);
    FRenameEdit->show();
    FRenameEdit->selectAll();
    FRenameEdit->setFocus(Qt::OtherFocusReason);
    AList->viewport()->update();
}

void TFrame_UserLibs::EndRenameEdit()
{
    if (FRenameItem)
        FRenameItem->IsEditing = false;
    if (FRenameList)
        FRenameList->viewport()->update();
    // The member is cleared and the filter removed before hiding, because hiding takes the focus
    // away and would otherwise lead back into RenameLeft. deleteLater is used since this can run
    // within one of the box's own events.
    if (QLineEdit *edit = FRenameEdit.data()) {
        FRenameEdit = nullptr;
        edit->removeEventFilter(this);
        edit->hide();
        edit->deleteLater();
    }
    // The grid gets the focus back only if no widget of the application has it. A user who clicked
    // elsewhere keeps the focus there.
    if (FRenameList && QApplication::focusWidget() == nullptr)
        FRenameList->setFocus(Qt::OtherFocusReason);
}

void TFrame_UserLibs::RenameKey(int AKey)
{
    TItemRender *item = FRenameItem;
    if (!item || !FRenameEdit)
        return;
    // Set before the box is closed, so that a loss of focus on the way is not taken as a second
    // end of the same rename.
    item->HasExited = true;
    const QString text = FRenameEdit->text().trimmed();
    // Escape, an empty text and an unchanged name all end the rename without effect. Spaces at the
    // ends do not count: typing the old name with a space after it changes nothing.
    const bool changed = AKey != Qt::Key_Escape && !text.isEmpty() && text != item->Name();
    // IDs, text and handler are copied, because the timer below runs when the item may be gone. It
    // looks the component up again and does nothing if it was removed in the meantime.
    const QString libID = item->LibID();
    const QString comID = item->ComID();
    auto rename = item->FOnRename;
    EndRenameEdit();
    FRenameItem = nullptr;
    if (!changed || !rename)
        return;
    // The edit box goes first; the rebuild that follows the rename frees the item.
    QPointer<TFrame_UserLibs> self(this);
    QTimer::singleShot(10, this, [self, libID, comID, text, rename] {
        TZorvUserLibAsset *lib = self && self->FUserLibGroup ? self->FUserLibGroup->FindLib(libID) : nullptr;
        if (TZorvUserLibComAsset *com = lib ? lib->FindComAsset(comID) : nullptr)
            rename(com, text);
    });
}

void TFrame_UserLibs::RenameLeft()
{
    TItemRender *item = FRenameItem;
    if (!item || !FRenameEdit || item->HasExited)
        return;
    // Leaving the box accepts the text just as Return does. The item can still be used after the
    // call, since the rename and its rebuild only run from the timer.
    RenameKey(Qt::Key_Return);
    item->HasExited = false;
}

void TFrame_UserLibs::RenameComAsset(TZorvUserLibComAsset *ACom, const QString &ANewName)
{
    TZorvUserLibAsset *lib = ACom ? ACom->Lib() : nullptr;
    // Checked again here, as the call comes from a timer and the permission was last looked at
    // when the edit box opened.
    if (!lib || !lib->CheckPermission())
        return;
    lib->Rename(ACom, ANewName);
    BuildLibrary(false, QString());
}

void TFrame_UserLibs::DeleteComAsset(TZorvUserLibComAsset *ACom, bool ARebuild)
{
    TZorvUserLibAsset *lib = ACom ? ACom->Lib() : nullptr;
    if (!lib || !lib->CheckPermission())
        return;
    // ACom is not used after this. With ARebuild false the grid still shows the old cells, and the
    // caller has to rebuild when its last removal is done.
    lib->Remove(ACom);
    if (ARebuild)
        BuildLibrary(false, QString());
}

// ---- menus ---------------------------------------------------------------------

void TFrame_UserLibs::UpdateLibMenu()
{
    const QList<QAction *> all = {MenuItem_Create,       MenuItem_Download, MenuItem_Import,
                                  MenuItem_ImportImages, MenuItem_Edit,     MenuItem_DisplayLib};
    // Before the first build there is no strip to work on, so even creating and importing are
    // disabled.
    if (!FUserLibDrawer) {
        for (QAction *a : all)
            a->setEnabled(false);
        return;
    }
    for (QAction *a : {MenuItem_Create, MenuItem_Download, MenuItem_Import})
        a->setEnabled(true);
    const bool open = FUserLibDrawer->OpenItemIndex() >= 0;
    for (QAction *a : {MenuItem_ImportImages, MenuItem_Edit, MenuItem_DisplayLib})
        a->setEnabled(open);
    MenuItem_DisplayLib->setChecked(open);
    if (!open)
        return;
    // The stored index is kept level with the open drawer by OnMyLibsOpenItemChanged and
    // BuildLibrary. If it leads to no library, for instance because there is no options object,
    // the entries for a single library are disabled again.
    const int index = OpenedIndexOption();
    const QList<TZorvUserLibAsset *> libs = FUserLibGroup ? FUserLibGroup->ShowUserLibList() : QList<TZorvUserLibAsset *>();
    TZorvUserLibAsset *lib = index >= 0 && index < libs.size() ? libs.at(index) : nullptr;
    if (!lib) {
        for (QAction *a : {MenuItem_ImportImages, MenuItem_Edit, MenuItem_DisplayLib})
            a->setEnabled(false);
        return;
    }
    MenuItem_ImportImages->setEnabled(lib->CheckPermission());
    MenuItem_Edit->setEnabled(lib->CheckPermission());
    MenuItem_DisplayLib->setChecked(lib->Info().IsShow);
}

void TFrame_UserLibs::UpdateComMenu()
{
    const int index = OpenedIndexOption();
    const QList<TZorvUserLibAsset *> libs = FUserLibGroup ? FUserLibGroup->ShowUserLibList() : QList<TZorvUserLibAsset *>();
    TZorvUserLibAsset *lib = index >= 0 && index < libs.size() ? libs.at(index) : nullptr;
    if (!FCurrentListBox || !lib || !lib->CheckPermission()) {
        for (QAction *a : {MenuItem_Rename, MenuItem_Delete, MenuItem_ImportPictures})
            a->setEnabled(false);
        return;
    }
    // Importing needs only a library that may be changed, renaming exactly one selected cell, and
    // deleting at least one.
    const auto selected = FCurrentListBox->selectedItems().size();
    MenuItem_ImportPictures->setEnabled(true);
    MenuItem_Rename->setEnabled(selected == 1);
    MenuItem_Delete->setEnabled(selected >= 1);
}

void TFrame_UserLibs::MenuItem_CreateClick()
{
    if (!FManager->CheckUserLibsAvailable()) {
        TAlert::Ok(MessageTable[msgUserLibLoadErrorHint], MessageTable[msgPrompt]);
        return;
    }
    if (FIsShowAddLibDlg || !FUserLibGroup)
        return;
    // The dialog runs its own event loop, during which this handler can be triggered again. The
    // flag lets that second call return at once.
    FIsShowAddLibDlg = true;
    TUserLibInfoAnswer answer;
    const bool ok = AskLibInfo(window(), nullptr, answer);
    FIsShowAddLibDlg = false;
    if (!ok)
        return;
    const QString id = FUserLibGroup->Add(TZorvUserLibEntry{answer.Name.trimmed(), answer.Description, answer.ThumbFile});
    // Success is judged by finding the returned ID in the group. The rebuild then opens the new
    // library's drawer.
    if (FUserLibGroup->FindLib(id))
        BuildLibrary(true, id);
    else
        ShowToast(MessageTable[msgUserLibCreateLibFailedHint]);
}

void TFrame_UserLibs::MenuItem_ImportClick()
{
    // Null means that nothing was imported; no message is shown from here in that case.
    if (TZorvUserLibAsset *lib = FManager->ImportLib()) {
        BuildLibrary(true, lib->Info().ID);
        ShowToast(MessageTable[msgUserLibImportLibCompletedHint]);
    }
}

void TFrame_UserLibs::MenuItem_ImportImagesClick()
{
    if (TZorvUserLibAsset *lib = OpenedLib())
        FManager->Event()->DispatchImportImageToLibEvent(lib);
}

void TFrame_UserLibs::MenuItem_EditClick()
{
    TZorvUserLibAsset *lib = OpenedLib();
    if (!lib || !lib->CheckPermission() || FIsShowEditDlg)
        return;
    FIsShowEditDlg = true;
    TUserLibInfoAnswer answer;
    const bool ok = AskLibInfo(window(), lib, answer);
    FIsShowEditDlg = false;
    const QString id = lib->Info().ID;
    if (!ok || !FUserLibGroup->EditLibInfo(id, answer.Name.trimmed(), answer.ThumbChanged, answer.Description))
        return;
    // The picture is written after the other data has been accepted. If the writing fails, that is
    // logged and the new name and description stay.
    if (answer.ThumbChanged && !answer.Thumb.isNull() && !answer.Thumb.save(lib->ThumbFile(), "PNG"))
        WriteLog(QStringLiteral("The library thumbnail could not be written: ") + lib->ThumbFile());
    // Only a shown library has a drawer. New drawers are asked for because the title may have
    // changed while the ID did not.
    if (lib->Info().IsShow)
        BuildLibrary(true, id);
}

void TFrame_UserLibs::MenuItem_DisplayLibClick()
{
    TZorvUserLibAsset *lib = OpenedLib();
    if (!lib || !FUserLibGroup)
        return;
    FUserLibGroup->ShowLib(lib->Info().ID, !lib->Info().IsShow);
    // No library is named, so the stored index decides what opens. Hiding B of A, B and C leaves
    // index 1, which now opens C. Hiding C leaves index 2 with two libraries, and no drawer opens.
    BuildLibrary(true, QString());
}

void TFrame_UserLibs::MenuItem_RenameClick()
{
    if (!FCurrentListBox)
        return;
    const QList<QListWidgetItem *> selected = FCurrentListBox->selectedItems();
    if (selected.size() == 1)
        StartRename(FCurrentListBox, RenderOf(selected.first()));
}

void TFrame_UserLibs::MenuItem_DeleteClick()
{
    TVaskListBox *list = FCurrentListBox;
    TZorvUserLibAsset *lib = LibOf(list);
    if (!list || !lib || !lib->CheckPermission())
        return;
    // The components are collected first, removed one after the other and followed by a single
    // rebuild. A rebuild after each removal would free the cells that this loop is still reading.
    QList<TZorvUserLibComAsset *> coms;
    for (int row = list->count() - 1; row >= 0; --row)
        if (list->item(row)->isSelected())
            if (TZorvUserLibComAsset *com = RenderOf(list->item(row))->ComAsset(FUserLibGroup))
                coms << com;
    for (TZorvUserLibComAsset *com : coms)
        DeleteComAsset(com, false);
    BuildLibrary(false, QString());
}

// ---- making it ------------------------------------------------------------------

TFrame_UserLibs *CreateUserLibsFrame(QObject *AHost, TZorvUserLibGroup *AGroup, TZorvUserLibManager *AManager)
{
    // A host that is not a widget cannot hold a panel, so the answer is null.
    auto *host = qobject_cast<QWidget *>(AHost);
    if (!host)
        return nullptr;
    // One panel per host: a second creation replaces the first.
    for (TFrame_UserLibs *old : host->findChildren<TFrame_UserLibs *>(Qt::FindDirectChildrenOnly))
        delete old;
    // The panel belongs to the host as its child. Without a manager given, the application's
    // common one is used.
    auto *panel = new TFrame_UserLibs(host, AManager ? AManager : &UserLibManager());
    panel->SetUserLibGroup(AGroup);
    if (!host->layout()) {
        auto *lay = new QVBoxLayout(host);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    host->layout()->addWidget(panel);
    panel->show();
    return panel;
}

// ---- sync of every library -------------------------------------------------------

void TFrame_UserLibs::ShowSyncAlert()
{
    QWidget *main = window();
    // A running sync reuses its alert. FinishMultiSync deletes it, which makes the pointer null,
    // so the next sync makes a new one.
    if (!FFullScreenAlert) {
        FFullScreenAlert = new TFullScreenAlertWindow(main);
        FFullScreenAlert->setObjectName(QStringLiteral("UserLibSyncAlert"));
    }
    FFullScreenAlert->setGeometry(main->rect());
    FFullScreenAlert->SetPrompt(QString(), MessageTable[msgUserLibSyncHint]);
    FFullScreenAlert->show();
    FFullScreenAlert->raise();
    // Lets the alert appear before the work goes on. User input stays queued meanwhile, so no
    // click is handled in the middle of this call.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrame_UserLibs::Btn_SyncClick()
{
    // An existing alert also serves as the mark of a running sync, so a second click does nothing
    // until the first has finished.
    if (!FManager || !FManager->UserLibSync() || FFullScreenAlert)
        return;
    try {
        ShowSyncAlert();
        FManager->UserLibSync()->GetAllCloudUserLibInfo(
            this, [this](const TUserLibSyncCallBackInfo &AInfo) { StartMultiSync(AInfo); });
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TFrame_UserLibs.Btn_SyncClick: %1").arg(QString::fromUtf8(e.what())));
        // Takes the cover off the window and, with it, the mark of a running sync, so the button
        // works again after a failed start.
        delete FFullScreenAlert.data();
        ShowToast(MessageTable[msgUserLibSyncFailedHint]);
    }
}

void TFrame_UserLibs::StartMultiSync(const TUserLibSyncCallBackInfo &AInfo)
{
    // A failed query only skips this rebuild. The libraries known here are still worked through,
    // and their own results decide the message at the end.
    if (AInfo.Code == 0 && FManager->IsNeedBuildLibrary())
        BuildLibrary(true, QString());
    FSyncLibGuidList.clear();
    FSyncInfoList.clear();
    // Takes all the user's libraries, the hidden ones included. IDs are queued because a library
    // can go while others are being synced; DoMultiSync passes over those it no longer finds.
    if (TZorvUserLibGroup *group = FManager->UserLibGroup())
        for (const TZorvUserLibAsset *lib : group->UserLibList())
            FSyncLibGuidList.append(lib->Info().ID);
    DoMultiSync();
}

void TFrame_UserLibs::DoMultiSync()
{
    TZorvUserLibGroup *group = FManager->UserLibGroup();
    TZorvUserLibSync *sync = FManager->UserLibSync();
    // Library operations are not bound to the panel: one that ends after it is gone finds nobody.
    auto next = [self = QPointer<TFrame_UserLibs>(this)](const TUserLibSyncCallBackInfo &AInfo) {
        if (self)
            self->MultiSyncCallBack(AInfo);
    };
    // Passes over entries that need nothing and starts at most one operation, then returns. Its
    // callback leads back here for the next one, and an empty queue ends the chain in
    // FinishMultiSync.
    while (!FSyncLibGuidList.isEmpty()) {
        const QString guid = FSyncLibGuidList.takeFirst();
        TZorvUserLibAsset *lib = group ? group->FindLib(guid) : nullptr;
        if (!lib)
            continue;
        const TZorvUserLibInfo &info = lib->Info();
        if (!info.IsShared && info.IsPublicLib)
            continue;
        if (FFullScreenAlert)
            FFullScreenAlert->SetPrompt(info.Name, MessageTable[msgUserLibSyncHint]);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The order of the tests decides. A library not shared yet is published whatever its other
        // flags say. One that is both due for download and changed here is downloaded. One with
        // neither flag is only checked.
        if (!info.IsShared)
            sync->PublishUserLib(guid, next);
        else if (info.IsNeedDownlaod)
            sync->DownloadUserLib(guid, info.LibID, next);
        else if (info.IsMotified)
            sync->SyncUserLib(guid, next);
        else
            sync->CheckSyncInfo(guid, next);
        return;
    }
    FinishMultiSync();
}

void TFrame_UserLibs::MultiSyncCallBack(const TUserLibSyncCallBackInfo &AInfo)
{
    // A failure is recorded like a success and does not stop the chain, so one failing library
    // does not keep the others from their turn.
    FSyncInfoList.append(AInfo);
    // The next library starts once this callback has returned to the client.
    QTimer::singleShot(0, this, [this] { DoMultiSync(); });
}

void TFrame_UserLibs::FinishMultiSync()
{
    // The alert goes first, so that it does not cover the messages that follow, and the sync
    // button can be used again.
    delete FFullScreenAlert.data();
    QString failures;
    TZorvUserLibGroup *group = FManager->UserLibGroup();
    for (const TUserLibSyncCallBackInfo &info : std::as_const(FSyncInfoList)) {
        const TZorvUserLibAsset *lib = group ? group->FindLib(info.LibGuid) : nullptr;
        // Collects one line per failed library, its name followed by the server's message. A
        // result whose library is no longer in the group is left out, as there is no name to show.
        if (lib && info.Code != 0)
            failures += lib->Info().Name + QStringLiteral(": ") + info.ServerMessage + QStringLiteral("\r\n");
    }
    // Failures are shown together in a box that has to be confirmed. Otherwise a toast tells apart
    // a run that handled something from one in which the queue held nothing to sync.
    if (!failures.isEmpty())
        TAlert::Ok(failures);
    else if (!FSyncInfoList.isEmpty())
        ShowToast(MessageTable[msgUserLibSyncSucceedHint]);
    else
        ShowToast(MessageTable[msgUserLibNoSyncLibHint]);
    // One rebuild at the end covers what the single operations changed, and only if the manager
    // says that it is needed.
    if (FManager->IsNeedBuildLibrary())
        BuildLibrary(true, QString());
    FSyncInfoList.clear();
}
