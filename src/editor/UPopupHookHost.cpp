/*
 * Lets popups hook mouse presses through the hook manager and translates form points into page
 * coordinates. Hooks are told apart by the caller's key together with one shared name.
 */
#include "UPopupHookHost.h"

#include "UZorvPageWorker.h"

#include <controls/URootUI.h>
#include <document/UZorvPages.h>

namespace {
const char *const HookName = "PopupCloseByClick";
}

void TFormPopupHookHost::HookMouseDown(const void *AKey, THandler AHandler)
{
    // The handler is copied into the hook, and the sender is dropped. Unhooking must pass the same
    // AKey, as it rebuilds the hook's key from it.
    FManager.HookMouseDown(MakeHook<TMouseHookEvent>(AKey, HookName,
                                                     [AHandler](QObject *, TMouseButton B, TShiftState S, float X,
                                                                float Y) { AHandler(B, S, X, Y); }),
                           true, false);
}

void TFormPopupHookHost::UnHookMouseDown(const void *AKey)
{
    FManager.UnHookMouseDown(THookKey{AKey, QByteArray(HookName)});
}

QPointF TFormPopupHookHost::FormToPage(const QPointF &AFormPoint) const
{
    // Goes from form to screen to viewport to scene. Without a form the point is taken as a screen
    // position already.
    const QPointF global = FForm ? FForm->mapToGlobal(AFormPoint) : AFormPoint;
    const QPointF inView = FWorker.viewport()->mapFromGlobal(global);
    const QPointF scene = FWorker.mapToScene(inView.toPoint());
    TZorvRootGroup *root = FWorker.RootGroup();
    // With no root group, the content item's coordinates stand in for the page's.
    return root ? root->mapFromScene(scene) : FWorker.Content()->mapFromScene(scene);
}

QString TFormPopupHookHost::CurrentPageID() const
{
    return FWorker.CurrentPage() ? FWorker.CurrentPage()->ID() : QString();
}
