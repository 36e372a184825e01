// Finding many components of one group by their IDs at once: an undo step names
// every component it touches by ID, and a step over a whole page would otherwise
// search the group's list once for each of them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TZorvComponent;
class TZorvGroupBase;

/**
 * The direct children of @p AGroup that carry the IDs of @p AIDs, in the order of
 * the IDs (nil where no child has the ID). Like a search per ID, the first child in
 * the group's order wins when two carry the same ID. One walk over the children.
 */
QList<TZorvComponent *> FindComsByIDs(const TZorvGroupBase &AGroup, const QStringList &AIDs);
