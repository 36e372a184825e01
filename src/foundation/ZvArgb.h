#pragma once

#include <QColor>

/** A colour from its 0xAARRGGBB constant, the form the drawing code keeps its
 *  colours in. */
inline QColor Argb(quint32 c)
{
    return QColor::fromRgba(c);
}
