/*
 * Moves and fades widgets for page transitions, and offers a picker that previews them. Play puts
 * the incoming widget at its start state, then Animate starts a TZvWidgetAni owned by the moving
 * widget, whose ticks go back through SetWidgetAniValue to its position or opacity. The picker's
 * items run their hover preview through the same Play. Selection goes through
 * TAniSelectorItem::SetSelected, which updates FSelItem and FAniType of the selector before it
 * calls OnItemSelectedChange. SetData rebuilds the items and drops the selection, so SetAniType
 * has to follow it to mark one.
 */
#include "UAnimate.h"

#include <controls/USysUtilsUi.h>

#include <QEnterEvent>
#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>

#include <cmath>

// ---------------------------------------------------------------------------
// widget animations

float WidgetOpacity(const QWidget *AControl)
{
    // A widget without an opacity effect counts as fully opaque.
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(AControl->graphicsEffect()))
        return float(effect->opacity());
    return 1;
}

void SetWidgetOpacity(QWidget *AControl, float AValue)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(AControl->graphicsEffect());
    // An opaque widget gets no effect just to store 1. Once made, an effect stays and is set to 1
    // instead of being removed.
    if (!effect) {
        if (AValue >= 1)
            return;
        effect = new QGraphicsOpacityEffect(AControl);
        // The widget takes ownership of the effect and deletes one of another kind that it had
        // before.
        AControl->setGraphicsEffect(effect);
    }
    effect->setOpacity(AValue);
}

float WidgetAniValue(const QWidget *AControl, TZvWidgetAniProp AProp)
{
    switch (AProp) {
    case TZvWidgetAniProp::X: return float(AControl->x());
    case TZvWidgetAniProp::Y: return float(AControl->y());
    case TZvWidgetAniProp::Opacity: return WidgetOpacity(AControl);
    }
    return 0;
}

// Changes one axis and keeps the other as it is now, so an X and a Y animation can run on one
// widget without undoing each other.
void SetWidgetAniValue(QWidget *AControl, TZvWidgetAniProp AProp, float AValue)
{
    switch (AProp) {
    case TZvWidgetAniProp::X: AControl->move(int(std::lround(AValue)), AControl->y()); break;
    case TZvWidgetAniProp::Y: AControl->move(AControl->x(), int(std::lround(AValue))); break;
    case TZvWidgetAniProp::Opacity: SetWidgetOpacity(AControl, AValue); break;
    }
}

// Being a child of the widget, the animation dies with it, and Animate can find it again through
// findChildren.
TZvWidgetAni::TZvWidgetAni(QWidget *AControl, TZvWidgetAniProp AProp)
    : QVariantAnimation(AControl), FControl(AControl), FProp(AProp)
{
}

void TZvWidgetAni::updateCurrentValue(const QVariant &AValue)
{
    // QVariantAnimation also calls this while start and end values are being set. Without the
    // state test, configuring an animation would already move the widget. The end value still
    // arrives, because the last update comes before the stop.
    if (state() != QAbstractAnimation::Running || !FControl)
        return;
    SetWidgetAniValue(FControl, FProp, AValue.toFloat());
}

// ---------------------------------------------------------------------------
// TAniUtil

