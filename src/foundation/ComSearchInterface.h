#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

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

/** A ready-made entry holding its texts and picture, for owners with plain lists. */
class TSearchDataItem : public ISearchData
{
public:
    explicit TSearchDataItem(const QString &AMatchContent, const QString &ADisplayName = QString(),
                             const QString &AKey = QString(), const QImage &ABitmap = QImage())
        : FMatch(AMatchContent), FLower(SearchLowerCase(AMatchContent)),
          FDisplay(ADisplayName.isNull() ? AMatchContent : ADisplayName), FKey(AKey.isNull() ? AMatchContent : AKey),
          FBitmap(ABitmap) {}
    QString GetMatchContent() const override { return FMatch; }
    QString GetDisplayName() const override { return FDisplay; }
    QString GetKey() const override { return FKey; }
    QImage GetBitmap() const override { return FBitmap; }
    const QString &GetLowerMatchContent() const override { return FLower; }

private:
    QString FMatch;
    QString FLower;
    QString FDisplay;
    QString FKey;
    QImage FBitmap;
};

/** An adapter owning a list of entries; a null entry stands for one the owner lacks. */
class TSearchDataList : public ISearchDataAdapter
{
public:
    int GetCount() const override { return int(FItems.size()); }
    ISearchData *GetItem(int AIndex) const override
    {
        return AIndex >= 0 && AIndex < int(FItems.size()) ? FItems[size_t(AIndex)].get() : nullptr;
    }
    void Add(std::unique_ptr<ISearchData> AItem) { FItems.push_back(std::move(AItem)); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<ISearchData>> FItems;
};
