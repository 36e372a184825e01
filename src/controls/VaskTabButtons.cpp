/*
 * Shows a row of tab buttons built from a comma-separated text or a list of items, and keeps one
 * of them selected. BuildTabs creates the buttons, LayoutTabs gives them their places, and
 * SetSelectedItem moves the selection and then notifies the callbacks. The buttons hold little
 * state of their own: they read style, colours and radius from the bar as they paint, so most
 * setters just store a value and repaint. In the tsOld style, tabs that do not fit are hidden, and
 * FStartIndex, the first tab shown, is moved by arrow buttons, the wheel, a repeat timer or a
 * menu.
 */
#include "VaskTabButtons.h"

#include "VaskControls.h"

#include <foundation/ZvArgb.h>
#include <foundation/HalvikError.h>

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace {

// A label draws its text in the WindowText colour of its own palette, so a colour change has to be
// written to each label.
void SetLabelColor(QLabel *l, quint32 c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Argb(c));
    l->setPalette(p);
}

/** A black triangle in a 7 x 7 square, pointing left, for the scroll arrows and the menu. */
QImage ArrowGlyph(int rotation)
{
    QImage img(7, 7, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it must be cleared before drawing.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Moves the centre to the origin, turns, and moves it back, so the glyph rotates in place.
    // Angles run clockwise: 0 points left, 180 right and 270 down.
    p.translate(3.5, 3.5);
    p.rotate(rotation);
    p.translate(-3.5, -3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QPointF tri[3] = {QPointF(1, 3.5), QPointF(6, 0.5), QPointF(6, 6.5)};
    p.drawPolygon(tri, 3);
    return img;
}

/** A rectangle path with the given corners rounded and only the given sides stroked. */
void DrawSides(QPainter &p, const QRectF &r, bool top, bool left, bool bottom, bool right)
{
    if (top) p.drawLine(r.topLeft(), r.topRight());
    if (left) p.drawLine(r.topLeft(), r.bottomLeft());
    if (bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
    if (right) p.drawLine(r.topRight(), r.bottomRight());
}

// Walks the outline clockwise from the top left. arcTo measures angles anticlockwise from three
// o'clock, so the top right corner starts at 90 and sweeps -90. A corner that is not rounded is
// reached by the straight lines alone.
QPainterPath CornerPath(const QRectF &r, double radius, bool tl, bool tr, bool br, bool bl)
{
    QPainterPath path;
    const double d = 2 * radius;
    path.moveTo(r.left() + (tl ? radius : 0), r.top());
    path.lineTo(r.right() - (tr ? radius : 0), r.top());
    if (tr) path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    path.lineTo(r.right(), r.bottom() - (br ? radius : 0));
    if (br) path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    path.lineTo(r.left() + (bl ? radius : 0), r.bottom());
    if (bl) path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    path.lineTo(r.left(), r.top() + (tl ? radius : 0));
    if (tl) path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

// ---- TVaskTabButton ------------------------------------------------------------

TVaskTabButton::TVaskTabButton(TVaskTabButtonBar *ABar, int ATabIndex)
    : QWidget(ABar), FBar(ABar), FTabIndex(ATabIndex)
{
    setAttribute(Qt::WA_Hover);
    FImg = new QLabel(this);
    // The labels cover the button, so they let the mouse through; otherwise they would be the ones
    // to receive the clicks.
    FImg->setAttribute(Qt::WA_TransparentForMouseEvents);
    FImg->setAlignment(Qt::AlignCenter);
    FImg->hide();
    FLab = new QLabel(this);
    FLab->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLab->setAlignment(Qt::AlignCenter);
    FLab->setWordWrap(false);
    // Plain text keeps markup characters in a caption from being interpreted.
    FLab->setTextFormat(Qt::PlainText);
}

void TVaskTabButton::SetText(const QString &Value)
{
    FText = Value;
    FLab->setText(Value);
}

// Sets and centres the picture without showing it; whether picture or caption is visible is
// decided in SetIsIconOnly.
void TVaskTabButton::SetIcon(const QImage &Value)
{
    FIcon = Value;
    FImg->setPixmap(QPixmap::fromImage(Value));
    FImg->resize(Value.size());
    FImg->move((width() - Value.width()) / 2, (height() - Value.height()) / 2);
}

void TVaskTabButton::SetIsIconOnly(bool Value)
{
    // Without an icon the caption stays visible whatever was asked for, so a button cannot end up
    // blank. Icons therefore have to be set before this call.
    if (FIcon.isNull()) {
        FLab->show();
        return;
    }
    FIsIconOnly = Value;
    FImg->setVisible(Value);
    FLab->setVisible(!Value);
}

void TVaskTabButton::ValdateNow()
{
    // The width is the caption's width rounded up plus 20: a text of 43.2 pixels gives 44 + 20 =
    // 64. The label's font must be set first, since it is what gets measured.
    resize(int(std::ceil(QFontMetricsF(FLab->font()).horizontalAdvance(FText))) + 20, height());
}

void TVaskTabButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The selected tab does not react to the pointer; it keeps the normal text colour and no hover
    // state.
    if (FSelected) {
        SetLabelColor(FLab, FBar->FTextColor);
        FMouseState = MsNone;
    } else {
        SetLabelColor(FLab, FBar->FHoverColor);
        FMouseState = MsOver;
    }
    update();
}

void TVaskTabButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    SetLabelColor(FLab, FBar->FTextColor);
    FMouseState = MsOut;
    update();
}

void TVaskTabButton::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // A release also arrives when the pointer was dragged off the button, and then it does not
    // count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        FBar->TabClicked(this);
}

void TVaskTabButton::paintEvent(QPaintEvent *)
{
    // The label is fitted again at each paint, with the same 4 pixel side margins as in
    // ApplyCaptionLayout.
    FLab->setGeometry(rect().adjusted(4, 0, -4, 0));
    if (!FIcon.isNull())
        FImg->move((width() - FIcon.width()) / 2, (height() - FIcon.height()) / 2);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int count = int(FBar->FItems.size());
    const int index = FBar->Indexof(this);
    const double radius = FBar->FRadius;
    switch (FBar->FStyle) {
    case tsButton: {
        // The half pixel inset puts a line one pixel wide on pixel centres, so it is drawn sharp
        // and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        bool tl = true, tr = true, br = true, bl = true;
        bool top = true, left = true, bottom = true, right = true;
        bool leftLine = false, rightLine = false;
        double rad = radius;
        // The first of several tabs leaves out its right side, because the next tab draws the line
        // between them.
        if (count >= 2 && index == 0) {
            tr = br = false;
            right = false;
        } else if (count == 1) {
            left = false;
        } else if (index == count - 1 && count >= 3) {
            tl = bl = false;
            left = false;
        } else if (index == count - 1 && count == 2) {
            // all corners, all sides
        } else {
            // Middle tabs are square and draw their left divider. The last middle tab also draws
            // the right one, as a final tab in a row of three or more has no left side. With four
            // tabs, index 1 draws one divider and index 2 draws two.
            rad = 0;
            left = right = false;
            leftLine = true;
            rightLine = index == count - 2;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Argb(FSelected ? FBar->FSelColor : FBar->FItemColor));
        p.drawPath(CornerPath(r, rad, tl, tr, br, bl));
        p.setPen(QPen(Argb(FBar->FBorderColor), 1));
        p.setBrush(Qt::NoBrush);
        if (top && left && bottom && right)
            p.drawPath(CornerPath(r, rad, tl, tr, br, bl));
        else
            DrawSides(p, r, top, left, bottom, right);
        if (leftLine)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (rightLine)
            p.drawLine(r.topRight(), r.bottomRight());
        break;
    }
    case tsFlat:
        if (FBar->FBottomLineVisible)
            p.fillRect(QRectF(0, height() - 1, width(), 1), Argb(FBar->FBottomLineColor));
        // Drawn after the bottom line, so the 4 pixel mark of the selected tab covers it.
        if (FSelected)
            p.fillRect(QRectF(0, height() - 4, width(), 4), Argb(FBar->FSelColor));
        break;
    case tsOld: {
        QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool top = FBar->FDirection == DrTop;
        // Stretches the selected tab past the widget's edge on the side where the bar draws its
        // line. That side is also left without a stroke below, so the tab looks joined to the area
        // beyond.
        if (FSelected)
            r = top ? r.adjusted(0, 0, 0, 1) : r.adjusted(0, -1, 0, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(Argb(FSelected ? FBar->FSelColor : FMouseState == MsOver ? FBar->FItemOverColor
                                                                          : FBar->FItemColor));
        p.drawPath(CornerPath(r, radius, top, top, !top, !top));
        p.setPen(QPen(Argb(FBar->FBorderColor), 1));
        DrawSides(p, r, top, true, !top, true);
        break;
    }
    }
}

// ---- TVaskTabButtonBar ---------------------------------------------------------

TVaskTabButtonBar::TVaskTabButtonBar(QWidget *parent) : QWidget(parent)
{
    resize(100, 30);
}

TVaskTabButtonBar::~TVaskTabButtonBar()
{
    // Ends a repeat scroll that may still be running when the bar goes away.
    StopAutoScroll();
}

int TVaskTabButtonBar::AutoScrollInterval() const
{
    return FAutoScrollTimer ? FAutoScrollTimer->interval() : 0;
}

void TVaskTabButtonBar::StopAutoScroll()
{
    delete FAutoScrollTimer;
    FAutoScrollTimer = nullptr;
}

void TVaskTabButtonBar::AutoScrollTick()
{
    if (!FAutoScrollTimer)
        return;
    // After the first second the steps come every 150 ms.
    FAutoScrollTimer->setInterval(150);
    SetStartIndex(FStartIndex + FAutoScrollStep);
    // Going left there is more while tabs are skipped at the start; going right there is more
    // while the last tab is hidden.
    const bool more = FAutoScrollStep < 0 ? FStartIndex > 0
                                          : (!FItems.isEmpty() && !FItems.last()->isVisibleTo(this));
    if (!more)
        StopAutoScroll();
}

bool TVaskTabButtonBar::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == FLeftBtn || watched == FRightBtn) && watched) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A new press replaces a timer left from an earlier one, so at most one is running.
            StopAutoScroll();
            FAutoScrollStep = watched == FLeftBtn ? -1 : 1;
            FAutoScrollTimer = new QTimer(this);
            FAutoScrollTimer->setInterval(1000);
            connect(FAutoScrollTimer, &QTimer::timeout, this, &TVaskTabButtonBar::AutoScrollTick);
            FAutoScrollTimer->start();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            StopAutoScroll();
        }
    }
    // The event is passed on, so the arrow button still handles the press itself, and a short
    // click scrolls one step through its clicked handler.
    return QWidget::eventFilter(watched, event);
}

