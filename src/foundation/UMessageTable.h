#pragma once

#include "UMessageID.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <optional>

/**
 * The active language's texts, indexed by message identifier. Replaced as a
 * whole when the language changes; before any language is loaded every text
 * is empty.
 */
class TMessageTable
{
public:
    TMessageTable();

    const QString &operator[](TZorvMessageID AID) const;
    QString Text(TZorvMessageID AID) const { return (*this)[AID]; }

    /** A full table (one text per identifier); a wrong size is refused. */
    void Assign(const QStringList &AStrings);
    const QStringList &Strings() const { return FStrings; }

private:
    QStringList FStrings;
};

extern TMessageTable MessageTable;

/** Key of an identifier: its name without "msg". */
QString GetMessageKey(TZorvMessageID AID);
/** Identifier of a key (exact letter case), if there is one. */
std::optional<TZorvMessageID> MessageIDFromKey(const QString &AKey);

/**
 * Fills "%s", "%d", "%u", "%x", "%f" and "%%" in a text from the table, in
 * order, the way the tables expect. A placeholder without an argument stays
 * as it is, so a broken translation never loses text.
 */
QString ZvFormat(const QString &AFormat, std::initializer_list<QVariant> AArgs);

/** The text of an identifier with its placeholders filled. */
inline QString FormatMsg(TZorvMessageID AID, std::initializer_list<QVariant> AArgs)
{
    return ZvFormat(MessageTable[AID], AArgs);
}
