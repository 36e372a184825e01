/*
 * Builds the icon tab: a title row whose menu switches between a vector and a classic library, and
 * for each library a frame with a search box, a tag bar and grids. A frame takes the current tag
 * from its tag source and puts that tag's icons into a grid model, which holds bare asset
 * pointers. Painting, hovering, clicking and dragging get the icon back from a row through
 * AssetRole, and the frames report what happens to the icon manager's event object. The libraries
 * must be set before BuildInterface makes the frames; BuildLibrary then fills the grids, and tag
 * and library switches end in that same call.
 */
#include "FrameIconPanel.h"

#include "UZorvIconTagPanel.h"

#include <assets/UIconSearchWords.h>
#include <components/ULibItems.h>
#include <controls/UAppRes.h>
#include <controls/UPopupDismiss.h>
#include <controls/USysUtilsUi.h>
#include <controls/UZorvForm.h>
#include <controls/VaskControls.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSearchEdit.h>
#include <foundation/UMessageTable.h>

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int ItemHeight = 46;
constexpr int ClassicPictureSide = 32;
constexpr int GlyphSide = 24;
constexpr int ZoomerSide = 164;
// The role that carries the asset pointer itself; the model answers it before it looks at the
// roles of a drop.
constexpr int AssetRole = Qt::UserRole + 60;
constexpr int DropRowHeight = 30;
// A result row's picture fills the row but for 4 above and below: glyphs are drawn at that size, not scaled to it.
constexpr int DropGlyphSide = DropRowHeight - 8;

void FillBackground(QWidget *AWidget, quint32 AColor)
{
    // A child widget paints its palette's window colour only with this on; the palette alone would
    // change nothing.
    AWidget->setAutoFillBackground(true);
    QPalette pal = AWidget->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(AColor));
    AWidget->setPalette(pal);
}

// Null when there is no icon manager, so callers test the result before they dispatch.
TZorvIconEvent *IconEvent()
{
    TIconManager *m = GetIconManager();
    return m ? &m->Event() : nullptr;
}

/** The grid's cells fill its width: one column per 80 and one more. */
void SetColumns(TVaskGridView *AList)
{
    AList->SetColumns(TIconFrameBase::ColumnsFor(AList->width()), ItemHeight);
}

/** A grid's rows: the icons of a tag, answered from the icon when shown or read, so a grid of
 *  thousands of icons makes nothing per icon and copies none of their names. Its parent is the
 *  grid, which a drop on the page asks whether it gives items to the page. */
class TIconGridModel : public QAbstractListModel
{
public:
    explicit TIconGridModel(QWidget *AView) : QAbstractListModel(AView) {}
    const QList<TZorvBaseIconAsset *> &Assets() const { return FAssets; }
    void SetAssets(const QList<TZorvBaseIconAsset *> &AAssets)
    {
        // The reset makes indexes into the former rows invalid, persistent ones too, and the view
        // drops its selection with them.
        beginResetModel();
        FAssets = AAssets;
        endResetModel();
    }
    int rowCount(const QModelIndex &AParent = QModelIndex()) const override
    {
        // The list is flat: a valid parent is an icon, and icons have no rows below them.
        return AParent.isValid() ? 0 : int(FAssets.size());
    }
    QVariant data(const QModelIndex &AIndex, int ARole) const override
    {
        // Turns away invalid indexes, those of another model and rows out of range, so the FAssets
        // lookup below needs no test of its own.
        if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        TZorvBaseIconAsset *asset = FAssets[AIndex.row()];
        // The pointer goes in as the base type and must be cast back to exactly that type, as
        // ItemAsset and the delegate do; a void pointer read as a derived class could be off.
        if (ARole == AssetRole)
            return QVariant::fromValue(static_cast<void *>(asset));
        // The painting asks for no other role: the values of the drop are made only when it reads them.
        if (ARole < Qt::UserRole)
            return {};
        TLibIconAsset lib;
        lib.ID = asset->ID();
        // A glyph is described by its library's name and its code besides the ID; a classic
        // picture goes with the ID alone.
        if (auto *svg = dynamic_cast<TZorvSvgAsset *>(asset)) {
            lib.IsSvg = true;
            lib.FontName = svg->GetLibName();
            lib.FontCode = svg->Code();
        }
        return LibIconData(lib, ARole);
    }

private:
    QList<TZorvBaseIconAsset *> FAssets;
};

TIconGridModel *GridModel(const TVaskGridView *AList)
{
    // The cast holds because NewList gives each grid a TIconGridModel; a grid with another model
    // must not come here.
    return AList ? static_cast<TIconGridModel *>(AList->model()) : nullptr;
}

} // namespace

// ---- glyphs --------------------------------------------------------------------

QImage TIconGlyphCache::Glyph(TZorvSvgAsset *AAsset, int ASide, qreal ARatio) const
{
    // A null asset gives a null image. Callers lean on this: they pass the result of a
    // dynamic_cast, which is null for an icon of the other kind.
    return AAsset ? AAsset->GetGlyph(ASide, GlyphColor, ARatio) : QImage();
}

// ---- search entries ------------------------------------------------------------

TIconSearchData::TIconSearchData(TZorvBaseIconAsset *AAsset, TIconGlyphCache *AGlyphs)
    : FAsset(AAsset), FGlyphs(AGlyphs)
{
}

