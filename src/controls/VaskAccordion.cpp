/*
 * Paints and stacks collapsible sections, placing everything by hand instead of with Qt layouts. A
 * click on a bar flips its state, then callbacks carry the change upward: the section adjusts its
 * height, the accordion lays out all sections again and finally tells its owner. Heights are
 * worked out from the inside out, content first, then section, then accordion. Code that adds
 * controls or sets the state directly bypasses this chain and must call the accordion's
 * ReCalcLayout itself.
 */
#include "VaskAccordion.h"

#include "USysUtilsUi.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

int Px(double v)
{
    // In the default rounding mode halves go to the even neighbour: 26.5 gives 26, 27.5 gives 28.
    return static_cast<int>(std::nearbyint(v));
}

/** Child widgets in child order, the ones a layout stacks. */
QList<QWidget *> ChildWidgets(const QWidget *AParent)
{
    QList<QWidget *> out;
    // Child order is also stacking order, so raising or lowering a child changes its place in the
    // stack. Child windows such as dialogs take no room and are skipped.
    for (QObject *o : AParent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            out.append(w);
    return out;
}

/** Qt has no outer margins on a widget; the contents margins play the padding. */
int VerticalPadding(const QWidget *w)
{
    const QMargins m = w->contentsMargins();
    return m.top() + m.bottom();
}

const QColor BarFill(0xF9, 0xF9, 0xF9);
const QColor BarLine(0xB9, 0xB9, 0xB9);
const QColor IconColor(0x1A, 0x1A, 0x1A);

} // namespace

// ---- TVaskAccordionItemBar ---------------------------------------------------------

TVaskAccordionItemBar::TVaskAccordionItemBar(TVaskAccordionItem *AItem) : QWidget(AItem), FItem(AItem)
{
}

TVaskAccordion *TVaskAccordionItemBar::Accordion() const
{
    // Null without a section or once the accordion is destroyed; callers then fall back to default
    // settings.
    return FItem ? FItem->Accordion() : nullptr;
}

void TVaskAccordionItemBar::SetTitle(const QString &v)
{
    FTitle = v;
    update();
}

void TVaskAccordionItemBar::SetIsExpand(bool v)
{
    FIsExpand = v;
    update();
}

QRectF TVaskAccordionItemBar::CalcButtonRect() const
{
    const double w = width(), h = height();
    const TButtonDirection dir = Accordion() ? Accordion()->ButtonDirection : bdLeft;
    // On the right the 12 wide button keeps 10 free at the edge: a bar 200 wide puts it at 178.
    const double left = dir == bdRight ? w - 22 : 0;
    // A bar 26 high gives a top of 7, one 27 high gives 7.5.
    const double top = std::nearbyint(h - 12) / 2;
    return QRectF(left, top, 12, 12);
}

void TVaskAccordionItemBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double W = width(), H = height();
    const TVaskAccordion *acc = Accordion();
    const TButtonDirection dir = acc ? acc->ButtonDirection : bdLeft;
    const TButtonIcon icon = acc ? acc->ButtonIcon : biPlus;
    if (FIsExpand)
        p.fillRect(rect(), BarFill);
    p.setPen(QPen(BarLine, 1));
    // The half pixel puts the one pixel wide line on the centre of a pixel row, so it is not
    // spread over two.
    p.drawLine(QPointF(0, 0.5), QPointF(W, 0.5));
    // A collapsed section needs no lower line, as the top line of the next bar closes it; the last
    // one has no next bar.
    if (FIsExpand || (FItem && FItem->IsLast()))
        p.drawLine(QPointF(0, H - 0.5), QPointF(W, H - 0.5));

    QRectF button = CalcButtonRect();
    const double textLeft = dir == bdRight ? 0 : button.right() + 4;
    const QRectF textRect(textLeft, 0, W - textLeft, H);
    // Kept for mouseReleaseEvent, which tests clicks against it.
    FButtonRect = button.translated(0, -2);

    const double s = icon == biArrow ? 6 : 9;
    // For the plus icon in a left button on a bar 26 high: x is 1.5 rounded to 2, y is 8.5 rounded
    // to 8. The half pixel inset below then makes the box run from 2.5 to 10.5 across and 8.5 to
    // 16.5 down.
    QRectF ir(std::nearbyint((button.width() - s) / 2 + button.left()), std::nearbyint((H - s) / 2), s, s);
    ir.adjust(0.5, 0.5, -0.5, -0.5);

    QFont f(GetDefaultFontFamily());
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(IconColor);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FTitle);

    p.setRenderHint(QPainter::Antialiasing, true);
    const double L = ir.left(), T = ir.top(), R = ir.right(), B = ir.bottom();
    const QPointF C = ir.center();
    if (icon == biArrow) {
        QPainterPath tri;
        // Expanded, the triangle fills the lower right corner; collapsed, it points right and is
        // one pixel taller at both ends.
        if (FIsExpand) {
            tri.moveTo(R, T);
            tri.lineTo(R, B);
            tri.lineTo(L, B);
        } else {
            tri.moveTo(L, T - 1);
            tri.lineTo(R, C.y());
            tri.lineTo(L, B + 1);
        }
        tri.closeSubpath();
        p.fillPath(tri, IconColor);
    } else {
        // The box and strokes are straight lines, which stay sharp without smoothing.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(ir, Qt::white);
        p.setPen(QPen(IconColor, 1));
        p.drawRect(ir);
        p.drawLine(QPointF(L + 2, C.y()), QPointF(R - 2, C.y()));
        // The upright stroke turns the minus into a plus while the section is collapsed.
        if (!FIsExpand)
            p.drawLine(QPointF(C.x(), T + 2), QPointF(C.x(), B - 2));
    }
}

