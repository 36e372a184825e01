/*
 * Puts transparent widgets over parts of the window and decides what the mouse may do there. A
 * lock flag drives the blocking layers: changing it sets mouse transparency, visibility, stacking
 * and focus, then calls a virtual hook through which the page variant closes its message panel.
 * That panel is built from small children whose clicks and hovering arrive through an event
 * filter. The format painter instead works through a host interface, which has to be set before
 * opening for its scroll bars to mirror those of the work area; press, move and release then share
 * one anchor point and one selecting flag.
 */
#include "UZorvLockLayers.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComFactory.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// Used opaque for the rubber band's outline and at a tenth of its opacity for the fill.
constexpr QRgb kLockSelectionColor = 0xFF41C7D6;

/** A plain child whose painting is a function. */
class TPaintBox : public QWidget
{
public:
    TPaintBox(QWidget *AParent, std::function<void(QPainter &, const QRectF &)> APaint)
        : QWidget(AParent), FPaint(std::move(APaint))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        FPaint(p, QRectF(rect()));
    }

private:
    std::function<void(QPainter &, const QRectF &)> FPaint;
};

/** The message panel: white, grey outline. */
class TLockPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(QPen(QColor::fromRgba(0xFF808080), 1));
        // A one-pixel pen is centred on its line, so the half-pixel inset keeps the outline on
        // whole pixels inside the widget: a 240 x 150 panel is outlined from (0.5, 0.5) to (239.5,
        // 149.5).
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

// --- lock layer -------------------------------------------------------------

TZorvLockLayer::TZorvLockLayer(QWidget *AOwner) : QWidget(AOwner)
{
    setCursor(Qt::ForbiddenCursor);
    // Without tracking, moves arrive only while a button is held, and the page layer could not
    // adapt its cursor on plain hovering.
    setMouseTracking(true);
    // During this constructor the virtual DoLockChanged still resolves to the empty base version,
    // so a derived class's children need not exist yet. The layer is not shown here either, as
    // FHiddenByUnlock is still false.
    SetIsLocked(true);
}

// Shows and hides through QWidget::setVisible, not the override, so that FOwnerHidden keeps
// recording the owner's wish alone. A lock brings the layer back only when an earlier unlock hid
// it and the owner has not hidden it since.
void TZorvLockLayer::SetIsLocked(bool AValue)
{
    FIsLocked = AValue;
    setAttribute(Qt::WA_TransparentForMouseEvents, !AValue);
    // Being transparent is not enough: a layer that has a native window of its own gets the
    // presses over it from the window system, before any widget is asked.
    if (!AValue)
        QWidget::setVisible(false);
    else if (FHiddenByUnlock && !FOwnerHidden)
        QWidget::setVisible(true);
    // Has to follow the test above: set earlier, it would already be false on locking and the
    // layer would never come back.
    FHiddenByUnlock = !AValue;
    if (AValue)
        raise();
    setFocusPolicy(AValue ? Qt::StrongFocus : Qt::NoFocus);
    // Runs even when the value is the same as before, so locking again also closes an open message
    // panel.
    DoLockChanged(AValue);
    update();
}

// Reached by show() and hide() as well. Example: show() on an unlocked layer clears FOwnerHidden
// but passes false on, and the next SetIsLocked(true) makes the layer appear.
void TZorvLockLayer::setVisible(bool AVisible)
{
    FOwnerHidden = !AVisible;
    QWidget::setVisible(AVisible && FIsLocked);
}

// Accepting stops Qt from handing the event on to the parent widget, which it does with ignored
// mouse and wheel events.
void TZorvLockLayer::mousePressEvent(QMouseEvent *AEvent) { AEvent->accept(); }
void TZorvLockLayer::mouseReleaseEvent(QMouseEvent *AEvent) { AEvent->accept(); }
void TZorvLockLayer::wheelEvent(QWheelEvent *AEvent) { AEvent->accept(); }

// --- page lock layer --------------------------------------------------------

