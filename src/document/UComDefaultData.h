#pragma once

#include <foundation/HalvikReader.h>

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

/**
 * The default property values of every component type, loaded once from the
 * built-in table. An entry may inherit the values of an earlier entry through
 * "BaseID"; inheritance is resolved by copying while the table loads, so a
 * lookup is one dictionary access.
 */
class TComDefaultDataManager
{
public:
    /** Reads a table given as JSON text (the built-in one at start-up, others
     *  in tests). Any failure raises EHalvikError "ComDefaultData source not exist.". */
    static std::unique_ptr<TComDefaultDataManager> LoadFromJson(const QByteArray &json);
    /** Reads the built-in table. */
    static std::unique_ptr<TComDefaultDataManager> LoadBuiltIn();

    ~TComDefaultDataManager();

    /** The values of a type, or nullptr; the manager keeps the reader. */
    const TVariantReader *FindVariantBase(const QString &id) const;
    /** True when the type has a value of that name equal to @p value (1 equals 1.0). */
    bool IsEqualValue(const QString &typeID, const QString &propName, const QVariant &value) const;
    /** Every type identifier with an entry, in table order. */
    const QStringList &IDs() const { return FOrder; }

private:
    TComDefaultDataManager() = default;
    void Load(const QByteArray &json);

    QHash<QString, TVariantReader *> FComDefaultMap;
    QStringList FOrder;
};

/** The process-wide table, read from the built-in resource on first use. */
TComDefaultDataManager &ComDefaultData();
/** Replaces the process-wide table (tests); nullptr restores the built-in one on next use. */
void SetComDefaultDataForTest(std::unique_ptr<TComDefaultDataManager> manager);
