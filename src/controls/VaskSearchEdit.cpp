/*
 * Gives a line edit a paged drop-down of search results, built when it is first needed. Typing
 * restarts a timer; when it fires, the trimmed text goes to the adapter as a key, and the entries
 * it returns are shown in reused rows, whose Tag is the entry's index in the result list. Hiding
 * the drop-down clears that list, the page index and the page count, so an entry has to be taken
 * from a row before closing. A pick stops the timer, closes the list and then reports the entry.
 * The arrow keys move the selection, turn pages at the ends and copy the row's text into the edit.
 */
#include "VaskSearchEdit.h"

#include "UPopupDismiss.h"

#include <foundation/UMessageTable.h>
#include <foundation_ui/ZvUiHelpers.h>

#include <QFrame>
#include <QGuiApplication>
#include <QApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

// ---- TSearchListViewItem -------------------------------------------------------

namespace {

constexpr int RowPadding = 4;      // around the picture and above and below the text
constexpr int TextIndent = 2;      // between the picture and the text
constexpr int FontIconPixels = 20; // the glyph of a font-icon row
constexpr quint32 SelectionColor = 0xFF41C7D6u;

QFont FontIconFont(const QFont &ABase, const QString &AFamily)
{
    QFont f = ABase;
    f.setPixelSize(FontIconPixels);
    if (!AFamily.isEmpty())
        f.setFamily(AFamily);
    return f;
}

} // namespace

void TSearchListViewItem::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    // Dropped here because Paint compares the size, ratio, colour and font of the kept picture,
    // but not its text.
    FTextPicture = QImage();
}

