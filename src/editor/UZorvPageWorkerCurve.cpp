// The page worker's curve adjuster: made with the worker, attached to the one
// selected arrow or line, closed by any other selection and by page unloads.

#include "UCurveAdjuster.h"
#include "UZorvPageWorker.h"

#include <components/UZorvComArrow.h>
#include <components/UZorvComInput.h>

#include <QMenu>

// Ties the page worker to a single curve adjuster that is shown, moved to another arrow or closed
// as the selection changes. InitCurveAdjuster needs the scene and the content item to exist, and
// until it has run the other methods leave the adjuster alone. SyncCurveAdjuster brings the
// adjuster in line with the selection. Presses outside the adjuster go to one event, whose handler
// says whether it took them.
void TZorvPageWorker::InitCurveAdjuster()
{
    FArrowCurveAdjuster = new TCurvedLineAdujster(this, FContent);
    TZorvInputDispatcher *d = TZorvInputDispatcher::Install(FScene);
    FArrowCurveAdjuster->AttachTo(d);
    FArrowCurveAdjuster->NotSelfAreaMouseDown = [this](QObject *Sender, TMouseButton AButton, TShiftState AShift,
                                                       float X, float Y, bool &) {
        CurveAdjusterNotSelfAreaMouseDownProc(Sender, AButton, AShift, QPointF(X, Y));
    };
    // A component press that found nothing under it is offered to the main window through the adjuster's event.
    d->CurveAdjusterTakesPress = [this](TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) {
        // The scene position is converted to the adjuster's own coordinates. The result tells the
        // dispatcher whether the press was taken.
        return CurveAdjusterNotSelfAreaMouseDownProc(nullptr, AButton, AShift,
                                                     FArrowCurveAdjuster->mapFromScene(AScenePos));
    };
    FCurveClearSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TClearPageWorkerMessage>(
        [this](const void *ASender, TClearPageWorkerMessage &) {
            // The message manager is shared, so messages sent by other page workers are ignored
            // here.
            if (ASender == this && FArrowCurveAdjuster)
                FArrowCurveAdjuster->CloseSelf();
        }));
}

bool TZorvPageWorker::CurveAdjusterNotSelfAreaMouseDownProc(QObject *, TMouseButton AButton, TShiftState AShift,
                                                            QPointF APos)
{
    // Starts as true, so without a handler the press counts as not taken. A handler claims it by
    // setting the flag to false.
    bool missed = true;
    if (OnArrowCurveAdjusterNotSelfAreaMouseDown)
        OnArrowCurveAdjusterNotSelfAreaMouseDown(FArrowCurveAdjuster, AButton, AShift, float(APos.x()),
                                                 float(APos.y()), missed);
    return !missed;
}

bool TZorvPageWorker::ShowArrowCurveAdjuster()
{
    TZorvComponent *one = FActiveGroup ? FActiveGroup->GetSelOneItem() : nullptr;
    auto *arrow = qobject_cast<TZorvArrowBase *>(one);
    // The cast gives null both for an empty selection and for a component that is not an arrow, so
    // one test covers both.
    if (!arrow || !FArrowCurveAdjuster)
        return false;
    FArrowCurveAdjuster->SetArrow(arrow);
    FArrowCurveAdjuster->ShowSelf();
    arrow->SetCurveAdjuster(FArrowCurveAdjuster);
    FArrowCurveAdjuster->SetControlPointVisible(!arrow->IsCurved());
    arrow->WHVisibleOnInspector();
    return true;
}

void TZorvPageWorker::SyncCurveAdjuster()
{
    if (!FArrowCurveAdjuster)
        return;
    const bool empty = !FActiveGroup || FActiveGroup->SelItems().isEmpty();
    // A false result means no single arrow is selected, so the adjuster must not stay on the
    // previous one.
    if (empty || !ShowArrowCurveAdjuster())
        FArrowCurveAdjuster->CloseSelf();
}

void TZorvPageWorker::SetComPopupMenu(QMenu *AMenu)
{
    FComPopupMenu = AMenu;
    // The menu is passed on to an adjuster that already exists, so InitCurveAdjuster has to come
    // first.
    if (FArrowCurveAdjuster)
        FArrowCurveAdjuster->SetComPopupMenu(AMenu);
}

void TZorvPageWorker::SetPageContentPopupMenu(QMenu *AMenu)
{
    FPageContentPopupMenu = AMenu;
    if (FArrowCurveAdjuster)
        FArrowCurveAdjuster->SetPagePopupMenu(AMenu);
}