void TVaskTabButtonBar::wheelEvent(QWheelEvent *event)
{
    // Without visible arrows there is nothing to scroll, and the event goes to the base class,
    // which leaves it for the parent.
    if (FIsShowAllItems || !FLeftBtn || !FLeftBtn->isVisibleTo(this)) {
        QWidget::wheelEvent(event);
        return;
    }
    SetStartIndex(FStartIndex + (event->angleDelta().y() <= 0 ? 1 : -1));
    // Accepted even at either end of the row, so that a parent does not begin to scroll there.
    event->accept();
}

void TVaskTabButtonBar::ApplyCaptionLayout(TVaskTabButton *ATab)
{
    ATab->FLab->setWordWrap(false);
    ATab->FLab->setGeometry(ATab->rect().adjusted(4, 0, -4, 0));
}

void TVaskTabButtonBar::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    // As many captions as buttons (a language switch): the buttons stay and take the new
    // captions; the bar behaves as after a rebuild (first tab selected, scrolled home).
    const QStringList pieces = FText.isEmpty() ? QStringList() : FText.split(QLatin1Char(','));
    // Past this check there is at least one caption and one button for each, which the loop and
    // the call to first() below rely on.
    if (pieces.isEmpty() || pieces.size() != FItems.size()) {
        BuildTabs();
        return;
    }
    FStartIndex = 0;
    for (int i = 0; i < pieces.size(); ++i)
        FItems[i]->SetText(pieces[i]);
    LayoutTabs();
    // SetSelectedItem ignores the tab that is already selected. Clearing the selection first makes
    // it run in full and notify, even if the first tab was selected before.
    FSelItem = nullptr;
    SetSelectedItem(FItems.first());
}

