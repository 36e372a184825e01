#pragma once

#include <QImage>
#include <QString>

/**
 * What every search box searches: one searchable entry, and the list of them
 * an owner hands to the box. Entries belong to their adapter and stay valid
 * while the adapter's list does not change.
 */
class ISearchData
{
public:
    virtual ~ISearchData() = default;
    /** The text the search key is looked for in. */
    virtual QString GetMatchContent() const = 0;
    /** The text shown in the result row. */
    virtual QString GetDisplayName() const = 0;
    /** The entry's identity for its owner (the search box does not read it). */
    virtual QString GetKey() const = 0;
    /** The row picture; a null image for none. */
    virtual QImage GetBitmap() const = 0;
    /** GetMatchContent folded by SearchLowerCase, kept by the entry so a search
     *  does not fold every entry again. */
    virtual const QString &GetLowerMatchContent() const = 0;
};

class ISearchDataAdapter
{
public:
    virtual ~ISearchDataAdapter() = default;
    virtual int GetCount() const = 0;
    /** May return null: the search skips such an entry. */
    virtual ISearchData *GetItem(int AIndex) const = 0;
};

/** Lower case of the letters A to Z only; every other character stays as it is. */
QString SearchLowerCase(const QString &AText);