const QString &TIconSearchData::GetLowerMatchContent() const
{
    // The lower-case text is made at the first search and kept. The flag, not an empty text, says
    // it is done, so an icon without keys is not lowered again each time.
    if (!FLowered) {
        FLower = SearchLowerCase(FAsset->SearchKeys());
        FLowered = true;
    }
    return FLower;
}

QString TIconSearchData::GetMatchContent() const
{
    return FAsset->SearchKeys();
}

QString TIconSearchData::GetDisplayName() const
{
    // A glyph has no words of its own beyond its keys.
    return FGlyphs ? FAsset->SearchKeys() : FAsset->DisplaySearchKey();
}

QString TIconSearchData::GetKey() const
{
    return FAsset->ID();
}

QImage TIconSearchData::GetBitmap() const
{
    // Whether the entry was given a glyph cache tells the two libraries apart. A glyph is drawn at
    // 30 - 8 = 22 pixels; a classic picture is handed over at its own size.
    if (FGlyphs)
        return FGlyphs->Glyph(dynamic_cast<TZorvSvgAsset *>(FAsset), DropGlyphSide);
    auto *png = dynamic_cast<TZorvIconAsset *>(FAsset);
    return png ? png->GetBitmap() : QImage();
}

ISearchData *TIconSearchAdapter::GetItem(int AIndex) const
{
    return AIndex >= 0 && AIndex < FCount ? &FSearchList[size_t(AIndex)] : nullptr;
}

QList<ISearchData *> TIconSearchAdapter::FindEntries(const QString &ALowerKey) const
{
    // The index is built at the first search after BuildAdapter. Its texts go in in list order,
    // because the numbers Find returns are used as positions in FSearchList.
    if (!FIndex.IsBuilt()) {
        QList<QString> texts;
        texts.reserve(FCount);
        for (int i = 0; i < FCount; ++i)
            texts << FSearchList[size_t(i)].GetLowerMatchContent();
        FIndex.Build(texts);
    }
    // An icon whose whole name is the key comes before those that hold it in a longer name
    // or inside a word; then come the icons of the words the key stands for ("profile":
    // "user"), ranked alike. Within a rank the library's own order stays.
    struct THit {
        int Rank;
        int NameWords;
        int Index;
    };
    std::vector<THit> hits;
    // An icon is taken once, at its first hit, so one found by the key itself is not listed again
    // for an alternative word.
    std::vector<bool> seen(size_t(FCount), false);
    const auto collect = [&](const QString &AKey, int ARankBase) {
        for (const int i : FIndex.Find(AKey)) {
            if (seen[size_t(i)])
                continue;
            seen[size_t(i)] = true;
            const TIconWordsMatch m = MatchIconWords(FSearchList[size_t(i)].GetLowerMatchContent(), AKey);
            hits.push_back({ARankBase + m.Rank, m.NameWords, i});
        }
    };
    collect(ALowerKey, 0);
    // The 10 puts the alternatives behind the direct hits as long as MatchIconWords gives ranks
    // below 10: rank 1 stays 1 for the typed key and becomes 11 for an alternative.
    for (const QString &word : IconSearchAlternatives(ALowerKey))
        collect(word, 10);
    // Lower rank first, then fewer words in the name. Ties stay in the order they were collected,
    // which needs the stable sort.
    std::stable_sort(hits.begin(), hits.end(), [](const THit &A, const THit &B) {
        return A.Rank != B.Rank ? A.Rank < B.Rank : A.NameWords < B.NameWords;
    });
    QList<ISearchData *> found;
    found.reserve(qsizetype(hits.size()));
    for (const THit &h : hits)
        found << &FSearchList[size_t(h.Index)];
    return found;
}

void TIconSearchAdapter::BuildAdapter(const QList<TZorvBaseIconAsset *> &AAssetList)
{
    // The index holds positions in the old list, so it goes together with it. Entries handed out
    // by GetItem or FindEntries point into the array freed here and must not be used after this
    // call.
    FIndex.Clear();
    FSearchList.reset();
    FCount = int(AAssetList.size());
    // With no icons the array stays null and the count 0, so GetItem answers null for every index.
    if (FCount == 0)
        return;
    FSearchList = std::make_unique<TIconSearchData[]>(size_t(FCount));
    for (int i = 0; i < FCount; ++i)
        FSearchList[size_t(i)] = TIconSearchData(AAssetList[i], FGlyphs);
}

// ---- zoomers -------------------------------------------------------------------

QList<QPair<QString, QRect>> TIconZoomerText::Cells(const QString &AText)
{
    QList<QPair<QString, QRect>> cells;
    if (AText.isEmpty())
        return cells;
    const QStringList parts = AText.split(QLatin1Char(','));
    // At most ten words in two columns of five rows. Word 3 lands at x 72, y 14 * (3 / 2) = 14,
    // and word 9 at x 72, y 56. The parts are not trimmed, and an empty one between two commas
    // still takes up a cell.
    for (int i = 0; i < parts.size() && i < 10; ++i)
        cells.append({parts[i], QRect(i % 2 == 0 ? 0 : 72, 14 * (i / 2), 68, 14)});
    return cells;
}

void TIconZoomerText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor::fromRgba(0xFF000000u));
    // Measured with the font set just above, not the widget's own, or the words would be cut at
    // the wrong width.
    const QFontMetrics fm(f);
    for (const auto &cell : Cells(FText))
        p.drawText(cell.second, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fm.elidedText(cell.first, Qt::ElideRight, cell.second.width()));
}