TZorvPageWorkerLockLayer::TZorvPageWorkerLockLayer(QWidget *AOwner) : TZorvLockLayer(AOwner)
{
    FBackground = new TLockPanel(this);
    FBackground->resize(240, 150);
    FBackground->setCursor(Qt::ArrowCursor);
    FBackground->setFocusPolicy(Qt::StrongFocus);
    // An explicitly hidden child stays hidden when its parent is shown, so showing the layer does
    // not open the panel.
    FBackground->hide();

    FCloseIcon = new TPaintBox(FBackground, [this](QPainter &p, const QRectF &r) {
        if (FCloseHovered)
            p.fillRect(r, QColor::fromRgba(0x20000000));
        p.setPen(QPen(QColor::fromRgba(0xFF666666), 1));
        // In the 16-pixel box the cross runs from 3.5 to 12.5 both ways.
        const QRectF x = r.adjusted(3.5, 3.5, -3.5, -3.5);
        p.drawLine(x.topLeft(), x.bottomRight());
        p.drawLine(x.topRight(), x.bottomLeft());
    });
    FCloseIcon->setGeometry(240 - 16 - 5, 5, 16, 16);
    FCloseIcon->setCursor(Qt::ArrowCursor);
    FCloseIcon->setAttribute(Qt::WA_Hover);
    FCloseIcon->installEventFilter(this);

    FIcon = new TPaintBox(FBackground, [this](QPainter &p, const QRectF &r) {
        const qreal t = 5;
        // Half of the stroke falls outside the ellipse's line, so the diameter is reduced by the
        // pen width: a 48-pixel box gives 43.
        const qreal side = std::min(r.width(), r.height()) - t;
        QRectF c(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        c = QRectF(std::nearbyint(c.left()), std::nearbyint(c.top()), std::nearbyint(c.width()),
                   std::nearbyint(c.height()));
        p.setPen(QPen(IconColor(), t));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c);
        // The square root of 0.5 is the cosine of 45 degrees, so the bar's ends lie on the circle:
        // for a radius of 21.5 they are about 15.2 pixels from the centre on each axis.
        const qreal rad = c.width() / 2, k = std::sqrt(0.5);
        p.drawLine(QPointF(c.center().x() - rad * k, c.center().y() - rad * k),
                   QPointF(c.center().x() + rad * k, c.center().y() + rad * k));
    });
    FIcon->setGeometry((240 - 48) / 2, 30, 48, 48);
    FIcon->setAttribute(Qt::WA_TransparentForMouseEvents);

    FText = new QLabel(FBackground);
    FText->setAlignment(Qt::AlignCenter);
    // Stacked from the bottom up: this label covers y 96 to 116, the clickable one 116 to 140,
    // leaving a 10-pixel margin in the 150-pixel panel.
    FText->setGeometry(10, 150 - 10 - 24 - 20, 220, 20);
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);

    FLockText = new QLabel(FBackground);
    FLockText->setAlignment(Qt::AlignCenter);
    FLockText->setGeometry(10, 150 - 10 - 24, 220, 24);
    FLockText->setCursor(Qt::PointingHandCursor);
    FLockText->setStyleSheet(QStringLiteral("color: #000000"));
    // A QLabel has no clicked signal for plain text, so eventFilter watches for the release and
    // the hovering.
    FLockText->installEventFilter(this);
}

// The callback goes first, so nothing set off by the unlock can call the owner. DoLockChanged
// still resolves to this class here, and the panel it hides is alive, since child widgets are
// deleted later by the QWidget destructor.
TZorvPageWorkerLockLayer::~TZorvPageWorkerLockLayer()
{
    OnChangeLock = nullptr;
    SetIsLocked(false);
}

QColor TZorvPageWorkerLockLayer::IconColor() const
{
    return QColor::fromRgba(FIsCanUnlock ? 0xFF444444 : 0xFFFD5402);
}

void TZorvPageWorkerLockLayer::SetIsCanUnLock(bool AValue)
{
    FIsCanUnlock = AValue;
    // IconColor is read during painting, so a repaint is enough to show the new state.
    if (FIcon)
        FIcon->update();
}