// The picture is known by its QImage cache key together with the side it was scaled to; a key of 0
// stands for no picture. An item height of 40 gives a side of 32. After a change of height the old
// scaling stays until a picture is set again.
void TSearchListViewItem::SetBitmap(const QImage &Value)
{
    // Scaled once here, not per paint: a page of rows is drawn on every selection move.
    const int side = qMax(1, FView->ItemHeight() - 2 * RowPadding);
    // A page shown again hands the same pictures: they are not scaled again.
    if (!Value.isNull() && Value.cacheKey() == FBitmapSource && side == FBitmapSide)
        return;
    FBitmapSource = Value.isNull() ? 0 : Value.cacheKey();
    FBitmapSide = side;
    FBitmap = Value.isNull() ? QPixmap()
                             : QPixmap::fromImage(Value.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TSearchListViewItem::SetItemOpacity(double Value)
{
    FOpacity = Value;
}

void TSearchListViewItem::SetFontIconFamily(const QString &Value)
{
    FFontIconFamily = Value;
}

void TSearchListViewItem::SetFontIconCode(const QString &Value)
{
    FFontIconCode = Value;
}

void TSearchListViewItem::SetSearchMode(TSearchMode Value)
{
    FMode = Value;
}

// Lays the row out from the left: the picture or glyph moves the left edge on, and the text takes
// the rest. The text is drawn into a kept image and made again only when its size, pixel ratio,
// colour or font has changed.
void TSearchListViewItem::Paint(QPainter &APainter, const QRect &ARow) const
{
    // A negative opacity means the palette's text colour. Otherwise the text is black with that
    // alpha, held to 0 to 1: 0.5 becomes 128 of 255.
    const QColor textColor = FOpacity < 0 ? FView->palette().color(QPalette::WindowText)
                                          : QColor(0, 0, 0, int(std::nearbyint(qBound(0.0, FOpacity, 1.0) * 255)));
    const QRect inner = ARow.adjusted(0, RowPadding, 0, -RowPadding);
    int left = ARow.left();
    if (FMode == siBitmap) {
        // The picture's cell is as wide as the row is high; the picture sits in its middle.
        const int side = qMax(1, ARow.height() - 2 * RowPadding);
        if (!FBitmap.isNull()) {
            const QSize size = FBitmap.deviceIndependentSize().toSize();
            const QRect cell(left + RowPadding, inner.top(), side, inner.height());
            APainter.drawPixmap(QRect(cell.x() + (cell.width() - size.width()) / 2,
                                      cell.y() + (cell.height() - size.height()) / 2, size.width(), size.height()),
                                FBitmap);
        }
        // The room is taken even when the row has no picture, so the texts of the rows line up. In
        // a row 40 high the side is 32 and the text moves by 40.
        left += side + 2 * RowPadding;
    } else if (FMode == siFontIcon) {
        const QFont font = FontIconFont(FView->font(), FFontIconFamily);
        const int width = QFontMetrics(font).horizontalAdvance(FFontIconCode) + 2 * RowPadding;
        APainter.setFont(font);
        APainter.setPen(textColor);
        APainter.drawText(QRect(left, inner.top(), width, inner.height()), Qt::AlignCenter, FFontIconCode);
        // The view's font is put back because the text below is drawn and cached with the
        // painter's current font.
        APainter.setFont(FView->font());
        left += width;
    }
    // Left and vertically centred in what the row leaves, cut at its end.
    const QRect box(left + TextIndent, inner.top(), qMax(0, ARow.right() + 1 - left - TextIndent), inner.height());
    if (FText.isEmpty() || box.isEmpty())
        return;
    // The image is made in device pixels so the text stays sharp on a scaled screen: a box of 200
    // by 32 at a ratio of 1.5 needs 300 by 48.
    const qreal ratio = APainter.device() ? APainter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (QSizeF(box.size()) * ratio).toSize();
    if (FTextPicture.size() != pixels || FTextPicture.devicePixelRatio() != ratio ||
        FTextPictureColor != textColor.rgba() || FTextPictureFont != APainter.font()) {
        FTextPicture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        FTextPicture.setDevicePixelRatio(ratio);
        FTextPicture.fill(Qt::transparent);
        FTextPictureColor = textColor.rgba();
        FTextPictureFont = APainter.font();
        QPainter p(&FTextPicture);
        p.setFont(FTextPictureFont);
        p.setPen(textColor);
        p.drawText(QRect(QPoint(0, 0), box.size()), Qt::AlignLeft | Qt::AlignVCenter, FText);
    }
    APainter.drawImage(box.topLeft(), FTextPicture);
}

// ---- TSearchListView -----------------------------------------------------------

TSearchListView::TSearchListView(QWidget *parent) : QWidget(parent)
{
}

TSearchListView::~TSearchListView()
{
    // The view owns its rows.
    qDeleteAll(FItems);
}

void TSearchListView::SetShowCount(int Value)
{
    FShowCount = Value;
    update();
}

void TSearchListView::SetItemIndex(int Value)
{
    if (Value == FItemIndex)
        return;
    FItemIndex = Value;
    UpdateSelection();
}

void TSearchListView::SetItemHeight(int Value)
{
    if (Value == FItemHeight)
        return;
    FItemHeight = Value;
    LayoutItems();
}

// The old rows are deleted, so row pointers taken before this call must not be used after it. The
// new rows stay blank until ShowPage fills them.
void TSearchListView::SetCreateItemCount(int ACount)
{
    qDeleteAll(FItems);
    FItems.clear();
    for (int i = 0; i < ACount; ++i)
        FItems << new TSearchListViewItem(this);
    LayoutItems();
}

void TSearchListView::LayoutItems()
{
    UpdateSelection();
    update();
}

void TSearchListView::UpdateSelection()
{
    // An index past the last row, as after the rows were made anew in a smaller number, becomes
    // -1, which stands for no selection.
    if (FItemIndex >= FItems.size())
        FItemIndex = -1;
    update();
}

void TSearchListView::ClearSelection()
{
    FItemIndex = -1;
    update();
}

void TSearchListView::SetNote(const QString &Value)
{
    if (Value == FNote)
        return;
    FNote = Value;
    update();
}

// Rows that exist but are not on show do not count: with a height of 40 and 3 rows shown, y = 130
// falls in row 3 and gives -1. The height check also keeps the division below from a zero.
int TSearchListView::ItemAt(QPoint APoint) const
{
    if (!rect().contains(APoint) || FItemHeight <= 0)
        return -1;
    const int row = APoint.y() / FItemHeight;
    return row < qMin(FShowCount, int(FItems.size())) ? row : -1;
}

void TSearchListView::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    // The selection goes down first, so that the row's picture and text lie on top of it.
    if (FItemIndex >= 0 && FItemIndex < FItems.size())
        p.fillRect(ItemRect(FItemIndex), QColor::fromRgba(SelectionColor));
    for (int i = 0; i < qMin(FShowCount, int(FItems.size())); ++i)
        if (const QRect row = ItemRect(i); row.intersects(dirty))
            FItems[i]->Paint(p, row);
    if (FShowCount == 0 && !FNote.isEmpty()) {
        // The note stands where the first row would, in the grey of a hint: it is no row to pick.
        const QRect row = ItemRect(0).adjusted(RowPadding + TextIndent, 0, -RowPadding, 0);
        p.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(FNote, Qt::ElideRight, row.width()));
    }
}

