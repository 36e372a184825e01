/*
 * Builds the widgets around an inspector row's editor: the row itself, its state button, and the
 * painted brackets that act as toggles. The row uses no layout manager; each resize recomputes
 * where the caption, state button and editor go. Refreshed texts are applied at once on a visible
 * row and otherwise wait for the next show. Both bracket widgets paint through one helper, and
 * their setters only store and repaint, while a click also calls OnChange. The mode controller
 * keeps its two brackets in the same mode.
 */
#include "UZorvPropertyControl.h"

#include <components/UZorvComBase.h>
#include <controls/USysUtilsUi.h>
#include <document/UZorvPropertyTypes.h>
#include <foundation/UMessageTable.h>
#include <foundation_ui/UZorvHints.h>

#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>

#include <cmath>

TPropLayout::TPropLayout(QWidget *AParent) : QWidget(AParent) {}

// The first child widget other than LeftLayout counts as the editor, so any other widget parented
// directly to the row before it would be stretched in its place.
QWidget *TPropLayout::Editor() const
{
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w != LeftLayout)
            return w;
    return nullptr;
}

void TPropLayout::ArrangeChildren()
{
    // isHidden() reports only an explicit hide. isVisible() would also be false while a parent is
    // hidden, and the row would then be arranged without its left part.
    const int left = LeftLayout && !LeftLayout->isHidden() ? LeftLayout->width() : 0;
    if (LeftLayout)
        LeftLayout->setGeometry(0, 0, left, height());
    if (TextControl && LeftLayout) {
        // With a left part 120 wide and a shown button, the caption gets 102 and the button sits
        // at x = 102. A hidden button gives its 18 pixels back to the caption.
        const int button = StateButton && !StateButton->isHidden() ? 18 : 0;
        TextControl->setGeometry(0, 0, std::max(0, left - button), height());
        if (StateButton)
            StateButton->setGeometry(left - button, (height() - 18) / 2, button, 18);
    }
    if (QWidget *e = Editor()) {
        const bool fixed = e->property("zvAlignLeft").toBool();
        // A fixed-width editor keeps the width it was made with, however narrow the row was meanwhile.
        if (fixed && !e->property("zvOwnWidth").isValid())
            e->setProperty("zvOwnWidth", e->width());
        const int own = e->property("zvOwnWidth").toInt();
        // A fixed editor made 60 wide shrinks to 30 in a row of 150 with a left part of 120, and
        // returns to 60 once the row is 300 wide.
        const int w = fixed ? std::min(own, std::max(0, width() - left)) : std::max(0, width() - left);
        // Unlike zvOwnWidth, which holds a number, zvOwnHeight is a yes/no flag: the editor keeps
        // its current height instead of filling the row.
        const int h = e->property("zvOwnHeight").toBool() ? e->height() : height();
        e->setGeometry(left, 0, w, h);
    }
}

void TPropLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ArrangeChildren();
}

void TPropLayout::RefreshTexts()
{
    // isVisible() is also false under a hidden parent, so such rows are only marked, and several
    // refreshes cost one ApplyTexts when the row appears.
    FTextsStale = !isVisible();
    if (!FTextsStale && ApplyTexts)
        ApplyTexts(this);
}

void TPropLayout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (FTextsStale) {
        FTextsStale = false;
        if (ApplyTexts)
            ApplyTexts(this);
    }
}

void TStateButton::RefreshFlag(TZorvComponent *ACom)
{
    // Without a property object or component the previous picture stays.
    if (!FPropObject || !ACom)
        return;
    FFlagKey = ACom->States().ExistItem(FPropObject->PropName()) ? QStringLiteral("state_flag")
                                                                  : QStringLiteral("state_flag_grey");
    SetBitmap(LoadBitmapFromResourceKey(FFlagKey));
}

// ---------------------------------------------------------------------------

namespace {

constexpr QRgb LockerFill = 0xFF41C7D6;

void DrawBracket(QWidget *AWidget, bool AMirrored, bool AStrong, bool AFilled, QRgb ASel, QRgb AUnSel)
{
    QPainter p(AWidget);
    p.setRenderHint(QPainter::Antialiasing);
    const float W = AWidget->width(), H = AWidget->height();
    p.setPen(QPen(QColor::fromRgba(AStrong ? ASel : AUnSel), 1));
    p.drawPath(TProportionLocker::BracketPath(W, H, AMirrored));
    // Same centre formula as in BracketPath; change both together or the square leaves the gap.
    // The half pixel keeps the one-pixel upright line sharp under antialiasing.
    const float cx = std::round(W / 2) + 0.5f, cy = std::round((H - 5) / 2) + 0.5f;
    const QRectF square = QRectF(std::round(cx - 2.5f), cy, 5, 5).adjusted(0.5, 0.5, -0.5, -0.5);
    if (AFilled)
        p.fillRect(square, QColor::fromRgba(LockerFill));
    p.drawRect(square);
}

} // namespace

