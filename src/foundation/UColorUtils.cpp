/*
 * Converts between the two colour forms and derives lighter, darker, textual and recoloured
 * results from them. The conversions swap red and blue, because the forms keep them at opposite
 * ends of the low three bytes.
 */
#include "UColorUtils.h"

#include "HalvikError.h"

#include <algorithm>
#include <cmath>

namespace {

quint32 ClampByte(double v)
{
    // The negated test also sends NaN to 0, which a plain "v < 0" would let through to the cast.
    if (!(v >= 0))
        return 0;
    // The cast truncates, so callers round before they call.
    return v > 255 ? 255u : static_cast<quint32>(v);
}

} // namespace

quint32 ColorToAlphaColor(quint32 rgb, double opacity)
{
    const quint32 alpha = ClampByte(std::nearbyint(opacity * 255.0));
    const quint32 r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    return (alpha << 24) | (r << 16) | (g << 8) | b;
}

quint32 AlphaColorToColor(quint32 alphaColor)
{
    const quint32 r = (alphaColor >> 16) & 0xFF, g = (alphaColor >> 8) & 0xFF, b = alphaColor & 0xFF;
    return r | (g << 8) | (b << 16);
}

bool IsLightColor(quint32 alphaColor)
{
    const double r = (alphaColor >> 16) & 0xFF, g = (alphaColor >> 8) & 0xFF, b = alphaColor & 0xFF;
    // Pure green gives 0.587 x 255 = 149.7 and is light; pure red gives 76.2 and is dark.
    return 0.299 * r + 0.587 * g + 0.114 * b > 128;
}

quint32 LightenOrDarkenColor(quint32 alphaColor, bool lighten, double amount)
{
    amount = std::clamp(amount, 0.0, 1.0);
    quint32 ch[3] = {(alphaColor >> 16) & 0xFF, (alphaColor >> 8) & 0xFF, alphaColor & 0xFF};
    for (quint32 &c : ch) {
        if (lighten)
            c = ClampByte(c + std::nearbyint(amount * (255.0 - c)));
        else
            c = ClampByte(std::nearbyint(c * (1.0 - amount)));
    }
    // Back through the RGB form so that the alpha takes the same path as
    // every other opacity: alpha / 255 x 255 gives the alpha back unchanged.
    const double alpha = ((alphaColor >> 24) & 0xFF) / 255.0;
    return ColorToAlphaColor(ch[0] | (ch[1] << 8) | (ch[2] << 16), alpha);
}

QString ColorToHex(quint32 alphaColor, int digits, bool withHash)
{
    if (digits != 6 && digits != 8)
        throw EHalvikError(QStringLiteral("Digits param error. Must be 6 or 8."));
    QString hex = QStringLiteral("%1").arg(alphaColor, 8, 16, QLatin1Char('0')).toUpper();
    if (digits == 6)
        hex = hex.right(6);
    return withHash ? QLatin1Char('#') + hex : hex;
}

QImage CreateRecoloredBitmap(const QImage &bitmap, quint32 color)
{
    if (bitmap.isNull())
        return QImage();
    // This format is not premultiplied, so the colour bytes can be replaced without scaling them
    // by the pixel's alpha.
    QImage img = bitmap.convertToFormat(QImage::Format_ARGB32);
    const quint32 rgb = color & 0x00FFFFFFu;
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (line[x] & 0xFF000000u)
                line[x] = (line[x] & 0xFF000000u) | rgb;
    }
    return img;
}