void TVaskAccordionItemBar::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Qt sends a double click as release, double click, release. On the button the first release
    // toggles and sets the flag, the double click is then ignored and the second release toggles
    // back. Elsewhere on the bar only the double click toggles.
    FStopDblClick = false;
    const TVaskAccordion *acc = Accordion();
    // In single click mode a release anywhere on the bar counts, and mouseDoubleClickEvent does
    // nothing, so one click is not counted twice.
    if (acc && !acc->IsDoubleClickSwitchItem) {
        Toggle();
        return;
    }
    // The button rectangle is known once the bar was painted; before that the
    // one it would be painted at counts.
    QRectF button = FButtonRect.isNull() ? CalcButtonRect().translated(0, -2) : FButtonRect;
    // Five extra pixels on each side make the small button easier to hit: in a bar 26 high, a left
    // button reacts from 0 to 22 down and up to 17 across.
    if (button.adjusted(-5, -5, 5, 5).contains(event->position())) {
        FStopDblClick = true;
        Toggle();
    }
}

void TVaskAccordionItemBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    const TVaskAccordion *acc = Accordion();
    if ((!acc || acc->IsDoubleClickSwitchItem) && !FStopDblClick)
        Toggle();
}

void TVaskAccordionItemBar::Toggle()
{
    // The state changes before the callback, because the section reads it back from the bar to
    // work out its height.
    SetIsExpand(!FIsExpand);
    if (OnExpandChange)
        OnExpandChange();
}

// ---- TVaskAccordionItemContent -------------------------------------------------

TVaskAccordionItemContent::TVaskAccordionItemContent(QWidget *AParent) : QWidget(AParent)
{
}

void TVaskAccordionItemContent::ReCalcLayout()
{
    const QList<QWidget *> children = ChildWidgets(this);
    int y = 0;
    bool anyVisible = false;
    for (QWidget *w : children) {
        // Asks for an explicit hide, not for visibility: before the window is first shown no child
        // is visible, yet the layout must already count them.
        if (w->isHidden())
            continue;
        anyVisible = true;
        // Only the vertical place is set; x and the width stay as the owner chose. Children 30 and
        // 20 high without margins land at 0 and 30 and give a height of 50.
        w->move(w->x(), y);
        y += w->height() + VerticalPadding(w);
    }
    // Without a visible child the area takes no room (the design's 0.1 cannot
    // be a widget height; the section checks the children itself).
    if (children.isEmpty() || !anyVisible)
        resize(width(), 0);
    else
        resize(width(), contentsMargins().top() + y + contentsMargins().bottom());
}

// ---- TVaskAccordionItem ----------------------------------------------------------

TVaskAccordionItem::TVaskAccordionItem(TVaskAccordion *AOwner) : QWidget(AOwner), FAccordion(AOwner)
{
    FBar = new TVaskAccordionItemBar(this);
    FBar->setGeometry(0, 0, width(), Px(FBarHeight));
    FBar->OnExpandChange = [this] { BarExpandChanged(); };
    FContent = new TVaskAccordionItemContent(this);
    FContent->setGeometry(0, Px(FBarHeight), width(), 0);
    resize(width(), FContent->height() + Px(FBarHeight));
}

void TVaskAccordionItem::SetTitle(const QString &v)
{
    FTitle = v;
    FBar->SetTitle(v);
}

bool TVaskAccordionItem::IsExpand() const
{
    // The bar holds the only copy of the state, so the two cannot disagree.
    return FBar->IsExpand();
}

void TVaskAccordionItem::SetIsExpand(bool v)
{
    FBar->SetIsExpand(v);
    UpdateHeight();
}

void TVaskAccordionItem::SetBarHeight(float v)
{
    FBarHeight = v;
    FBar->resize(FBar->width(), Px(v));
    // Only the bar and content move here; the section's own height follows at the next
    // UpdateHeight or ReCalcLayout.
    FContent->move(0, FBar->height());
}