void TSearchListView::mousePressEvent(QMouseEvent *event)
{
    // A press with another button, or beside the rows, leaves -1, and then neither a drag nor a
    // click follows from it.
    FPressedRow = event->button() == Qt::LeftButton ? ItemAt(event->position().toPoint()) : -1;
    FPressPoint = event->position().toPoint();
    FDragging = false;
    event->accept();
}

void TSearchListView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (FDragging || FPressedRow < 0 || !(event->buttons() & Qt::LeftButton) || !OnItemDrag)
        return;
    // Below the system's drag distance a movement is still part of a click, so the owner is not
    // asked yet.
    if ((event->position().toPoint() - FPressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // Asked once per press: a row the owner does not drag stays a row to click.
    const int row = FPressedRow;
    FPressedRow = -1;
    FDragging = OnItemDrag(this, FItems.value(row));
}

void TSearchListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (FDragging) {
        // The drag's own end: whatever took the drop has seen this release already.
        FDragging = false;
        FPressedRow = -1;
        event->accept();
        if (OnItemDragEnd)
            OnItemDragEnd(this);
        return;
    }
    // A click is a press and a release on the same row, wherever in it.
    const int row = ItemAt(event->position().toPoint());
    const bool click = event->button() == Qt::LeftButton && row >= 0 && row == FPressedRow;
    FPressedRow = -1;
    event->accept();
    // The click comes last, after the press state is cleared: through OnItemClick it closes the
    // drop-down.
    if (click)
        ItemClick(FItems[row]);
}

void TSearchListView::ItemClick(TSearchListViewItem *AItem)
{
    // A row that does not belong to this view is ignored.
    const int i = int(FItems.indexOf(AItem));
    if (i < 0)
        return;
    SetItemIndex(i);
    if (OnItemClick)
        OnItemClick(this, AItem);
}

// ---- TSearchButton -------------------------------------------------------------

TSearchButton::TSearchButton(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
}

void TSearchButton::SetBitmap(const QImage &Value)
{
    FImage = Value;
    update();
}

void TSearchButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(FFill));
    QImage pic = FImage;
    if (pic.isNull()) {
        // Without a picture the button draws a plain arrow of its direction.
        pic = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
        pic.fill(Qt::transparent);
        QPainter a(&pic);
        a.setRenderHint(QPainter::Antialiasing);
        a.setBrush(isEnabled() ? QColor(0x60, 0x60, 0x60) : QColor(0xC0, 0xC0, 0xC0));
        a.setPen(Qt::NoPen);
        // MakeDropDown sets this property on the next button only; where it is unset, toBool gives
        // false and the arrow points left.
        const bool next = property("IsNext").toBool();
        const QPointF tri[3] = {next ? QPointF(5, 3) : QPointF(11, 3), next ? QPointF(11, 8) : QPointF(5, 8),
                                next ? QPointF(5, 13) : QPointF(11, 13)};
        a.drawPolygon(tri, 3);
    }
    const int side = height();
    const QRect target((width() - side) / 2, 0, side, side);
    // A large picture is shrunk to the button, a small one is not enlarged: in a button 30 high a
    // picture of 64 becomes 30, while the arrow of 16 stays 16.
    const QSize s = pic.size().scaled(target.size(), Qt::KeepAspectRatio).boundedTo(pic.size());
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    p.drawImage(QRect(target.center() - QPoint(s.width() / 2, s.height() / 2), s), pic);
}

void TSearchButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    FFill = MouseOverColor;
    update();
}

void TSearchButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    FFill = 0x00FFFFFFu;
    update();
}

void TSearchButton::mousePressEvent(QMouseEvent *event)
{
    FFill = CheckedColor;
    // With the mouse grabbed, the release arrives here even when the pointer has left the button;
    // mouseReleaseEvent then emits clicked only for a release inside.
    grabMouse();
    update();
    event->accept();
}