void TZorvPageWorkerLockLayer::HidePanel()
{
    if (FBackground)
        FBackground->hide();
}

// isVisible also depends on the ancestors: a panel opened in a layer that is now hidden counts as
// not visible.
bool TZorvPageWorkerLockLayer::IsPanelVisible() const { return FBackground && FBackground->isVisible(); }

// Reads the texts and centres the panel at each opening; a layer of 800 x 600 puts it at (280,
// 225).
void TZorvPageWorkerLockLayer::ShowPanel()
{
    FText->setText(MessageTable[msgEnterpriseProjectCanNotEdit]);
    FLockText->setText(MessageTable[msgEnterpriseProjectClickToLockEdit]);
    FBackground->move((width() - FBackground->width()) / 2, (height() - FBackground->height()) / 2);
    FBackground->show();
    FBackground->raise();
}

void TZorvPageWorkerLockLayer::DoLockChanged(bool)
{
    HidePanel();
}

void TZorvPageWorkerLockLayer::mousePressEvent(QMouseEvent *AEvent)
{
    AEvent->accept();
    if (FIsLocked)
        ShowPanel();
}

void TZorvPageWorkerLockLayer::UpdateCursorAt(const QPointF &APos)
{
    // The panel's geometry is in its parent's coordinates, the same as the layer position passed
    // in.
    const bool overPanel = IsPanelVisible() && QRectF(FBackground->geometry()).contains(APos);
    setCursor(overPanel ? Qt::ArrowCursor : Qt::ForbiddenCursor);
}

void TZorvPageWorkerLockLayer::mouseMoveEvent(QMouseEvent *AEvent)
{
    UpdateCursorAt(AEvent->position());
}

void TZorvPageWorkerLockLayer::leaveEvent(QEvent *AEvent)
{
    // Leaving towards a child (the panel) while the mouse is still over the
    // layer shows the panel, so that the reason for the refusal is seen.
    QWidget::leaveEvent(AEvent);
    // A leave event carries no position, so the pointer is looked up globally.
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (FIsLocked && !IsPanelVisible() && rect().contains(p))
        ShowPanel();
}

void TZorvPageWorkerLockLayer::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    FBackground->move((width() - FBackground->width()) / 2, (height() - FBackground->height()) / 2);
}

// Enter and Leave are passed on after the colours change, while a release is consumed and goes no
// further.
bool TZorvPageWorkerLockLayer::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FCloseIcon)
    {
        if (AEvent->type() == QEvent::Enter || AEvent->type() == QEvent::Leave)
        {
            FCloseHovered = AEvent->type() == QEvent::Enter;
            FCloseIcon->update();
        }
        else if (AEvent->type() == QEvent::MouseButtonRelease)
        {
            HidePanel();
            return true;
        }
    }
    else if (AWatched == FLockText)
    {
        if (AEvent->type() == QEvent::Enter)
            FLockText->setStyleSheet(QStringLiteral("color: #D73300"));
        else if (AEvent->type() == QEvent::Leave)
            FLockText->setStyleSheet(QStringLiteral("color: #000000"));
        else if (AEvent->type() == QEvent::MouseButtonRelease)
        {
            // This only asks for the lock: the panel stays open until SetIsLocked or HidePanel
            // closes it.
            if (OnChangeLock)
                OnChangeLock(this);
            return true;
        }
    }
    return TZorvLockLayer::eventFilter(AWatched, AEvent);
}

// --- format painter ---------------------------------------------------------

TFormatPainterLayer::TFormatPainterLayer(QWidget *AOwner) : QWidget(AOwner)
{
    FHScrollBar = new QScrollBar(Qt::Horizontal, this);
    FHScrollBar->setFixedHeight(16);
    FHScrollBar->setCursor(Qt::ArrowCursor);
    FVScrollBar = new QScrollBar(Qt::Vertical, this);
    FVScrollBar->setCursor(Qt::ArrowCursor);
    // The FIsOpen guard keeps value changes made while the bars are being set up for opening from
    // scrolling the page.
    connect(FHScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
        if (FIsOpen && FPageWorker)
            FPageWorker->doHScrollChange(v);
    });
    connect(FVScrollBar, &QScrollBar::valueChanged, this, [this](int v) {
        if (FIsOpen && FPageWorker)
            FPageWorker->doVScrollChange(v);
    });
    setMouseTracking(true);
    hide();
}

