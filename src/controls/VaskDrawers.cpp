/*
 * Implements two accordions, in which opening one drawer closes the others. In TZorvDrawerGroup
 * each drawer is a widget: a title click goes through the TitleClick callback to OnItemClick and
 * OpenItem, then LayoutItems slides the drawers if one is open, AnimationStep resizes them on the
 * way, and ApplyFinalLayout sets the end state after the last animation. The open state there
 * lives in the title widgets. TZorvDrawerStrip paints its titles itself and keeps a single open
 * index; TitleRect, TitleAt and LayoutContent share the same arithmetic, so a change to one must
 * be matched in the other two.
 */
#include "VaskDrawers.h"

#include <foundation/ZvArgb.h>

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Does nothing for content that is not itself a scroll area. Showing sets both policies to
// as-needed, whatever they were before.
void SetScrollBarsShown(QWidget *content, bool shown)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(content)) {
        area->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
}

} // namespace

// ---- TZorvDrawerTitle ----------------------------------------------------------

TZorvDrawerTitle::TZorvDrawerTitle(QWidget *parent) : QWidget(parent)
{
    resize(100, 20);
    FText = new QLabel(QStringLiteral("Title"), this);
    // Clicks on the caption must reach the title widget, which turns them into its clicked signal.
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = FText->font();
    f.setBold(true);
    f.setPixelSize(12);
    FText->setFont(f);
    FText->setStyleSheet(QStringLiteral("color:#000000;"));
    // The open flag is set and cleared so the closed arrow is built.
    FIsOpen = true;
    SetIsOpen(false);
}

QString TZorvDrawerTitle::TitleText() const
{
    return FText->text();
}

// The label is positioned in paintEvent by its own height, so it is resized here and a repaint is
// requested.
void TZorvDrawerTitle::SetTitleText(const QString &Value)
{
    FText->setText(Value);
    FText->adjustSize();
    update();
}

int TZorvDrawerTitle::TitleTextSize() const
{
    return FText->font().pixelSize();
}

void TZorvDrawerTitle::SetTitleTextSize(int Value)
{
    QFont f = FText->font();
    f.setPixelSize(Value);
    FText->setFont(f);
    FText->adjustSize();
    update();
}

void TZorvDrawerTitle::SetTitleTextColor(quint32 Value)
{
    FText->setStyleSheet(QStringLiteral("color:%1;").arg(Argb(Value).name(QColor::HexArgb)));
}

void TZorvDrawerTitle::SetIsOpen(bool Value)
{
    if (Value == FIsOpen)
        return;
    FIsOpen = Value;
    update();
}

// Both shapes fit a 5 by 5 box: open is a triangle with its right angle at the lower right, closed
// is one pointing right.
QPolygonF TZorvDrawerTitle::ArrowPoints() const
{
    if (FIsOpen)
        return QPolygonF({QPointF(0, 5), QPointF(5, 5), QPointF(5, 0)});
    return QPolygonF({QPointF(0, 0), QPointF(0, 5), QPointF(2.5, 2.5)});
}

void TZorvDrawerTitle::SetArrowColor(quint32 Value)
{
    FArrowColor = Value;
    update();
}

void TZorvDrawerTitle::SetFillColor(quint32 Value)
{
    FFill = Value;
    update();
}

void TZorvDrawerTitle::SetStrokeColor(quint32 Value)
{
    FStroke = Value;
    update();
}

// A bit mask read by paintEvent: 1 top, 2 left, 4 bottom, 8 right, so 5 draws top and bottom.
void TZorvDrawerTitle::SetSides(int Value)
{
    FSides = Value;
    update();
}

void TZorvDrawerTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Argb(FFill));
    // The half-unit inset centres a 1-wide line on the edge pixels: a title 20 high gets its lines
    // at 0.5 and 19.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Argb(FStroke), 1));
    if (FSides & 1) p.drawLine(r.topLeft(), r.topRight());
    if (FSides & 2) p.drawLine(r.topLeft(), r.bottomLeft());
    if (FSides & 4) p.drawLine(r.bottomLeft(), r.bottomRight());
    if (FSides & 8) p.drawLine(r.topRight(), r.bottomRight());
    // The arrow sits in a 10-wide strip at the left, 10 in; the text 15 in.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Argb(FArrowColor));
    p.translate(10, (height() - 5) / 2.0);
    p.drawPolygon(ArrowPoints());
    p.resetTransform();
    FText->move(10 + 15, (height() - FText->height()) / 2);
}

