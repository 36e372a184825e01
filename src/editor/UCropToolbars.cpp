/*
 * Builds the two fixed-size button strips used while an image is cropped or broken into pieces,
 * together with their shared background and the mode icons. Two local factories make the buttons,
 * and each toolbar's constructor lays them out and connects their clicks. A click leaves through
 * the toolbar's single std::function callback, looked up at that moment, so the owner can set it
 * after construction and clicks before then report nothing. The crop strip keeps no state, while
 * the break strip shows the current mode as its one checked button.
 */
#include "UCropToolbars.h"

#include <controls/VaskControls.h>
#include <foundation/UMessageTable.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

/** A flat 66 x 22 button showing a text; the button takes the mouse, not the text. */
TVaskSpeedButton *NewTextButton(QWidget *AParent, const QString &AName, const QString &AText)
{
    auto *b = new TVaskSpeedButton(AParent);
    b->setObjectName(AName);
    b->setProperty("TagString", AName);
    b->SetCanChecked(false);
    b->SetBorderVisible(false);
    b->SetHoverAlpha(0.1f);
    b->SetCheckedColor(0xFFE0E0E0u);
    b->setFixedSize(66, 22);
    auto *lay = new QHBoxLayout(b);
    lay->setContentsMargins(6, 2, 6, 2);
    auto *text = new QLabel(AText, b);
    text->setObjectName(QStringLiteral("Text"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(false);
    // Without this the label, which fills most of the button, would receive the presses and the
    // button would miss them.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    lay->addWidget(text);
    return b;
}

// Unlike the text buttons these can stay checked, so the checked colour marks the current mode.
TVaskSpeedButton *NewModeButton(QWidget *AParent, const QString &AName, TBreakMode AMode)
{
    auto *b = new TVaskSpeedButton(AParent);
    b->setObjectName(AName);
    b->setProperty("TagString", AName);
    b->SetCanChecked(true);
    b->SetBorderVisible(false);
    b->SetHoverAlpha(0.1f);
    b->SetCheckedColor(0xFFE0E0E0u);
    b->SetBitmapSize(16);
    b->SetBitmap(BreakModeIcon(AMode));
    b->setFixedSize(22, 22);
    return b;
}

} // namespace

// Opens its own painter on AWidget, so it may be called only from that widget's paintEvent, with
// no other painter active on it.
void PaintCropToolbarBackground(QWidget *AWidget)
{
    QPainter p(AWidget);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 px pen on the edge pixels: a 284 x 32 strip gives 0.5 to
    // 283.5 across, so the outline is neither clipped nor blurred.
    const QRectF r = QRectF(AWidget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 3, 3);
    // Set after the outline is drawn, so only the grey fill is translucent.
    p.setOpacity(0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFFC7C7C7));
    p.drawRoundedRect(r, 3, 3);
}

QImage BreakModeIcon(TBreakMode AMode)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before painting.
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The picture's frame, then the cuts of the mode as dashed lines through its middle.
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    QPen cut(QColor(0xD7, 0x33, 0x00), 1, Qt::DashLine);
    cut.setDashPattern({2, 1});
    p.setPen(cut);
    // The letter tells how the pieces lie, not how the line runs: BmH draws a vertical line. BmVH
    // passes both tests and gets a cross.
    if (AMode == BmVH || AMode == BmH)
        p.drawLine(QPointF(7.5, 1.5), QPointF(7.5, 14.5)); // left and right pieces
    if (AMode == BmVH || AMode == BmV)
        p.drawLine(QPointF(1.5, 7.5), QPointF(14.5, 7.5)); // pieces above and below
    return img;
}

