#pragma once

#include <QPointF>

/**
 * What the editor asks of a scroll view's content panel while the designer
 * edits it in place: whether it may be scrolled then, its scroll position and
 * the directions its scroll view scrolls in. The scroll-view kind implements
 * it on its content panel; the work area finds it with dynamic_cast on the
 * edited group.
 */
class IScrollViewContent
{
public:
    virtual ~IScrollViewContent() = default;
    /** The parent group is the content's scroll view. */
    virtual bool IsInScrollView() const = 0;
    /** The content may be scrolled while it is edited. */
    virtual bool IsSupportUsesScrollWhenEdit() const = 0;
    /** The positive offset of the content inside its view. */
    virtual QPointF GetScrollPos() const = 0;
    virtual void SetScrollPos(const QPointF &AValue) = 0;
    /** The scroll view's directions. */
    virtual bool CanHoriScroll() const = 0;
    virtual bool CanVertScroll() const = 0;
};