void TZorvDrawerTitle::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---- TZorvDrawerItem -----------------------------------------------------------

TZorvDrawerItem::TZorvDrawerItem(QWidget *parent) : QWidget(parent)
{
    FDrawerTitle = new TZorvDrawerTitle(this);
    FDrawerTitle->resize(width(), 20);
    connect(FDrawerTitle, &TZorvDrawerTitle::clicked, this, [this] {
        if (TitleClick)
            TitleClick(FDrawerTitle);
    });
    FContentContainer = new QWidget(this);
    resize(width(), 20);
}

void TZorvDrawerItem::SetTitleText(const QString &Value)
{
    if (Value == FDrawerTitle->TitleText())
        return;
    FDrawerTitle->SetTitleText(Value);
    update();
}

// Shrinks the whole item to its title, so an open body stays collapsed until the next layout. The
// title goes first because resizeEvent reads its height.
void TZorvDrawerItem::SetTitleHeight(int Value)
{
    FDrawerTitle->resize(width(), Value);
    resize(width(), Value);
}

// Changes only the title's state and arrow; the drawer gets its size from the group's LayoutItems.
void TZorvDrawerItem::SetIsOpen(bool Value)
{
    FDrawerTitle->SetIsOpen(Value);
}

// The previous content is detached, not deleted, and is left without a parent to delete it.
// setParent hides a widget, hence the show at the end.
void TZorvDrawerItem::SetContentTargetCtrl(QWidget *Value)
{
    if (FContentTargetCtrl)
        FContentTargetCtrl->setParent(nullptr);
    FContentTargetCtrl = Value;
    if (Value) {
        Value->setParent(FContentContainer);
        Value->setGeometry(FContentContainer->rect());
        Value->show();
    }
}

void TZorvDrawerItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int th = FDrawerTitle->height();
    FDrawerTitle->setGeometry(0, 0, width(), th);
    FContentContainer->setGeometry(0, th, width(), qMax(0, height() - th));
    if (FContentTargetCtrl)
        FContentTargetCtrl->setGeometry(FContentContainer->rect());
}

// ---- TZorvDrawerGroup ----------------------------------------------------------

TZorvDrawerGroup::TZorvDrawerGroup(QWidget *parent) : QWidget(parent) {}

TZorvDrawerGroup::~TZorvDrawerGroup()
{
    // The animation handlers hold plain pointers to the drawers, so the animations go first.
    for (auto &a : FAnimations)
        delete a.data();
    FAnimations.clear();
    qDeleteAll(FDrawerList);
}

TZorvDrawerItem *TZorvDrawerGroup::AddItem(const QString &ATitle, QWidget *AContent)
{
    auto *item = new TZorvDrawerItem(this);
    item->SetTitleText(ATitle);
    item->TitleClick = [this](QObject *sender) { OnItemClick(sender); };
    item->SetContentTargetCtrl(AContent);
    item->SetTitleHeight(30);
    item->show();
    FDrawerList << item;
    LayoutItems();
    update();
    return item;
}

// The group takes ownership: its destructor deletes the item. The item's title height and open
// state are kept, its TitleClick is replaced.
void TZorvDrawerGroup::AddItem(TZorvDrawerItem *AItem)
{
    AItem->setParent(this);
    AItem->TitleClick = [this](QObject *sender) { OnItemClick(sender); };
    AItem->show();
    FDrawerList << AItem;
    LayoutItems();
    update();
}

void TZorvDrawerGroup::OnItemClick(QObject *Sender)
{
    for (TZorvDrawerItem *d : FDrawerList)
        if (d->Title() == Sender) {
            OpenItem(d);
            return;
        }
}

