// The selection frame's double click, keys, hover of the repeater gap handle,
// link flags and the bounds typed in the inspector.

#include "editor/UZorvSelectFrame.h"

#include "components/UZorvGroup.h"
#include "components/UZorvRepeater.h"
#include "editor/UCanvasEditing.h"
#include "editor/URepeaterCellEdit.h"
#include "editor/UZorvPageWorker.h"

#include <QKeyEvent>

// Acts only outside preview and with exactly one selected component; with several selected there
// is no single target, so the double click does nothing.
void TZorvSelectFrame::DoSelFrameDblClick()
{
    TZorvGroup *G = Group();
    if (!G || FPageWorker->GetIsPreview() || G->SelItems().size() != 1)
        return;
    TZorvComponent *C = G->SelItems().first();
    // FMousePos is in frame coordinates, so it goes through the scene into the component's own.
    // The component's handler and the page worker's then get the same point, in that order.
    const QPointF P = C->mapFromScene(mapToScene(FMousePos));
    C->DoDoubleClickAfterSelected(float(P.x()), float(P.y()));
    DoComDoubleClicked(*FPageWorker, C, P);
}

void TZorvSelectFrame::KeyDown(int AKey, QChar AKeyChar, TShiftState AShift)
{
    Q_UNUSED(AKeyChar);
    // Runs before the preview check, so the edge grips cool down in preview too. Corner flags
    // stay, as corners can still resize proportionally.
    if (AShift.testFlag(ssShift) && (FHot_L || FHot_R || FHot_T || FHot_B))
    {
        // Shift turns a resize proportional: the edge grips take no part.
        FHot_L = FHot_R = FHot_T = FHot_B = false;
        SetHoverCursor(Qt::ArrowCursor);
        Repaint();
    }
    if (!FPageWorker || FPageWorker->GetIsPreview())
        return;
    if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter)
        ExecuteReturnKey(*FPageWorker);
    else if (AKey == Qt::Key_F2)
        ExecuteF2Key(*FPageWorker);
}

void TZorvSelectFrame::keyPressEvent(QKeyEvent *AEvent)
{
    TShiftState S;
    if (AEvent->modifiers() & Qt::ShiftModifier)
        S |= ssShift;
    if (AEvent->modifiers() & Qt::AltModifier)
        S |= ssAlt;
    if (AEvent->modifiers() & Qt::ControlModifier)
        S |= ssCtrl;
    const int Key = AEvent->key();
    // Keys without text, such as F2, give an empty string, on which at(0) would be out of range; a
    // null QChar stands in.
    KeyDown(Key, AEvent->text().isEmpty() ? QChar() : AEvent->text().at(0), S);
    // Any other key is left ignored so that Qt can pass it on, even though KeyDown has seen it for
    // its Shift handling.
    AEvent->setAccepted(Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_F2);
}

void TZorvSelectFrame::MouseLeave()
{
    FHot_L = FHot_R = FHot_T = FHot_B = false;
    FHot_LT = FHot_RT = FHot_LB = FHot_RB = false;
    // The remembered corner states are cleared with the current ones, so no later comparison sees
    // a corner from before the pointer left.
    FHot_LT_Old = FHot_RT_Old = FHot_LB_Old = FHot_RB_Old = false;
    SetHoverCursor(Qt::ArrowCursor);
    Repaint();
}

void TZorvSelectFrame::SetHoverCursor(Qt::CursorShape AShape)
{
    FHoverCursor = AShape;
    // The view shows the cursor of whatever is under the pointer; the frame
    // does not take hover events itself, so the view's viewport carries it.
    if (FPageWorker && FPageWorker->viewport())
    {
        // The arrow is the resting state: unsetting lets the viewport inherit its cursor again
        // instead of pinning an arrow on it.
        if (AShape == Qt::ArrowCursor)
            FPageWorker->viewport()->unsetCursor();
        else
            FPageWorker->viewport()->setCursor(AShape);
    }
}

bool TZorvSelectFrame::IsSizeHotContainPoint(QPointF AScenePos) const
{
    // A hidden frame keeps its size and position, so its grip squares could still match a point.
    if (!isVisible())
        return false;
    const QPointF P = mapFromScene(AScenePos);
    for (int I = 0; I < GripCount; ++I)
        if (GripHitRect(TGrip(I)).contains(P))
            return true;
    return false;
}

