#pragma once

#include "UMessageID.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <optional>

/**
 * The active language's texts, indexed by message identifier. Replaced as a
 * whole when the language changes. Before any language is loaded (or after a
 * table without a single text was assigned) a lookup gives the identifier's
 * key, so that a message shown that early still says something; code that
 * must know whether there is a real text asks Loaded() or HasText().
 */
class TMessageTable
{
public:
    TMessageTable();

    const QString &operator[](TZorvMessageID AID) const;
    QString Text(TZorvMessageID AID) const { return (*this)[AID]; }

    /** A full table (one text per identifier); a wrong size is refused. */
    void Assign(const QStringList &AStrings);
    /** The texts as assigned (all empty before a language is loaded), so
     *  that Assign(Strings()) gives back the same table. */
    const QStringList &Strings() const { return FStrings; }

    /** True once a table holding at least one text was assigned. */
    bool Loaded() const { return FLoaded; }
    /** True when a language is loaded and gives the identifier a text that is
     *  not empty (some texts are empty on purpose). */
    bool HasText(TZorvMessageID AID) const;

private:
    QStringList FStrings;
    bool FLoaded = false;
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