namespace {

// Runs one property from its present value to AStop. The caller must therefore put the widget in
// its start state first, as Play does.
void Animate(QWidget *AControl, TZvWidgetAniProp AProp, double ASeconds, float AStop, bool IsWait)
{
    // A newer transition of the same property takes over from a running one.
    const auto running = AControl->findChildren<TZvWidgetAni *>(Qt::FindDirectChildrenOnly);
    for (TZvWidgetAni *a : running)
        if (a->Property() == AProp && a->state() == QAbstractAnimation::Running)
            a->stop();
    auto *ani = new TZvWidgetAni(AControl, AProp);
    // Play passes seconds: 180 ms lengthened by half arrives as 0.27 and becomes 270 ms. A zero
    // duration is raised to 1 ms.
    ani->setDuration(std::max(1, int(std::lround(ASeconds * 1000))));
    ani->setStartValue(WidgetAniValue(AControl, AProp));
    ani->setEndValue(AStop);
    if (!IsWait) {
        ani->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    // The widget may be deleted while the loop below runs, and its animation with it. The guard
    // then turns null and the final delete does nothing.
    QPointer<TZvWidgetAni> guard = ani;
    QEventLoop loop;
    QObject::connect(ani, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    // Ends the wait when the widget goes away in mid-transition, since finished would not come
    // then.
    QObject::connect(ani, &QObject::destroyed, &loop, &QEventLoop::quit);
    ani->start();
    // Entered only if the animation still runs, as a finished signal sent before exec could not
    // end the loop. User input is held back until later, while timers and painting go on.
    if (ani->state() == QAbstractAnimation::Running)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    delete guard.data();
}

} // namespace

void TAniUtil::Play(TZorvLinkAnimateType AAniType, QWidget *ACurrent, QWidget *ATarget, bool IsWait, int ADurationMs)
{
    if (!ACurrent || !ATarget)
        return;
    double d = ADurationMs / 1000.0;
    const double w = ACurrent->width(), h = ACurrent->height();
    // A square page counts as portrait, so its vertical transitions are lengthened too.
    const bool portrait = h >= w;
    ACurrent->move(0, 0);
    // Rounds the start position and raises the target, so that it covers ACurrent where they
    // overlap.
    const auto place = [&](double AX, double AY) {
        ATarget->move(int(std::lround(AX)), int(std::lround(AY)));
        ATarget->raise();
    };
    using P = TZvWidgetAniProp;
    switch (AAniType) {
    case AmSlideLeft:
        place(w, 0);
        Animate(ATarget, P::X, d, 0, IsWait);
        break;
    case AmSlideRight:
        // Starts one target width to the left, so its right edge touches x = 0 even if the two
        // widgets differ in width.
        place(-ATarget->width(), 0);
        Animate(ATarget, P::X, d, 0, IsWait);
        break;
    case AmSlideUp:
        if (portrait)
            d *= 1.5;
        place(0, h);
        Animate(ATarget, P::Y, d, 0, IsWait);
        break;
    case AmSlideDown:
        if (portrait)
            d *= 1.5;
        place(0, -ATarget->height());
        Animate(ATarget, P::Y, d, 0, IsWait);
        break;
    case AmPushLeft:
        place(w, 0);
        // In a push both widgets move for the same time. The target's animation never waits; the
        // one started second carries IsWait, so the call does not block before both are moving.
        Animate(ATarget, P::X, d, 0, false);
        Animate(ACurrent, P::X, d, float(-w), IsWait);
        break;
    case AmPushRight:
        place(-ATarget->width(), 0);
        Animate(ATarget, P::X, d, 0, false);
        Animate(ACurrent, P::X, d, float(w), IsWait);
        break;
    case AmPushUp:
        if (portrait)
            d *= 1.5;
        place(0, h);
        Animate(ATarget, P::Y, d, 0, false);
        Animate(ACurrent, P::Y, d, float(-h), IsWait);
        break;
    case AmPushDown:
        if (portrait)
            d *= 1.5;
        place(0, -ATarget->height());
        Animate(ATarget, P::Y, d, 0, false);
        Animate(ACurrent, P::Y, d, float(h), IsWait);
        break;
    case AmFade: {
        const double area = w * h;
        // Larger pages fade more slowly. A 360 x 640 page has an area of 230400, so the standard
        // 120 ms becomes 180 ms; above 250000 it would be 240 ms.
        d *= area > 250000 ? 2 : area > 10000 ? 1.5 : 1;
        place(0, 0);
        // Must come before Animate, which takes the current opacity as its start value.
        SetWidgetOpacity(ATarget, 0);
        Animate(ATarget, P::Opacity, d, 1, IsWait);
        break;
    }
    // Types without a case, such as AmNone, show the target over the current widget at once, with
    // no animation.
    default: place(0, 0); break;
    }
}

// Base times in milliseconds. Play may still lengthen vertical moves on portrait pages and fades
// of larger ones.
int TAniUtil::StandardDuration(TZorvLinkAnimateType AAniType)
{
    switch (AAniType) {
    case AmPushUp:
    case AmPushDown:
    case AmSlideUp:
    case AmSlideDown: return 180;
    case AmFade: return 120;
    case AmPushLeft:
    case AmPushRight:
    case AmSlideLeft:
    case AmSlideRight:
    case AmIris: return 280;
    default: return 0;
    }
}

void TAniUtil::PlayPageAni(TZorvLinkAnimateType AAniType, QWidget *ACurrent, QWidget *ATarget)
{
    Play(AAniType, ACurrent, ATarget, false, StandardDuration(AAniType));
}

// Swaps left with right and up with down within the same family. A type without an opposite, such
// as AmFade, is returned unchanged, so applying this twice gives the first type back.
TZorvLinkAnimateType TAniUtil::GetReverseAni(TZorvLinkAnimateType AAni)
{
    switch (AAni) {
    case AmPushLeft: return AmPushRight;
    case AmPushRight: return AmPushLeft;
    case AmPushUp: return AmPushDown;
    case AmPushDown: return AmPushUp;
    case AmSlideLeft: return AmSlideRight;
    case AmSlideRight: return AmSlideLeft;
    case AmSlideUp: return AmSlideDown;
    case AmSlideDown: return AmSlideUp;
    default: return AAni;
    }
}

// ---------------------------------------------------------------------------
// picker

namespace {

constexpr QRgb ItemFill = 0xFF41C7D6;
constexpr QRgb TargetFill = 0xFFFACF4E;
constexpr QRgb SelectedFill = 0xFF1E828C;
// TAniSelectorItem::sizeHint in the header repeats this size as a literal 20; change both
// together.
constexpr int ItemSize = 20;
constexpr int Gap = 10;

/** A filled square with the item's icon in its middle; takes no mouse. */
class TIconRect : public QWidget
{
public:
    TIconRect(QWidget *AParent, const QImage &AIcon) : QWidget(AParent), Icon(AIcon)
    {
        // Lets a press reach the item's own mousePressEvent while the preview squares cover it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QColor Fill;
    QImage Icon;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Fill);
        if (!Icon.isNull()) {
            const QRectF box(0, 0, 14, 14);
            p.drawImage(box.translated((width() - 14) / 2.0, (height() - 14) / 2.0), Icon);
        }
    }
};

// ARect must be a TIconRect, as the cast is unchecked. The item keeps its squares as plain QWidget
// pointers because the class is local to this source.
void SetFill(QWidget *ARect, QRgb AColor)
{
    static_cast<TIconRect *>(ARect)->Fill = QColor::fromRgba(AColor);
    ARect->update();
}

} // namespace

QString TAniSelector::IconName(TZorvLinkAnimateType AType)
{
    switch (AType) {
    case AmNone: return QStringLiteral("none");
    case AmPushLeft: return QStringLiteral("pushLeft");
    case AmPushRight: return QStringLiteral("pushRight");
    case AmPushUp: return QStringLiteral("pushUp");
    case AmPushDown: return QStringLiteral("pushDown");
    case AmSlideLeft: return QStringLiteral("left");
    case AmSlideRight: return QStringLiteral("right");
    case AmSlideUp: return QStringLiteral("up");
    case AmSlideDown: return QStringLiteral("down");
    case AmFade: return QStringLiteral("fade");
    default: return QString();
    }
}

TAniSelectorItem::TAniSelectorItem(TAniSelector *ASelector, TZorvLinkAnimateType AAniType)
    : QWidget(ASelector), FSelector(ASelector), FAniType(AAniType)
{
    const QString name = TAniSelector::IconName(AAniType);
    if (!name.isEmpty())
        FIcon = LoadBitmapFromResourceKey(name).scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    resize(ItemSize, ItemSize);
    FCurrent = new TIconRect(this, FIcon);
    FTarget = new TIconRect(this, FIcon);
    FCurrent->setGeometry(0, 0, ItemSize, ItemSize);
    // The target square waits just right of the item, where the item's bounds clip it.
    FTarget->setGeometry(ItemSize, 0, ItemSize, ItemSize);
    FCurrent->hide();
    FTarget->hide();
    ApplyColors();
}

void TAniSelectorItem::ApplyColors()
{
    SetFill(FCurrent, FSelected ? SelectedFill : ItemFill);
    SetFill(FTarget, FSelected ? SelectedFill : TargetFill);
    update();
}

void TAniSelectorItem::SetSelected(bool AValue)
{
    // Stops a repeated click from notifying again.
    if (AValue == FSelected)
        return;
    FSelected = AValue;
    if (AValue) {
        // Set before the others are deselected: each of them clears FSelItem only if it still
        // points to itself, so the new selection survives the loop.
        FSelector->FSelItem = this;
        FSelector->FAniType = FAniType;
        for (TAniSelectorItem *other : std::as_const(FSelector->FItems))
            if (other != this)
                other->SetSelected(false);
        ApplyColors();
        // Called once the selector is consistent, for clicks and for SetAniType alike. Deselecting
        // an item does not call it.
        if (FSelector->OnItemSelectedChange)
            FSelector->OnItemSelectedChange(FSelector, this);
        return;
    }
    if (FSelector->FSelItem == this)
        FSelector->FSelItem = nullptr;
    ApplyColors();
}

void TAniSelectorItem::enterEvent(QEnterEvent *)
{
    FCurrent->show();
    FTarget->show();
    TAniUtil::Play(FAniType, FCurrent, FTarget, false, 500);
}

void TAniSelectorItem::leaveEvent(QEvent *)
{
    // Stopping leaves the squares wherever the preview had got to, so position and opacity are
    // reset below. The opacity matters for a fade cut short, which would leave the target square
    // faint.
    for (QWidget *w : {FCurrent, FTarget})
        for (TZvWidgetAni *a : w->findChildren<TZvWidgetAni *>(Qt::FindDirectChildrenOnly))
            a->stop();
    FCurrent->hide();
    FTarget->hide();
    FCurrent->move(0, 0);
    FTarget->move(width(), 0);
    SetWidgetOpacity(FTarget, 1);
}

void TAniSelectorItem::mousePressEvent(QMouseEvent *)
{
    SetSelected(true);
}

void TAniSelectorItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(FSelected ? SelectedFill : ItemFill));
    if (!FIcon.isNull())
        p.drawImage(QPointF((width() - 14) / 2.0, (height() - 14) / 2.0), FIcon);
}