// Opening copies geometry, range and value from the work area's bars; closing writes the values
// back before the layer hides. OnClose runs on each call with false, even if the painter was
// already closed.
void TFormatPainterLayer::SetIsOpen(bool AValue)
{
    if (AValue)
    {
        auto copyBar = [this](QScrollBar *AMine, QScrollBar *AWork) {
            if (!AWork)
            {
                AMine->hide();
                return;
            }
            // The two bars have different parents, so the position goes through global
            // coordinates.
            const QPoint topLeft = mapFromGlobal(AWork->mapToGlobal(QPoint(0, 0)));
            AMine->setGeometry(QRect(topLeft, AWork->size()));
            AMine->setVisible(AWork->isVisible());
            AMine->setPageStep(AWork->pageStep());
            // The range has to precede the value, because setValue clamps to it: with a new bar's
            // default maximum of 99, a value of 500 would end up as 99.
            AMine->setRange(AWork->minimum(), AWork->maximum());
            QSignalBlocker block(AMine);
            AMine->setValue(AWork->value());
        };
        if (FPageWorker)
        {
            copyBar(FHScrollBar, FPageWorker->WorkHScrollBar());
            copyBar(FVScrollBar, FPageWorker->WorkVScrollBar());
        }
        FIsOpen = true;
        setCursor(Qt::CrossCursor);
        show();
        raise();
    }
    else
    {
        if (FPageWorker)
        {
            if (QScrollBar *h = FPageWorker->WorkHScrollBar())
                h->setValue(FHScrollBar->value());
            if (QScrollBar *v = FPageWorker->WorkVScrollBar())
                v->setValue(FVScrollBar->value());
        }
        // Cleared before OnClose, so the callback already finds the painter closed.
        FIsOpen = false;
        FIsSelecting = false;
        if (OnClose)
            OnClose(this);
        unsetCursor();
        hide();
    }
}

bool TFormatPainterLayer::IsInScope(TZorvComponent *ACom, const QRectF &AGroupRect, bool AAltHeld)
{
    if (!ACom || ACom->Locked() || TZorvFactory::IsInvisualInteractiveCom(ACom->TypeID()) ||
        IsPopupContainerCom(ACom))
        return false;
    // The inequality works as an exclusive or: with the intersect option on, touching is enough,
    // and holding Alt then demands that the component lie wholly inside; with it off, Alt does the
    // reverse.
    const bool touching = GetAppOption()->Worker()->IsSelectComIntersect != AAltHeld;
    if (touching)
        return ACom->IntersectsWith(AGroupRect);
    return AGroupRect.contains(ACom->GetValidBound());
}

// Only the corner needs the full mapping, as a size has no offset and just scales: at zoom 2, a
// band of 100 x 60 becomes 50 x 30. A zoom of zero or less counts as 1. The host must be set,
// which the callers check.
QRectF TFormatPainterLayer::BandInGroup(const QRectF &ABand) const
{
    const float zoom = FPageWorker->Zoom() > 0 ? FPageWorker->Zoom() : 1;
    return QRectF(FPageWorker->LayerToActiveGroup(ABand.topLeft()),
                  QSizeF(ABand.width() / zoom, ABand.height() / zoom));
}

