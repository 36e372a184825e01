/*
 * Draws and drives the frame around a scroll view in the work area: two scroll bars, four shrink
 * and expand buttons, a label with the content size and a preview of the view's own bars. The
 * widget only paints, while bars and buttons are its siblings on the same parent, so positions are
 * converted between the two by pos(). SetBoundRect places the bars and calls SetContentSize, which
 * sets their ranges and the label and has LayoutButtons put the buttons at the bars' ends. Bar
 * movements leave through OnScroll, and a held button resizes the content through
 * OnChangeContentSize, repeated by a timer.
 */
#include "UZorvScrollViewController.h"

#include <controls/URootUI.h>
#include <foundation/UMessageTable.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

/** A 14 x 14 "-" or "+" button; the controller draws the sign under it. */
class TScrollViewControllerButton : public QWidget
{
public:
    // Buttons 0 and 1 belong to the horizontal bar, 2 and 3 to the vertical one; the even ones
    // shrink and the odd ones expand.
    TScrollViewControllerButton(TScrollViewController *AController, int AIndex, QWidget *AParent)
        : QWidget(AParent), FController(AController), FIndex(AIndex)
    {
        resize(14, 14);
        setFocusPolicy(Qt::StrongFocus);
        // The button paints nothing itself, so without a background the sign beneath it stays
        // visible.
        setAttribute(Qt::WA_NoSystemBackground);
        setToolTip(FormatMsg(AIndex == 0 || AIndex == 2 ? msgComScrollViewShrink : msgComScrollViewExpand, {}));
        hide();
    }

protected:
    void mousePressEvent(QMouseEvent *E) override
    {
        // Focus brings the key events here, so pressing or releasing Ctrl while the button is held
        // changes the step.
        setFocus();
        FController->DoBtnMouseDown(FIndex, E->button(), E->modifiers());
    }
    void mouseReleaseEvent(QMouseEvent *) override { FController->DoBtnMouseUp(); }
    void leaveEvent(QEvent *) override { FController->DoBtnMouseLeave(); }
    void keyPressEvent(QKeyEvent *E) override { FController->DoBtnKeyDown(E->modifiers()); }
    void keyReleaseEvent(QKeyEvent *E) override { FController->DoBtnKeyUp(E->modifiers()); }

private:
    TScrollViewController *FController;
    int FIndex;
};

TScrollViewController::TScrollViewController(QWidget *AParent) : QWidget(AParent)
{
    // The controller only paints; its bars and buttons are its parent's children above it,
    // so presses anywhere else reach the canvas below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    FHScrollBar = new QScrollBar(Qt::Horizontal, AParent);
    FVScrollBar = new QScrollBar(Qt::Vertical, AParent);
    for (QScrollBar *b : {FHScrollBar, FVScrollBar}) {
        b->setRange(0, 100);
        b->hide();
        // Lets eventFilter take wheel turns over the bars before the bars handle them.
        b->installEventFilter(this);
        // Qt emits this signal before the bar takes over its new value, so OnScrollBefore gets the
        // values from before the move.
        connect(b, &QScrollBar::actionTriggered, this, [this](int) {
            if (OnScrollBefore)
                OnScrollBefore(this, float(std::nearbyint(HScrollValue())), float(std::nearbyint(VScrollValue())), 0, 0);
        });
        connect(b, &QScrollBar::valueChanged, this, [this](int) { DoScroll(); });
    }
    for (int i = 0; i < 4; ++i)
        FButtons[i] = new TScrollViewControllerButton(this, i, AParent);
    // DoChangeContent starts it again after each step, which lets the delay drop from 300 ms for
    // the first repeat to 5 ms for the later ones.
    FAutoTimer.setSingleShot(true);
    connect(&FAutoTimer, &QTimer::timeout, this, [this] {
        if (!FPress)
            return;
        FDelay = 5;
        DoChangeContent(FAutoHorizontal);
    });
    hide();
}

TScrollViewController::~TScrollViewController()
{
    StopAutoTimer();
    // Bars and buttons are children of the parent, so Qt would not delete them together with the
    // controller.
    delete FHScrollBar;
    delete FVScrollBar;
    for (auto *b : FButtons)
        delete b;
}

QWidget *TScrollViewController::Button(int AIndex) const
{
    return AIndex >= 0 && AIndex < 4 ? FButtons[AIndex] : nullptr;
}