TAniSelector::TAniSelector(QWidget *AParent) : QWidget(AParent) {}

void TAniSelector::SetData(TZorvLinkAnimateTypes AValue)
{
    qDeleteAll(FItems);
    FItems.clear();
    // The old items are gone, so the pointer must not survive them. FAniType keeps its value.
    FSelItem = nullptr;
    FData = AValue;
    // Fixes the display order and also limits the offer: a type absent from this list gets no item
    // even if AValue contains it.
    static const TZorvLinkAnimateType Order[] = {AmPushLeft,  AmPushRight,  AmPushUp,    AmPushDown, AmSlideLeft,
                                                 AmSlideRight, AmSlideUp,   AmSlideDown, AmFade,     AmNone};
    for (TZorvLinkAnimateType t : Order)
        if (AValue.Contains(t)) {
            auto *item = new TAniSelectorItem(this, t);
            // Children added to a parent that is already visible stay hidden until shown.
            item->show();
            FItems << item;
        }
    LayoutItems();
    updateGeometry();
}

void TAniSelector::SetAniType(TZorvLinkAnimateType AValue)
{
    FAniType = AValue;
    for (TAniSelectorItem *item : std::as_const(FItems))
        if (item->AniType() == AValue) {
            item->SetSelected(true);
            return;
        }
}