// Toggles the given drawer and closes the rest, so a click on the open one leaves none open.
// OnItemOpened runs in both cases, possibly while the drawers are still sliding.
void TZorvDrawerGroup::OpenItem(TZorvDrawerItem *AItem)
{
    for (TZorvDrawerItem *d : FDrawerList)
        d->SetIsOpen(d == AItem ? !d->IsOpen() : false);
    LayoutItems();
    if (OnItemOpened)
        OnItemOpened(AItem);
}

int TZorvDrawerGroup::OpenItemIndex() const
{
    for (int i = 0; i < FDrawerList.size(); ++i)
        if (FDrawerList[i]->IsOpen())
            return i;
    return -1;
}

// An index outside the list, such as -1, closes all drawers. OnItemOpened is not called.
void TZorvDrawerGroup::SetOpenItemIndex(int Value)
{
    for (int i = 0; i < FDrawerList.size(); ++i)
        FDrawerList[i]->SetIsOpen(i == Value);
    LayoutItems();
}

void TZorvDrawerGroup::LayoutItems()
{
    // An animation left running would keep moving its drawer against the new layout.
    for (auto &a : FAnimations)
        delete a.data();
    FAnimations.clear();
    const int k = OpenItemIndex();
    const int n = int(FDrawerList.size());
    if (k < 0) {
        int top = 0;
        for (TZorvDrawerItem *d : FDrawerList) {
            d->setGeometry(0, top, width(), d->TitleHeight());
            top += d->TitleHeight();
        }
        update();
        return;
    }
    auto animate = [this](TZorvDrawerItem *d, int target) {
        auto *ani = new QVariantAnimation(this);
        ani->setStartValue(d->y());
        ani->setEndValue(target);
        ani->setDuration(int(std::nearbyint(FAniDuration * 1000)));
        // The bars stay off while the body's height changes, so they do not come and go during the
        // slide.
        if (d->ContentTargetCtrl())
            SetScrollBarsShown(d->ContentTargetCtrl(), false);
        connect(ani, &QVariantAnimation::valueChanged, this, [this, d](const QVariant &v) {
            d->move(0, v.toInt());
            AnimationStep(d);
        });
        QPointer<QVariantAnimation> guard(ani);
        connect(ani, &QVariantAnimation::finished, this, [this, d, guard] {
            if (d->ContentTargetCtrl())
                SetScrollBarsShown(d->ContentTargetCtrl(), true);
            // The entry leaves the list before the empty test, so the last animation to finish
            // applies the final layout. deleteLater is used because this runs inside the
            // animation's own signal.
            FAnimations.removeAll(guard);
            if (guard)
                guard->deleteLater();
            if (FAnimations.isEmpty())
                ApplyFinalLayout();
        });
        FAnimations << guard;
        return ani;
    };
    QList<QVariantAnimation *> started;
    // Drawers up to the open one go to the top, the rest to the bottom. With height 300, four
    // titles of 30 and drawer 1 open, the targets are 0, 30, 240 and 270.
    int top = 0;
    for (int i = 0; i <= k; ++i) {
        started << animate(FDrawerList[i], top);
        top += FDrawerList[i]->TitleHeight();
    }
    int bottomTop = height() - FDrawerList.first()->TitleHeight();
    for (int i = n - 1; i > k; --i) {
        started << animate(FDrawerList[i], bottomTop);
        bottomTop -= FDrawerList[i]->TitleHeight();
    }
    // Started only after all are listed: one that finished at once could otherwise leave the list
    // empty and apply the final layout too early.
    for (QVariantAnimation *a : started)
        a->start();
    update();
}

void TZorvDrawerGroup::AnimationStep(TZorvDrawerItem *D)
{
    const int i = int(FDrawerList.indexOf(D));
    if (i < 0)
        return;
    // A closed drawer still taller than its title is shrinking, so it too follows its lower
    // neighbour: at y 30 with the neighbour at 180 it becomes 150 high.
    if (D->height() > D->TitleHeight() || i == OpenItemIndex()) {
        const int next = i + 1 < FDrawerList.size() ? FDrawerList[i + 1]->y() : height();
        D->resize(width(), qMax(D->TitleHeight(), next - D->y()));
    }
}

