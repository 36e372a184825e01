#include "editor/UZorvTopLayer.h"

#include "components/UZorvComFactory.h"
#include "components/UZorvGroup.h"
#include "editor/UZorvPageWorker.h"
#include "editor/UZorvSelectFrame.h"
#include "foundation/UZorvaneOptions.h"

#include <QPainter>

namespace
{
const QColor kTopSelColor = QColor::fromRgba(0xFF41C7D6);
}

TZorvTopLayer::TZorvTopLayer(TZorvPageWorker *AWorker, QGraphicsItem *AParent)
    : QGraphicsObject(AParent), FPageWorker(AWorker)
{
    setZValue(2e6);  // above the selection frame
    setVisible(false);
}

QRectF TZorvTopLayer::boundingRect() const
{
    // A marquee may start beside the page: the layer reaches as far around it as a view can show,
    // so that the parts of the marquee repainted there are not cut off at the page's edge.
    return parentItem() ? ZvReachAroundPage(parentItem()->boundingRect()) : QRectF();
}

void TZorvTopLayer::MouseDown(TMouseButton AButton, TShiftState AShift, QPointF APos)
{
    Q_UNUSED(AButton);
    FMousePt = APos;
    const bool Plain = AShift == TShiftState(ssLeft) || AShift == (TShiftState(ssLeft) | ssAlt);
    if (!Plain || FPageWorker->GetIsPreview())
        return;
    if (TZorvGroup *G = FPageWorker->ActiveGroup())
        G->SelNone(true);
    FSelAnchorPoint = APos;
    FSelRect = QRectF(APos, APos);
    FIsSelecting = true;
    setVisible(true);
    update();
}

void TZorvTopLayer::MouseMove(TShiftState AShift, QPointF APos)
{
    if (FIsSelecting && AShift.testFlag(ssLeft))
        UpdateSelRect(AShift.testFlag(ssAlt), APos);
    FMousePt = APos;
}

QRectF TZorvTopLayer::GetSelContentRect() const
{
    TZorvGroup *G = FPageWorker->ActiveGroup();
    return G ? mapRectToItem(G, FSelRect) : FSelRect;
}

bool TZorvTopLayer::IsComInSelScope(TZorvComponent *ACom, const QRectF &AContentRect, bool IsAltDown) const
{
    if (ACom->Locked() || TZorvFactory::IsInvisualInteractiveCom(ACom->TypeID()))
        return false;
    const bool ByIntersection = GetAppOption()->Worker()->IsSelectComIntersect != IsAltDown;
    if (ByIntersection)
        return ACom->IntersectsWith(AContentRect);
    return AContentRect.contains(QRectF(ACom->X(), ACom->Y(), ACom->Width(), ACom->Height()));
}

void TZorvTopLayer::RepaintSelRectChange(const QRectF &AOld, const QRectF &ANew)
{
    // Inside both marquees nothing changes (the same tint over the same page), so only the
    // band between the outer and the inner box is repainted: a marquee over a full page
    // would otherwise repaint every component under it at each mouse move.
    const double S = FPageWorker->transform().m11() * sceneTransform().m11();
    const double M = 2 / (S > 0 ? S : 1);
    const QRectF Outer = AOld.united(ANew).adjusted(-M, -M, M, M);
    const QRectF Inner = AOld.intersected(ANew).adjusted(M, M, -M, -M);
    if (!Inner.isValid())
    {
        update(Outer);
        return;
    }
    update(QRectF(QPointF(Outer.left(), Outer.top()), QPointF(Outer.right(), Inner.top())));
    update(QRectF(QPointF(Outer.left(), Inner.bottom()), QPointF(Outer.right(), Outer.bottom())));
    update(QRectF(QPointF(Outer.left(), Inner.top()), QPointF(Inner.left(), Inner.bottom())));
    update(QRectF(QPointF(Inner.right(), Inner.top()), QPointF(Outer.right(), Inner.bottom())));
}

void TZorvTopLayer::UpdateSelRect(bool IsAltDown, QPointF APos)
{
    const QRectF Old = FSelRect;
    FSelRect = QRectF(FSelAnchorPoint, APos).normalized();
    const QRectF Content = GetSelContentRect();
    if (TZorvGroup *G = FPageWorker->ActiveGroup())
        for (TZorvComponent *C : G->Items())
        {
            const bool In = IsComInSelScope(C, Content, IsAltDown);
            if (C->IsInMultiSelectScope() != In)
            {
                C->SetIsInMultiSelectScope(In);
                C->update();
            }
        }
    RepaintSelRectChange(Old, FSelRect);
}

void TZorvTopLayer::MouseUp(TMouseButton AButton, TShiftState AShift, QPointF APos)
{
    Q_UNUSED(AButton);
    FMousePt = APos;
    if (FIsSelecting)
    {
        FIsSelecting = false;
        FSelRect = QRectF(FSelAnchorPoint, APos).normalized();
        if (TZorvGroup *G = FPageWorker->ActiveGroup())
        {
            const QRectF Content = GetSelContentRect();
            const QList<TZorvComponent *> Old = G->SelItems();
            for (TZorvComponent *C : Old)
                G->RemoveComToSelItems(C);
            for (TZorvComponent *C : G->Items())
            {
                C->SetIsInMultiSelectScope(false);
                C->SetIsSelected(false);
                if (IsComInSelScope(C, Content, AShift.testFlag(ssAlt)) && !G->SelItems().contains(C))
                    G->AddComToSelItems(C);
                C->update();
            }
            G->SelCurrentItems();
        }
        update();
    }
    setVisible(false);
}

void TZorvTopLayer::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!FIsSelecting)
        return;
    const double S = APainter->worldTransform().m11() > 0 ? APainter->worldTransform().m11() : 1;
    // Half a pixel in, so the one-pixel outline falls on pixel centres.
    const QRectF R = FSelRect.adjusted(0.5 / S, 0.5 / S, -0.5 / S, -0.5 / S);
    QColor Fill = kTopSelColor;
    Fill.setAlphaF(0.1);
    APainter->fillRect(R, Fill);
    APainter->setPen(QPen(kTopSelColor, 1 / S));
    APainter->setBrush(Qt::NoBrush);
    APainter->drawRect(R);
}

void TZorvCanvasBackground::TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos)
{
    TZorvInputDispatcher *D = TZorvInputDispatcher::Find(FPageWorker->Scene());
    if (!D)
        return;
    if (FFrame->PointInObjectLocal(FFrame->mapFromScene(AScenePos)) && FFrame->HitAvailable(AShift))
    {
        D->HandPress(FFrame, AButton, AShift, AScenePos);
        return;
    }
    // While a group is edited the rest of the page is its surroundings: a double click there
    // leaves it, as one beside the page does (the edit is otherwise only left by a page switch).
    if (AShift.testFlag(ssDouble) && AButton == mbLeft && !FPageWorker->GetIsPreview() &&
        FPageWorker->ActiveGroupIsInEdit()) {
        FPageWorker->EndEditGroup(FPageWorker->ActiveGroup(), true);
        return;
    }
    if (TZorvGroup *G = FPageWorker->ActiveGroup())
        G->SelNone(true);
    if (FPageWorker->GetIsPreview())
        return;
    D->HandPress(FLayer, AButton, AShift, AScenePos);
}
