#include "USysUtils.h"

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