TIconZoomer::TIconZoomer(QWidget *AParent) : TIconZoomer(AParent, new TIconZoomerText) {}

TIconZoomer::TIconZoomer(QWidget *AParent, TIconZoomerText *AText) : QWidget(AParent), FDisplayText(AText)
{
    // The popup lies over the window beside the grid; letting the mouse through keeps it from
    // taking the pointer away from what is under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The text widget comes in without a parent, so that a derived zoomer can pass its own kind;
    // from here on the zoomer owns it.
    FDisplayText->setParent(this);
    resize(ZoomerSide, ZoomerSide);
    // With a side of 164 this is x 10, y 80, 144 wide and 80 high: room for two 68-wide columns
    // with a gap of 4 and five rows of 14.
    FDisplayText->setGeometry(10, 76 + 4, ZoomerSide - 20, ZoomerSide - 76 - 8);
    hide();
}

void TIconZoomer::SetSourceData(const QImage &ABmp, const QString &AName)
{
    // A null picture leaves the former picture and name in place; the popup is then only painted
    // again.
    if (!ABmp.isNull()) {
        // A deep copy, so the popup's picture shares no pixels with the asset's bitmap.
        FSourceBmp = ABmp.copy();
        FSourceName = AName;
        resize(ZoomerSide, ZoomerSide);
        FDisplayText->FText = AName;
    }
    update();
    FDisplayText->update();
}

void TIconZoomer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(0.8);
    p.fillRect(rect(), QColor::fromRgba(0xFFF3F3F3u));
    p.setPen(QColor::fromRgba(0xFF393939u));
    // The outline is drawn one pixel beyond a rectangle's right and bottom edge, so without the -1
    // those two sides would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setOpacity(1);
    if (FSourceBmp.isNull())
        return;
    // The picture at 60 × 60 in the middle of the 76-high top (margins 10, 5, 10).
    const QRectF top(10, 5, width() - 20, 76 - 5);
    // Sizes are in device-independent pixels, so a glyph made for a dense screen keeps its extent.
    // Small pictures are enlarged as well: 32 × 16 becomes 60 × 30. The area's centre is (82,
    // 40.5), so a square picture spans x 52 to 112.
    QSizeF size = FSourceBmp.deviceIndependentSize();
    size.scale(60, 60, Qt::KeepAspectRatio);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(top.center() - QPointF(size.width() / 2, size.height() / 2), size), FSourceBmp);
}

TIconFontZoomer::TIconFontZoomer(QWidget *AParent) : TIconZoomer(AParent, new TIconFontZoomerText) {}

void TIconFontZoomer::SetSourceData(TZorvSvgAsset *AAsset)
{
    // A null asset, which Hover passes for an icon that is not a glyph, keeps the last glyph on
    // show.
    if (AAsset) {
        FAsset = AAsset;
        // The glyph as large as a 60-pixel font draws it.
        FSourceBmp = FGlyphs.Glyph(AAsset, 60, devicePixelRatioF());
        FSourceName = AAsset->DisplaySearchKey();
        resize(ZoomerSide, ZoomerSide);
        FDisplayText->FText = AAsset->DisplaySearchKey();
    }
    update();
    FDisplayText->update();
}

// ---- the frames' shared part ---------------------------------------------------

/** Draws a grid item: the icon's picture or glyph in the middle of its cell, made on first paint. */
class TIconFrameBase::TItemDelegate : public QAbstractItemDelegate
{
public:
    TItemDelegate(TIconFrameBase &AFrame) : QAbstractItemDelegate(&AFrame), FFrame(AFrame) {}
    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        auto *asset = static_cast<TZorvBaseIconAsset *>(AIndex.data(AssetRole).value<void *>());
        // A selected item under the mouse gets the darker, selected colour.
        if (AOption.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            APainter->fillRect(AOption.rect.adjusted(1, 1, -1, -1),
                               QColor::fromRgba(AOption.state & QStyle::State_Selected ? 0xFFD8D8D8u : 0xFFECECECu));
        const QImage img = Picture(asset, APainter->device()->devicePixelRatioF());
        if (img.isNull())
            return;
        QSizeF size = img.deviceIndependentSize();
        const int side = FFrame.FVector ? GlyphSide : ClassicPictureSide;
        // Shrinks a picture that is too large but never enlarges one. With a side of 32, a 48 × 24
        // picture is bounded to 32 × 24 and then fitted to 32 × 16, while a 16 × 16 one keeps its
        // size.
        size.scale(QSizeF(side, side).boundedTo(size.expandedTo(QSizeF(1, 1))), Qt::KeepAspectRatio);
        const QPointF at = QRectF(AOption.rect).center() - QPointF(size.width() / 2, size.height() / 2);
        APainter->save();
        APainter->setRenderHint(QPainter::SmoothPixmapTransform);
        APainter->drawImage(QRectF(at, size), img);
        APainter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(80, ItemHeight);
    }
    // Serves the drag thumbs as well as the painting. An icon of the wrong kind for the frame
    // gives a null image, for which paint draws nothing more.
    QImage Picture(TZorvBaseIconAsset *AAsset, qreal ARatio) const
    {
        if (FFrame.FVector)
            return FFrame.FGlyphs.Glyph(dynamic_cast<TZorvSvgAsset *>(AAsset), GlyphSide, ARatio);
        auto *png = dynamic_cast<TZorvIconAsset *>(AAsset);
        return png ? png->GetBitmap() : QImage();
    }

private:
    TIconFrameBase &FFrame;
};