QSize TAniSelector::sizeHint() const
{
    const int n = int(FItems.size());
    // The width of a single row: ten items need 10 * 20 + 9 * 10 = 290 pixels. The height stays 20
    // even without items.
    return QSize(n > 0 ? n * ItemSize + (n - 1) * Gap : 0, ItemSize);
}

void TAniSelector::resizeEvent(QResizeEvent *)
{
    LayoutItems();
}

int TAniSelector::HeightForWidth(int AWidth) const
{
    const int n = int(FItems.size());
    if (n == 0)
        return 0;
    // As LayoutItems places them: a row takes another item while it still fits.
    const int perRow = std::max(1, (AWidth + Gap) / (ItemSize + Gap));
    // Rounds up. At width 100 a row holds (100 + 10) / 30 = 3 items, so ten items need 4 rows and
    // 4 * 20 + 3 * 10 = 110 pixels.
    const int rows = (n + perRow - 1) / perRow;
    return rows * ItemSize + (rows - 1) * Gap;
}

void TAniSelector::LayoutItems()
{
    int x = 0, y = 0;
    for (TAniSelectorItem *item : std::as_const(FItems)) {
        // The first item of a row is placed even if the widget is narrower than it, which also
        // keeps y from growing for an empty row. HeightForWidth matches this with its minimum of
        // one per row.
        if (x > 0 && x + ItemSize > width()) {
            x = 0;
            y += ItemSize + Gap;
        }
        item->move(x, y);
        x += ItemSize + Gap;
    }
}