void TSearchButton::mouseReleaseEvent(QMouseEvent *event)
{
    FFill = MouseOverColor;
    // Let go before clicked is emitted, so the page change it starts does not run while this
    // button still holds the mouse.
    releaseMouse();
    update();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---- TVaskSearchEdit -----------------------------------------------------------

/** The drop-down window: shown without taking the focus from the edit, so typing goes on. */
class TVaskSearchEdit::TSearchPopup : public QFrame
{
public:
    TSearchPopup(TVaskSearchEdit *owner)
        : QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint), FOwner(owner)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    void hideEvent(QHideEvent *e) override
    {
        QFrame::hideEvent(e);
        // Every closing of the drop-down resets the search.
        FOwner->ResetSearch();
    }

private:
    TVaskSearchEdit *FOwner;
};

/** The drop-down's face: its colour inside a one-pixel border. */
class TVaskSearchEdit::TDropBackground : public QWidget
{
public:
    using QWidget::QWidget;
    quint32 Fill = 0xFFF0F0F0u;
    quint32 Border = 0xFFD3D3D3u;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The border is what remains of this first fill once the inner fill has covered all but
        // one pixel at the edges.
        p.fillRect(rect(), QColor::fromRgba(Border));
        p.fillRect(rect().adjusted(1, 1, -1, -1), QColor::fromRgba(Fill));
    }
};

TVaskSearchEdit::TVaskSearchEdit(QWidget *parent) : QLineEdit(parent)
{
    // The timer repeats, so RunSearch has to stop it itself on the first tick.
    FTimer.setSingleShot(false);
    FTimer.setInterval(10);
    connect(&FTimer, &QTimer::timeout, this, [this] { RunSearch(); });
}

TVaskSearchEdit::~TVaskSearchEdit()
{
    FTimer.stop();
    // The drop-down goes first, with what closes it: hiding this edit while it is destroyed
    // must not reach the list through a half-destroyed edit.
    delete FPopup;
    FPopup = nullptr;
}

// Builds the drop-down on first use and returns the edit, through which a const caller reaches the
// parts just made. Until then the setters only keep their values, and they check for the parts
// before passing a value on.
TVaskSearchEdit &TVaskSearchEdit::DropDown() const
{
    // Making the drop-down changes what shows, not what this edit is.
    auto *self = const_cast<TVaskSearchEdit *>(this);
    if (!FPopup)
        self->MakeDropDown();
    return *self;
}

// Settings made before the drop-down existed are handed over here: row height and count, bar
// height and mode, button pictures and colours. A new setting that reaches into the drop-down
// needs a line here as well as in its setter.
void TVaskSearchEdit::MakeDropDown()
{
    FPopup = new TSearchPopup(this);
    auto *popupLay = new QVBoxLayout(FPopup);
    popupLay->setContentsMargins(0, 0, 0, 0);
    // The drop-down's size is set from its rows (UpdatePopupSize): the layout only fills it, so
    // a page bar just hidden or shown does not hold the window at its old height.
    popupLay->setSizeConstraint(QLayout::SetNoConstraint);
    FBackground = new TDropBackground(FPopup);
    FBackground->setObjectName(QStringLiteral("DropBackground"));
    popupLay->addWidget(FBackground);
    auto *lay = new QVBoxLayout(FBackground);
    // One pixel of border and one of space inside it.
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(0);
    FListView = new TSearchListView(FBackground);
    FListView->SetItemHeight(FDropItemHeight);
    FListView->OnItemClick = [this](TSearchListView *, TSearchListViewItem *item) { ApplyItem(item); };
    FListView->OnItemDrag = [this](TSearchListView *, TSearchListViewItem *item) {
        ISearchData *entry = EntryOf(item);
        if (!entry || !OnResultDrag)
            return false;
        // The release brings no row with it, so the entry is kept for OnItemDragEnd. That handler
        // copies the pointer before CloseDropDown empties the result list.
        FDraggedEntry = entry;
        OnResultDrag(entry);
        return true;
    };
    FListView->OnItemDragEnd = [this](TSearchListView *) {
        // A result dragged out was used, as a picked one is: the list closes.
        ISearchData *entry = FDraggedEntry;
        FDraggedEntry = nullptr;
        CloseDropDown();
        if (entry && OnResultDragEnd)
            OnResultDragEnd(entry);
    };
    lay->addWidget(FListView, 1);
    FNavigationBarLayout = new QWidget(FBackground);
    FNavigationBarLayout->setFixedHeight(FNavigationBarHeight);
    FNavigationBarLayout->setVisible(FNavigationBarMode == nbmUseBar);
    lay->addWidget(FNavigationBarLayout);
    FPageToolbarLayout = new QWidget(FNavigationBarLayout);
    FPreviousSearch = new TSearchButton(FPageToolbarLayout);
    FNextSearch = new TSearchButton(FPageToolbarLayout);
    FNextSearch->setProperty("IsNext", true);
    FPreviousSearch->SetBitmap(FPreviousBitmap);
    FNextSearch->SetBitmap(FNextBitmap);
    connect(FPreviousSearch, &TSearchButton::clicked, this, [this] { ShowPreviousPage(); });
    connect(FNextSearch, &TSearchButton::clicked, this, [this] { ShowNextPage(); });
    // Passes on the border colour too, now that the background exists.
    SetDropBackgoundColor(FDropBackgoundColor);
    FListView->SetCreateItemCount(FDropDownCount);
    LayoutNavigationBar();
    // The edit is the list's own: a press in it keeps the list, hiding it closes the list.
    new TPopupDismiss(FPopup, this, [this](TPopupDismiss::TReason) { CloseDropDown(); });
}