void TScrollViewController::SetBoundRect(const QRectF &AValue)
{
    FBoundRect = AValue;
    const QPoint o = pos();
    // The bars lie just outside the right and bottom edges, 16 shorter at each end to leave room
    // for the buttons. A rectangle of 300 by 200 at (100, 100) puts the vertical bar at (400, 116)
    // with a height of 168.
    QRectF v(AValue.right(), AValue.top() + 16, 16, AValue.height() - 32);
    QRectF h(AValue.left() + 16, AValue.bottom(), AValue.width() - 32, 16);
    // Near the edge of the work area the bars go inside, above or left of the view.
    if (height() - 16 <= AValue.bottom())
        h.moveTop(AValue.top() - 16);
    // With a right edge at 400 and a controller 410 wide, 394 is not beyond 400, so the bar moves
    // to the left side.
    if (width() - 16 <= AValue.right())
        v.moveLeft(AValue.left() - 16);
    // The rectangle is in the controller's coordinates, but the bars live in the parent's, so the
    // controller's position is added.
    FVScrollBar->setGeometry(v.toRect().translated(o));
    FHScrollBar->setGeometry(h.toRect().translated(o));
    FVScrollBar->setPageStep(std::max(1, int(AValue.height() - 2)));
    FHScrollBar->setPageStep(std::max(1, int(AValue.width() - 2)));
    // The ranges depend on the rectangle, so they are worked out again for the unchanged content;
    // this also moves the buttons along.
    SetContentSize(FContentSize);
}

void TScrollViewController::SetContentSize(const QSizeF &AValue)
{
    FContentSize = AValue;
    // Our bars keep their value within maximum less the visible part.
    const QSignalBlocker bh(FHScrollBar), bv(FVScrollBar);
    // Content 600 wide in a rectangle of 300 gives 600 - 298 = 302 as the maximum; content that
    // fits gives 0.
    FHScrollBar->setRange(0, std::max(0, int(std::nearbyint(AValue.width() - (FBoundRect.width() - 2)))));
    FVScrollBar->setRange(0, std::max(0, int(std::nearbyint(AValue.height() - (FBoundRect.height() - 2)))));
    UpdateInfo();
    LayoutButtons();
}

float TScrollViewController::HScrollValue() const
{
    // A bar that is switched off counts as 0. isHidden looks at the bar's own state, so a parent
    // that is not shown yet does not turn the value into 0.
    return FHScrollBar && !FHScrollBar->isHidden() ? float(FHScrollBar->value()) : 0;
}

void TScrollViewController::SetHScrollValue(float AValue)
{
    FHScrollValue = AValue;
    FHScrollBar->setValue(int(std::nearbyint(AValue)));
}

float TScrollViewController::VScrollValue() const
{
    return FVScrollBar && !FVScrollBar->isHidden() ? float(FVScrollBar->value()) : 0;
}

void TScrollViewController::SetVScrollValue(float AValue)
{
    FVScrollValue = AValue;
    FVScrollBar->setValue(int(std::nearbyint(AValue)));
}

void TScrollViewController::SetIsShowHScrollBar(bool AValue)
{
    FIsShowHScrollBar = AValue;
    LayoutButtons();
}

void TScrollViewController::SetIsShowVScrollBar(bool AValue)
{
    FIsShowVScrollBar = AValue;
    LayoutButtons();
}

void TScrollViewController::SetScaleValue(double AValue)
{
    // UpdateInfo divides by the scale, so zero and negative values are replaced by 1.
    FScaleValue = AValue > 0 ? AValue : 1.0;
    UpdateInfo();
    update();
}

void TScrollViewController::LayoutButtons()
{
    // Not being hidden explicitly is enough, so bars and buttons can be prepared before the parent
    // window appears.
    const bool shown = isVisible() || !isHidden();
    FHScrollBar->setVisible(shown && FIsShowHScrollBar);
    FVScrollBar->setVisible(shown && FIsShowVScrollBar);
    const QRect h = FHScrollBar->geometry(), v = FVScrollBar->geometry();
    FButtons[0]->move(h.left() - 16, h.top());
    // Left plus width, because QRect::right() is one less than that.
    FButtons[1]->move(h.left() + h.width(), h.top());
    FButtons[2]->move(v.left(), v.top() - 16);
    FButtons[3]->move(v.left(), v.top() + v.height());
    FButtons[0]->setVisible(shown && FIsShowHScrollBar);
    FButtons[1]->setVisible(shown && FIsShowHScrollBar);
    FButtons[2]->setVisible(shown && FIsShowVScrollBar);
    FButtons[3]->setVisible(shown && FIsShowVScrollBar);
    for (QWidget *w : {static_cast<QWidget *>(FHScrollBar), static_cast<QWidget *>(FVScrollBar),
                       static_cast<QWidget *>(FButtons[0]), static_cast<QWidget *>(FButtons[1]),
                       static_cast<QWidget *>(FButtons[2]), static_cast<QWidget *>(FButtons[3])})
        w->raise();
    update();
}

void TScrollViewController::UpdateInfo()
{
    // Shows the size without the zoom: a content width of 600 at scale 2 reads as 300.
    FInfo = QStringLiteral("w : %1  h : %2")
                .arg(std::llround(std::nearbyint(FContentSize.width() / FScaleValue)))
                .arg(std::llround(std::nearbyint(FContentSize.height() / FScaleValue)));
}

