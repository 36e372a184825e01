#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

/**
 * Named flags that live only in memory, by which distant parts of the program
 * tell each other that a link is being dragged ("isLinkDraging"), that the
 * page editor is frozen ("isFreezedWorker"), which device OS the preview shows
 * ("previewAppOS") or which page the link editor chose last
 * ("__PROP_LINK_PAGE_ID__"). Empty at start. Main thread only.
 */
class TAppRuntimeOptions
{
public:
    /** The stored value, or an invalid variant for a name never set. */
    static QVariant GetProperties(const QString &AName);
    /** Stores the value, replacing an earlier one. */
    static void SetProperties(const QString &AName, const QVariant &AValue);
    /** True only for a stored Boolean true: an absent name, a text or a number is not. */
    static bool IsTrue(const QString &AName);
    static QJsonObject AsJSONObject();
    static QString AsJSON(bool AIndent = false);

    /** Every stored value (tests take it and put it back). */
    static QVariantMap Values();
    static void SetValues(const QVariantMap &AValues);
};
