/*
 * Turns colour values into their stored text and back. StringToAlphaColor and AlphaColorToHexText
 * handle single colours, and TColorValue builds its one-line form on them: ToValue wraps ToText,
 * and ParseValue splits on "|" and then on ",". Text that cannot be read ends in EConvertError, so
 * callers of the parsing methods must expect it.
 */
#include "UGlobalTypes.h"

#include "HalvikError.h"
#include "HalvikSystemUtils.h"
#include "ZvValueForms.h"

#include <QColor>
#include <QStringList>

#include <algorithm>

namespace {

EConvertError BadColorText(const QString &text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid colour value").arg(text));
}

} // namespace

quint32 StringToAlphaColor(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#'))) {
        const QString digits = t.mid(1);
        bool ok = false;
        // The number is taken as written, so "#FF0000" gives $00FF0000 with alpha 0, while a
        // colour name gives alpha $FF.
        const uint v = digits.toUInt(&ok, 16);
        // The length is checked apart from the conversion because leading zeros would let a longer
        // text still fit in 32 bits. Signs are refused here because toUInt accepts a leading "+".
        if (!ok || digits.isEmpty() || digits.size() > 8 || digits.startsWith(QLatin1Char('+')) ||
            digits.startsWith(QLatin1Char('-')))
            throw BadColorText(text);
        return v;
    }
    QString name = t;
    if (name.startsWith(QLatin1String("cla"), Qt::CaseInsensitive))
        name = name.mid(3);
    // Both names stand for the value 0 and are settled before the QColor lookup, which has no
    // colour called "Null".
    if (name.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Transparent"), Qt::CaseInsensitive) == 0)
        return 0;
    // Only plain names: QColor would otherwise also take "#rgb" forms with other meanings.
    if (!name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); })) {
        const QColor c = QColor::fromString(name.toLower());
        if (c.isValid())
            return c.rgba();
    }
    throw BadColorText(text);
}

QString AlphaColorToHexText(quint32 color)
{
    return QLatin1Char('#') + QStringLiteral("%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

QString TColorValue::ToText() const
{
    // The order of the parts is the contract with ParseValue, which reads them by position; a
    // change here must be made there too.
    return AlphaColorToHexText(Color) + QLatin1Char('|') + EnumToName(FillKind) + QLatin1Char('|') +
           AlphaColorToHexText(Gradient.Color) + QLatin1Char(',') + AlphaColorToHexText(Gradient.Color1) +
           QLatin1Char(',') + FloatToStrInv(Gradient.ColorRatio) + QLatin1Char(',') +
           FloatToStrInv(Gradient.ColorRatio1) + QLatin1Char(',') + QString::number(Gradient.Angle);
}

QVariant TColorValue::ToValue() const
{
    return QVariant(ToText());
}

void TColorValue::ParseValue(const QVariant &AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return;
    const QString text = AValue.toString();
    const QStringList parts = text.split(QLatin1Char('|'));
    // Only a shortage is an error: parts after the third, like gradient parts after the fifth, are
    // ignored.
    if (parts.size() < 3)
        throw EConvertError(QStringLiteral("'%1' is not a valid colour value").arg(text));
    const QStringList grad = parts[2].split(QLatin1Char(','));
    if (grad.size() < 5)
        throw EConvertError(QStringLiteral("'%1' is not a valid colour value").arg(text));
    // Convert everything first so a bad part leaves the value as it was.
    const quint32 color = StringToAlphaColor(parts[0]);
    const TColorFillKind kind = EnumFromName<TColorFillKind>(parts[1].trimmed());
    TFillGradient g;
    g.Color = StringToAlphaColor(grad[0]);
    g.Color1 = StringToAlphaColor(grad[1]);
    // A ratio no float holds is refused as text that is no number is.
    auto ratio = [](const QString &AText) {
        const std::optional<float> r = AsFiniteSingle(TryStrToFloatInv(AText));
        if (!r)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AText));
        return *r;
    };
    g.ColorRatio = ratio(grad[2]);
    g.ColorRatio1 = ratio(grad[3]);
    bool ok = false;
    g.Angle = grad[4].trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(grad[4]));
    // Nothing below this point can raise, so the three fields change together or not at all.
    Color = color;
    FillKind = kind;
    Gradient = g;
}

QString TColorValue::ToString() const
{
    RaiseUnknownError();
}

bool TColorValue::IsEqual(const TColorValue &AColor) const
{
    return Color == AColor.Color && FillKind == AColor.FillKind && Gradient.Color == AColor.Gradient.Color &&
           Gradient.Color1 == AColor.Gradient.Color1 && Gradient.Angle == AColor.Gradient.Angle &&
           SameValueF(Gradient.ColorRatio, AColor.Gradient.ColorRatio) &&
           SameValueF(Gradient.ColorRatio1, AColor.Gradient.ColorRatio1);
}

TColorValue *TColorValue::Clone() const
{
    // The caller owns the copy and must delete it.
    auto *c = new TColorValue;
    c->Color = Color;
    c->FillKind = FillKind;
    c->Gradient = Gradient;
    return c;
}