void TZorvDrawerGroup::ApplyFinalLayout()
{
    const int k = OpenItemIndex();
    const int n = int(FDrawerList.size());
    if (k < 0) {
        // No drawer open: they all stack against the bottom.
        int bottom = height();
        for (int i = n - 1; i >= 0; --i) {
            bottom -= FDrawerList[i]->TitleHeight();
            FDrawerList[i]->setGeometry(0, bottom, width(), FDrawerList[i]->TitleHeight());
        }
        return;
    }
    int top = 0;
    for (int i = 0; i < k; ++i) {
        FDrawerList[i]->setGeometry(0, top, width(), FDrawerList[i]->TitleHeight());
        top += FDrawerList[i]->TitleHeight();
    }
    int bottom = height();
    for (int i = n - 1; i > k; --i) {
        bottom -= FDrawerList[i]->TitleHeight();
        FDrawerList[i]->setGeometry(0, bottom, width(), FDrawerList[i]->TitleHeight());
    }
    // The open drawer takes what is left, but at least its title height: with height 300, four
    // titles of 30 and drawer 1 open, 240 - 30 = 210.
    FDrawerList[k]->setGeometry(0, top, width(), qMax(FDrawerList[k]->TitleHeight(), bottom - top));
}

void TZorvDrawerGroup::FinishAnimations()
{
    // Works on a copy, because jumping to the end fires finished, whose handler removes entries
    // from FAnimations.
    const auto running = FAnimations;
    for (const auto &a : running)
        if (a)
            a->setCurrentTime(a->duration());
}

void TZorvDrawerGroup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // During a slide the new size is left to ApplyFinalLayout at its end. Otherwise both branches
    // place the drawers without animation.
    if (FAnimations.isEmpty()) {
        if (OpenItemIndex() >= 0)
            ApplyFinalLayout();
        else
            LayoutItems();
    }
}

// ---- TZorvDrawerStrip ----------------------------------------------------------

TZorvDrawerStrip::TZorvDrawerStrip(QWidget *parent) : QWidget(parent) {}

void TZorvDrawerStrip::AddItem(const QString &ATitle, const QString &ATag)
{
    FDrawers.append(TDrawer{ATitle, ATag, {}});
    update();
}

QString TZorvDrawerStrip::TitleText(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FDrawers.at(AIndex).Title : QString();
}

QString TZorvDrawerStrip::Tag(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FDrawers.at(AIndex).Tag : QString();
}

void TZorvDrawerStrip::SetTitleHeight(int Value)
{
    // At least 1, since TitleAt divides by it.
    FTitleHeight = std::max(1, Value);
    LayoutContent();
    update();
}

QRect TZorvDrawerStrip::TitleRect(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return QRect();
    // Up to the open drawer from the top, the rest against the bottom; with none open, all from the top.
    if (FOpen < 0 || AIndex <= FOpen)
        return QRect(0, AIndex * FTitleHeight, width(), FTitleHeight);
    return QRect(0, height() - (Count() - AIndex) * FTitleHeight, width(), FTitleHeight);
}

int TZorvDrawerStrip::TitleAt(QPoint APoint) const
{
    // Integer division truncates toward zero, so without the last test y -5 would count as title
    // 0.
    if (APoint.x() < 0 || APoint.x() >= width() || APoint.y() < 0)
        return -1;
    const int fromTop = APoint.y() / FTitleHeight;
    if (fromTop < Count() && (FOpen < 0 || fromTop <= FOpen))
        return fromTop;
    if (FOpen < 0 || APoint.y() >= height())
        return -1;
    // Counts rows up from the bottom edge. With height 300, four titles of 30 and drawer 1 open, y
    // 250 gives 49 / 30 = 1 and so title 2, while y 100 gives index -3, which means the open body.
    const int fromBottom = (height() - 1 - APoint.y()) / FTitleHeight;
    const int index = Count() - 1 - fromBottom;
    return index > FOpen ? index : -1;
}

