#pragma once

// What the canvas targets share: the widgets application they need, the
// components registered once, and the comparison of saved page texts.

#include <QByteArray>
#include <QString>

namespace zvfuzz {

/** Once per process: the fuzz set-up with a QApplication, the project
 *  factory and every component kind registered. */
void SetUpCanvas();

/** The text with each GUID replaced by its rank of first appearance: an
 *  avatar's parts and a master instance's children get new IDs at every build
 *  by design, while which IDs are equal to which must stay. */
QString RankGuids(const QByteArray &AText);

/** The first line where two texts differ, with its number. */
QString FirstDifference(const QString &A, const QString &B);

} // namespace zvfuzz
