#include "VaskSearchEdit.h"

#include <foundation_ui/ZvUiHelpers.h>

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

// ---- TSearchListViewItem -------------------------------------------------------

TSearchListViewItem::TSearchListViewItem(QWidget *parent) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    FImage = new QLabel(this);
    FImage->setContentsMargins(4, 4, 4, 4);
    FImage->setScaledContents(false);
    FImage->setAlignment(Qt::AlignCenter);
    FFontIconTag = new QLabel(this);
    FFontIconTag->setContentsMargins(4, 4, 4, 4);
    FFontIconTag->setAlignment(Qt::AlignCenter);
    FFontIconTag->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = FFontIconTag->font();
    f.setPixelSize(20);
    FFontIconTag->setFont(f);
    FFontIconTag->hide();
    FTextCtrl = new QLabel(this);
    FTextCtrl->setContentsMargins(2, 4, 0, 4);
    FTextCtrl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FTextCtrl->setTextFormat(Qt::PlainText);
    FTextCtrl->setAttribute(Qt::WA_TransparentForMouseEvents);
    lay->addWidget(FImage);
    lay->addWidget(FFontIconTag);
    lay->addWidget(FTextCtrl, 1);
    setAttribute(Qt::WA_StyledBackground, false);
}

QString TSearchListViewItem::Text() const
{
    return FTextCtrl->text();
}

void TSearchListViewItem::SetText(const QString &Value)
{
    FTextCtrl->setText(Value);
}

void TSearchListViewItem::SetBitmap(const QImage &Value)
{
    const int side = qMax(1, height() - 8);
    FImage->setFixedWidth(side + 8);
    FImage->setPixmap(Value.isNull() ? QPixmap()
                                     : QPixmap::fromImage(Value.scaled(side, side, Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation)));
}

void TSearchListViewItem::SetItemOpacity(double Value)
{
    setWindowOpacity(Value);
    const QString style = QStringLiteral("color: rgba(0,0,0,%1);").arg(int(std::nearbyint(Value * 255)));
    FTextCtrl->setStyleSheet(style);
    FFontIconTag->setStyleSheet(style);
}

void TSearchListViewItem::SetFontIconFamily(const QString &Value)
{
    QFont f = FFontIconTag->font();
    f.setFamily(Value);
    FFontIconTag->setFont(f);
}

void TSearchListViewItem::SetFontIconCode(const QString &Value)
{
    FFontIconTag->setText(Value);
}

void TSearchListViewItem::SetSearchMode(TSearchMode Value)
{
    FImage->setVisible(Value == siBitmap);
    FFontIconTag->setVisible(Value == siFontIcon);
}

void TSearchListViewItem::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // The picture passes clicks on too: a click anywhere on the row applies it.
    if (rect().contains(event->position().toPoint()))
        emit clicked(this);
}

// ---- TSearchListView -----------------------------------------------------------

TSearchListView::TSearchListView(QWidget *parent) : QWidget(parent)
{
    FSelection = new QWidget(this);
    FSelection->setAttribute(Qt::WA_TransparentForMouseEvents);
    FSelection->setAutoFillBackground(true);
    QPalette p = FSelection->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(0xFF41C7D6u));
    FSelection->setPalette(p);
    FSelection->hide();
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

void TSearchListView::SetCreateItemCount(int ACount)
{
    qDeleteAll(FItems);
    FItems.clear();
    for (int i = 0; i < ACount; ++i) {
        auto *row = new TSearchListViewItem(this);
        row->resize(width(), FItemHeight);
        connect(row, &TSearchListViewItem::clicked, this, [this](TSearchListViewItem *r) { ItemClick(r); });
        FItems << row;
    }
    LayoutItems();
}

void TSearchListView::LayoutItems()
{
    for (int i = 0; i < FItems.size(); ++i)
        FItems[i]->setGeometry(0, FItemHeight * i, width(), FItemHeight);
    FSelection->resize(width(), FItemHeight);
    UpdateSelection();
    update();
}

void TSearchListView::UpdateSelection()
{
    if (FItemIndex != -1 && FItemIndex < FItems.size()) {
        FSelection->setGeometry(0, FItemHeight * FItemIndex, width(), FItems[FItemIndex]->height());
        FSelection->show();
        FSelection->lower();
    } else {
        ClearSelection();
    }
}

void TSearchListView::ClearSelection()
{
    FItemIndex = -1;
    FSelection->hide();
}

void TSearchListView::ItemClick(TSearchListViewItem *AItem)
{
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
        const bool next = property("IsNext").toBool();
        const QPointF tri[3] = {next ? QPointF(5, 3) : QPointF(11, 3), next ? QPointF(11, 8) : QPointF(5, 8),
                                next ? QPointF(5, 13) : QPointF(11, 13)};
        a.drawPolygon(tri, 3);
    }
    const int side = height();
    const QRect target((width() - side) / 2, 0, side, side);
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
    grabMouse();
    update();
    event->accept();
}