// AVector settles the kind of the whole frame: only a vector frame hands its glyph cache to the
// adapter, and the entries and the delegate choose how to draw accordingly. One delegate serves
// all the frame's grids.
TIconFrameBase::TIconFrameBase(QWidget *AParent, bool AVector)
    : QWidget(AParent), FAdapter(std::make_unique<TIconSearchAdapter>(AVector ? &FGlyphs : nullptr)), FVector(AVector),
      FDelegate(new TItemDelegate(*this))
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    FSearch = new TVaskSearchEdit(this);
    FSearch->setObjectName(AVector ? QStringLiteral("Edt_SearchKey") : QStringLiteral("Edt_Search"));
    FSearch->setFixedHeight(22);
    FSearch->SetDropItemHeight(DropRowHeight);
    FSearch->SetDropDownCount(10);
    FSearch->SetDropBackgoundColor(0xFFF0F0F0u);
    FSearch->SetDropNavigationBarHeight(50);
    FSearch->SetPromptText(MessageTable[msgSearch]);
    FSearch->SetAdapter(FAdapter.get());
    if (AVector)
        FSearch->SetNavigationBarMode(nbmUseBar);
    FSearch->OnSearchResult = [this](ISearchData *AData) { SearchResult(AData); };
    FSearch->SetNothingFoundText(MessageTable[msgSearchNothingFound]);
    // A result dragged out of the list reaches the page as a grid's icon does: as a row of a
    // model whose parent gives items to the page.
    FSearch->setProperty("TagString", QString::fromLatin1(AutoDragTag));
    FResultDragModel = new TIconGridModel(FSearch);
    FSearch->OnResultDrag = [this](ISearchData *AData) { StartResultDrag(AData); };
    // A result's drag ends with a null asset, just as a grid's does when the button comes up too
    // far from where it was pressed.
    FSearch->OnResultDragEnd = [this](ISearchData *) {
        if (TZorvIconEvent *e = IconEvent())
            e->DispatchEndDragEvent(static_cast<QObject *>(FSearch), nullptr);
    };
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(6, 4, 6, 6);
    searchRow->addWidget(FSearch);
    lay->addLayout(searchRow);
}

TIconFrameBase::~TIconFrameBase()
{
    // The adapter is a member and dies before the search box, which as a child widget is deleted
    // later by QWidget. The box must let go of it first, and of the handlers, which hold this
    // frame.
    FSearch->SetAdapter(nullptr);
    FSearch->OnSearchResult = nullptr;
    FSearch->OnResultDrag = nullptr;
    FSearch->OnResultDragEnd = nullptr;
    // The zoomer is the window's child or has no parent yet, so the frame must delete it itself.
    // If the window has already done so, the guarded pointer is null and nothing happens.
    delete FZoomer.data();
}

TVaskGridView *TIconFrameBase::NewList()
{
    auto *list = new TVaskGridView(this);
    list->setModel(new TIconGridModel(list));
    list->setProperty("TagString", QString::fromLatin1(AutoDragTag));
    list->setMouseTracking(true);
    list->setFocusPolicy(Qt::StrongFocus);
    // A view does not own its delegate, so the grids can share this one; it belongs to the frame.
    list->setItemDelegate(FDelegate);
    list->SetDragThumbType(TbLeftTop);
    // The dragged picture: the icon itself at the item's left-top.
    list->DragThumb = [this](const QModelIndex &ARow) { return FDelegate->Picture(ItemAsset(ARow), 1); };
    // The panel behind paints the grid's colour: the list and its viewport paint none of their own.
    list->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
    // Both are watched because keys arrive at the list while mouse events arrive at its viewport;
    // eventFilter tells them apart. It knows a grid by FLists, so the append below is needed too.
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    static_cast<QVBoxLayout *>(layout())->addWidget(list, 1);
    FLists.append(list);
    return list;
}

void TIconFrameBase::EnsureTagPanel()
{
    // A zoomer made before the frame was in a window has no parent and cannot be shown. It gets
    // one here, as window() returns the frame itself until the frame is placed in another widget.
    if (FZoomer && !FZoomer->parentWidget() && window() != this)
        FZoomer->setParent(window());
    if (FIconTagPanel)
        return;
    FIconTagPanel = new TZorvIconTagPanel(this);
    auto *lay = static_cast<QVBoxLayout *>(layout());
    auto *row = new QHBoxLayout;
    row->setContentsMargins(6, 2, 6, 0);
    row->addWidget(FIconTagPanel);
    // Place 1 lies between the search row and the grids, whatever grids have been added by now.
    lay->insertLayout(1, row);
    // The 12 is the row's left and right margin of 6 each; the width stays at least 1 even when
    // the frame has none yet.
    FIconTagPanel->resize(std::max(1, width() - 12), 20);
    FIconTagPanel->SetIconTags(FIconTags);
    FIconTagPanel->OnTagChange = [this](TIconTagSource *ATag) { TagChange(ATag); };
}

void TIconFrameBase::TagChange(TIconTagSource *ATag)
{
    // The tag must be current before the call below, because BuildLibrary takes its icons from
    // GetCurrent.
    if (FIconTags)
        FIconTags->SetCurrent(ATag);
    BuildLibrary();
}

void TIconFrameBase::FillList(TVaskGridView *AList, const QList<TZorvBaseIconAsset *> &AAssets)
{
    // AList must not be null: GridModel would answer null for it.
    GridModel(AList)->SetAssets(AAssets);
    SetColumns(AList);
}

