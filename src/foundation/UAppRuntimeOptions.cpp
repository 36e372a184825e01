/*
 * Keeps one map of named variants for the whole process; single reads and writes, the JSON forms
 * and the wholesale replacement go through the same function-local static, built on first use.
 */
#include "UAppRuntimeOptions.h"

#include <QJsonDocument>

namespace {

QVariantMap &Store()
{
    static QVariantMap values;
    return values;
}

} // namespace

QVariant TAppRuntimeOptions::GetProperties(const QString &AName)
{
    return Store().value(AName);
}

void TAppRuntimeOptions::SetProperties(const QString &AName, const QVariant &AValue)
{
    Store().insert(AName, AValue);
}

bool TAppRuntimeOptions::IsTrue(const QString &AName)
{
    const QVariant v = GetProperties(AName);
    // The type is tested first because toBool alone would also accept a nonzero number.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

QJsonObject TAppRuntimeOptions::AsJSONObject()
{
    return QJsonObject::fromVariantMap(Store());
}

QString TAppRuntimeOptions::AsJSON(bool AIndent)
{
    return QString::fromUtf8(
        QJsonDocument(AsJSONObject()).toJson(AIndent ? QJsonDocument::Indented : QJsonDocument::Compact));
}

QVariantMap TAppRuntimeOptions::Values()
{
    return Store();
}

void TAppRuntimeOptions::SetValues(const QVariantMap &AValues)
{
    Store() = AValues;
}
