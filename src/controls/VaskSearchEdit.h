#pragma once

#include <foundation/ComSearchInterface.h>

#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <functional>

class QFrame;
class QPainter;

enum TSearchMode { siBitmap, siFontIcon, siNone };
enum TDropSizeMode { ddmFixedSize, ddmFllowParentSize };
enum TNavigationBarMode { nbmUseBar, nbmNoneBar };

class TSearchListView;

/**
 * One result row of the drop-down: what its list draws in the row's place, the
 * picture or glyph at the left and the text after it. Its Tag is the index of
 * its entry in the result list.
 */
class TSearchListViewItem
{
public:
    explicit TSearchListViewItem(TSearchListView *AView) : FView(AView) {}
    QString Text() const { return FText; }
    void SetText(const QString &Value);
    void SetBitmap(const QImage &Value);
    void SetItemOpacity(double Value);
    void SetFontIconFamily(const QString &Value);
    void SetFontIconCode(const QString &Value);
    void SetSearchMode(TSearchMode Value);
    void Paint(QPainter &APainter, const QRect &ARow) const;
    int Tag = -1;

private:
    TSearchListView *FView;
    QString FText;
    // The text drawn once into a picture of the row's text box: rows are repainted on every
    // hover and selection move, their texts change only with the page.
    mutable QImage FTextPicture;
    mutable QFont FTextPictureFont;
    mutable QRgb FTextPictureColor = 0;
    QPixmap FBitmap;
    qint64 FBitmapSource = 0; // the cache key of the picture FBitmap was scaled from, and to what
    int FBitmapSide = 0;
    QString FFontIconFamily;
    QString FFontIconCode;
    double FOpacity = -1; // below 0: the palette's text colour
    TSearchMode FMode = siBitmap;
};

/**
 * The rows of the drop-down, made once per row count, refilled per page and
 * drawn by this one widget: a page of results costs no child widgets.
 */
class TSearchListView : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchListView(QWidget *parent = nullptr);
    ~TSearchListView() override;
    int ShowCount() const { return FShowCount; }
    void SetShowCount(int Value);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    TSearchListViewItem *GetItem(int AIndex) const { return FItems.value(AIndex); }
    int Count() const { return int(FItems.size()); }
    /** Where row @p AIndex is drawn, in this widget. */
    QRect ItemRect(int AIndex) const { return QRect(0, FItemHeight * AIndex, width(), FItemHeight); }
    /** The shown row under @p APoint, or -1. */
    int ItemAt(QPoint APoint) const;
    void SetCreateItemCount(int ACount);
    void LayoutItems();
    void UpdateSelection();
    void ClearSelection();
    /** A line drawn where the rows go while none is shown (a search that found nothing). */
    QString Note() const { return FNote; }
    void SetNote(const QString &Value);
    /** Whether a row is being dragged out of the list now. */
    bool IsDragging() const { return FDragging; }

    std::function<void(TSearchListView *, TSearchListViewItem *)> OnItemClick;
    /** A row pressed and moved farther than a click: true when it is being dragged out now
     *  (asked once per press). */
    std::function<bool(TSearchListView *, TSearchListViewItem *)> OnItemDrag;
    /** The button of a drag came up, wherever it was. */
    std::function<void(TSearchListView *)> OnItemDragEnd;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void ItemClick(TSearchListViewItem *AItem);
    int FItemIndex = -1;
    QList<TSearchListViewItem *> FItems;
    int FItemHeight = 22;
    int FShowCount = 0;
    int FPressedRow = -1;
    QPoint FPressPoint;
    bool FDragging = false;
    QString FNote;
};

/** A page button of the drop-down's navigation bar. */
class TSearchButton : public QWidget
{
    Q_OBJECT
public:
    explicit TSearchButton(QWidget *parent = nullptr);
    void SetBitmap(const QImage &Value);
    quint32 FillColor() const { return FFill; }
    quint32 MouseOverColor = 0xFFD8D8D8u;
    quint32 CheckedColor = 0xFFC0C0C0u;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage FImage;
    quint32 FFill = 0x00FFFFFFu;
};

/**
 * The incremental search box: 10 ms after the last key release the trimmed
 * text is looked for (letters A to Z without case) in every entry of the
 * adapter, and the hits show in a drop-down, DropDownCount rows a page.
 * Picking a hit closes the list and hands the entry to OnSearchResult. The
 * list takes no focus from the edit, and closes as a menu does: on Escape, a
 * press outside it and the edit, a modal window over it, the program left
 * for another, or the edit hidden (TPopupDismiss).
 */
class TVaskSearchEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TVaskSearchEdit(QWidget *parent = nullptr);
    ~TVaskSearchEdit() override;

    /** Not owned; null disables searching. Entries must outlive the shown results. */
    void SetAdapter(ISearchDataAdapter *Value) { FAdapter = Value; }
    ISearchDataAdapter *Adapter() const { return FAdapter; }

    QString PromptText() const { return FPromptText; }
    void SetPromptText(const QString &Value);
    int DropItemWidth() const { return FDropItemWidth; }
    void SetDropItemWidth(int Value) { FDropItemWidth = Value; }
    int DropItemHeight() const { return FDropItemHeight; }
    void SetDropItemHeight(int Value);
    int DropDownCount() const { return FDropDownCount; }
    /** At least 1: pages are counted by it. */
    void SetDropDownCount(int Value);
    quint32 DropBackgoundColor() const { return FDropBackgoundColor; }
    void SetDropBackgoundColor(quint32 Value);
    quint32 DropBorderColor() const { return FDropBorderColor; }
    void SetDropBorderColor(quint32 Value);
    int DropNavigationBarHeight() const { return FNavigationBarHeight; }
    void SetDropNavigationBarHeight(int Value);
    TDropSizeMode DropSizeMode() const { return FDropSizeMode; }
    void SetDropSizeMode(TDropSizeMode Value) { FDropSizeMode = Value; }
    TNavigationBarMode NavigationBarMode() const { return FNavigationBarMode; }
    void SetNavigationBarMode(TNavigationBarMode Value);
    TSearchMode SearchMode() const { return FSearchMode; }
    void SetSearchMode(TSearchMode Value) { FSearchMode = Value; }
    void SetPreviousSearchBitmap(const QImage &Value);
    void SetNextSearchBitmap(const QImage &Value);

    std::function<void(ISearchData *)> OnSearchResult;
    std::function<void(TSearchListViewItem *, ISearchData *)> OnDropItemApplyStyle;
    /** A result row is dragged out of the list; the list closes when its button comes up.
     *  Without it rows are not dragged. */
    std::function<void(ISearchData *)> OnResultDrag;
    /** The drag of a result ended (after whatever took the drop). */
    std::function<void(ISearchData *)> OnResultDragEnd;

    /** What a search that finds nothing says in the list ("%s" stands for the text looked
     *  for); empty: such a search closes the list. */
    QString NothingFoundText() const { return FNothingFoundText; }
    void SetNothingFoundText(const QString &Value) { FNothingFoundText = Value; }
    /** The line the open list shows instead of rows, or empty. */
    QString ShownNote() const { return FListView ? FListView->Note() : QString(); }

    // The search and paging steps, public for the owner's keyboard routing and tests.
    void RunSearch();
    void ResetSearch();
    void DoSearch();
    int GetPageCount() const { return FTotalNumberPages; }
    int CurrentPage() const { return FCurrentShowIndex; }
    void ShowPage(int APage);
    bool ShowPreviousPage();
    bool ShowNextPage();
    bool CanShowPreviousPage() const;
    bool CanShowNextPage() const;
    void SelectItem(int AIndex);
    void SelectPreviousItem();
    void SelectNextItem();
    void ApplyItem(TSearchListViewItem *AItem);
    void CloseDropDown();
    int GetDropWidth() const;
    bool IsDropDownOpen() const;
    const QList<ISearchData *> &SearchResults() const { return FSearchResultList; }
    // The drop-down and its parts are made when first shown or asked for: a panel
    // holding search boxes opens without them.
    TSearchListView *ListView() const { return DropDown().FListView; }
    QWidget *Popup() const;
    QWidget *NavigationBar() const { return DropDown().FNavigationBarLayout; }
    QWidget *PageToolbar() const { return DropDown().FPageToolbarLayout; }
    TSearchButton *PreviousButton() const { return DropDown().FPreviousSearch; }
    TSearchButton *NextButton() const { return DropDown().FNextSearch; }
    bool HasDropDown() const { return FPopup != nullptr; }
    QTimer *SearchTimer() { return &FTimer; }
    int ImageButtonSize() const { return FImageButtonSize; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void LayoutNavigationBar();
    /** AFresh: sized as a drop-down opening now, also when one shown stands above the edit. */
    void UpdatePopupSize(bool AFresh = false);
    void UpdateNavigationButtons();
    void ApplyItemStyle(TSearchListViewItem *AItem, ISearchData *AData);
    void ShowNothingFound();
    /** Shows the drop-down under the edit (above it without room); one already shown stays
     *  where it is unless placed again. */
    void OpenPopup(bool APlaceAgain = false);
    ISearchData *EntryOf(const TSearchListViewItem *AItem) const;
    /** This edit with its drop-down made. */
    TVaskSearchEdit &DropDown() const;
    void MakeDropDown();

    class TSearchPopup;
    class TDropBackground;
    TSearchPopup *FPopup = nullptr;
    TDropBackground *FBackground = nullptr;
    QWidget *FNavigationBarLayout = nullptr;
    TSearchListView *FListView = nullptr;
    QString FPromptText;
    int FDropItemWidth = 350;
    int FDropItemHeight = 22;
    quint32 FDropBackgoundColor = 0xFFF0F0F0u;
    ISearchDataAdapter *FAdapter = nullptr;
    int FDropDownCount = 10;
    int FCurrentShowIndex = -1;
    int FTotalNumberPages = 0;
    QWidget *FPageToolbarLayout = nullptr;
    TSearchButton *FPreviousSearch = nullptr;
    TSearchButton *FNextSearch = nullptr;
    QImage FPreviousBitmap;
    QImage FNextBitmap;
    TDropSizeMode FDropSizeMode = ddmFixedSize;
    TNavigationBarMode FNavigationBarMode = nbmNoneBar;
    int FNavigationBarHeight = 50;
    int FImageButtonSize = 30;
    QList<ISearchData *> FSearchResultList;
    quint32 FDropBorderColor = 0xFFD3D3D3u;
    QTimer FTimer;
    bool FIsReturnKeyDown = false;
    TSearchMode FSearchMode = siBitmap;
    QString FNothingFoundText;
    bool FNoteShown = false; // the open drop-down holds the line of a search that found nothing
    ISearchData *FDraggedEntry = nullptr;
};
