#pragma once

// The icons tab of the resource area: a title with a menu switching between
// the vector and the classic library, and one frame per library with a search
// box, the tag chips and a grid of icons. Pressing, releasing, Enter and a
// chosen search result become the icon manager's events, which the main
// window turns into icons placed, icons applied, or a drag onto the page.

#include <assets/UIconManager.h>
#include <foundation/ComSearchInterface.h>

#include <QHash>
#include <QImage>
#include <QModelIndex>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractItemModel;
class QLabel;
class QMenu;
class QAction;
class TVaskGridView;
class TVaskSearchEdit;
class TVaskSpeedButton;
class TZorvIconTagPanel;

enum TZorvIconLibraryType { iltVectorIcon, iltClassicIcon };

/** Glyphs of the vector libraries in the panel's one colour, drawn once and kept by their
 *  library, so a panel made again draws them without their SVG. */
class TIconGlyphCache
{
public:
    /** ASide × ASide pixels at the device ratio; null when the glyph does not draw. */
    QImage Glyph(TZorvSvgAsset *AAsset, int ASide, qreal ARatio = 1) const;
    static constexpr quint32 GlyphColor = 0xFF1E1E1Eu;
};

/** One search entry per icon; vector entries show their glyph as the row's picture. */
class TIconSearchData : public ISearchData
{
public:
    TIconSearchData() = default;
    TIconSearchData(TZorvBaseIconAsset *AAsset, TIconGlyphCache *AGlyphs);
    QString GetMatchContent() const override;
    QString GetDisplayName() const override;
    QString GetKey() const override;
    QImage GetBitmap() const override;
    /** Folded at the first search: opening the panel makes no search text. */
    const QString &GetLowerMatchContent() const override;
    TZorvBaseIconAsset *GetAsset() const { return FAsset; }

private:
    TZorvBaseIconAsset *FAsset = nullptr;
    TIconGlyphCache *FGlyphs = nullptr; // null for classic icons
    mutable QString FLower;
    mutable bool FLowered = false;
};

class TIconSearchAdapter : public ISearchDataAdapter
{
public:
    explicit TIconSearchAdapter(TIconGlyphCache *AGlyphs = nullptr) : FGlyphs(AGlyphs) {}
    int GetCount() const override { return FCount; }
    ISearchData *GetItem(int AIndex) const override;
    /** From an index of the entries' texts, made at the first search. */
    QList<ISearchData *> FindEntries(const QString &ALowerKey) const override;
    /** One entry per icon, in list order. */
    void BuildAdapter(const QList<TZorvBaseIconAsset *> &AAssetList);

private:
    TIconGlyphCache *FGlyphs;
    // One block for all the entries: thousands of icons make one allocation, not one each.
    std::unique_ptr<TIconSearchData[]> FSearchList;
    int FCount = 0;
    mutable TSearchTextIndex FIndex;
};

/** The keywords under an enlarged icon: the first ten, two to a row. */
class TIconZoomerText : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    QString FText;
    /** The parts drawn and their cells, in order. */
    static QList<QPair<QString, QRect>> Cells(const QString &AText);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TIconFontZoomerText : public TIconZoomerText
{
    Q_OBJECT
public:
    using TIconZoomerText::TIconZoomerText;
};

/** The hover popup of the classic grid: the icon at 60 × 60 above its keywords. */
class TIconZoomer : public QWidget
{
    Q_OBJECT
public:
    explicit TIconZoomer(QWidget *AParent = nullptr);
    /** A null picture keeps what is shown. */
    void SetSourceData(const QImage &ABmp, const QString &AName);
    const QString &SourceName() const { return FSourceName; }
    TIconZoomerText *DisplayText() const { return FDisplayText; }

protected:
    void paintEvent(QPaintEvent *event) override;
    TIconZoomer(QWidget *AParent, TIconZoomerText *AText);
    QImage FSourceBmp;
    QString FSourceName;
    TIconZoomerText *FDisplayText;
};

/** The hover popup of the vector grids: the glyph large. */
class TIconFontZoomer : public TIconZoomer
{
    Q_OBJECT
public:
    explicit TIconFontZoomer(QWidget *AParent = nullptr);
    void SetSourceData(TZorvSvgAsset *AAsset);
    TZorvSvgAsset *Asset() const { return FAsset; }

private:
    TZorvSvgAsset *FAsset = nullptr;
    TIconGlyphCache FGlyphs;
};

/** What the two library frames share: search box, chips, grids and their mouse and keys. */
class TIconFrameBase : public QWidget, public IIconDisplay
{
    Q_OBJECT
public:
    ~TIconFrameBase() override;
    void SetIconTags(TIconTags *AIconTags) { FIconTags = AIconTags; }
    void SetAllAssets(const QList<TZorvBaseIconAsset *> &AAssets) { FAdapter->BuildAdapter(AAssets); }
    void SetSearchFocus() override;

    TVaskSearchEdit *SearchEdit() const { return FSearch; }
    TZorvIconTagPanel *TagPanel() const { return FIconTagPanel; }
    TIconSearchAdapter *Adapter() const { return FAdapter.get(); }
    /** The hover popup, made at the first hover (or when asked for). */
    QWidget *Zoomer();
    /** The asset a row of a grid stands for. */
    static TZorvBaseIconAsset *ItemAsset(const QModelIndex &ARow);
    /** The grid's columns for a width: one per 80 and one more. */
    static int ColumnsFor(int AWidth) { return AWidth / 80 + 1; }

protected:
    TIconFrameBase(QWidget *AParent, bool AVector);
    TVaskGridView *NewList();
    void EnsureTagPanel();
    void FillList(TVaskGridView *AList, const QList<TZorvBaseIconAsset *> &AAssets);
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    virtual void TagChange(TIconTagSource *ATag);
    virtual void EnterKey(TVaskGridView *AList, TZorvBaseIconAsset *AAsset) = 0;
    virtual void Hover(TZorvBaseIconAsset *AAsset) = 0;
    virtual void SearchResult(ISearchData *AData) = 0;
    virtual QWidget *MakeZoomer() = 0;
    void SelectAssetIn(TVaskGridView *AList, TZorvBaseIconAsset *AAsset);
    /** A search result dragged out of the list: the window's drag of its icon. */
    void StartResultDrag(ISearchData *AData);