void TVaskTabButtonBar::BuildTabs()
{
    FStartIndex = 0;
    // Holds back repainting while the old buttons are deleted and the new ones are still
    // incomplete.
    setUpdatesEnabled(false);
    qDeleteAll(FItems);
    FItems.clear();
    FSelItem = nullptr;
    // Only the comma splits: a space after it stays in the next caption.
    const QStringList pieces = FText.isEmpty() ? QStringList() : FText.split(QLatin1Char(','));
    // Rounded down, so the tabs do not run past the bar: three tabs in 100 pixels get 33 each.
    const int w = pieces.isEmpty() ? 0 : int(std::floor(double(width()) / pieces.size()));
    for (int i = 0; i < pieces.size(); ++i) {
        auto *tab = new TVaskTabButton(this, i);
        tab->setGeometry(i * w, 0, w, height());
        tab->SetText(pieces[i]);
        SetLabelColor(tab->FLab, FTextColor);
        // The font has to be in place before LayoutTabs, which may measure the captions with it.
        QFont f = tab->FLab->font();
        f.setPixelSize(int(FTextSize));
        tab->FLab->setFont(f);
        tab->show();
        FItems << tab;
        ApplyCaptionLayout(tab);
    }
    LayoutTabs();
    // Icons come before SetIsIconOnly, because a button without an icon refuses to hide its
    // caption.
    UpdateIcons();
    SetIsIconOnly(FIsIconOnly);
    // Selecting the first tab calls OnSelected and OnChange, so a rebuild that yields tabs
    // notifies like a user's choice.
    if (!FItems.isEmpty())
        SetSelectedItem(FItems.first());
    setUpdatesEnabled(true);
}