void TSearchButton::mouseReleaseEvent(QMouseEvent *event)
{
    FFill = MouseOverColor;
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

TVaskSearchEdit::TVaskSearchEdit(QWidget *parent) : QLineEdit(parent)
{
    FPopup = new TSearchPopup(this);
    auto *popupLay = new QVBoxLayout(FPopup);
    popupLay->setContentsMargins(0, 0, 0, 0);
    FBackground = new QFrame(FPopup);
    FBackground->setObjectName(QStringLiteral("DropBackground"));
    popupLay->addWidget(FBackground);
    auto *lay = new QVBoxLayout(FBackground);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(0);
    FListView = new TSearchListView(FBackground);
    FListView->SetItemHeight(FDropItemHeight);
    FListView->OnItemClick = [this](TSearchListView *, TSearchListViewItem *item) { ApplyItem(item); };
    lay->addWidget(FListView, 1);
    FNavigationBarLayout = new QWidget(FBackground);
    FNavigationBarLayout->setFixedHeight(FNavigationBarHeight);
    FNavigationBarLayout->hide();
    lay->addWidget(FNavigationBarLayout);
    FPageToolbarLayout = new QWidget(FNavigationBarLayout);
    FPreviousSearch = new TSearchButton(FPageToolbarLayout);
    FNextSearch = new TSearchButton(FPageToolbarLayout);
    FNextSearch->setProperty("IsNext", true);
    connect(FPreviousSearch, &TSearchButton::clicked, this, [this] { ShowPreviousPage(); });
    connect(FNextSearch, &TSearchButton::clicked, this, [this] { ShowNextPage(); });
    SetDropBackgoundColor(FDropBackgoundColor);
    FListView->SetCreateItemCount(FDropDownCount);
    FTimer.setSingleShot(false);
    FTimer.setInterval(10);
    connect(&FTimer, &QTimer::timeout, this, [this] { RunSearch(); });
    LayoutNavigationBar();
}

TVaskSearchEdit::~TVaskSearchEdit()
{
    FTimer.stop();
}

QWidget *TVaskSearchEdit::Popup() const
{
    return FPopup;
}

void TVaskSearchEdit::SetPromptText(const QString &Value)
{
    FPromptText = Value;
    setPlaceholderText(Value);
}

void TVaskSearchEdit::SetDropItemHeight(int Value)
{
    FDropItemHeight = Value;
    FListView->SetItemHeight(Value);
}

void TVaskSearchEdit::SetDropDownCount(int Value)
{
    const int count = qMax(1, Value);
    if (count == FDropDownCount && FListView->Count() == count)
        return; // the rows there are kept
    FDropDownCount = count;
    FListView->SetCreateItemCount(FDropDownCount);
}

void TVaskSearchEdit::SetDropBackgoundColor(quint32 Value)
{
    FDropBackgoundColor = Value;
    FBackground->setStyleSheet(QStringLiteral("QFrame#DropBackground{background:%1;border:1px solid %2;}")
                                   .arg(QColor::fromRgba(FDropBackgoundColor).name(QColor::HexArgb),
                                        QColor::fromRgba(FDropBorderColor).name(QColor::HexArgb)));
}

void TVaskSearchEdit::SetDropBorderColor(quint32 Value)
{
    FDropBorderColor = Value;
    SetDropBackgoundColor(FDropBackgoundColor);
}

void TVaskSearchEdit::SetDropNavigationBarHeight(int Value)
{
    if (Value == FNavigationBarHeight)
        return;
    FNavigationBarHeight = Value;
    FNavigationBarLayout->setFixedHeight(Value);
}

void TVaskSearchEdit::SetNavigationBarMode(TNavigationBarMode Value)
{
    if (Value == FNavigationBarMode)
        return;
    FNavigationBarMode = Value;
    FNavigationBarLayout->setVisible(Value == nbmUseBar);
}

void TVaskSearchEdit::SetPreviousSearchBitmap(const QImage &Value)
{
    FPreviousSearch->SetBitmap(Value);
}

void TVaskSearchEdit::SetNextSearchBitmap(const QImage &Value)
{
    FNextSearch->SetBitmap(Value);
}

bool TVaskSearchEdit::IsDropDownOpen() const
{
    return FPopup->isVisible();
}

void TVaskSearchEdit::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    const int key = event->key();
    FIsReturnKeyDown = key == Qt::Key_Return || key == Qt::Key_Enter;
    switch (key) {
    case Qt::Key_PageUp: ShowPreviousPage(); break;
    case Qt::Key_PageDown: ShowNextPage(); break;
    case Qt::Key_Up: SelectPreviousItem(); break;
    case Qt::Key_Down: SelectNextItem(); break;
    default: break;
    }
    if (FIsReturnKeyDown || key == Qt::Key_Escape)
        event->accept();
}

void TVaskSearchEdit::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier))
        return;
    if (!FAdapter)
        return;
    const int key = event->key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FIsReturnKeyDown && IsDropDownOpen() && FListView->ShowCount() > 0) {
            if (FListView->ItemIndex() == -1)
                FListView->SetItemIndex(0);
            ApplyItem(FListView->GetItem(FListView->ItemIndex()));
        }
        break;
    case Qt::Key_Escape:
        CloseDropDown();
        break;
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

void TVaskSearchEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    clear();
}

void TVaskSearchEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    clear();
    setPlaceholderText(FPromptText);
}

void TVaskSearchEdit::RunSearch()
{
    FTimer.stop();
    if (text().trimmed().isEmpty()) {
        CloseDropDown();
        return;
    }
    ResetSearch();
    DoSearch();
    ShowPage(0);
}

void TVaskSearchEdit::ResetSearch()
{
    FListView->SetItemIndex(-1);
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
    FTotalNumberPages = int((FSearchResultList.size() + FDropDownCount - 1) / FDropDownCount);
}

void TVaskSearchEdit::ShowPage(int APage)
{
    if (APage < 0 || APage >= FTotalNumberPages) {
        CloseDropDown();
        return;
    }
    FCurrentShowIndex = APage;
    FListView->setUpdatesEnabled(false);
    int i = 0;
    for (int j = APage * FDropDownCount; j < FSearchResultList.size() && i < FDropDownCount; ++i, ++j) {
        TSearchListViewItem *row = FListView->GetItem(i);
        ISearchData *entry = FSearchResultList.at(j);
        row->show();
        row->SetSearchMode(FSearchMode);
        ApplyItemStyle(row, entry);
        if (FSearchMode == siBitmap)
            row->SetBitmap(entry->GetBitmap());
        row->SetText(entry->GetDisplayName());
        row->Tag = j;
    }
    FListView->SetShowCount(i);
    for (int k = i; k < FListView->Count(); ++k)
        FListView->GetItem(k)->hide();
    FListView->LayoutItems();
    FListView->setUpdatesEnabled(true);
    if (FListView->ShowCount() > 0) {
        FListView->SetItemIndex(-1);
        FListView->SetItemIndex(0);
    }
    FListView->update();
    LayoutNavigationBar();
    UpdatePopupSize();
    UpdateNavigationButtons();
    if (!FPopup->isVisible()) {
        MovePopupInsideScreen(FPopup, mapToGlobal(QPoint(0, height())), this);
        FPopup->show();
    }
}

bool TVaskSearchEdit::CanShowPreviousPage() const
{
    return FCurrentShowIndex > 0 && FCurrentShowIndex < FTotalNumberPages;
}

bool TVaskSearchEdit::CanShowNextPage() const
{
    return FCurrentShowIndex >= 0 && FCurrentShowIndex < FTotalNumberPages - 1;
}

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
    if (AIndex < 0 || AIndex >= FListView->ShowCount())
        return;
    FListView->SetItemIndex(AIndex);
    // Putting the row's text in is no typing: no search starts from it.
    setText(FListView->GetItem(AIndex)->Text());
}

void TVaskSearchEdit::SelectPreviousItem()
{
    if (!IsDropDownOpen())
        return;
    if (FListView->ItemIndex() > 0)
        SelectItem(FListView->ItemIndex() - 1);
    else if (ShowPreviousPage())
        SelectItem(FListView->ShowCount() - 1);
}

void TVaskSearchEdit::SelectNextItem()
{
    if (!IsDropDownOpen())
        return;
    if (FListView->ItemIndex() < FListView->ShowCount() - 1)
        SelectItem(FListView->ItemIndex() + 1);
    else if (ShowNextPage())
        SelectItem(0);
}

void TVaskSearchEdit::ApplyItem(TSearchListViewItem *AItem)
{
    if (!AItem)
        return;
    const int j = AItem->Tag;
    if (j < 0 || j >= FSearchResultList.size())
        return;
    ISearchData *entry = FSearchResultList.at(j);
    CloseDropDown();
    if (OnSearchResult)
        OnSearchResult(entry);
}

void TVaskSearchEdit::CloseDropDown()
{
    if (FPopup->isVisible())
        FPopup->hide();
    else
        ResetSearch();
}

int TVaskSearchEdit::GetDropWidth() const
{
    return FDropSizeMode == ddmFixedSize ? FDropItemWidth : width();
}

void TVaskSearchEdit::LayoutNavigationBar()
{
    if (FNavigationBarMode != nbmUseBar)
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
    FPageToolbarLayout->setGeometry((w - 2 - toolbar) / 2, (FNavigationBarHeight - FImageButtonSize) / 2, toolbar,
                                    FImageButtonSize);
    FPreviousSearch->setGeometry(0, 0, 2 * FImageButtonSize, FImageButtonSize);
    FNextSearch->setGeometry(toolbar - 2 * FImageButtonSize, 0, 2 * FImageButtonSize, FImageButtonSize);
    FNavigationBarLayout->show();
}

void TVaskSearchEdit::UpdatePopupSize()
{
    const int width = GetDropWidth();
    if (FPopup->isVisible()) {
        // A drop-down that opened above the edit keeps its height.
        const int popupY = FPopup->mapToGlobal(QPoint(0, 0)).y();
        const int editY = mapToGlobal(QPoint(0, 0)).y();
        if (popupY < editY) {
            FPopup->resize(width, FPopup->height());
            return;
        }
    }
    const bool bar = FNavigationBarMode == nbmUseBar && FNavigationBarLayout->isVisibleTo(FBackground);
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
