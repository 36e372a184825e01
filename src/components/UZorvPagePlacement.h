#pragma once

#include <QSizeF>

/**
 * A kind that takes a place of its own when it is made on the root of a
 * mobile or pad page (bars at the top or bottom, the letter index at the
 * right, the modal screen over the whole page). Made inside a group, or on a
 * page of another platform, it stays where the editor put it.
 */
class IPlacedOnMobilePage
{
public:
    virtual ~IPlacedOnMobilePage() = default;
    /** APageSize: the root group's size. */
    virtual void PlaceOnMobilePage(const QSizeF &APageSize) = 0;
};