void TVaskTabButtonBar::SetDataProvider(QList<TItemData> AItems)
{
    FDataProvider = std::make_unique<QList<TItemData>>(std::move(AItems));
    QStringList texts;
    for (const TItemData &d : *FDataProvider)
        texts << d.Text;
    // The captions are joined here and split again in BuildTabs, so they must not contain a comma.
    // A list with a single empty caption gives an empty text and no tabs, which is why the loop
    // below checks both sizes.
    FText = texts.join(QLatin1Char(','));
    BuildTabs();
    for (int i = 0; i < FItems.size() && i < FDataProvider->size(); ++i)
        FItems[i]->Data = FDataProvider->at(i).Data;
}

int TVaskTabButtonBar::SelectedIndex() const
{
    // The result is -1 while nothing is selected, as in a bar without tabs.
    return FSelItem ? Indexof(FSelItem) : -1;
}

void TVaskTabButtonBar::SetSelectedIndex(int Value)
{
    // Clamping needs at least one tab, so an empty bar is refused first. Otherwise values out of
    // range move to the nearest end: with three tabs, 7 selects index 2 and -1 selects index 0.
    if (FItems.isEmpty())
        RaiseError(QStringLiteral("List index out of bounds (%1).").arg(Value));
    SetSelectedItem(FItems.at(qBound(0, Value, int(FItems.size()) - 1)));
    update();
}

void TVaskTabButtonBar::SetSelectedItem(TVaskTabButton *Value)
{
    // Null, the current tab and buttons that are not in this bar are ignored without any callback.
    if (!Value || Value == FSelItem || !FItems.contains(Value))
        return;
    FSelItem = Value;
    for (TVaskTabButton *t : FItems) {
        t->FSelected = t == Value;
        SetLabelColor(t->FLab, FTextColor);
        t->update();
    }
    if (FStyle == tsOld)
        ScrollSelectedIntoView();
    LayoutTabs();
    update();
    // Callbacks come last, when selection, scroll position and layout already agree, so a handler
    // can read the bar's new state.
    if (OnSelected)
        OnSelected(this, Indexof(Value));
    if (OnChange)
        OnChange(this);
}

void TVaskTabButtonBar::TabClicked(TVaskTabButton *ATab)
{
    SetSelectedItem(ATab);
    // Runs for a click on the selected tab too, where SetSelectedItem returns early and OnSelected
    // stays silent.
    if (OnItemClick)
        OnItemClick(ATab, ATab->Data);
}

