#include "UZorvTextMarkup.h"

#include <QRegularExpression>

#include <array>

namespace {

struct TMarkupStep
{
    QRegularExpression Pattern;
    QString Replacement; // "$1", "$2" name groups; a group that did not take part gives ""
};

// Applies one step to every non-overlapping match, leftmost first.
QString ReplaceAll(const QString &AText, const TMarkupStep &AStep)
{
    QRegularExpressionMatchIterator it = AStep.Pattern.globalMatch(AText);
    if (!it.hasNext())
        return AText;
    QString out;
    out.reserve(AText.size());
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(AText).mid(last, m.capturedStart() - last);
        const QString &r = AStep.Replacement;
        for (qsizetype i = 0; i < r.size(); ++i) {
            if (r[i] == QLatin1Char('$') && i + 1 < r.size() && r[i + 1].isDigit()) {
                out += m.captured(r[i + 1].digitValue()); // null when the group took no part
                ++i;
            } else {
                out += r[i];
            }
        }
        last = m.capturedEnd();
    }
    out += QStringView(AText).mid(last);
    return out;
}

const std::array<TMarkupStep, 21> &Steps()
{
    static const std::array<TMarkupStep, 21> steps = [] {
        auto step = [](const char *pattern, const char *replacement) {
            return TMarkupStep{QRegularExpression(QString::fromLatin1(pattern)), QString::fromLatin1(replacement)};
        };
        // Ampersands become "&amp;" first so that the span marks of step 12 can be told from escapes.
        return std::array<TMarkupStep, 21>{
            step(R"(&)", "&amp;"),
            step(R"(\\\\\*|\\\*)", "|~escb~|"),
            step(R"(\\\\\[|\\\[)", "|~escll~|"),
            step(R"(\\\\\]|\\\])", "|~esclr~|"),
            step(R"(\\\\\-|\\\-)", "|~escd~|"),
            step(R"(\\\&amp;|\\&amp;)", "|~escamp~|"),
            step(R"(\*\*)", "|~escst~|"),
            // Spans keep the boundary character before the opening mark.
            step(R"((^|[\( \\\r\t\n;\-\*\[\]])_(([^ ].*?)[^ ]?)_)", "$1$2"),
            step(R"((^|[\( \\\r\t\n>;\-\[\]])\*(([^ ].*?)[^ ]?)\*)", "$1$2"),
            step(R"((^|[\( \\\r\t\n>;\-])\[(([^ ].*?)[^ ]?)\])", "$1$2"),
            step(R"((^|[\( \\\r\t\n>;\-])\-(([^ ].*?)[^ ]?)\-)", "$1$2"),
            step(R"(&amp;(([^ ].*?)[^ ]?)&amp;|&amp;(([^ ].*?)[^ ]?)&amp;)", "$1"),
            step(R"(\{color:#?(.*?)\}(.*?)\{color\}|\{color:#?(.*?)\}(.*?)\{color\})", "$2"),
            step(R"(&amp;)", "&"),
            step(R"(\|\~escst\~\||\|\~escst\~\|)", "**"),
            step(R"(\|\~esci\~\||\|\~esci\~\|)", "_"),
            step(R"(\|\~escb\~\||\|\~escb\~\|)", "*"),
            step(R"(\|\~escll\~\||\|\~escll\~\|)", "["),
            step(R"(\|\~esclr\~\||\|\~esclr\~\|)", "]"),
            step(R"(\|\~escd\~\||\|\~escd\~\|)", "-"),
            // An escaped ampersand is a plain "&" to the reader, not an entity.
            step(R"(\|\~escamp\~\||\|\~escamp\~\|)", "&"),
        };
    }();
    return steps;
}

} // namespace

QString MarkupToPlainText(const QString &AText)
{
    if (AText.isEmpty())
        return AText;
    QString text = AText;
    for (const TMarkupStep &s : Steps())
        text = ReplaceAll(text, s);
    return text;
}

const QString &TMarkupPlainTextCache::PlainText(const QString &AText)
{
    if (!FValid || AText != FSource) {
        FSource = AText;
        FPlain = MarkupToPlainText(AText);
        FValid = true;
        ++FConversions;
    }
    return FPlain;
}
