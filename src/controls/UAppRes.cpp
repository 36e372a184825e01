/*
 * Serves pictures by name from a cache filled on first use, turns colour texts into ARGB values
 * and sets up a painter for text. The cache and the palette are local statics, built at the first
 * call. A text is trimmed, lower-cased and freed of one leading mark before it is compared with
 * the palette's names; ColorFromText tries these names first and hex digits second. The look-ups
 * return 0 for no match, which cannot be mistaken for a palette colour since those are all opaque.
 */
#include "UAppRes.h"

#include "USysUtilsUi.h"

#include <foundation/USysUtils.h>

#include <QHash>
#include <QPainter>
#include <QRegularExpression>

// ---------------------------------------------------------------- pictures

QImage TResourceManager::GetPicRes(const QString &Name)
{
    // Null images are cached too, so a hit is judged by the iterator and not by the picture. A
    // name without a picture is thus looked for in the resources once, until Clear.
    auto it = FBitmapRes.constFind(Name);
    if (it != FBitmapRes.cend())
        return *it;
    return Add(Name);
}

QImage TResourceManager::Add(const QString &Name)
{
    // Loads even when Name is cached already and replaces the stored picture.
    const QImage img = LoadBitmapFromResourcePath(QStringLiteral("Resource/images/") + Name);
    FBitmapRes.insert(Name, img);
    return img;
}

QImage TResourceManager::GetBmpData(const QString &Key) const
{
    return FBitmapRes.value(Key);
}

void TResourceManager::AddBitmap(const QString &Key, const QImage &Bitmap)
{
    FBitmapRes.insert(Key, Bitmap);
}

void TResourceManager::Clear()
{
    FBitmapRes.clear();
}

TResourceManager &ResourceManager()
{
    static TResourceManager manager;
    return manager;
}

// ---------------------------------------------------------------- named colours

namespace {

// Trims every character up to the blank at both ends, as the palette's
// names have always been compared.
QString TrimLow(const QString &s)
{
    // A text of blanks alone ends with b equal to e and comes back empty.
    int b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

QString Prepared(const QString &text)
{
    return TrimLow(text.toLower());
}

QList<TColorRecd> BuildNamedColors()
{
    auto u = [](const char *s) { return QString::fromUtf8(s); };
    // The order counts: GetNextPaletteColor steps through it, and for a key found twice the
    // earlier entry wins.
    return {
        {0xFFED5555, {u("红"), u("红色"), u("紅"), u("紅色"), u("red"), u("ED5555")}},
        {0xFFFC8D52, {u("橙"), u("橙色"), u("橙"), u("橙色"), u("orange"), u("FC8D52")}},
        {0xFFFFCE55, {u("黄"), u("黄色"), u("黃"), u("黃色"), u("yellow"), u("FFCE55")}},
        {0xFFA0D468, {u("绿"), u("绿色"), u("綠"), u("綠色"), u("green"), u("A0D468")}},
        {0xFF48CFAE, {u("青"), u("青色"), u("青"), u("青色"), u("cyan"), u("48CFAE")}},
        {0xFF5D9CEC,
         {u("蓝"), u("蓝色"), u("兰"), u("兰色"), u("藍"), u("藍色"), u("蘭"), u("蘭色"), u("blue"), u("5D9CEC")}},
        {0xFFAC92ED, {u("紫"), u("紫色"), u("紫"), u("紫色"), u("purple"), u("AC92ED")}},
        {0xFFEC87BF, {u("粉"), u("粉色"), u("粉"), u("粉色"), u("pink"), u("EC87BF")}},
        {0xFFFFFFFF, {u("白"), u("白色"), u("白"), u("白色"), u("white"), u("FFFFFF")}},
        {0xFFE6E6E6, {u("浅灰"), u("浅灰色"), u("淺灰"), u("淺灰色"), u("lightgray"), u("lightgrey"), u("E6E6E6")}},
        {0xFFC0C0C0, {u("银灰"), u("银灰色"), u("銀灰"), u("銀灰色"), u("silver"), u("C0C0C0")}},
        {0xFFA0A0A0, {u("灰"), u("灰色"), u("灰"), u("灰色"), u("gray"), u("grey"), u("A0A0A0")}},
    };
}

} // namespace

const QList<TColorRecd> &NamedColors()
{
    static const QList<TColorRecd> colors = BuildNamedColors();
    return colors;
}

namespace {

/** A colour text as the named colours' keys are compared with it: lower-cased, trimmed, one
 *  leading "#" or "$" dropped. */
QString PreparedColorText(const QString &Text)
{
    QString t = Prepared(Text);
    // Only one mark goes: "##red" becomes "#red" and matches no name.
    if (t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('$')))
        t.remove(0, 1);
    return t;
}

} // namespace

