#pragma once

#include <foundation/UZorvServices.h>
#include <platform/ZvInput.h>

#include <QPointF>
#include <QString>

#include <functional>

/**
 * What a popup showing in preview needs of the main form: a mouse-down hook
 * that runs before the form's own handling without stopping it (clicks close
 * the popup), the mapping of form points onto the page, and the page shown.
 * The form's UI manager side registers it from above; without one a popup is
 * closed only by interactions.
 */
class IPopupHookHost : public IServiceBase
{
public:
    using THandler = std::function<void(TMouseButton AButton, TShiftState AShift, float X, float Y)>;

    /** One hook per key; registering a key again replaces nothing. */
    virtual void HookMouseDown(const void *AKey, THandler AHandler) = 0;
    virtual void UnHookMouseDown(const void *AKey) = 0;
    /** A form point in the coordinates of the page's root group. */
    virtual QPointF FormToPage(const QPointF &AFormPoint) const = 0;
    /** The ID of the page shown, empty when none. */
    virtual QString CurrentPageID() const = 0;
};
