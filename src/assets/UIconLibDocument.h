#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <string_view>

/**
 * The index ("index.xml") of an icon library archive (".zvi2"): the library's
 * parameters and its icons in the order the library shows them. Enumerations
 * are read by name ignoring case; a missing or unknown name reads as
 * Unknown, which equals none of the named ones.
 */

enum class TIconChargeType { CtFree, CtCharge, Unknown };
enum class TIconOwnerType { CtSystem, CtCustom, Unknown };
enum class TIconSortType { StNone, StTop, StMostTop, Unknown };

struct TIconLibParams
{
    QString LibType; // kept for the format; never read
    TIconChargeType ChargeType = TIconChargeType::Unknown;
    TIconOwnerType OwnerType = TIconOwnerType::Unknown;
    TIconSortType SortType = TIconSortType::Unknown;
    QString SkinType; // kept for the format; never read
    QString LibName;
    /** How many items the index holds: known before the first is visited. */
    qsizetype ItemCount = 0;
};

/** One declared group; lives only while the index is read. */
struct TIconGroupItem
{
    QString GroupID;
    int Priority = 0;
    QString GroupZn, GroupEn;
};

struct TIconLibItem
{
    QString ID;
    int Priority = 0;
    QString GroupZn, GroupEn;
    QString SearchZn, SearchEn, SearchSpell;
};

/** One item as the index stores it, read without copying: the texts lie in the parsed
 *  index and last only while the item is visited. */
struct TIconLibItemText
{
    std::string_view ID; // without the characters up to U+0020 at its ends
    const TIconGroupItem *Group = nullptr;
    std::string_view SearchZn, SearchEn, SearchSpell; // as stored, untrimmed
};

class TIconLibDocument
{
public:
    using TItemVisitor = std::function<void(const TIconLibItemText &AItem)>;
    /** Parses the index and calls AVisit with each item in order, keeping nothing: a library
     *  makes its icons straight from the index's text. The text is parsed where it lies, so
     *  AXml is taken (move it in when it is not needed afterwards). Raises as LoadFromStream. */
    static void ReadIndex(QByteArray AXml, TIconLibParams &AParams, const TItemVisitor &AVisit);
    /** A search list's text: read and trimmed at both ends. */
    static QString SearchText(std::string_view AUtf8);

    /** Reads the whole index; raises EHalvikError for text that is no XML, a missing
     *  "params", "groups", "items" or "searchKey", a repeated group key, or an item whose
     *  group is not declared ("<group> missing."). A failed load leaves the document empty. */
    void LoadFromStream(const QByteArray &AXml);
    const TIconLibParams &LibParams() const { return FLibParams; }
    const QList<TIconLibItem> &LibItems() const { return FLibItemList; }

private:
    TIconLibParams FLibParams;
    QList<TIconLibItem> FLibItemList;
};