bool ColorRecdMatches(const TColorRecd &Recd, const QString &Text)
{
    const QString t = PreparedColorText(Text);
    if (t.isEmpty())
        return false;
    for (const QString &key : Recd.FKey)
        if (Prepared(key) == t)
            return true;
    return false;
}

quint32 FindNamedColor(const QString &Text)
{
    // Chart data lines ask this for every value they read: one look-up of the prepared text
    // instead of preparing every key of every colour again. The first colour holding a key wins,
    // as the walk over the list in order did.
    static const QHash<QString, quint32> byKey = [] {
        QHash<QString, quint32> keys;
        for (const TColorRecd &r : NamedColors())
            for (const QString &key : r.FKey)
                if (const QString k = Prepared(key); !keys.contains(k))
                    keys.insert(k, r.FColor);
        return keys;
    }();
    const QString t = PreparedColorText(Text);
    // Each entry also lists its hex code, so "#A0D468" is found here as 0xFFA0D468 without any
    // parsing of digits.
    return t.isEmpty() ? 0 : byKey.value(t, 0);
}

bool IsHexColorText(const QString &Text)
{
    static const QRegularExpression re(QStringLiteral("^#([0-9a-f]{3}|[0-9a-f]{6})$"));
    return re.match(Text.toLower().trimmed()).hasMatch();
}

quint32 HexTextToColor(const QString &Text)
{
    if (!IsHexColorText(Text))
        return 0;
    // "#1af" gives "1af", doubled to "11aaff"; the two F put in front make the alpha, so the
    // result is 0xFF11AAFF.
    QString digits = Text.trimmed().mid(1);
    if (digits.size() == 3)
        digits = QString(digits[0]) + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
    while (digits.size() < 8)
        digits.prepend(QLatin1Char('F'));
    return digits.toUInt(nullptr, 16);
}

quint32 ColorFromText(const QString &Text)
{
    const quint32 named = FindNamedColor(Text);
    // The palette's own hex codes match here even without "#"; any other hex colour needs the "#"
    // to be recognised below.
    if (named != 0)
        return named;
    return IsHexColorText(Text) ? HexTextToColor(Text) : 0;
}

quint32 GetNextPaletteColor(quint32 Exclude1, quint32 Exclude2, int &Index)
{
    const QList<TColorRecd> &colors = NamedColors();
    // Index is the caller's running position and may arrive one past the end from the last call;
    // the walk then starts over.
    if (Index >= colors.size() || Index < 0)
        Index = 0;
    quint32 result = colors[Index].FColor;
    // The search runs to the end of the list without wrapping. With Index 0 and 0xFFED5555
    // excluded it takes entry 1, 0xFFFC8D52, and leaves Index at 2.
    for (int i = Index; i < colors.size(); ++i)
        if (colors[i].FColor != Exclude1 && colors[i].FColor != Exclude2) {
            Index = i;
            result = colors[i].FColor;
            break;
        }
    ++Index;
    return result;
}

// ---------------------------------------------------------------- canvas font

void SetCanvasFont(QPainter &Canvas, quint32 Color, const TFontStyles &Style, double Size)
{
    QFont f = Canvas.font();
    f.setFamily(GetDefaultFontFamily());
    f.setBold(Style.contains(TFontStyle::fsBold));
    f.setItalic(Style.contains(TFontStyle::fsItalic));
    f.setUnderline(Style.contains(TFontStyle::fsUnderline));
    f.setStrikeOut(Style.contains(TFontStyle::fsStrikeOut));
    if (!Style.contains(TFontStyle::fsBold))
        f.setWeight(QFont::Normal);
    // Rounds to whole pixels, a half going to the even number by default (12.5 gives 12), and
    // stays at 1 or more because Qt refuses a pixel size of 0.
    f.setPixelSize(std::max(1, static_cast<int>(std::nearbyint(Size > 0 ? Size : GetDefaultFontSize()))));
    Canvas.setFont(f);
    Canvas.setPen(QColor::fromRgba(Color));
}
