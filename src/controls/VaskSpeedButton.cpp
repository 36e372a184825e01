/*
 * Paints and drives a flat tool button, and draws the callout panel whose tip can point at it.
 * Mouse events only change FDrawBackgroundColor, a translucent form of the background colour, and
 * paintEvent fills with it. Check changes go through SetIsChecked to ApplyChecked, which applies
 * the group rule among buttons with the same parent; FForceFalseChecked is the one-time permission
 * passed between group-mates. A linked panel gets a new tip offset whenever the button moves or is
 * resized.
 */
#include "VaskControls.h"

#include <foundation/ZvArgb.h>

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

TVaskSpeedButton::TVaskSpeedButton(QWidget *parent) : QWidget(parent)
{
    resize(24, 24);
    setAttribute(Qt::WA_Hover);
    SetRestingColor();
}

void TVaskSpeedButton::SetBitmap(const QImage &Value)
{
    FBitmap = Value;
    update();
}

void TVaskSpeedButton::SetCheckBitmap(const QImage &Value)
{
    if (Value.isNull()) // no picture: nothing to take over
        return;
    FCheckBitmap = Value;
    update();
}

void TVaskSpeedButton::SetArrowColor(quint32 Value)
{
    FArrowColor = Value;
    update();
}

void TVaskSpeedButton::SetBackgroundColor(quint32 Value)
{
    FBackgroundColor = Value;
    update();
}

void TVaskSpeedButton::SetCheckedColor(quint32 Value)
{
    FCheckedColor = Value;
    update();
}

void TVaskSpeedButton::SetArrowVisible(bool Value)
{
    FArrowVisible = Value;
    update();
}

void TVaskSpeedButton::SetBorderVisible(bool Value)
{
    FBorderVisible = Value;
    update();
}

void TVaskSpeedButton::SetCheckedBorderVisible(bool Value)
{
    FCheckedBorderVisible = Value;
    update();
}

void TVaskSpeedButton::SetBitmapSize(int Value)
{
    FBitmapSize = Value;
    update();
}

void TVaskSpeedButton::SetHoverAlpha(float Value)
{
    FHoverAlpha = Value;
    update();
}

void TVaskSpeedButton::SetDropDownMenu(QMenu *Value)
{
    FDropDownMenu = Value;
    update();
}

void TVaskSpeedButton::SetCanChecked(bool Value)
{
    // Switching this either way drops the check without running OnCheckChanged, so it has to be
    // set before SetIsChecked.
    FCanChecked = Value;
    FIsChecked = false;
}

void TVaskSpeedButton::SetHighlight(double Opacity)
{
    // Expects 0 to 1, since the mask would wrap a larger result. The colour's own alpha is
    // replaced: 0xFF336699 at 0.2 gives alpha 51 and so 0x33336699.
    const quint32 alpha = quint32(std::nearbyint(Opacity * 255.0)) & 0xFFu;
    FDrawBackgroundColor = (FBackgroundColor & 0x00FFFFFFu) | (alpha << 24);
}

void TVaskSpeedButton::SetRestingColor()
{
    // A checked button keeps a faint tint at rest; 0 tells paintEvent to fill nothing.
    if (FIsChecked)
        SetHighlight(0.1);
    else
        FDrawBackgroundColor = 0;
}

void TVaskSpeedButton::ApplyChecked(bool Value)
{
    if (Value == FIsChecked)
        return;
    if (FGroupIndex != -1 && !Value) {
        // A grouped button is only switched off by a group-mate, or when the
        // parent also holds buttons of other groups (then it toggles freely).
        bool allowed = FForceFalseChecked;
        // Cleared as soon as it is read, so one permission cannot also allow a later switch-off.
        FForceFalseChecked = false;
        if (!allowed && parentWidget()) {
            for (QObject *o : parentWidget()->children()) {
                auto *b = qobject_cast<TVaskSpeedButton *>(o);
                // A sibling outside any group, with index -1, counts as another group here.
                if (b && b != this && b->FGroupIndex != FGroupIndex) {
                    allowed = true;
                    break;
                }
            }
        }
        if (!allowed)
            return;
    }
    FIsChecked = Value;
    SetRestingColor();
    update();
}

