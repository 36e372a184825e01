/*
 * Draws a device frame as one filled, outlined rectangle, then adds platform details on top.
 * Geometry is worked out in unscaled page units and multiplied by AScale just before drawing, so
 * the caller's painter needs no scale of its own. Phones and pads get a faint round dot, other
 * platforms a close picture and a title; with IsShowShellFrame off, a plain square-cornered
 * rectangle remains.
 */
#include "UZorvShellFramePaint.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

void PaintShellFrame(QPainter &ACanvas, const QRectF &ARect, double AScale, const TShellFramePaintParams &P)
{
    if (P.Platform == MtBlank || P.Platform == MtCustom)
        return;
    // Right and Bottom are stored as sums, so these differences are the right and bottom insets:
    // PadLeft 10 and PadRight 30 give W = 20.
    const double W = P.PadRight - P.PadLeft, H = P.PadBottom - P.PadTop;
    double radius = 0;
    // A nearly transparent fill would leave the frame invisible: the default grey instead.
    const quint32 fill =
        P.IsShellFrameDrawDefault || (P.FillColor >> 24) < 0x0A ? 0xFF666666u : P.FillColor;
    if (P.IsShowShellFrame) {
        if (P.Platform == MtMobile || P.Platform == MtPad) {
            if (P.HasPage)
                radius = std::nearbyint(P.IsLandscape ? W / 2 : H / 2);
        } else {
            radius = 5;
        }
    }
    // Half a unit in on each side keeps the centred 1-wide outline within ARect at scale 1.
    QRectF r = ARect.adjusted(0.5, 0.5, -0.5, -0.5);
    r = QRectF(r.left() * AScale, r.top() * AScale, r.width() * AScale, r.height() * AScale);
    radius *= AScale;
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing);
    ACanvas.setOpacity(1);
    ACanvas.setPen(QPen(QColor::fromRgba(P.IsShellFrameDrawDefault ? 0xFF707070u : P.StrokeColor), 1));
    ACanvas.setBrush(QColor::fromRgba(fill));
    ACanvas.drawRoundedRect(r, radius, radius);
    if (P.IsShowShellFrame) {
        if (P.Platform == MtMobile || P.Platform == MtPad) {
            QPointF dot;
            // Centres the 7-wide dot in the left inset: PadLeft 47 puts it 20 from the edge,
            // leaving 20 after it.
            if (!P.HasPage || P.IsLandscape)
                dot = QPointF((P.PadLeft - 7) / 2 + ARect.left(), P.WorkerSize.height() / 2 + ARect.top() - 3.5);
            else
                dot = QPointF(P.WorkerSize.width() / 2 + ARect.left() - 3.5, (P.PadTop - 7) / 2 + ARect.top());
            ACanvas.setPen(Qt::NoPen);
            ACanvas.setBrush(Qt::white);
            ACanvas.setOpacity(0.3);
            ACanvas.drawEllipse(QRectF(dot * AScale, QSizeF(7, 7) * AScale));
            ACanvas.setOpacity(1);
        } else {
            const double pw = P.ClosePicture.isNull() ? 0 : P.ClosePicture.width();
            if (!P.ClosePicture.isNull())
                ACanvas.drawImage(QRectF(QPointF(P.WorkerSize.width() - pw - P.PadRight + ARect.left(), ARect.top() + 6) *
                                             AScale,
                                         QSizeF(P.ClosePicture.size()) * AScale),
                                  P.ClosePicture);
            if (P.HasPage) {
                QFont f(P.FontFamily);
                // QFont rejects a pixel size of 0, which small scales would round to: 12 * 0.04 =
                // 0.48.
                f.setPixelSize(std::max(1, int(std::nearbyint(12 * AScale))));
                f.setBold(true);
                ACanvas.setFont(f);
                ACanvas.setPen(QColor::fromRgba(P.IsSketch ? 0xFFFFFFFFu : 0xFFC4C4C4u));
                const QRectF t(ARect.left() + 12, ARect.top(), P.WorkerSize.width() - pw - 4, P.PadTop);
                ACanvas.drawText(QRectF(t.left() * AScale, t.top() * AScale, t.width() * AScale, t.height() * AScale),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, P.Title);
            }
        }
    }
    ACanvas.restore();
}