void TScrollViewController::DoScroll()
{
    const float h = float(std::nearbyint(HScrollValue())), v = float(std::nearbyint(VScrollValue()));
    if (OnScroll)
        OnScroll(this, h, v, FOldHScrollValue, FOldVScrollValue);
    // Stored after the callback, which needs the previous values next to the new ones.
    FOldHScrollValue = h;
    FOldVScrollValue = v;
}

void TScrollViewController::DoScrollBarMouseWheel(Qt::KeyboardModifiers AModifiers, int AWheelDelta)
{
    // The canvas below must not scroll as well.
    RootUI().Manager()->SetStopMainMouseWheel(true);
    // A delta of 120 moves the bar by 36, or by 120 with Ctrl. It is subtracted, so a positive
    // turn goes from 100 to 64, and the clamp below stops it at either end.
    const double d = AWheelDelta * ((AModifiers & Qt::ControlModifier) ? 1.0 : 0.3);
    QScrollBar *b = (AModifiers & Qt::ShiftModifier) ? FHScrollBar : FVScrollBar;
    const int v = int(std::nearbyint(std::clamp(b->value() - d, 0.0, double(b->maximum()))));
    b->setValue(v);
}

bool TScrollViewController::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if ((AObject == FHScrollBar || AObject == FVScrollBar) && AEvent->type() == QEvent::Wheel) {
        auto *e = static_cast<QWheelEvent *>(AEvent);
        int delta = e->angleDelta().y();
        // Sideways turns report their movement only in x.
        if (delta == 0)
            delta = e->angleDelta().x();
        Qt::KeyboardModifiers mods = e->modifiers();
        // DoScrollBarMouseWheel picks the bar by Shift, so adding it makes a turn over the
        // horizontal bar move that bar.
        if (AObject == FHScrollBar)
            mods |= Qt::ShiftModifier;
        DoScrollBarMouseWheel(mods, delta);
        // Stops the bar from handling the same turn itself and moving twice.
        return true;
    }
    // Gives back the wheel that DoScrollBarMouseWheel took from the canvas.
    if ((AObject == FHScrollBar || AObject == FVScrollBar) && AEvent->type() == QEvent::Leave)
        RootUI().Manager()->SetStopMainMouseWheel(false);
    return QWidget::eventFilter(AObject, AEvent);
}

void TScrollViewController::StopAutoTimer()
{
    FAutoTimer.stop();
}

void TScrollViewController::DoBtnMouseDown(int AIndex, Qt::MouseButton AButton, Qt::KeyboardModifiers AModifiers)
{
    FPress = true;
    StopAutoTimer();
    if (AButton != Qt::LeftButton)
        return;
    FStep = (AModifiers & Qt::ControlModifier) ? 10 : 1;
    FScrollDirection = (AIndex == 0 || AIndex == 2) ? -1 : 1;
    // The long first delay lets a short click make a single step.
    FDelay = 300;
    DoChangeContent(AIndex < 2);
}

// Makes one step and arms the timer for the next, which calls it again until the press ends.
void TScrollViewController::DoChangeContent(bool AHorizontal)
{
    if (!FPress)
        return;
    QSizeF s = FContentSize;
    const int step = FScrollDirection * FStep;
    if (AHorizontal)
        s.rwidth() += step;
    else
        s.rheight() += step;
    // The lower limit is applied last and so wins over 6000: content 305 wide in a rectangle of
    // 300, shrunk by 10, stops at 300.
    s.setWidth(std::max(std::min(s.width(), 6000.0), FBoundRect.width()));
    s.setHeight(std::max(std::min(s.height(), 6000.0), FBoundRect.height()));
    // The listener gets the new size first; without a listener the content keeps its size.
    if (OnChangeContentSize) {
        OnChangeContentSize(this, s);
        SetContentSize(s);
    }
    // The view follows the end that grows or shrinks.
    QScrollBar *b = AHorizontal ? FHScrollBar : FVScrollBar;
    // Comes after SetContentSize, so the range already has room: in a rectangle of 300, growing
    // the content from 600 to 610 lets a bar at its end go from 302 to 312.
    b->setValue(b->value() + step);
    update();
    // Checked again because the callbacks above may have run code that ended the press.
    if (FPress) {
        FAutoHorizontal = AHorizontal;
        FAutoTimer.start(FDelay);
    }
}

void TScrollViewController::DoBtnMouseUp()
{
    FPress = false;
    StopAutoTimer();
    update();
}

void TScrollViewController::DoBtnMouseLeave()
{
    // Leaving counts as a release, so coming back with the mouse button still down does not resume
    // the steps.
    FPress = false;
    StopAutoTimer();
}

