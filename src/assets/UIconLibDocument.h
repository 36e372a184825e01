#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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

class TIconLibDocument
{
public:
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