// Returns the Data of the first tab whose span holds the point, and an invalid QVariant if none
// does. Tabs before FStartIndex are passed over.
QVariant TVaskTabButtonBar::GetItemWithMousePoint(double X, double Y) const
{
    for (int i = FStartIndex; i < FItems.size(); ++i) {
        const QRect g = FItems[i]->geometry();
        if (g.left() < X && X < g.left() + g.width() && Y >= 0 && Y <= height())
            return FItems[i]->Data;
    }
    return QVariant();
}

void TVaskTabButtonBar::SetStyle(TVaskTabButtonBarStyle Value)
{
    FStyle = Value;
    for (TVaskTabButton *t : FItems)
        ApplyCaptionLayout(t);
    // Must come before LayoutTabs, which uses the arrow and menu buttons in the tsOld style as
    // soon as the tabs need more room than there is.
    EnsureOldButtons(Value == tsOld);
    LayoutTabs();
    for (TVaskTabButton *t : FItems)
        t->update();
    update();
}

void TVaskTabButtonBar::EnsureOldButtons(bool ACreate)
{
    if (!ACreate) {
        delete FLeftBtn;
        delete FRightBtn;
        delete FMenuButton;
        // LayoutTabs, MaxStartIndex and wheelEvent test these pointers, so they must not keep
        // pointing at deleted buttons.
        FLeftBtn = FRightBtn = FMenuButton = nullptr;
        return;
    }
    // The three buttons are created and deleted together, so testing one is enough.
    if (FLeftBtn)
        return;
    auto make = [this](int rotation) {
        auto *b = new TVaskSpeedButton(this);
        b->SetBitmap(ArrowGlyph(rotation));
        b->SetBitmapSize(7);
        b->hide();
        return b;
    };
    FLeftBtn = make(0);
    FRightBtn = make(180);
    FMenuButton = make(270);
    FLeftBtn->installEventFilter(this);
    FRightBtn->installEventFilter(this);
    connect(FLeftBtn, &TVaskSpeedButton::clicked, this, [this] {
        // A hidden first tab means that the row is scrolled, so a step back is possible. The right
        // arrow tests the last tab in the same way.
        if (!FItems.isEmpty() && !FItems.first()->isVisibleTo(this))
            SetStartIndex(FStartIndex - 1);
    });
    connect(FRightBtn, &TVaskSpeedButton::clicked, this, [this] {
        if (!FItems.isEmpty() && !FItems.last()->isVisibleTo(this))
            SetStartIndex(FStartIndex + 1);
    });
    connect(FMenuButton, &TVaskSpeedButton::clicked, this, [this] { ShowMenu(); });
}

void TVaskTabButtonBar::ShowMenu()
{
    auto *menu = new QMenu(this);
    // popup returns at once and the menu lives on, so it deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < FItems.size(); ++i) {
        const QString caption = FDataProvider && i < FDataProvider->size() ? FDataProvider->at(i).Text
                                                                           : FItems[i]->Text();
        // Captures the index rather than the button, because the tabs may be rebuilt while the
        // menu is open; the index is then checked against the current list.
        menu->addAction(caption, this, [this, i] {
            if (i < FItems.size() && FItems[i] != FSelItem) {
                SetSelectedItem(FItems[i]);
                if (!FSelItem->isVisibleTo(this))
                    SetStartIndex(i);
            }
        });
    }
    const QPoint at = FDirection == DrTop ? FMenuButton->mapToGlobal(QPoint(0, FMenuButton->height()))
                                          : FMenuButton->mapToGlobal(QPoint(0, 0));
    menu->popup(at);
}

