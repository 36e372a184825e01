#pragma once

#include <QJsonObject>
#include <QString>

/**
 * Conversion of the options of earlier versions ("options.zvo", another
 * layout) into "options2.zvo", run before the options are first loaded.
 * The old file is only ever read.
 */

QString GetOldOptionFileName();
QString GetOptionFileName();

/** True when "options2.zvo" is missing, unparsable, or has no non-empty "version" (any case). */
bool NeedsOptionMigration();
/** Copies every convertible value of "options.zvo" over "options2.zvo" (or a
 *  new file). Nothing happens without the old file; any failure leaves
 *  "options2.zvo" as it was. The old proxy password goes to the secured store. */
void MigrateOldOptions();
/** The table-driven copy itself; the proxy password is returned in proxyPassword
 *  (empty when the old file has none) instead of being written to newObj. */
void MigrateOptionValues(QJsonObject &newObj, const QJsonObject &oldObj, QString *proxyPassword = nullptr);
