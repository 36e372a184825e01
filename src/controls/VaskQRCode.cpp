/*
 * Encodes a text as a QR code with libqrencode and paints it, or draws a phone outline when there
 * is no picture. A new text or a new size rebuilds the stored bitmap from the module grid, and
 * painting only draws what is stored, so a change to either has to pass through UpdateBitmap.
 */
#include "VaskQRCode.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <memory>

TVaskQRCode::TVaskQRCode(QWidget *AParent) : QWidget(AParent)
{
    resize(128, 128);
}

void TVaskQRCode::SetText(const QString &AValue)
{
    FText = AValue;
    UpdateBitmap();
}

std::vector<std::vector<bool>> TVaskQRCode::Modules(const QString &AText)
{
    std::vector<std::vector<bool>> rows;
    if (AText.isEmpty())
        return rows;
    const QByteArray data = AText.toUtf8();
    // Version 0 lets the library pick the smallest symbol that holds the text. A text too long for
    // a code gives null, and so an empty grid.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return rows;
    const int width = code->width;
    const int size = width + 2 * QuietZone;
    rows.assign(size, std::vector<bool>(size, false));
    // Only the lowest bit of a module's byte is its colour; the other bits are the encoder's own
    // marks.
    for (int y = 0; y < width; ++y)
        for (int x = 0; x < width; ++x)
            rows[y + QuietZone][x + QuietZone] = (code->data[y * width + x] & 1) != 0;
    return rows;
}

void TVaskQRCode::UpdateBitmap()
{
    const auto modules = Modules(FText);
    const int count = static_cast<int>(modules.size());
    // Whole pixels per module: a code 21 modules wide is 25 with its margins, so 128 pixels give 5
    // each and a picture of 125.
    const int module = count > 0 ? qMin(width(), height()) / count : 0;
    // No code, or no room for one module per pixel: the phone outline shows instead.
    FBitmap = QImage();
    if (module > 0) {
        FBitmap = QImage(count * module, count * module, QImage::Format_ARGB32);
        FBitmap.fill(0xFFFFFFFF);
        QPainter p(&FBitmap);
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < count; ++c)
                if (modules[r][c])
                    p.fillRect(c * module, r * module, module, module, QColor::fromRgba(0xFF000000));
    }
    update();
}

void TVaskQRCode::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    UpdateBitmap();
}

void TVaskQRCode::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal w = width();
    const qreal h = height();
    p.fillRect(rect(), FFill);
    if (FBitmap.isNull()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(FStroke, 1));
        p.setBrush(Qt::NoBrush);
        const qreal bodyH = h - 20;
        // Half as wide as high: a widget of 128 by 128 gets a body of 54 by 108 and a screen of 44
        // by 78.
        const qreal bodyW = bodyH * 9 / 18;
        const QRectF body((w - bodyW) / 2, (h - bodyH) / 2, bodyW, bodyH);
        p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const QRectF screen((w - (bodyW - 10)) / 2, (h - (bodyH - 30)) / 2, bodyW - 10, bodyH - 30);
        p.drawRect(screen.adjusted(0.5, 0.5, -0.5, -0.5));
        p.drawEllipse(QRectF((w - 3) / 2, 17, 3, 3));
    } else {
        // Without smoothing: every module stays a sharp square for the phone's camera.
        const qreal scale = h > w ? w / FBitmap.width() : h / FBitmap.height();
        // The shorter side decides, so the code fits whole: 125 pixels in a widget of 128 are
        // scaled by 1.024.
        p.save();
        p.scale(scale, scale);
        p.drawImage(QPointF(0, 0), FBitmap);
        p.restore();
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(FStroke, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
}