    TIconTags *FIconTags = nullptr;
    TVaskSearchEdit *FSearch;
    TZorvIconTagPanel *FIconTagPanel = nullptr;
    QList<TVaskGridView *> FLists;
    QRect FListBoxMouseDownPosRange;
    QPointer<QWidget> FZoomer;
    TIconGlyphCache FGlyphs;
    std::unique_ptr<TIconSearchAdapter> FAdapter;
    // The one icon of a dragged search result (a model owned by the search box).
    QAbstractItemModel *FResultDragModel = nullptr;
    bool FVector;

private:
    class TItemDelegate;
    TItemDelegate *FDelegate;
};

class TFrame_ClassicIcons : public TIconFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_ClassicIcons(QWidget *AParent = nullptr);
    void BuildLibrary() override;
    TVaskGridView *IconList() const { return Lst_Icons; }

protected:
    void EnterKey(TVaskGridView *AList, TZorvBaseIconAsset *AAsset) override;
    void Hover(TZorvBaseIconAsset *AAsset) override;
    void SearchResult(ISearchData *AData) override;
    QWidget *MakeZoomer() override;

private:
    TVaskGridView *Lst_Icons;
};

class TFrame_VectorIcons : public TIconFrameBase
{
    Q_OBJECT
public:
    explicit TFrame_VectorIcons(QWidget *AParent = nullptr);
    void BuildLibrary() override;
    TVaskGridView *AllList() const { return Lst_AllIconFont; }
    // The recent and group grids are made when first shown (or asked for).
    TVaskGridView *RecentList() { return GridOf(Lst_RecentIconFont, "Lst_RecentIconFont"); }
    TVaskGridView *TagList() { return GridOf(Lst_IconFonts, "Lst_IconFonts"); }
    /** The grid of the current tag. */
    TVaskGridView *ShownList() const;
    /** How often each list was filled (the all list only once). */
    int FillCount(TVaskGridView *AList) const { return FFillCounts.value(AList); }

protected:
    void EnterKey(TVaskGridView *AList, TZorvBaseIconAsset *AAsset) override;
    void Hover(TZorvBaseIconAsset *AAsset) override;
    void SearchResult(ISearchData *AData) override;
    QWidget *MakeZoomer() override;

private:
    TVaskGridView *ListOf(TIconTagSource *ATag) const;
    TVaskGridView *GridOf(TVaskGridView *&ASlot, const char *AName);
    TVaskGridView *Lst_AllIconFont;
    TVaskGridView *Lst_RecentIconFont = nullptr;
    TVaskGridView *Lst_IconFonts = nullptr;
    TIconTagSource *FOldCurrentShowTag = nullptr;
    QHash<TVaskGridView *, bool> FFilled;
    QHash<TVaskGridView *, int> FFillCounts;
};

/** The icons tab: title, library menu and the two frames, one shown. */
class TFrame_IconPanel : public QWidget, public IIconDisplay
{
    Q_OBJECT
public:
    explicit TFrame_IconPanel(QWidget *AParent = nullptr);
    void SetIconLibrary(TIconAssetLibGroup<TZorvIconAsset> *AValue) { FIconLibrary = AValue; }
    void SetSvgLibrary(TIconAssetLibGroup<TZorvSvgAsset> *AValue) { FSvgLibrary = AValue; }
    /** Makes the two frames with their groups' tags and icons; the vector one shows. */
    void BuildInterface();
    void BuildLibrary() override;
    void SetSearchFocus() override;
    TZorvIconLibraryType LibraryType() const { return FLibraryType; }

    /** The classic library's frame, made when first shown (or asked for). */
    TFrame_ClassicIcons *ClassicIcons();
    TFrame_VectorIcons *VectorIcons() const { return FVectorIcons; }
    QLabel *Title() const { return Lab_IconTitle; }
    TVaskSpeedButton *LibMenuButton() const { return Btn_IconLibMenu; }
    /** The library menu, made when first asked for. */
    QMenu *LibMenu();
    QAction *VectorItem()
    {
        LibMenu();
        return MenuItem_VectorIcon;
    }
    QAction *ClassicItem()
    {
        LibMenu();
        return MenuItem_ClassicIcon;
    }

private:
    void MenuItem_ClassicIconClick();
    void MenuItem_VectorIconClick();

    QWidget *Layout1;
    QLabel *Lab_IconTitle;
    TVaskSpeedButton *Btn_IconLibMenu;
    QWidget *Rect_FontIconLib;
    QWidget *Rect_IconLib;
    QMenu *Pop_IconLib = nullptr;
    QAction *MenuItem_VectorIcon = nullptr;
    QAction *MenuItem_ClassicIcon = nullptr;
    TZorvIconLibraryType FLibraryType = iltVectorIcon;
    TFrame_ClassicIcons *FClassicIcons = nullptr;
    TFrame_VectorIcons *FVectorIcons = nullptr;
    TIconAssetLibGroup<TZorvIconAsset> *FIconLibrary = nullptr;
    TIconAssetLibGroup<TZorvSvgAsset> *FSvgLibrary = nullptr;
};

/** Makes the icon manager's panels from now on (the program's start-up calls it). */
void ZvRegisterIconPanel();