void TVaskSpeedButton::SetIsChecked(bool Value)
{
    if (!FCanChecked)
        return;
    ApplyChecked(Value);
    // Tests the resulting state and not Value, because ApplyChecked may have refused the change.
    if (FGroupIndex != -1 && FIsChecked && parentWidget()) {
        for (QObject *o : parentWidget()->children()) {
            auto *b = qobject_cast<TVaskSpeedButton *>(o);
            if (b && b != this && b->FGroupIndex == FGroupIndex && b->FIsChecked) {
                // Must be set before the call, or the group-mate would refuse to go off. Calling
                // ApplyChecked directly also means the mate's OnCheckChanged does not run.
                b->FForceFalseChecked = true;
                b->ApplyChecked(false);
            }
        }
    }
    // Runs even when the state did not change, so a handler should read the state and not assume a
    // flip.
    if (OnCheckChanged)
        OnCheckChanged(this);
}

QRect TVaskSpeedButton::BitmapDestRect() const
{
    const QImage &pic = (FIsChecked && FCheckBitmap.height() > 0) ? FCheckBitmap : FBitmap;
    // The normal picture is required even when the check picture is the one shown.
    if (FBitmap.height() == 0)
        return QRect();
    // The width is fixed and the height follows the picture's shape: 32 by 16 at size 16 becomes
    // 16 by 8. A zero width would otherwise divide by zero.
    const int h = pic.width() == 0 ? 0 : int(std::nearbyint(double(pic.height()) * FBitmapSize / pic.width()));
    // Room for the arrow as paintEvent draws it: a gap of 8 and a triangle 7 wide. At width 40 and
    // size 16, x is 4.5 rounded to the even 4, and the arrow spans 28 to 35.
    const int a = FArrowVisible ? 15 : 0;
    const int x = int(std::nearbyint((width() - FBitmapSize - a) / 2.0));
    const int y = int(std::nearbyint((height() - h) / 2.0));
    return QRect(x, y, FBitmapSize, h);
}

namespace {
constexpr double DisabledOpacity = 0.35;
}

void TVaskSpeedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (FDrawBackgroundColor != 0)
        p.fillRect(r, Argb(FDrawBackgroundColor));
    if (FBorderVisible || (FIsChecked && FCheckedBorderVisible)) {
        p.setPen(QPen(Argb(FBorderColor), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    if (FBitmap.height() == 0)
        return;
    const QImage &pic = (FIsChecked && FCheckBitmap.height() > 0) ? FCheckBitmap : FBitmap;
    const QRect dest = BitmapDestRect();
    // A button that cannot act looks so: its picture is faded, as every disabled control is.
    if (!isEnabled())
        p.setOpacity(DisabledOpacity);
    // Drawn after the opacity is set, so the arrow fades together with the picture.
    if (FArrowVisible) {
        QPainterPath tri;
        const QPointF o(dest.x() + dest.width() + 8, std::nearbyint((height() - 4) / 2.0));
        tri.moveTo(o);
        tri.lineTo(o + QPointF(7, 0));
        tri.lineTo(o + QPointF(3.5, 4));
        tri.closeSubpath();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(tri, Argb(FArrowColor));
    }
    p.drawImage(QRectF(dest), pic);
}

void TVaskSpeedButton::mousePressEvent(QMouseEvent *event)
{
    FPressedLeft = event->button() == Qt::LeftButton;
    SetHighlight(0.2);
    update();
    event->accept();
}

void TVaskSpeedButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    // A checkable button opens no drop-down here, and the popup takes precedence over the menu.
    // popup() returns at once, unlike exec(), so the rest of the handler runs while the menu is
    // open.
    if (!FCanChecked) {
        if (FDropDownPopup) {
            FDropDownPopup->move(mapToGlobal(QPoint(0, height())));
            FDropDownPopup->show();
        } else if (FDropDownMenu) {
            FDropDownMenu->popup(mapToGlobal(QPoint(0, height())));
        }
    }
    if (inside) {
        SetHighlight(0.1);
        if (FCanChecked)
            SetIsChecked(!FIsChecked);
        // The check may have changed the resting colour: the pointer is still over us.
        SetHighlight(0.1);
    } else {
        SetRestingColor();
    }
    update();
    // Worked out before FPressedLeft is reset: a click needs the left button both pressed and
    // released here, with the pointer inside.
    const bool click = FPressedLeft && event->button() == Qt::LeftButton && inside;
    FPressedLeft = false;
    event->accept();
    // Comes last, so slots see the new check state and no member is used after them.
    if (click)
        emit clicked();
}

void TVaskSpeedButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    SetHighlight(FHoverAlpha);
    update();
}

void TVaskSpeedButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    SetRestingColor();
    update();
}

void TVaskSpeedButton::SetCalloutPanel(TCalloutPanel *Value)
{
    FCalloutPanel = Value;
    if (Value)
        RefreshPanelCalloutOffset();
}

void TVaskSpeedButton::RefreshPanelCalloutOffset()
{
    if (!FCalloutPanel)
        return;
    const bool vertical = FCalloutPanel->CalloutPosition() == cpTop || FCalloutPanel->CalloutPosition() == cpBottom;
    const QPointF mine = vertical ? QPointF(width() / 2.0, 0) : QPointF(0, height() / 2.0);
    // Goes through global coordinates because the button and the panel need not share a parent.
    const QPointF there = FCalloutPanel->mapFromGlobal(mapToGlobal(mine));
    // The offset marks where the tip's base begins, not its point: a button centre at 60 and a tip
    // 20 wide give 50, so the tip spans 50 to 70 and points at 60.
    FCalloutPanel->SetCalloutOffset(float((vertical ? there.x() : there.y()) - FCalloutPanel->CalloutWidth() / 2));
}

void TVaskSpeedButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (FCalloutPanel)
        RefreshPanelCalloutOffset();
}

void TVaskSpeedButton::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (FCalloutPanel)
        RefreshPanelCalloutOffset();
}

// ---- TCalloutPanel -------------------------------------------------------------

QRectF TCalloutPanel::BoxRect() const
{
    // The half pixel keeps the 1-pixel outline inside the widget. The side with the tip then gives
    // up FLength: with length 10 at the top, the box starts at 10.5 and the tip reaches 0.5.
    QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (FPosition) {
    case cpTop: r.setTop(r.top() + FLength); break;
    case cpBottom: r.setBottom(r.bottom() - FLength); break;
    case cpLeft: r.setLeft(r.left() + FLength); break;
    case cpRight: r.setRight(r.right() - FLength); break;
    }
    return r;
}

void TCalloutPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = BoxRect();
    QPainterPath path;
    path.addRoundedRect(box, FRadius, FRadius);
    QPainterPath tip;
    // Base start, base end and point of the tip, measured along x for top and bottom and along y
    // for left and right.
    const double a = FOffset, b = FOffset + FWidth, m = FOffset + FWidth / 2.0;
    switch (FPosition) {
    case cpTop:
        tip.moveTo(a, box.top() + 1); tip.lineTo(m, box.top() - FLength); tip.lineTo(b, box.top() + 1);
        break;
    case cpBottom:
        tip.moveTo(a, box.bottom() - 1); tip.lineTo(m, box.bottom() + FLength); tip.lineTo(b, box.bottom() - 1);
        break;
    case cpLeft:
        tip.moveTo(box.left() + 1, a); tip.lineTo(box.left() - FLength, m); tip.lineTo(box.left() + 1, b);
        break;
    case cpRight:
        tip.moveTo(box.right() - 1, a); tip.lineTo(box.right() + FLength, m); tip.lineTo(box.right() - 1, b);
        break;
    }
    tip.closeSubpath();
    // The tip's base lies one pixel inside the box, so the shapes overlap and merge into one
    // outline with no line across the base.
    path = path.united(tip);
    p.setPen(QPen(QColor::fromRgba(FStroke), 1));
    p.setBrush(QColor::fromRgba(FFill));
    p.drawPath(path);
}