void TScrollViewController::DoBtnKeyDown(Qt::KeyboardModifiers AModifiers)
{
    // DoChangeContent reads the step each time, so the next repeat already uses the new one.
    FStep = (AModifiers & Qt::ControlModifier) ? 10 : 1;
}

void TScrollViewController::DoBtnKeyUp(Qt::KeyboardModifiers AModifiers)
{
    if (!(AModifiers & Qt::ControlModifier))
        FStep = 1;
}

void TScrollViewController::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPoint o = pos();
    auto signBox = [&](QRectF ABox, bool APlus) {
        // Shrinks the box of 16 to the 14 by 14 of the button above it.
        ABox.adjust(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFDDDDDD));
        p.drawRoundedRect(ABox, 2, 2);
        const QPointF c = ABox.center();
        p.fillRect(QRectF(ABox.left() + 2, c.y() - 1, ABox.width() - 4, 2), QColor::fromRgba(0xFF444444));
        if (APlus)
            p.fillRect(QRectF(c.x() - 1, ABox.top() + 2, 2, ABox.height() - 4), QColor::fromRgba(0xFF444444));
    };
    // Bar geometry is in the parent's coordinates, so the controller's position is taken off for
    // painting.
    const QRectF h = QRectF(FHScrollBar->geometry()).translated(-o);
    const QRectF v = QRectF(FVScrollBar->geometry()).translated(-o);
    p.setRenderHint(QPainter::Antialiasing);
    if (FIsShowHScrollBar) {
        signBox(QRectF(h.left() - 16, h.top(), 16, 16), false);
        // QRectF::right() is left plus width, so this matches the place LayoutButtons gives the
        // button.
        signBox(QRectF(h.right(), h.top(), 16, 16), true);
    }
    if (FIsShowVScrollBar) {
        signBox(QRectF(v.left(), v.top() - 16, 16, 16), false);
        signBox(QRectF(v.left(), v.bottom(), 16, 16), true);
    }
    if (FIsShowHScrollBar || FIsShowVScrollBar) {
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        const QSizeF ts = p.fontMetrics().size(Qt::TextSingleLine, FInfo);
        QRectF r(FBoundRect.left(), FBoundRect.top() - ts.height(), ts.width(), ts.height());
        // When the horizontal bar has moved above the view, the label goes above the bar instead
        // of lying on it.
        if (h.top() < FBoundRect.top())
            r.moveTo(FBoundRect.left(), h.top() - ts.height());
        r.translate(5, -5);
        // With no room at the top, the label is placed below the horizontal bar's top edge, by the
        // text height plus 5.
        if (r.top() < 0)
            r.moveTo(FBoundRect.left(), h.top() + ts.height() + 5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 102));
        p.drawRect(r.adjusted(-5, -5, 5, 5));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, FInfo);
    }
    // Web and desktop scroll views keep room for their own bars: preview it.
    if (FProjectPlatform != MtMobile && FProjectPlatform != MtPad) {
        // The bands grow with the zoom: at a scale of 1.5 they are 24 wide.
        const double b = FScaleValue * 16;
        const bool wider = FBoundRect.width() < FContentSize.width();
        const bool taller = FBoundRect.height() < FContentSize.height();
        const QColor fill = QColor::fromRgba(0xAAFFFFFF);
        QPen dash(QColor::fromRgba(0xAAFF0000), 1, Qt::DashLine);
        if (wider || taller)
            p.fillRect(QRectF(FBoundRect.right() - b, FBoundRect.bottom() - b, b, b), fill);
        if (FIsShowVScrollBar && taller) {
            QRectF band(QPointF(FBoundRect.right() - b, FBoundRect.top()),
                        QPointF(FBoundRect.right() - 1, FBoundRect.bottom()));
            // Half a pixel inwards, so the dashed line, 1 wide, falls on whole pixels.
            band.adjust(0.5, 0.5, -0.5, -0.5);
            // When both bands are drawn, each stops before the corner, which the square above has
            // already filled; the translucent color would otherwise be laid there again.
            if (wider && FIsShowHScrollBar)
                band.setBottom(band.bottom() - b);
            p.fillRect(band, fill);
            p.setPen(dash);
            p.setBrush(Qt::NoBrush);
            p.drawRect(band);
        }
        if (FIsShowHScrollBar && wider) {
            QRectF band(QPointF(FBoundRect.left(), FBoundRect.bottom() - b),
                        QPointF(FBoundRect.right(), FBoundRect.bottom() - 1));
            band.adjust(0.5, 0.5, -0.5, -0.5);
            if (taller && FIsShowVScrollBar)
                band.setRight(band.right() - b);
            p.fillRect(band, fill);
            p.setPen(dash);
            p.setBrush(Qt::NoBrush);
            p.drawRect(band);
        }
    }
}
