#include "USysUtils.h"

#include "HalvikError.h"

#include <algorithm>
#include <iterator>

namespace {

// The table is generated from the GB2312 code ranges of the initials, so no
// codec is needed here (Qt has none for GB2312 without ICU).
#include "UPinyinTable.inc"

static_assert(std::size(kPinyinChars) + 1 == sizeof(kPinyinLetters), "one letter per character");

} // namespace

QChar GetPinyinInitial(QChar ch)
{
    const char16_t c = ch.unicode();
    // Every character of the table lies in the CJK block; this keeps the
    // common Latin text away from the search.
    if (c < kPinyinChars[0] || c > kPinyinChars[std::size(kPinyinChars) - 1])
        return ch;
    const auto *end = std::end(kPinyinChars);
    const auto *it = std::lower_bound(std::begin(kPinyinChars), end, c);
    if (it == end || *it != c)
        return ch;
    return QLatin1Char(kPinyinLetters[it - std::begin(kPinyinChars)]);
}

QString GetPinyinInitials(const QString &text)
{
    QString result = text;
    for (QChar &ch : result)
        ch = GetPinyinInitial(ch);
    return result;
}

namespace {

// Delimited reading: quoted items lose their quotes (a doubled quote inside
// stands for one); text after a closing quote up to the delimiter is kept.
QStringList SplitDelimited(const QString &text, QChar delimiter)
{
    QStringList items;
    if (text.isEmpty())
        return items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        QString item;
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        }
        while (i < n && text[i] != delimiter)
            item += text[i++];
        items << item;
        if (i >= n)
            break;
        ++i; // the delimiter; one at the very end still opens an empty item
    }
    return items;
}

} // namespace

void SplitText(QStringList &list, int mode, const QString &text)
{
    list.clear();
    if (mode == 1) {
        list = SplitDelimited(text, u',');
        if (list.size() == 1)
            list = SplitDelimited(text, QChar(0xFF0C));
        return;
    }
    if (mode != 0)
        throw EHalvikError(QStringLiteral("Delimite mode error."));
    QString line;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\n' || (c == u'\r' && i == n - 1)) {
            list << line;
            line.clear();
        } else if (c != u'\r') {
            line += c;
        }
    }
    if (!line.isEmpty())
        list << line;
}