void TVaskTabButtonBar::LayoutTabs()
{
    const int count = int(FItems.size());
    // Outside tsOld the tabs share the width equally and none is hidden. The remainder of the
    // division stays empty at the right: 100 pixels and three tabs leave one.
    if (FStyle != tsOld) {
        const int w = count ? int(std::floor(double(width()) / count)) : 0;
        for (int i = 0; i < count; ++i) {
            FItems[i]->setGeometry(i * w, 0, w, height());
            FItems[i]->show();
            ApplyCaptionLayout(FItems[i]);
        }
        return;
    }
    double x = contentsMargins().left();
    double step = FItemWidth;
    double needed;
    if (FIsShowAllItems) {
        needed = width();
        // Shrinks the step until the row fits: five tabs of 80 in 300 pixels get 60 each.
        if (width() < count * FItemWidth && count)
            step = double(width()) / count;
    } else if (FMonospaced) {
        needed = count * FItemWidth;
    } else {
        needed = 0;
        for (TVaskTabButton *t : FItems) {
            t->ValdateNow();
            needed += t->width() - 1;
        }
    }
    double limit;
    const int h = height();
    if (width() >= needed) {
        for (TVaskSpeedButton *b : {FLeftBtn, FRightBtn, FMenuButton})
            if (b)
                b->hide();
        limit = needed;
    } else {
        // Square buttons as high as the bar take the left arrow's place at the start and two
        // places at the end. In a bar of 300 x 30 the right arrow starts at 240 and the menu
        // button at 270, which leaves 30 to 240 for tabs when the margin is 0.
        limit = width();
        FLeftBtn->setGeometry(0, 0, h, h);
        FLeftBtn->show();
        x += h;
        FMenuButton->setGeometry(width() - h, 0, h, h);
        FMenuButton->show();
        limit -= h;
        FRightBtn->setGeometry(width() - 2 * h, 0, h, h);
        FRightBtn->show();
        limit -= h;
    }
    // Leaves a pixel row free for the line from paintEvent. With height 30 and DrTop, the tabs
    // cover rows 2 to 28 and the line is on row 29; otherwise they cover rows 1 to 27 and the line
    // is on row 0.
    const int top = FDirection == DrTop ? 2 : 1;
    const int bottom = FDirection == DrTop ? h - 1 : h - 2;
    for (int i = 0; i < count; ++i) {
        TVaskTabButton *t = FItems[i];
        // Skipped tabs do not advance x, so the tab at FStartIndex lands at the start of the row.
        if (i < FStartIndex) {
            t->hide();
            continue;
        }
        const double right = x + (FMonospaced ? step : t->width());
        t->setGeometry(int(x), top, int(right - x), bottom - top);
        t->setVisible(right <= limit);
        // The next tab begins one pixel earlier, so the borders of two neighbours fall on the same
        // column.
        x = right - 1;
    }
}

// Finds the smallest start from which the tabs through to the last fit, by adding widths from the
// end. With room for 210 and five tabs of 80, the sum reaches 240 at index 2, so the result is 3.
// A last tab that is too wide by itself gives its own index.
int TVaskTabButtonBar::MaxStartIndex() const
{
    double room = width();
    if (FLeftBtn && FLeftBtn->isVisibleTo(this))
        room -= FLeftBtn->width() + FRightBtn->width() + FMenuButton->width();
    double sum = 0;
    for (int i = int(FItems.size()) - 1; i >= 0; --i) {
        sum += FMonospaced ? FItemWidth : FItems[i]->width();
        if (sum > room)
            return i + 1 < FItems.size() ? i + 1 : i;
    }
    return 0;
}

void TVaskTabButtonBar::SetStartIndex(int Value)
{
    // Callers may pass a value one step too far in either direction; it is limited here.
    const int start = qBound(0, Value, MaxStartIndex());
    if (start == FStartIndex)
        return;
    FStartIndex = start;
    LayoutTabs();
}

void TVaskTabButtonBar::ScrollSelectedIntoView()
{
    if (FIsShowAllItems || !FSelItem)
        return;
    for (TVaskTabButton *t : FItems)
        t->ValdateNow();
    // Visibility is a result of the layout, so it has to be brought up to date before it is
    // tested.
    LayoutTabs();
    if (FSelItem->isVisibleTo(this))
        return;
    const int sel = Indexof(FSelItem);
    // A tab hidden on the left becomes the first one shown.
    if (sel < FStartIndex) {
        FStartIndex = sel;
    } else {
        double room = width();
        if (FLeftBtn && FLeftBtn->isVisibleTo(this))
            room -= FLeftBtn->width() + FRightBtn->width() + FMenuButton->width();
        double sum = 0;
        int start = sel;
        // For a tab hidden on the right, walks back from it as long as the widths fit, so it
        // appears near the right end with as many tabs before it as possible. With room for 210
        // and tabs of 80, selecting index 4 gives start 3.
        for (int i = sel; i >= 0; --i) {
            sum += FMonospaced ? FItemWidth : FItems[i]->width();
            if (sum > room)
                break;
            start = i;
        }
        FStartIndex = start;
    }
    LayoutTabs();
}

