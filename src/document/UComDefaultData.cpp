/*
 * Turns a JSON array of component entries into one reader of default values per type identifier,
 * and keeps the table in a process-wide holder. ComDefaultData() fills that holder on demand by
 * way of LoadBuiltIn, LoadFromJson and Load, and SetComDefaultDataForTest swaps its content. Once
 * loaded, the table is only searched and compared against.
 */
#include "UComDefaultData.h"

#include "ZvLenientJson.h"

#include <foundation/HalvikError.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// An empty pointer here is the signal for ComDefaultData() to load the built-in table.
std::unique_ptr<TComDefaultDataManager> &Instance()
{
    static std::unique_ptr<TComDefaultDataManager> instance;
    return instance;
}

const QString kSourceError = QStringLiteral("ComDefaultData source not exist.");

} // namespace

TComDefaultDataManager::~TComDefaultDataManager()
{
    // The map holds plain pointers that Load released into it, so the readers must be deleted
    // here.
    qDeleteAll(FComDefaultMap);
}

std::unique_ptr<TComDefaultDataManager> TComDefaultDataManager::LoadFromJson(const QByteArray &json)
{
    std::unique_ptr<TComDefaultDataManager> m(new TComDefaultDataManager);
    try {
        // If Load throws halfway, m still owns the partial table and its destructor frees the
        // readers already inserted.
        m->Load(json);
    } catch (const std::exception &) {
        // Every cause surfaces as one message: the table is built in, so any
        // fault in it is a broken installation, not something the user can mend.
        throw EHalvikError(kSourceError);
    }
    return m;
}

std::unique_ptr<TComDefaultDataManager> TComDefaultDataManager::LoadBuiltIn()
{
    QFile f(QStringLiteral(":/comdata/COMDEFAULTVALUES.json"));
    if (!f.open(QIODevice::ReadOnly))
        throw EHalvikError(kSourceError);
    return LoadFromJson(f.readAll());
}

void TComDefaultDataManager::Load(const QByteArray &json)
{
    FComDefaultMap.reserve(90);
    const QJsonDocument doc = ZvJson::ParseLenient(json);
    if (!doc.isArray())
        throw EHalvikError(QStringLiteral("json type error."));
    for (const QJsonValue &ev : doc.array()) {
        if (!ev.isObject())
            throw EHalvikError(QStringLiteral("json type error."));
        const QJsonObject e = ev.toObject();
        const QString id = e.value(QStringLiteral("ID")).toString();
        if (id.isEmpty())
            throw EHalvikError(QStringLiteral("ID cannot null."));
        auto reader = std::make_unique<TVariantReader>();
        const QJsonValue base = e.value(QStringLiteral("BaseID"));
        if (!base.isUndefined() && !base.toString().isEmpty()) {
            // Only entries already inserted can be found, so a base must stand before its heirs in
            // the array; a forward reference or an entry naming itself raises an error. The base
            // is copied in before the loop below sets the entry's own values.
            const TVariantReader *b = FindVariantBase(base.toString());
            if (!b)
                throw EHalvikError(QStringLiteral("Base Com not support."));
            reader->Assign(*b);
        }
        for (auto it = e.constBegin(); it != e.constEnd(); ++it) {
            if (it.key() == QLatin1String("ID") || it.key() == QLatin1String("BaseID"))
                continue;
            const QJsonValue v = it.value();
            switch (v.type()) {
            case QJsonValue::String: reader->SetString(it.key(), v.toString()); break;
            case QJsonValue::Bool: reader->SetBoolean(it.key(), v.toBool()); break;
            case QJsonValue::Double: {
                const QVariant n = v.toVariant();
                // Whole numbers and fractions are stored differently: 12 goes in as a 64-bit
                // integer, while 0.1 is narrowed to float and becomes about 0.10000000149.
                if (n.typeId() == QMetaType::LongLong)
                    reader->SetInt64(it.key(), n.toLongLong());
                else // a fraction passes through single precision, as the component fields hold it
                    reader->SetFloat(it.key(), float(v.toDouble()));
                break;
            }
            default: throw EHalvikError(QStringLiteral("json type error."));
            }
        }
        // Checked while the unique_ptr still owns the reader, so a duplicate frees it on the
        // throw. Past this point the map takes ownership, and FOrder grows in step with it.
        if (FComDefaultMap.contains(id))
            throw EHalvikError(id + QStringLiteral(" is exists."));
        FComDefaultMap.insert(id, reader.release());
        FOrder << id;
    }
}

const TVariantReader *TComDefaultDataManager::FindVariantBase(const QString &id) const
{
    return FComDefaultMap.value(id, nullptr);
}

bool TComDefaultDataManager::IsEqualValue(const QString &typeID, const QString &propName, const QVariant &value) const
{
    const TVariantReader *r = FindVariantBase(typeID);
    // An unknown type or a property without a default counts as not equal.
    if (!r || !r->Contains(propName))
        return false;
    return HalvikVariant::Equals(r->GetValue(propName), value);
}

TComDefaultDataManager &ComDefaultData()
{
    // Bound by reference so that the assignment below fills the shared holder. If loading throws,
    // the holder stays empty and the next call tries again.
    auto &inst = Instance();
    if (!inst)
        inst = TComDefaultDataManager::LoadBuiltIn();
    return *inst;
}

void SetComDefaultDataForTest(std::unique_ptr<TComDefaultDataManager> manager)
{
    // The previous manager is destroyed here together with its readers, so references and pointers
    // obtained from it must no longer be used.
    Instance() = std::move(manager);
}