TZorvBaseIconAsset *TIconFrameBase::ItemAsset(const QModelIndex &ARow)
{
    // An invalid index, such as indexAt gives beside the items, yields an empty value and so null;
    // callers read that as no icon.
    return static_cast<TZorvBaseIconAsset *>(ARow.data(AssetRole).value<void *>());
}

void TIconFrameBase::SetSearchFocus()
{
    FSearch->setFocus(Qt::OtherFocusReason);
}

QWidget *TIconFrameBase::Zoomer()
{
    // Without a parent until the frame is in its window: the popup shows over the window, not the frame.
    if (!FZoomer) {
        FZoomer = MakeZoomer();
        if (window() != this)
            FZoomer->setParent(window());
        // Besides leaving the grid, Escape, a press outside the frame or a modal window hide it.
        QPointer<QWidget> zoomer = FZoomer;
        // The handler holds a guarded pointer of its own, since the window may delete the zoomer
        // before the handler is called.
        new TPopupDismiss(FZoomer, this, [zoomer](TPopupDismiss::TReason) {
            if (zoomer)
                zoomer->hide();
        });
    }
    return FZoomer;
}

void TIconFrameBase::StartResultDrag(ISearchData *AData)
{
    auto *data = static_cast<TIconSearchData *>(AData);
    TZorvBaseIconAsset *asset = data ? data->GetAsset() : nullptr;
    if (!asset)
        return;
    auto *model = static_cast<TIconGridModel *>(FResultDragModel);
    // The model holds just the dragged icon as row 0. It is a member and not a local, so the
    // persistent index made below outlives this call; the next drag's reset makes it invalid.
    model->SetAssets({asset});
    // The page shows it takes the icon until the button comes up, as for a grid's icon.
    if (TZorvIconEvent *e = IconEvent())
        e->DispatchStartDragEvent(static_cast<QObject *>(FSearch), asset);
    const QImage thumb = FDelegate->Picture(asset, 1);
    const QVariant row = QVariant::fromValue(QPersistentModelIndex(model->index(0, 0)));
    // The window the panel lies in runs the drag; the pointer holds the picture's corner.
    if (auto *form = dynamic_cast<TZorvForm *>(window())) {
        form->SetDragThumbOffset(QPointF(0, 0));
        form->FMBeginDragDrop(row, thumb);
        return;
    }
    // In a window that is not a TZorvForm the search box starts the drag itself, with the icon's
    // keys passed along.
    TItemDragGesture::StartDrag(FSearch, row, asset->SearchKeys(), thumb, QPoint(0, 0));
}

void TIconFrameBase::SelectAssetIn(TVaskGridView *AList, TZorvBaseIconAsset *AAsset)
{
    if (!AList || !AAsset)
        return;
    const QList<TZorvBaseIconAsset *> &assets = GridModel(AList)->Assets();
    // Compares IDs, not pointers, and stops at the first match. If the icon is not in the grid's
    // present tag, the selection stays as it was.
    for (int i = 0; i < assets.size(); ++i)
        if (assets[i]->ID() == AAsset->ID()) {
            AList->setCurrentIndex(AList->Row(i));
            AList->scrollTo(AList->Row(i));
            return;
        }
}