void TZorvDrawerStrip::SetOpenItemIndex(int Value)
{
    const int open = Value >= 0 && Value < Count() ? Value : -1;
    if (open == FOpen)
        return;
    FOpen = open;
    LayoutContent();
    update();
}

void TZorvDrawerStrip::OpenItem(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        return;
    SetOpenItemIndex(AIndex == FOpen ? -1 : AIndex);
    // Also called when the drawer has just been closed; the argument is the toggled drawer, not
    // the open index.
    if (OnItemOpened)
        OnItemOpened(AIndex);
}

QWidget *TZorvDrawerStrip::Content(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FDrawers.at(AIndex).Content.data() : nullptr;
}

void TZorvDrawerStrip::SetContent(int AIndex, QWidget *AContent)
{
    if (AIndex < 0 || AIndex >= Count())
        return;
    QPointer<QWidget> &slot = FDrawers[AIndex].Content;
    // Setting the same widget again must stop here, or it would be deleted below. The strip owns
    // its content and destroys a widget that is replaced.
    if (slot == AContent)
        return;
    delete slot.data();
    slot = AContent;
    if (AContent) {
        AContent->setParent(this);
        AContent->hide();
    }
    LayoutContent();
}

void TZorvDrawerStrip::LayoutContent()
{
    for (int i = 0; i < Count(); ++i) {
        QWidget *content = FDrawers.at(i).Content;
        if (!content)
            continue;
        if (i != FOpen) {
            content->hide();
            continue;
        }
        // The body fills the gap between its own title and the next one: with height 300, four
        // titles of 30 and drawer 1 open, from 60 to 240. In a strip too low for that the height
        // becomes 0.
        const int top = (i + 1) * FTitleHeight;
        const int bottom = height() - (Count() - 1 - i) * FTitleHeight;
        content->setGeometry(0, top, width(), std::max(0, bottom - top));
        content->show();
    }
}

void TZorvDrawerStrip::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    const int textHeight = QFontMetrics(f).height();
    const QPolygonF closedArrow({QPointF(0, 0), QPointF(0, 5), QPointF(2.5, 2.5)});
    const QPolygonF openArrow({QPointF(0, 5), QPointF(5, 5), QPointF(5, 0)});
    for (int i = 0; i < Count(); ++i) {
        const QRect r = TitleRect(i);
        if (!r.intersects(event->rect()))
            continue;
        // A line along the top, the arrow 10 in, the text 15 further.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Argb(FLineColor), 1));
        p.drawLine(QPointF(r.left() + 0.5, r.top() + 0.5), QPointF(r.right() + 0.5, r.top() + 0.5));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Argb(FArrowColor));
        p.translate(10, r.top() + (r.height() - 5) / 2.0);
        p.drawPolygon(i == FOpen ? openArrow : closedArrow);
        // The text rectangle is in widget coordinates, so the arrow's shift is undone first; left
        // in place, it would also add up from row to row.
        p.resetTransform();
        p.setPen(Argb(FTextColor));
        p.drawText(QRect(25, r.top() + (r.height() - textHeight) / 2, std::max(0, r.width() - 25), textHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FDrawers.at(i).Title);
    }
}

void TZorvDrawerStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutContent();
}

void TZorvDrawerStrip::mousePressEvent(QMouseEvent *event)
{
    FPressed = event->button() == Qt::LeftButton ? TitleAt(event->position().toPoint()) : -1;
    QWidget::mousePressEvent(event);
}

void TZorvDrawerStrip::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    const int pressed = FPressed;
    // Cleared before OpenItem, which calls out to OnItemOpened.
    FPressed = -1;
    // A title opens when the button goes down and up on it.
    if (event->button() == Qt::LeftButton && pressed >= 0 && TitleAt(event->position().toPoint()) == pressed)
        OpenItem(pressed);
}

void TZorvDrawerStrip::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = TitleAt(event->pos());
    if (index < 0 || !OnTitleMenu) {
        // An ignored event goes on to the parent widget, which can show a menu of its own.
        event->ignore();
        return;
    }
    OnTitleMenu(index, event->globalPos());
}
