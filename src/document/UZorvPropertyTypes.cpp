/*
 * Records on a property object which enum ids are hidden for it, read from a comma-separated list.
 */
#include "UZorvPropertyTypes.h"

#include <foundation/HalvikError.h>
#include <foundation/ZvValueForms.h>

#include <limits>

void TZorvPropObject::SetPropHiddenEnumEntry(const THiddenEnumEntry &hiddenEntry)
{
    // The prefix test is case-sensitive; a non-matching entry leaves the current record untouched.
    if (!hiddenEntry.PropName.startsWith(FPropName))
        return;
    QList<qint32> ids;
    const QStringList items = hiddenEntry.Ids.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        // This fallback lies outside the qint32 range, so it cannot be mistaken for an acceptable
        // id.
        const qint64 sentinel = std::numeric_limits<qint64>::min();
        const qint64 n = StrToInt64Def(item.trimmed(), sentinel);
        if (n == sentinel || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            RaiseError(QStringLiteral("'%1' is not a valid integer value").arg(item));
        ids << qint32(n);
    }
    const qsizetype n = hiddenEntry.PropName.size() - FPropName.size() - 1;
    PropHiddenEnumRecord.PropName = FPropName;
    PropHiddenEnumRecord.ChildPropName = n > 0 ? hiddenEntry.PropName.left(n) : QString();
    PropHiddenEnumRecord.Ids = ids;
}