QWidget *TVaskSearchEdit::Popup() const
{
    return DropDown().FPopup;
}

void TVaskSearchEdit::SetPromptText(const QString &Value)
{
    FPromptText = Value;
    setPlaceholderText(Value);
}

void TVaskSearchEdit::SetDropItemHeight(int Value)
{
    // An open drop-down repaints its rows at once, but the window takes its new height only when a
    // page or the note is shown next.
    FDropItemHeight = Value;
    if (FListView)
        FListView->SetItemHeight(Value);
}

void TVaskSearchEdit::SetDropDownCount(int Value)
{
    // At least one row, because DoSearch divides by this count.
    const int count = qMax(1, Value);
    if (count == FDropDownCount)
        return; // the rows there are kept
    FDropDownCount = count;
    if (FListView)
        FListView->SetCreateItemCount(FDropDownCount);
}

void TVaskSearchEdit::SetDropBackgoundColor(quint32 Value)
{
    FDropBackgoundColor = Value;
    if (!FBackground)
        return;
    FBackground->Fill = FDropBackgoundColor;
    FBackground->Border = FDropBorderColor;
    FBackground->update();
}

void TVaskSearchEdit::SetDropBorderColor(quint32 Value)
{
    FDropBorderColor = Value;
    // The fill's setter is the one place that hands both colours to the background, and it does
    // nothing while there is no background.
    SetDropBackgoundColor(FDropBackgoundColor);
}

void TVaskSearchEdit::SetDropNavigationBarHeight(int Value)
{
    if (Value == FNavigationBarHeight)
        return;
    FNavigationBarHeight = Value;
    if (FNavigationBarLayout)
        FNavigationBarLayout->setFixedHeight(Value);
}

void TVaskSearchEdit::SetNavigationBarMode(TNavigationBarMode Value)
{
    if (Value == FNavigationBarMode)
        return;
    FNavigationBarMode = Value;
    if (FNavigationBarLayout)
        FNavigationBarLayout->setVisible(Value == nbmUseBar);
}

void TVaskSearchEdit::SetPreviousSearchBitmap(const QImage &Value)
{
    FPreviousBitmap = Value;
    if (FPreviousSearch)
        FPreviousSearch->SetBitmap(Value);
}

void TVaskSearchEdit::SetNextSearchBitmap(const QImage &Value)
{
    FNextBitmap = Value;
    if (FNextSearch)
        FNextSearch->SetBitmap(Value);
}

bool TVaskSearchEdit::IsDropDownOpen() const
{
    return FPopup && FPopup->isVisible();
}

void TVaskSearchEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    const int key = event->key();
    // Remembers that Enter went down in this edit. The release picks a row only then, so an Enter
    // pressed in another window and released here picks nothing.
    FIsReturnKeyDown = key == Qt::Key_Return || key == Qt::Key_Enter;
    switch (key) {
    case Qt::Key_PageUp: ShowPreviousPage(); break;
    case Qt::Key_PageDown: ShowNextPage(); break;
    case Qt::Key_Up: SelectPreviousItem(); break;
    case Qt::Key_Down: SelectNextItem(); break;
    default: break;
    }
    // Accepted so that they do not travel on to a parent dialog, which would press its default
    // button on Enter or close on Escape.
    if (FIsReturnKeyDown || key == Qt::Key_Escape)
        event->accept();
}