TProportionLocker::TProportionLocker(QWidget *AParent) : QWidget(AParent)
{
    resize(16, 40);
    setAttribute(Qt::WA_Hover);
}

// Two separate arms leave a gap of 5 for the square. At 16 by 40 the upright runs at x = 8.5, from
// 0 to 18.5 and from 23.5 to 40.
QPainterPath TProportionLocker::BracketPath(float W, float H, bool AMirrored)
{
    const float cx = std::round(W / 2) + 0.5f, cy = std::round((H - 5) / 2) + 0.5f;
    const float edge = AMirrored ? W : 0;
    QPainterPath path;
    path.moveTo(edge, 0);
    path.lineTo(cx, 0);
    path.lineTo(cx, cy);
    path.moveTo(cx, cy + 5);
    path.lineTo(cx, H);
    path.lineTo(edge, H);
    return path;
}

void TProportionLocker::SetIsSelected(bool AValue)
{
    FIsSelected = AValue;
    update();
}

void TProportionLocker::paintEvent(QPaintEvent *)
{
    DrawBracket(this, false, FIsSelected, FIsSelected || FHovered, 0xFF444444, 0xFFA0A0A0);
}

void TProportionLocker::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // Toggled before OnChange, so the handler already reads the new state.
    SetIsSelected(!FIsSelected);
    if (OnChange)
        OnChange(this);
}

void TProportionLocker::enterEvent(QEnterEvent *)
{
    FHovered = true;
    update();
}

void TProportionLocker::leaveEvent(QEvent *)
{
    FHovered = false;
    update();
}

TMultiComAdjustModeBlock::TMultiComAdjustModeBlock(QWidget *AParent, bool AIsLeft) : QWidget(AParent), FIsLeft(AIsLeft)
{
    resize(200, 40);
    GetHintManager()->SetHint(this, MessageTable[msgEntireSelection], QString(), -1);
}

void TMultiComAdjustModeBlock::SetMode(TMultiComAdjustBoundMode AValue)
{
    FMode = AValue;
    update();
}

void TMultiComAdjustModeBlock::paintEvent(QPaintEvent *)
{
    // The left block is the mirrored one, so its arms reach its right edge and the two brackets
    // face each other.
    DrawBracket(this, FIsLeft, FMode == csmWhole, FMode == csmWhole || FHovered, 0xFF808080, 0xFFB9B9B9);
}

void TMultiComAdjustModeBlock::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    SetMode(FMode == csmPerCom ? csmWhole : csmPerCom);
    if (OnChange)
        OnChange(this);
}

void TMultiComAdjustModeBlock::enterEvent(QEnterEvent *)
{
    FHovered = true;
    update();
}

void TMultiComAdjustModeBlock::leaveEvent(QEvent *)
{
    FHovered = false;
    update();
}

TMultiComAdjustModeController::TMultiComAdjustModeController(QWidget *AParent)
    : QWidget(AParent), FLeftBlock(new TMultiComAdjustModeBlock(this, true)),
      FRightBlock(new TMultiComAdjustModeBlock(this, false))
{
    FLeftBlock->resize(10, height());
    FRightBlock->resize(10, height());
    FLeftBlock->OnChange = [this](QObject *) { BlockChanged(FLeftBlock); };
    FRightBlock->OnChange = [this](QObject *) { BlockChanged(FRightBlock); };
}

void TMultiComAdjustModeController::SetMode(TMultiComAdjustBoundMode AValue)
{
    FMode = AValue;
    FLeftBlock->SetMode(AValue);
    // The blocks' SetMode raises no OnChange, so this cannot loop back into BlockChanged.
    FRightBlock->SetMode(AValue);
}

void TMultiComAdjustModeController::BlockChanged(TMultiComAdjustModeBlock *ABlock)
{
    // The clicked block has already switched, so its mode is taken over and copied to the other
    // one before listeners are told.
    FMode = ABlock->Mode();
    (ABlock == FLeftBlock ? FRightBlock : FLeftBlock)->SetMode(FMode);
    if (OnChange)
        OnChange(this);
}

void TMultiComAdjustModeController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FLeftBlock->setGeometry(0, 0, 10, height());
    // Below a width of 10 the right block stays at x = 0 instead of moving to a negative position.
    FRightBlock->setGeometry(std::max(0, width() - 10), 0, 10, height());
}