bool TIconFrameBase::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    TVaskGridView *list = nullptr;
    for (TVaskGridView *l : FLists)
        if (AWatched == l || AWatched == l->viewport())
            list = l;
    if (!list)
        return QWidget::eventFilter(AWatched, AEvent);
    const bool onViewport = AWatched == list->viewport();
    switch (AEvent->type()) {
    case QEvent::Resize:
        // The column count depends on the width, so it is worked out again whenever the viewport
        // changes size.
        if (onViewport)
            SetColumns(list);
        break;
    case QEvent::MouseButtonPress:
        if (onViewport) {
            const QPoint at = static_cast<QMouseEvent *>(AEvent)->position().toPoint();
            // Eight pixels each way from 4 before the press: a press at (100, 50) covers x 96 to
            // 103 and y 46 to 53. A release at x 103 is thus still a click and one at 104 is not,
            // while on the left 96 still counts.
            FListBoxMouseDownPosRange = QRect(at - QPoint(4, 4), QSize(8, 8));
            // Sent at each press, before it is known whether a click or a drag follows, and with a
            // null asset when the press hits no item.
            if (TZorvIconEvent *e = IconEvent())
                e->DispatchStartDragEvent(static_cast<QObject *>(list), ItemAsset(list->indexAt(at)));
        }
        break;
    case QEvent::MouseButtonRelease:
        if (onViewport) {
            const QPoint at = static_cast<QMouseEvent *>(AEvent)->position().toPoint();
            // Left and top inclusive, right and bottom exclusive: 3 apart is a click, 4 is not.
            TZorvBaseIconAsset *asset = FListBoxMouseDownPosRange.contains(at) ? ItemAsset(list->indexAt(at)) : nullptr;
            // The end event carries the icon only for a click on an item; after a longer move, or
            // beside the items, it carries null.
            if (TZorvIconEvent *e = IconEvent())
                e->DispatchEndDragEvent(static_cast<QObject *>(list), asset);
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        // Enter acts only on an item that is both current and selected, because an item can be
        // current without being selected. The key is consumed in either case and does not reach
        // the grid.
        if (!onViewport && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            const QModelIndex current = list->currentIndex();
            if (TZorvBaseIconAsset *asset = ItemAsset(current); asset && list->selectionModel()->isSelected(current))
                EnterKey(list, asset);
            return true;
        }
        break;
    }
    case QEvent::Enter:
        // No popup for an empty tag, nor while the zoomer has no parent: its place is worked out
        // in the parent's coordinates, at the grid's top right corner.
        if (onViewport && FIconTags && !FIconTags->GetCurrent()->List.isEmpty()) {
            if (QWidget *host = Zoomer()->parentWidget()) {
                FZoomer->move(list->mapTo(host, QPoint(list->width(), 0)));
                FZoomer->show();
                FZoomer->raise();
            }
        }
        break;
    // Between items there is no asset, so the popup goes on showing the last icon.
    case QEvent::MouseMove:
        if (onViewport)
            if (TZorvBaseIconAsset *asset = ItemAsset(list->indexAt(static_cast<QMouseEvent *>(AEvent)->position().toPoint())))
                Hover(asset);
        break;
    case QEvent::Leave:
        // Tests the pointer instead of calling Zoomer(), which would make a popup just to hide it.
        if (onViewport && FZoomer)
            FZoomer->hide();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// ---- classic -------------------------------------------------------------------

TFrame_ClassicIcons::TFrame_ClassicIcons(QWidget *AParent) : TIconFrameBase(AParent, false)
{
    Lst_Icons = NewList();
    Lst_Icons->setObjectName(QStringLiteral("Lst_Icons"));
}

QWidget *TFrame_ClassicIcons::MakeZoomer()
{
    return new TIconZoomer;
}

void TFrame_ClassicIcons::BuildLibrary()
{
    EnsureTagPanel();
    if (!FIconTags)
        return;
    // Filled afresh at every call, unlike the vector frame, which skips grids that are already up
    // to date.
    FillList(Lst_Icons, FIconTags->GetCurrent()->List);
}

void TFrame_ClassicIcons::EnterKey(TVaskGridView *, TZorvBaseIconAsset *AAsset)
{
    if (TZorvIconEvent *e = IconEvent())
        e->DispatchSearchEvent(AAsset);
}

void TFrame_ClassicIcons::Hover(TZorvBaseIconAsset *AAsset)
{
    // The cast holds because MakeZoomer of this class makes a TIconZoomer; the two must be changed
    // together.
    if (auto *png = dynamic_cast<TZorvIconAsset *>(AAsset))
        static_cast<TIconZoomer *>(Zoomer())->SetSourceData(png->GetBitmap(), png->DisplaySearchKey());
}

void TFrame_ClassicIcons::SearchResult(ISearchData *AData)
{
    auto *data = static_cast<TIconSearchData *>(AData);
    if (!data)
        return;
    TZorvBaseIconAsset *asset = data->GetAsset();
    if (TZorvIconEvent *e = IconEvent())
        e->DispatchSearchEvent(asset);
    // Searches only the icons of the current tag, though the result may come from another one; in
    // that case nothing is selected.
    SelectAssetIn(Lst_Icons, asset);
}

// ---- vector --------------------------------------------------------------------

TFrame_VectorIcons::TFrame_VectorIcons(QWidget *AParent) : TIconFrameBase(AParent, true)
{
    FSearch->SetPreviousSearchBitmap(ResourceManager().GetPicRes(QStringLiteral("color_box_up")));
    FSearch->SetNextSearchBitmap(ResourceManager().GetPicRes(QStringLiteral("color_box_down")));
    Lst_AllIconFont = NewList();
    Lst_AllIconFont->setObjectName(QStringLiteral("Lst_AllIconFont"));
    // Hidden until BuildLibrary picks the grid to show; visible grids would share the frame's
    // height.
    Lst_AllIconFont->hide();
}

QWidget *TFrame_VectorIcons::MakeZoomer()
{
    return new TIconFontZoomer;
}

TVaskGridView *TFrame_VectorIcons::GridOf(TVaskGridView *&ASlot, const char *AName)
{
    // The slot is passed by reference, so the grid made at the first need is remembered and
    // returned from then on. It starts hidden, and BuildLibrary shows it.
    if (!ASlot) {
        ASlot = NewList();
        ASlot->setObjectName(QLatin1String(AName));
        ASlot->hide();
    }
    return ASlot;
}

// Null without tags, and also while the grid for the recent or an ordinary tag has not been made.
// All tags other than the all and recent ones share Lst_IconFonts.
TVaskGridView *TFrame_VectorIcons::ListOf(TIconTagSource *ATag) const
{
    if (!FIconTags || !ATag)
        return nullptr;
    if (ATag == FIconTags->GetAll())
        return Lst_AllIconFont;
    if (ATag == FIconTags->GetRecent())
        return Lst_RecentIconFont;
    return Lst_IconFonts;
}

TVaskGridView *TFrame_VectorIcons::ShownList() const
{
    return FIconTags ? ListOf(FIconTags->GetCurrent()) : nullptr;
}

void TFrame_VectorIcons::BuildLibrary()
{
    EnsureTagPanel();
    if (!FIconTags)
        return;
    TIconTagSource *current = FIconTags->GetCurrent();
    TVaskGridView *list = ListOf(current);
    // The all grid exists from the constructor on, so only the recent grid or the shared tag grid
    // can be missing here.
    if (!list)
        list = current == FIconTags->GetRecent() ? RecentList() : TagList();
    // The same tag again with its grid filled: nothing to do. The tag has to be compared too,
    // because the shared grid may be filled with another tag's icons.
    if (current == FOldCurrentShowTag && FFilled.value(list))
        return;
    // Runs after the grid has been made, so a new one is in FLists by now and is shown while the
    // others are hidden.
    for (TVaskGridView *l : FLists)
        l->setVisible(l == list);
    FOldCurrentShowTag = current;
    // The all list (thousands of glyphs) is filled once and only shown afterwards.
    if (list == Lst_AllIconFont && FFilled.value(list))
        return;
    // Going from one ordinary tag to another, or back to the recent one, comes here and fills
    // again; only a return to the all tag stops above.
    FFilled[list] = true;
    ++FFillCounts[list];
    FillList(list, current->List);
}

void TFrame_VectorIcons::EnterKey(TVaskGridView *AList, TZorvBaseIconAsset *AAsset)
{
    // Enter gives the same event as a click on the icon: an end of drag that carries the asset.
    // The classic frame sends a search event instead.
    if (TZorvIconEvent *e = IconEvent())
        e->DispatchEndDragEvent(static_cast<QObject *>(AList), AAsset);
}

void TFrame_VectorIcons::Hover(TZorvBaseIconAsset *AAsset)
{
    static_cast<TIconFontZoomer *>(Zoomer())->SetSourceData(dynamic_cast<TZorvSvgAsset *>(AAsset));
}

void TFrame_VectorIcons::SearchResult(ISearchData *AData)
{
    auto *data = static_cast<TIconSearchData *>(AData);
    if (!data)
        return;
    TZorvBaseIconAsset *asset = data->GetAsset();
    // ShownList is null without tags or before its grid is made; SelectAssetIn then does nothing,
    // and the event is still sent.
    SelectAssetIn(ShownList(), asset);
    if (TZorvIconEvent *e = IconEvent())
        e->DispatchSearchEvent(asset);
}

// ---- the panel -----------------------------------------------------------------

namespace {

/** Hands a frame its group's tags and icons. */
template <class TAsset>
void ShowGroup(TIconFrameBase *AFrame, TIconAssetLibGroup<TAsset> *AGroup)
{
    // Without a group the frame keeps no tags, and its BuildLibrary then stops after the tag
    // panel.
    if (!AGroup)
        return;
    AFrame->SetIconTags(AGroup->GetIconTags());
    // Copied one by one, since a list of pointers to a derived class does not convert to a list of
    // base pointers.
    QList<TZorvBaseIconAsset *> all;
    for (TAsset *a : AGroup->GetAllAssets())
        all.append(a);
    AFrame->SetAllAssets(all);
}

} // namespace

TFrame_IconPanel::TFrame_IconPanel(QWidget *AParent) : QWidget(AParent)
{
    FillBackground(this, 0xFFFAFAFAu);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    Layout1 = new QWidget(this);
    Layout1->setFixedHeight(28);
    auto *top = new QHBoxLayout(Layout1);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    Lab_IconTitle = new QLabel(MessageTable[msgIcon], Layout1);
    Lab_IconTitle->setObjectName(QStringLiteral("Lab_IconTitle"));
    Lab_IconTitle->setContentsMargins(6, 0, 0, 0);
    // The colour through the palette: a style sheet would give the label a style of its own to make.
    QPalette titlePal = Lab_IconTitle->palette();
    titlePal.setColor(QPalette::WindowText, QColor::fromRgba(0xFF707070u));
    Lab_IconTitle->setPalette(titlePal);
    Btn_IconLibMenu = new TVaskSpeedButton(Layout1);
    Btn_IconLibMenu->setObjectName(QStringLiteral("Btn_IconLibMenu"));
    Btn_IconLibMenu->setFixedSize(36, 24);
    Btn_IconLibMenu->SetArrowVisible(true);
    Btn_IconLibMenu->SetArrowColor(0xFF1E1E1Eu);
    Btn_IconLibMenu->SetBorderVisible(false);
    Btn_IconLibMenu->SetBitmap(ResourceManager().GetPicRes(QStringLiteral("IconLibMenu")));
    Btn_IconLibMenu->SetBitmapSize(16);
    Btn_IconLibMenu->SetHoverAlpha(0.1f);
    Btn_IconLibMenu->SetCanChecked(false);
    top->addWidget(Lab_IconTitle, 1);
    top->addWidget(Btn_IconLibMenu);
    top->addSpacing(6);
    lay->addWidget(Layout1);

    Rect_FontIconLib = new QWidget(this);
    Rect_FontIconLib->setObjectName(QStringLiteral("Rect_FontIconLib"));
    Rect_IconLib = new QWidget(this);
    Rect_IconLib->setObjectName(QStringLiteral("Rect_IconLib"));
    // Both hosts get the same stretch, but one is hidden at any time, so the other takes all the
    // room below the title. Their layouts must exist before BuildInterface and ClassicIcons add
    // frames to them.
    for (QWidget *host : {Rect_FontIconLib, Rect_IconLib}) {
        // The panel's own background is the hosts' colour: they paint none over it.
        host->setAutoFillBackground(false);
        auto *hostLay = new QVBoxLayout(host);
        hostLay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(host, 1);
    }
    Rect_IconLib->hide();

    connect(Btn_IconLibMenu, &TVaskSpeedButton::clicked, this,
            [this] { LibMenu()->popup(Btn_IconLibMenu->mapToGlobal(QPoint(0, Btn_IconLibMenu->height()))); });
}

QMenu *TFrame_IconPanel::LibMenu()
{
    // Made at the first click on its button: opening the tab shows no menu.
    if (!Pop_IconLib) {
        Pop_IconLib = new QMenu(this);
        // The check mark goes to the library in use at this moment; later switches only move it
        // between the two entries.
        MenuItem_VectorIcon = Pop_IconLib->addAction(MessageTable[msgMainVectorIcon]);
        MenuItem_ClassicIcon = Pop_IconLib->addAction(MessageTable[msgMainClassicIcon]);
        (FLibraryType == iltVectorIcon ? MenuItem_VectorIcon : MenuItem_ClassicIcon)
            ->setIcon(QIcon(QPixmap::fromImage(ResourceManager().GetPicRes(QStringLiteral("checkmark")))));
        connect(MenuItem_VectorIcon, &QAction::triggered, this, [this] { MenuItem_VectorIconClick(); });
        connect(MenuItem_ClassicIcon, &QAction::triggered, this, [this] { MenuItem_ClassicIconClick(); });
    }
    return Pop_IconLib;
}

void TFrame_IconPanel::BuildInterface()
{
    // Both frames are thrown away, so a second call starts anew. The classic pointer must become
    // null, as that is how ClassicIcons knows to make the frame again.
    delete FClassicIcons;
    FClassicIcons = nullptr;
    delete FVectorIcons;
    FVectorIcons = new TFrame_VectorIcons(Rect_FontIconLib);
    Rect_FontIconLib->layout()->addWidget(FVectorIcons);
    // Reads the library that was set before this call; the classic one is read later, when its
    // frame is made.
    ShowGroup(FVectorIcons, FSvgLibrary);
    FLibraryType = iltVectorIcon;
}

TFrame_ClassicIcons *TFrame_IconPanel::ClassicIcons()
{
    // Most sessions never switch to the classic library: its frame waits until they do.
    if (!FClassicIcons && FVectorIcons) {
        FClassicIcons = new TFrame_ClassicIcons(Rect_IconLib);
        Rect_IconLib->layout()->addWidget(FClassicIcons);
        FClassicIcons->show(); // shows with its host
        ShowGroup(FClassicIcons, FIconLibrary);
    }
    return FClassicIcons;
}

void TFrame_IconPanel::BuildLibrary()
{
    // Calls the frame of the library in use only, and does nothing before BuildInterface. For the
    // classic library this may be the call that makes the frame.
    if (FLibraryType == iltVectorIcon) {
        if (FVectorIcons)
            FVectorIcons->BuildLibrary();
    } else if (TFrame_ClassicIcons *classic = ClassicIcons()) {
        classic->BuildLibrary();
    }
}

void TFrame_IconPanel::SetSearchFocus()
{
    if (FLibraryType == iltVectorIcon) {
        if (FVectorIcons)
            FVectorIcons->SetSearchFocus();
    } else if (TFrame_ClassicIcons *classic = ClassicIcons()) {
        classic->SetSearchFocus();
    }
}

void TFrame_IconPanel::MenuItem_ClassicIconClick()
{
    if (FLibraryType == iltClassicIcon)
        return;
    if (Pop_IconLib) {
        // Moves the check mark: the other entry's icon is copied before it is cleared. Without a
        // menu there is nothing to move, since LibMenu places the mark from FLibraryType when it
        // makes the entries.
        MenuItem_ClassicIcon->setIcon(MenuItem_VectorIcon->icon());
        MenuItem_VectorIcon->setIcon(QIcon());
    }
    Rect_FontIconLib->hide();
    Rect_IconLib->show();
    // Must be set before BuildLibrary, which chooses the frame by it; otherwise the hidden library
    // would be filled.
    FLibraryType = iltClassicIcon;
    BuildLibrary();
}

void TFrame_IconPanel::MenuItem_VectorIconClick()
{
    if (FLibraryType == iltVectorIcon)
        return;
    if (Pop_IconLib) {
        MenuItem_VectorIcon->setIcon(MenuItem_ClassicIcon->icon());
        MenuItem_ClassicIcon->setIcon(QIcon());
    }
    Rect_IconLib->hide();
    Rect_FontIconLib->show();
    FLibraryType = iltVectorIcon;
    BuildLibrary();
}

void ZvRegisterIconPanel()
{
    TIconManager::SetLibPanelFactory([](QObject *AParent, TIconManager &AManager, IIconDisplay *&ADisplay) -> QObject * {
        auto *host = qobject_cast<QWidget *>(AParent);
        // A parent that is not a widget gets no panel, and ADisplay is left untouched.
        if (!host)
            return nullptr;
        auto *panel = new TFrame_IconPanel(host);
        // Both libraries go in before BuildInterface, which hands the vector one to its frame at
        // once.
        panel->SetIconLibrary(AManager.IconLibrary());
        panel->SetSvgLibrary(AManager.SvgLibrary());
        panel->BuildInterface();
        // A layout the host already has is used as it is; a second one could not be set on the
        // same widget.
        if (!host->layout()) {
            auto *lay = new QVBoxLayout(host);
            lay->setContentsMargins(0, 0, 0, 0);
        }
        host->layout()->addWidget(panel);
        panel->show();
        // The same object is given out twice: as the display through the reference and as a
        // QObject through the return value. The host owns it as its parent.
        ADisplay = panel;
        return panel;
    });
}