void TVaskSearchEdit::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    // A release with one of these still held ends here, so a shortcut such as Ctrl+C starts no
    // search.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))
        return;
    if (!FAdapter)
        return;
    const int key = event->key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While the line for an empty result is open the show count is 0, so Enter picks nothing.
        if (FIsReturnKeyDown && IsDropDownOpen() && FListView->ShowCount() > 0) {
            if (FListView->ItemIndex() == -1)
                FListView->SetItemIndex(0);
            ApplyItem(FListView->GetItem(FListView->ItemIndex()));
        }
        break;
    case Qt::Key_Escape:
        CloseDropDown();
        break;
    // These keys type no text, so they start no search; the arrows and page keys have already
    // acted on the press.
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_End:
    case Qt::Key_Home: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
        break;
    default:
        // Search once typing pauses, not per key.
        FTimer.stop();
        FTimer.start();
        break;
    }
    FIsReturnKeyDown = false;
}

void TVaskSearchEdit::inputMethodEvent(QInputMethodEvent *event)
{
    QLineEdit::inputMethodEvent(event);
    // Chinese is typed through an input method: the characters it commits come with no key
    // release of their own, so the commit starts the search as a typed key does.
    if (FAdapter && !event->commitString().isEmpty()) {
        FTimer.stop();
        FTimer.start();
    }
}

void TVaskSearchEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Every visit starts with an empty field. Clearing it from code comes with no key release, so
    // no search starts from it.
    clear();
}

void TVaskSearchEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The text goes, and so do the list of what it found and a search still to run for it.
    FTimer.stop();
    clear();
    setPlaceholderText(FPromptText);
    CloseDropDown();
}

// Runs on the first tick after typing. A blank text closes the list; otherwise the new results are
// fetched and the first page or the note is shown. With no results and no note text set,
// ShowPage(0) finds no such page and closes the list.
void TVaskSearchEdit::RunSearch()
{
    FTimer.stop();
    if (text().trimmed().isEmpty()) {
        CloseDropDown();
        return;
    }
    // Cleared first, because DoSearch returns early without an adapter and would leave the former
    // results in place.
    ResetSearch();
    DoSearch();
    if (FTotalNumberPages == 0 && !FNothingFoundText.isEmpty() && FAdapter)
        ShowNothingFound();
    else
        ShowPage(0);
}

void TVaskSearchEdit::ShowNothingFound()
{
    DropDown();
    FListView->SetShowCount(0);
    FListView->SetItemIndex(-1);
    FListView->SetNote(ZvFormat(FNothingFoundText, {text().trimmed()}));
    // Tells the next ShowPage that the window has the height of one line and must be sized and
    // placed anew.
    FNoteShown = true;
    // One line's height, without the page bar: there is nothing to page through.
    FNavigationBarLayout->hide();
    FPopup->resize(GetDropWidth(), 1 + FDropItemHeight + 1);
    // Placed again: a list of rows that stood above the edit leaves the line right by it.
    OpenPopup(true);
}

// An open drop-down stays where it is unless it is to be placed again, so turning pages does not
// move it. The caller sets the size first, since the place is worked out for the window as it is,
// and it is moved before it is shown.
void TVaskSearchEdit::OpenPopup(bool APlaceAgain)
{
    if (!FPopup->isVisible() || APlaceAgain)
        MovePopupNextTo(FPopup, this);
    if (!FPopup->isVisible())
        FPopup->show();
}

ISearchData *TVaskSearchEdit::EntryOf(const TSearchListViewItem *AItem) const
{
    // ShowPage writes the Tag. A null row, or a Tag outside the current results, gives null, so
    // after ResetSearch no row leads to an entry.
    const int j = AItem ? AItem->Tag : -1;
    return j >= 0 && j < FSearchResultList.size() ? FSearchResultList.at(j) : nullptr;
}

void TVaskSearchEdit::ResetSearch()
{
    // A search can be reset before the drop-down was ever made, so the list may still be missing.
    // Its rows and show count are left alone; only the selection and the note go.
    if (FListView) {
        FListView->SetItemIndex(-1);
        FListView->SetNote(QString());
    }
    FSearchResultList.clear();
    FCurrentShowIndex = -1;
    FTotalNumberPages = 0;
}

