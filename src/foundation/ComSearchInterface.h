#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringView>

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
    /** The entries whose lower-cased match content holds ALowerKey, in adapter order. This
     *  looks in every entry; an adapter that indexes its texts answers from the index. */
    virtual QList<ISearchData *> FindEntries(const QString &ALowerKey) const;
};

/**
 * Which of many short texts hold a key, found without looking in each: every
 * run of three characters lists the texts it occurs in, so a key of three or
 * more characters is looked for only in the texts holding its rarest run.
 * Shorter keys are looked for in every text.
 */
class TSearchTextIndex
{
public:
    /** Indexes ATexts (shared, not copied) in place of what was indexed before. */
    void Build(const QList<QString> &ATexts);
    void Clear();
    bool IsBuilt() const { return FBuilt; }
    /** The positions of the texts holding AKey, ascending; every text for an empty key. */
    QList<int> Find(QStringView AKey) const;

private:
    static quint64 Run(const QChar *AAt)
    {
        return quint64(AAt[0].unicode()) << 32 | quint64(AAt[1].unicode()) << 16 | AAt[2].unicode();
    }
    QList<QString> FTexts;
    // Each run's texts, ascending and each once: a key's candidates come out in text order.
    QHash<quint64, std::vector<int>> FRuns;
    bool FBuilt = false;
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
