#include "UComIDIndex.h"

#include <components/UZorvComBase.h>

#include <QHash>

QList<TZorvComponent *> FindComsByIDs(const TZorvGroupBase &AGroup, const QStringList &AIDs)
{
    QList<TZorvComponent *> found(AIDs.size(), nullptr);
    // Where each wanted ID goes; an ID named twice goes to every place that names it.
    QMultiHash<QString, qsizetype> wanted;
    wanted.reserve(AIDs.size());
    for (qsizetype i = 0; i < AIDs.size(); ++i)
        wanted.insert(AIDs[i], i);
    qsizetype left = AIDs.size();
    for (TZorvComponent *c : AGroup.Items()) {
        if (!c)
            continue;
        for (auto it = wanted.find(c->ID()); it != wanted.end() && it.key() == c->ID(); ++it)
            if (!found[it.value()]) {
                found[it.value()] = c;
                --left;
            }
        if (left == 0)
            break;
    }
    return found;
}
