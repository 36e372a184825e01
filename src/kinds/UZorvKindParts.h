#pragma once

// Finding a composite kind's parts among its children.

#include <foundation/HalvikError.h>

#include <QString>

namespace zvkinds {

/** A composite's part under that alias as the kind it must be: null when missing, an error naming
 *  both kinds when it is of another kind (a damaged file then fails the page's load). */
template <typename T, typename TGroup>
T *PartAs(TGroup *AGroup, const char *AAlias, const char *AKindName)
{
    for (auto *child : AGroup->Items()) {
        if (child->Alias() != QLatin1String(AAlias))
            continue;
        T *part = qobject_cast<T *>(child);
        if (!part)
            throw EHalvikError(QStringLiteral("%1: the part \"%2\" is a %3, not a %4.")
                                   .arg(AGroup->TypeID(), QLatin1String(AAlias), child->TypeID(),
                                        QLatin1String(AKindName)));
        return part;
    }
    return nullptr;
}

} // namespace zvkinds
