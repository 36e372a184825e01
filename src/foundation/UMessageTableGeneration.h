#pragma once

#include <QtGlobal>

/** Counts the assignments of the program's message table: texts derived from the table
 *  know by it whether they are still current (several holders may ask for the same
 *  refill after one language switch). */
quint64 MessageTableGeneration();