void TVaskSearchEdit::DoSearch()
{
    const QString key = SearchLowerCase(text().trimmed());
    if (key.isEmpty() || !FAdapter)
        return;
    FSearchResultList = FAdapter->FindEntries(key);
    // Rounded up: 11 results at 5 a page give (11 + 4) / 5 = 3 pages, and no results give 4 / 5 =
    // 0.
    FTotalNumberPages = int((FSearchResultList.size() + FDropDownCount - 1) / FDropDownCount);
}

void TVaskSearchEdit::ShowPage(int APage)
{
    // Pages count from 0. With no results there are 0 pages, so even page 0 is outside and the
    // list closes.
    if (APage < 0 || APage >= FTotalNumberPages) {
        CloseDropDown();
        return;
    }
    FCurrentShowIndex = APage;
    // The first search builds the drop-down here; FListView and FPopup are used without a check
    // from this line on.
    DropDown();
    // Rows after the one line of a search that found nothing need the room of a list again.
    const bool afterNote = FNoteShown && FPopup->isVisible();
    FNoteShown = false;
    FListView->SetNote(QString());
    int i = 0;
    // Here i counts rows and j entries: page 2 at 5 a page starts with entry 10, and with 11
    // results it stops after one row.
    for (int j = APage * FDropDownCount; j < FSearchResultList.size() && i < FDropDownCount; ++i, ++j) {
        TSearchListViewItem *row = FListView->GetItem(i);
        ISearchData *entry = FSearchResultList.at(j);
        row->SetSearchMode(FSearchMode);
        // Rows are reused from page to page, so an opacity or icon set for one entry stays on the
        // row until the handler sets another. It runs before the text is set, so a text it gives
        // the row is replaced.
        ApplyItemStyle(row, entry);
        if (FSearchMode == siBitmap)
            row->SetBitmap(entry->GetBitmap());
        row->SetText(entry->GetDisplayName());
        row->Tag = j;
    }
    FListView->SetShowCount(i);
    FListView->LayoutItems();
    if (FListView->ShowCount() > 0) {
        // Going through -1 makes the next call a real change even when row 0 was already selected.
        FListView->SetItemIndex(-1);
        FListView->SetItemIndex(0);
    }
    FListView->update();
    // The order matters: whether the bar shows decides the height in UpdatePopupSize, and the size
    // must stand before OpenPopup places the window.
    LayoutNavigationBar();
    UpdatePopupSize(afterNote);
    UpdateNavigationButtons();
    OpenPopup(afterNote);
}

bool TVaskSearchEdit::CanShowPreviousPage() const
{
    return FCurrentShowIndex > 0 && FCurrentShowIndex < FTotalNumberPages;
}

bool TVaskSearchEdit::CanShowNextPage() const
{
    // After a reset the index is -1 and the page count 0, so neither this test nor the one for the
    // previous page holds.
    return FCurrentShowIndex >= 0 && FCurrentShowIndex < FTotalNumberPages - 1;
}

// The answer tells SelectPreviousItem whether a page was turned and a row on it is to be selected.
bool TVaskSearchEdit::ShowPreviousPage()
{
    if (!CanShowPreviousPage())
        return false;
    ShowPage(FCurrentShowIndex - 1);
    return true;
}

bool TVaskSearchEdit::ShowNextPage()
{
    if (!CanShowNextPage())
        return false;
    ShowPage(FCurrentShowIndex + 1);
    return true;
}

void TVaskSearchEdit::SelectItem(int AIndex)
{
    if (!FListView || AIndex < 0 || AIndex >= FListView->ShowCount())
        return;
    FListView->SetItemIndex(AIndex);
    // Putting the row's text in is no typing: no search starts from it.
    setText(FListView->GetItem(AIndex)->Text());
}

void TVaskSearchEdit::SelectPreviousItem()
{
    // An open drop-down also means that FListView exists.
    if (!IsDropDownOpen())
        return;
    // From the top row it goes back a page to that page's last row: with 5 rows a page, from row 0
    // of page 1 to row 4 of page 0.
    if (FListView->ItemIndex() > 0)
        SelectItem(FListView->ItemIndex() - 1);
    else if (ShowPreviousPage())
        SelectItem(FListView->ShowCount() - 1);
}