void TVaskTabButtonBar::SetShowAllItems(bool Value)
{
    FIsShowAllItems = Value;
    LayoutTabs();
}

void TVaskTabButtonBar::SetMonospaced(bool Value)
{
    FMonospaced = Value;
    LayoutTabs();
}

void TVaskTabButtonBar::SetDirection(TTabBarDirection Value)
{
    FDirection = Value;
    update();
}

void TVaskTabButtonBar::SetRadius(float Value)
{
    // The tabs read the radius from the bar while painting, so a repaint is enough and no new
    // layout is needed.
    FRadius = Value;
    for (TVaskTabButton *t : FItems)
        t->update();
}

void TVaskTabButtonBar::SetTextColor(quint32 Value)
{
    FTextColor = Value;
    // Unlike the other colours, this one is copied into the label palettes, so it has to be
    // written to each tab.
    for (TVaskTabButton *t : FItems)
        SetLabelColor(t->FLab, Value);
}

void TVaskTabButtonBar::SetSelColor(quint32 Value)
{
    FSelColor = Value;
    for (TVaskTabButton *t : FItems)
        t->update();
}

void TVaskTabButtonBar::SetItemColor(quint32 Value)
{
    FItemColor = Value;
    for (TVaskTabButton *t : FItems)
        t->update();
}

void TVaskTabButtonBar::SetItemOverColor(quint32 Value)
{
    FItemOverColor = Value;
    for (TVaskTabButton *t : FItems)
        t->update();
}

void TVaskTabButtonBar::SetBorderColor(quint32 Value)
{
    FBorderColor = Value;
    // The bar draws its own line in this colour, so it needs a repaint as well as the tabs.
    update();
    for (TVaskTabButton *t : FItems)
        t->update();
}

void TVaskTabButtonBar::SetBottomLineColor(quint32 Value)
{
    FBottomLineColor = Value;
    for (TVaskTabButton *t : FItems)
        t->update();
}

void TVaskTabButtonBar::SetBottomLineVisible(bool Value)
{
    FBottomLineVisible = Value;
    for (TVaskTabButton *t : FItems)
        t->update();
}

void TVaskTabButtonBar::SetBackgroundColor(quint32 Value)
{
    FBackgroundColor = Value;
    update();
}

void TVaskTabButtonBar::UpdateIcons()
{
    // The shorter list sets the end: tabs without a matching icon are left as they are, and
    // surplus icons are ignored.
    for (int i = 0; i < FItems.size() && i < FIconItems.size(); ++i)
        FItems[i]->SetIcon(FIconItems[i]);
}

void TVaskTabButtonBar::SetIsIconOnly(bool Value)
{
    // Remembered in the bar so that BuildTabs can apply it again to new buttons.
    FIsIconOnly = Value;
    for (TVaskTabButton *t : FItems)
        t->SetIsIconOnly(Value);
}

void TVaskTabButtonBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutTabs();
}

void TVaskTabButtonBar::paintEvent(QPaintEvent *)
{
    if (FStyle != tsOld || !FSelItem)
        return;
    QPainter p(this);
    p.fillRect(rect(), Argb(FBackgroundColor));
    p.setPen(QPen(Argb(FBorderColor), 1));
    const double y = FDirection == DrTop ? height() - 0.5 : 0.5;
    // The line is interrupted under the selected tab: at x 93 and width 80 it runs from 0 to 93
    // and goes on from 173. If that tab is scrolled out of view, the line is drawn unbroken.
    if (FSelItem->isVisibleTo(this)) {
        p.drawLine(QPointF(0, y), QPointF(FSelItem->x(), y));
        p.drawLine(QPointF(FSelItem->x() + FSelItem->width(), y), QPointF(width(), y));
    } else {
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    }
}