TFrmCropToolbar::TFrmCropToolbar(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("TFrmCropToolbar"));
    // The width is exact: 284 less margins of 10 + 10 leaves 264, four buttons of 66. Change one
    // and the other must follow.
    setFixedSize(284, 32);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(10, 5, 10, 5);
    lay->setSpacing(0);
    lay->addStretch(1);
    Btn_Crop = NewTextButton(this, QStringLiteral("TFrmCropToolbar__Btn_Crop"), MessageTable[msgCrop]);
    Btn_Clone = NewTextButton(this, QStringLiteral("TFrmCropToolbar__Btn_Clone"), MessageTable[msgClone]);
    Btn_Copy = NewTextButton(this, QStringLiteral("TFrmCropToolbar__Btn_Copy"), MessageTable[msgCopy]);
    Btn_Cancel = NewTextButton(this, QStringLiteral("TFrmCropToolbar__Btn_Cancel"), MessageTable[msgCancel]);
    const std::pair<TVaskSpeedButton *, TCropMode> buttons[] = {{Btn_Crop, TCropMode::Crop},
                                                                {Btn_Clone, TCropMode::Clone},
                                                                {Btn_Copy, TCropMode::Copy},
                                                                {Btn_Cancel, TCropMode::Cancel}};
    for (const auto &[button, mode] : buttons) {
        lay->addWidget(button);
        // The mode is copied into the lambda because the loop's binding is gone by the time of a
        // click.
        connect(button, &TVaskSpeedButton::clicked, this, [this, m = mode] {
            if (OnChangeCropMode)
                OnChangeCropMode(m);
        });
    }
}

void TFrmCropToolbar::paintEvent(QPaintEvent *)
{
    PaintCropToolbarBackground(this);
}

// Any AMode other than BmV or BmH starts with Btn_HV checked. The starting mode is not reported,
// as the callback is still empty here.
TFrmBreakToolBar::TFrmBreakToolBar(TBreakMode AMode, QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("TFrmBreakToolBar"));
    setFixedSize(175, 32);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(5, 5, 5, 5);
    lay->setSpacing(0);
    Btn_HV = NewModeButton(this, QStringLiteral("TFrmBreakToolBar__Btn_HV"), BmVH);
    Btn_H = NewModeButton(this, QStringLiteral("TFrmBreakToolBar__Btn_H"), BmH);
    Btn_V = NewModeButton(this, QStringLiteral("TFrmBreakToolBar__Btn_V"), BmV);
    Btn_Cancel = NewTextButton(this, QStringLiteral("TFrmBreakToolBar__Btn_Cancel"), MessageTable[msgCancel]);
    for (TVaskSpeedButton *b : {Btn_HV, Btn_H, Btn_V}) {
        lay->addSpacing(5);
        lay->addWidget(b);
    }
    lay->addSpacing(20);
    lay->addWidget(Btn_Cancel);
    lay->addStretch(1);
    (AMode == BmV ? Btn_V : AMode == BmH ? Btn_H : Btn_HV)->SetIsChecked(true);
    connect(Btn_HV, &TVaskSpeedButton::clicked, this, [this] { ModeClicked(Btn_HV, BmVH); });
    connect(Btn_H, &TVaskSpeedButton::clicked, this, [this] { ModeClicked(Btn_H, BmH); });
    connect(Btn_V, &TVaskSpeedButton::clicked, this, [this] { ModeClicked(Btn_V, BmV); });
    // Cancel bypasses ModeClicked, so the checked mode button stays as it was.
    connect(Btn_Cancel, &TVaskSpeedButton::clicked, this, [this] {
        if (OnChangeBreakMode)
            OnChangeBreakMode(BmCancel);
    });
}

void TFrmBreakToolBar::ModeClicked(TVaskSpeedButton *AButton, TBreakMode AMode)
{
    // One mode at a time: the clicked button stays checked (a second click
    // does not uncheck it), the other two are released.
    for (TVaskSpeedButton *b : {Btn_HV, Btn_H, Btn_V})
        b->SetIsChecked(b == AButton);
    // Called after the buttons are updated, so the handler sees the new state. Clicking the mode
    // already checked reports it again.
    if (OnChangeBreakMode)
        OnChangeBreakMode(AMode);
}

void TFrmBreakToolBar::paintEvent(QPaintEvent *)
{
    PaintCropToolbarBackground(this);
}