void TFormatPainterLayer::mousePressEvent(QMouseEvent *AEvent)
{
    FMousePt = AEvent->position();
    if (!FPageWorker)
        return;
    // Any other button, or a press outside the work area, ends format painting.
    if (AEvent->button() != Qt::LeftButton || !FPageWorker->WorkAreaRect().contains(FMousePt))
    {
        SetIsOpen(false);
        return;
    }
    const QPointF content = FPageWorker->LayerToContent(FMousePt);
    TZorvComponent *source = FPageWorker->SelectedSource();
    TZorvComponent *target = FPageWorker->TopMostComAt(content);
    auto *targetGroup = qobject_cast<TZorvGroupBase *>(target);
    // The root group counts as empty page, so a press on it starts a band.
    if (!target || (targetGroup && targetGroup->IsRootGroup()))
    {
        FSelAnchorPoint = FMousePt;
        FSelRect = QRectF(FMousePt, QSizeF(0, 0));
        FIsSelecting = true;
        update();
        return;
    }
    if (target == source || !source)
        return;
    // The painter stays open afterwards, ready for the next target.
    FPageWorker->CopyComStyle(source, {target});
}

void TFormatPainterLayer::mouseMoveEvent(QMouseEvent *AEvent)
{
    FMousePt = AEvent->position();
    if (!FIsSelecting || !FPageWorker)
        return;
    const bool alt = AEvent->modifiers() & Qt::AltModifier;
    const QRectF band = QRectF(FSelAnchorPoint, FMousePt).normalized();
    const QRectF r = BandInGroup(band);
    // Every item is set anew on each move, so one the band no longer takes in loses its mark.
    for (TZorvComponent *c : FPageWorker->ActiveGroupItems())
    {
        c->SetIsInMultiSelectScope(IsInScope(c, r, alt));
        c->update();
    }
    FSelRect = band.adjusted(0.5, 0.5, -0.5, -0.5);
    update();
}

void TFormatPainterLayer::mouseReleaseEvent(QMouseEvent *AEvent)
{
    if (!FIsSelecting)
        return;
    // Reset before the host check, so the band ends even without a host.
    FIsSelecting = false;
    if (!FPageWorker)
        return;
    TZorvComponent *source = FPageWorker->SelectedSource();
    const bool alt = AEvent->modifiers() & Qt::AltModifier;
    // Computed again from the release point, since FSelRect is inset by half a pixel for drawing.
    // Alt is likewise read at the release, so its state then decides.
    const QRectF band = QRectF(FSelAnchorPoint, AEvent->position()).normalized();
    const QRectF r = BandInGroup(band);
    QList<TZorvComponent *> targets;
    for (TZorvComponent *c : FPageWorker->ActiveGroupItems())
    {
        c->SetIsInMultiSelectScope(false);
        c->update();
        if (source && c != source && IsInScope(c, r, alt))
            targets << c;
    }
    // One call takes all targets, which keeps the band a single undo step.
    if (source && !targets.isEmpty())
        FPageWorker->CopyComStyle(source, targets);
    update();
}

void TFormatPainterLayer::wheelEvent(QWheelEvent *AEvent)
{
    if (!FPageWorker)
        return;
    const int delta = AEvent->angleDelta().y();
    if (AEvent->modifiers() & Qt::ShiftModifier)
    {
        QScrollBar *work = FPageWorker->WorkHScrollBar();
        // The work bar only tells whether there is anything to scroll; the painter's own bar
        // moves, and its valueChanged scrolls the page. A usual wheel notch of 120 changes the
        // value by 60.
        if (work && work->maximum() > work->minimum())
            FHScrollBar->setValue(FHScrollBar->value() - delta / 2);
    }
    else
    {
        QScrollBar *work = FPageWorker->WorkVScrollBar();
        if (work && work->maximum() > work->minimum())
            FVScrollBar->setValue(FVScrollBar->value() - delta / 2);
    }
}

void TFormatPainterLayer::paintEvent(QPaintEvent *)
{
    if (!FIsSelecting)
        return;
    QPainter p(this);
    QColor fill = QColor::fromRgba(kLockSelectionColor);
    fill.setAlphaF(0.1f);
    p.fillRect(FSelRect, fill);
    p.setPen(QPen(QColor::fromRgba(kLockSelectionColor), 1));
    p.drawRect(FSelRect);
}