void TVaskAccordionItem::AddControl(QWidget *AControl)
{
    AControl->setParent(FContent);
    // Changing the parent hides a widget, so it has to be shown again. The heights are not updated
    // here.
    AControl->show();
}

TVaskAccordionItem *TVaskAccordionItem::GetNext() const
{
    if (!FAccordion)
        return nullptr;
    const auto &items = FAccordion->Items();
    // The list stores non-const pointers, hence the cast. A section missing from the list gives -1
    // and so no neighbour.
    const int i = items.indexOf(const_cast<TVaskAccordionItem *>(this));
    return i >= 0 && i + 1 < items.size() ? items[i + 1] : nullptr;
}

TVaskAccordionItem *TVaskAccordionItem::GetPrior() const
{
    if (!FAccordion)
        return nullptr;
    const auto &items = FAccordion->Items();
    const int i = items.indexOf(const_cast<TVaskAccordionItem *>(this));
    return i > 0 ? items[i - 1] : nullptr;
}

void TVaskAccordionItem::UpdateHeight()
{
    // Collapsing does not hide the content: it stays below the bar, and the section's shorter
    // height clips it.
    if (IsExpand())
        resize(width(), FBar->height() + FContent->height());
    else
        resize(width(), FBar->height());
    FContent->move(0, FBar->height());
    update();
}

void TVaskAccordionItem::BarExpandChanged()
{
    // The height must be right before the accordion hears of the change and stacks the sections by
    // it.
    UpdateHeight();
    if (OnExpandChange)
        OnExpandChange(this);
}

void TVaskAccordionItem::ReCalcLayout()
{
    FContent->ReCalcLayout();
    bool anyVisible = false;
    for (QWidget *w : ChildWidgets(FContent))
        anyVisible = anyVisible || !w->isHidden();
    if (!anyVisible) {
        // A section with nothing to show disappears completely, bar included, whether expanded or
        // not.
        resize(width(), 0);
        return;
    }
    if (IsExpand()) {
        FContent->move(0, Px(FBarHeight + FContentGap));
        resize(width(), FContent->height() + FBar->height());
    } else {
        resize(width(), FBar->height());
    }
}

void TVaskAccordionItem::resizeEvent(QResizeEvent *event)
{
    // The width is passed down to both parts while their heights stay, so a change of width needs
    // no new layout.
    FContent->resize(width(), FContent->height());
    FBar->resize(width(), FBar->height());
    QWidget::resizeEvent(event);
}

// ---- TVaskAccordion --------------------------------------------------------------

TVaskAccordion::TVaskAccordion(QWidget *AParent) : QWidget(AParent)
{
    resize(200, height());
}

TVaskAccordionItem *TVaskAccordion::AddAccordionItem(const QString &ACategory, bool AReLayout)
{
    int top = 0;
    // Summed before the new section is created, since that becomes a child at once and would count
    // itself.
    for (QWidget *w : ChildWidgets(this))
        top += w->height();
    auto *item = new TVaskAccordionItem(this);
    // The settings are copied at creation; changing ItemBarHeight or ItemContentGap later does not
    // reach existing sections.
    item->SetBarHeight(ItemBarHeight);
    item->SetContentGap(ItemContentGap);
    FItems.append(item);
    item->move(0, top);
    item->SetID(ACategory);
    item->SetTitle(ACategory);
    item->OnExpandChange = [this](TVaskAccordionItem *i) { ItemExpandChanged(i); };
    item->resize(width(), item->height());
    item->show();
    // A section laid out now is still empty and shrinks to height 0, so the layout has to run
    // again after its controls are added. When adding many sections, pass false and call
    // ReCalcLayout once at the end.
    if (AReLayout)
        ReCalcLayout();
    return item;
}

void TVaskAccordion::ReCalcLayout()
{
    int y = 0;
    int total = 0;
    for (int i = 0; i < FItems.size(); ++i) {
        TVaskAccordionItem *item = FItems[i];
        // Each section settles its own height first, as the position of the next one depends on
        // it.
        item->ReCalcLayout();
        item->move(item->x(), y);
        item->SetIsLast(i == FItems.size() - 1);
        // Raising moves a child to the end of the child list; doing so for each in turn keeps
        // child order equal to the order in FItems.
        item->raise();
        y += item->height() + VerticalPadding(item);
        total += item->height();
    }
    resize(width(), total);
}

void TVaskAccordion::ItemExpandChanged(TVaskAccordionItem *AItem)
{
    // Runs before the owner is told, so its handler sees the final positions and heights.
    ReCalcLayout();
    update();
    if (OnExpandChange)
        OnExpandChange(this, AItem->IsExpand(), AItem);
}

void TVaskAccordion::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xD0, 0xD0, 0xD0));
}

void TVaskAccordion::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Sections take the new width and keep their heights, so the stack stays valid without a new
    // layout.
    for (TVaskAccordionItem *item : FItems)
        item->resize(width(), item->height());
}
