/*
 * Holds the active language's texts in a list, translates between identifiers and keys, and fills
 * placeholders in a text. One index serves the text list, the key array and the identifier's
 * number, so all three must keep the same order and length. Lookups answer from the keys until
 * Assign brings a table with at least one text. Assign also moves a counter, by which holders of
 * derived texts notice a change.
 */
#include "UMessageTable.h"
#include "UMessageTableGeneration.h"

#include "HalvikError.h"
#include "ZvValueForms.h"

#include <QHash>

#include <algorithm>

TMessageTable MessageTable;

TMessageTable::TMessageTable()
{
    // Gives the list its full length at once, since operator[] checks the index against it even
    // when the answer is a key.
    FStrings.resize(ZorvMessageCount);
}

namespace {

const QStringList &MessageKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        k.reserve(ZorvMessageCount);
        for (int i = 0; i < ZorvMessageCount; ++i)
            k.append(QString::fromLatin1(ZorvMessageKeys[i]));
        return k;
    }();
    return keys;
}

} // namespace

const QString &TMessageTable::operator[](TZorvMessageID AID) const
{
    // Lookups return a reference, so the answer for an index out of range must outlive the call.
    static const QString empty;
    const int i = static_cast<int>(AID);
    if (i < 0 || i >= FStrings.size())
        return empty;
    // Once a table is loaded, an empty text is returned as it is, without falling back to the key.
    return FLoaded ? FStrings[i] : MessageKeys()[i];
}

bool TMessageTable::HasText(TZorvMessageID AID) const
{
    const int i = static_cast<int>(AID);
    return FLoaded && i >= 0 && i < FStrings.size() && !FStrings[i].isEmpty();
}

namespace {

quint64 &AssignCount()
{
    static quint64 count = 0;
    return count;
}

} // namespace

quint64 MessageTableGeneration()
{
    return AssignCount();
}

void TMessageTable::Assign(const QStringList &AStrings)
{
    CheckTrue(AStrings.size() == ZorvMessageCount);
    FStrings = AStrings;
    ++AssignCount();
    // A table without a single text is no language: lookups keep giving keys.
    FLoaded = std::any_of(FStrings.cbegin(), FStrings.cend(), [](const QString &s) { return !s.isEmpty(); });
}

QString GetMessageKey(TZorvMessageID AID)
{
    const int i = static_cast<int>(AID);
    if (i < 0 || i >= ZorvMessageCount)
        RaiseUnknownError();
    return QString::fromLatin1(ZorvMessageKeys[i]);
}

std::optional<TZorvMessageID> MessageIDFromKey(const QString &AKey)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        h.reserve(ZorvMessageCount);
        for (int i = 0; i < ZorvMessageCount; ++i)
            h.insert(QString::fromLatin1(ZorvMessageKeys[i]), i);
        return h;
    }();
    const auto it = index.constFind(AKey);
    if (it == index.constEnd())
        return std::nullopt;
    return static_cast<TZorvMessageID>(it.value());
}

QString ZvFormat(const QString &AFormat, std::initializer_list<QVariant> AArgs)
{
    QString out;
    out.reserve(AFormat.size() + 16);
    auto arg = AArgs.begin();
    const int n = AFormat.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = AFormat[i];
        if (c != QLatin1Char('%') || i + 1 >= n) {
            out.append(c);
            continue;
        }
        const QChar f = AFormat[i + 1];
        if (f == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            ++i;
            continue;
        }
        const char conv = f.toLower().toLatin1();
        // An unknown letter or a missing argument puts out only the percent sign and uses up no
        // argument; the next turns copy the rest. So "%.2f" comes out unchanged.
        if ((conv != 's' && conv != 'd' && conv != 'u' && conv != 'x' && conv != 'f') || arg == AArgs.end()) {
            out.append(c);
            continue;
        }
        const QVariant &v = *arg++;
        switch (conv) {
        case 'd':
        case 'u':
            out.append(QString::number(v.toLongLong()));
            break;
        case 'x':
            out.append(QString::number(v.toLongLong(), 16).toUpper());
            break;
        case 'f':
            out.append(QString::number(v.toDouble(), 'f', 2));
            break;
        default:
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                out.append(FloatToStrInv(v.toDouble()));
            else
                out.append(v.toString());
        }
        // Steps over the letter just handled: "%s: %d%%" with "Job" and 40 gives "Job: 40%".
        ++i;
    }
    return out;
}