// ---- repeater gaps ----------------------------------------------------------

void TZorvSelectFrame::UpdateGapHot(QPointF APoint)
{
    // Stays the gaper's last mode when no strip below matches or the single selected item is not a
    // repeater.
    FGaper->UpdateRect(gmNone, 0);
    TZorvGroup *G = Group();
    auto *R = G ? qobject_cast<TZorvRepeater *>(G->GetSelOneItem()) : nullptr;
    if (!R)
    {
        SetHoverCursor(Qt::ArrowCursor);
        return;
    }
    FGaper->Init(R->HoriGap(), R->VertGap());
    const double W = FSize.width(), H = FSize.height();
    bool Column = false, Row = false;
    // The odd entries are where a column (row) starts after a gap: the gap ends there.
    const QList<float> &HV = R->HoriGridValues();
    // Each handle is a strip 3 units either side of the gap's end, over the full height: an entry
    // of 120 catches x from 117 to 123. The first match ends the loop, and a list shorter than two
    // entries has no gap to catch.
    for (qsizetype I = 1; I < HV.size() && !Column; I += 2)
        if (QRectF(QPointF(HV[I] - 3, 0), QPointF(HV[I] + 3, H)).contains(APoint))
        {
            FGaper->UpdateRect(gmHori, HV[I]);
            Column = true;
        }
    const QList<float> &VV = R->VertGridValues();
    for (qsizetype I = 1; I < VV.size() && !Row; I += 2)
        if (QRectF(QPointF(0, VV[I] - 3), QPointF(W, VV[I] + 3)).contains(APoint))
        {
            FGaper->UpdateRect(gmVert, VV[I]);
            Row = true;
        }
    // Where a column strip and a row strip cross, both match; the row wins the cursor, and its
    // gmVert update is also the later one.
    SetHoverCursor(Row ? Qt::SizeVerCursor : Column ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

// Applies new gaps to the single selected repeater, leaving its child width and height as they
// are. The edit check comes before recording, so a refused change leaves no undo step.
void TZorvSelectFrame::DoGapChange(TComSizeModes AMode, double AHoriGap, double AVertGap)
{
    TZorvGroup *G = Group();
    auto *R = G ? qobject_cast<TZorvRepeater *>(G->GetSelOneItem()) : nullptr;
    if (!R || !FPageWorker->CheckCanEdit("changing a repeater's gap"))
        return;
    // One undo step, like a repeat of a cell's layout.
    RecordRepeaterLayoutChange(*FPageWorker, R, [&] {
        R->ResetLayout(AMode, R->ChidWidth(), R->ChildHeight(), float(AHoriGap), float(AVertGap));
    });
    // The new layout may change the repeater's bounds, so the frame is fitted to the selection
    // again.
    Refresh();
}

// ---- bounds from the inspector ------------------------------------------------------

void TZorvSelectFrame::ChangeSelComBound(const QString &APropName, int AValue)
{
    TZorvGroup *G = Group();
    if (!G || G->SelItems().isEmpty())
        return;
    const QList<TZorvComponent *> Sel = G->SelItems();
    if (APropName == QLatin1String("X") || APropName == QLatin1String("Y"))
    {
        const bool IsX = APropName == QLatin1String("X");
        // The typed value is the frame's new edge, and each component shifts by the same
        // difference, keeping their spacing. With the frame at 40 and 55 typed, D is 15, so
        // components at 40 and 100 go to 55 and 115.
        const double D = AValue - (IsX ? pos().x() : pos().y());
        for (TZorvComponent *C : Sel)
            C->setPos(C->pos() + (IsX ? QPointF(D, 0) : QPointF(0, D)));
        setPos(IsX ? QPointF(AValue, pos().y()) : QPointF(pos().x(), AValue));
    }
    else if ((APropName == QLatin1String("Width") && AValue >= 1) ||
             (APropName == QLatin1String("Height") && AValue > 0))
    {
        // Zero and negative sizes never get here. The frame is resized first because the layout
        // step below places the components by their recorded ratios within the frame's new bounds.
        if (APropName == QLatin1String("Width"))
            SetControlSize(QPointF(AValue, FSize.height()));
        else
            SetControlSize(QPointF(FSize.width(), AValue));
        LayOutSelectionInFrame();
    }
    else
        return;
    Repaint();
    G->update();
}