void TVaskSearchEdit::SelectNextItem()
{
    if (!IsDropDownOpen())
        return;
    // While the note is open, the index and the show count less one are both -1 and there is no
    // next page, so the key does nothing.
    if (FListView->ItemIndex() < FListView->ShowCount() - 1)
        SelectItem(FListView->ItemIndex() + 1);
    else if (ShowNextPage())
        SelectItem(0);
}

void TVaskSearchEdit::ApplyItem(TSearchListViewItem *AItem)
{
    // Taken before CloseDropDown, which empties the list that EntryOf reads. The handler then runs
    // with the drop-down already closed.
    ISearchData *entry = EntryOf(AItem);
    if (!entry)
        return;
    // A search typed just before the pick must not bring the list back over what was done.
    FTimer.stop();
    CloseDropDown();
    if (OnSearchResult)
        OnSearchResult(entry);
}

void TVaskSearchEdit::CloseDropDown()
{
    // Both ways end in ResetSearch: hiding a visible drop-down reaches it through
    // TSearchPopup::hideEvent, otherwise it is called directly.
    if (FPopup && FPopup->isVisible())
        FPopup->hide();
    else
        ResetSearch();
}

int TVaskSearchEdit::GetDropWidth() const
{
    return FDropSizeMode == ddmFixedSize ? FDropItemWidth : width();
}

// Fits the page buttons to the drop-down's width: below 120 there is no bar, from 120 to 169 the
// buttons are 20 high, and from 170 on they are 30 high. Hiding the bar here also makes
// UpdatePopupSize count the rows alone.
void TVaskSearchEdit::LayoutNavigationBar()
{
    if (FNavigationBarMode != nbmUseBar || !FNavigationBarLayout)
        return;
    const int w = GetDropWidth();
    if (w < 120) {
        FNavigationBarLayout->hide();
        return;
    }
    int toolbar;
    if (w >= 170) {
        FImageButtonSize = 30;
        toolbar = 150;
    } else {
        FImageButtonSize = 20;
        toolbar = 90;
    }
    // The button pair is centred: a width of 300 puts it at (300 - 2 - 150) / 2 = 74, with buttons
    // 60 wide at 0 and 90 inside it.
    FPageToolbarLayout->setGeometry((w - 2 - toolbar) / 2, (FNavigationBarHeight - FImageButtonSize) / 2, toolbar,
                                    FImageButtonSize);
    FPreviousSearch->setGeometry(0, 0, 2 * FImageButtonSize, FImageButtonSize);
    FNextSearch->setGeometry(toolbar - 2 * FImageButtonSize, 0, 2 * FImageButtonSize, FImageButtonSize);
    // Shown again here after a narrow width or ShowNothingFound has hidden it.
    FNavigationBarLayout->show();
}

void TVaskSearchEdit::UpdatePopupSize(bool AFresh)
{
    const int width = GetDropWidth();
    if (FPopup->isVisible() && !AFresh) {
        // A drop-down that opened above the edit keeps its height.
        const int popupY = FPopup->mapToGlobal(QPoint(0, 0)).y();
        const int editY = mapToGlobal(QPoint(0, 0)).y();
        // A resize keeps the top edge in place, so a new height would open a gap above the edit or
        // cover it.
        if (popupY < editY) {
            FPopup->resize(width, FPopup->height());
            return;
        }
    }
    // The window may not be on screen yet, so this asks whether the bar would show within its
    // parent, not whether it is visible now.
    const bool bar = FNavigationBarMode == nbmUseBar && FNavigationBarLayout->isVisibleTo(FBackground);
    // With the bar the height is that of a full page, so the buttons stay put on a short last
    // page. At 40 a row, a bar of 30 and 5 rows a page make 232 with the border, while 3 rows
    // without a bar make 122.
    const int content = bar ? FNavigationBarHeight + FDropDownCount * FDropItemHeight
                            : FListView->ShowCount() * FDropItemHeight;
    FPopup->resize(width, 1 + content + 1);
}

void TVaskSearchEdit::UpdateNavigationButtons()
{
    FNextSearch->setEnabled(CanShowNextPage());
    FPreviousSearch->setEnabled(CanShowPreviousPage());
}

void TVaskSearchEdit::ApplyItemStyle(TSearchListViewItem *AItem, ISearchData *AData)
{
    if (OnDropItemApplyStyle)
        OnDropItemApplyStyle(AItem, AData);
}
