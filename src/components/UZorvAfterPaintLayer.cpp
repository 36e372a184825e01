#include "UZorvAfterPaintLayer.h"

#include "UZorvComBase.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>

namespace {

const char *const kLayerProperty = "zvAfterPaintLayer";

// Every repaint asks for its scene's layer, and the scene's property is found
// by name: the layer found last is kept with its scene while both live.
thread_local QPointer<QGraphicsScene> GLastScene;
thread_local QPointer<TZorvAfterPaintLayer> GLastLayer;

TZorvComponent *AsComponent(QGraphicsItem *AItem)
{
    QGraphicsObject *obj = AItem ? AItem->toGraphicsObject() : nullptr;
    return obj ? qobject_cast<TZorvComponent *>(obj) : nullptr;
}

} // namespace

TZorvAfterPaintLayer::TZorvAfterPaintLayer()
{
    setZValue(TopZValue);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, true);
}

TZorvAfterPaintLayer::~TZorvAfterPaintLayer()
{
    if (GLastLayer == this)
        GLastLayer = nullptr;
    if (QGraphicsScene *s = scene())
        s->setProperty(kLayerProperty, QVariant());
}

TZorvAfterPaintLayer *TZorvAfterPaintLayer::Find(const QGraphicsScene *AScene)
{
    if (!AScene)
        return nullptr;
    if (GLastLayer && GLastScene == AScene)
        return GLastLayer;
    auto *layer = static_cast<TZorvAfterPaintLayer *>(AScene->property(kLayerProperty).value<void *>());
    if (layer) {
        GLastScene = const_cast<QGraphicsScene *>(AScene);
        GLastLayer = layer;
    }
    return layer;
}

TZorvAfterPaintLayer *TZorvAfterPaintLayer::Install(QGraphicsScene *AScene)
{
    if (!AScene)
        return nullptr;
    if (TZorvAfterPaintLayer *layer = Find(AScene))
        return layer;
    auto *layer = new TZorvAfterPaintLayer();
    AScene->addItem(layer);
    AScene->setProperty(kLayerProperty, QVariant::fromValue<void *>(layer));
    // No listener on the scene's changed(): with one connected, Qt repaints every dirty item's
    // whole box instead of the part asked for, and this layer's box is the whole page, so each
    // step of a drag would repaint the page. The layer grows as components are touched, and its
    // owner has it cover what a view can show.
    layer->SyncBounds();
    return layer;
}

void TZorvAfterPaintLayer::Cover(const QRectF &ARect)
{
    if (ARect.isEmpty() || FBounds.contains(ARect))
        return;
    prepareGeometryChange();
    FBounds = FBounds.isNull() ? ARect : FBounds.united(ARect);
}

void TZorvAfterPaintLayer::Touch(TZorvComponent *ACom)
{
    if (!ACom)
        return;
    const QRectF r = ACom->MarksSceneRect();
    Cover(r);
    update(r);
}

void TZorvAfterPaintLayer::AddOverlayPainter(IZorvOverlayPainter *APainter)
{
    if (APainter && !FOverlayPainters.contains(APainter))
        FOverlayPainters.append(APainter);
}

void TZorvAfterPaintLayer::RemoveOverlayPainter(IZorvOverlayPainter *APainter)
{
    FOverlayPainters.removeAll(APainter);
}

void TZorvAfterPaintLayer::TouchRect(const QRectF &ASceneRect)
{
    if (ASceneRect.isEmpty())
        return;
    Cover(ASceneRect);
    update(ASceneRect);
}

void TZorvAfterPaintLayer::SetCover(TZorvComponent *ACom, const TZorvComponent *AOwner)
{
    if (!ACom && FCover != AOwner)
        return;
    if (FCover == ACom)
        return;
    FCover = ACom;
    // Marks appear or go all over the page and beside it.
    update();
}

void TZorvAfterPaintLayer::SyncBounds()
{
    QGraphicsScene *s = scene();
    if (!s)
        return;
    QRectF all;
    for (QGraphicsItem *item : s->items()) {
        if (TZorvComponent *com = AsComponent(item))
            all = all.isNull() ? com->MarksSceneRect() : all.united(com->MarksSceneRect());
    }
    Cover(all);
}

void TZorvAfterPaintLayer::paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *)
{
    QGraphicsScene *s = scene();
    if (!s)
        return;
    // Only what lies in the exposed rectangle, bottom component first. (The
    // scene's index is not asked for a rectangle here: while the scene paints,
    // such a query can miss items whose index entry is still pending.)
    const QRectF exposed = AOption ? AOption->exposedRect : FBounds;
    const QList<QGraphicsItem *> items = s->items(Qt::AscendingOrder);
    const TZorvComponent *cover = FCover.data();
    for (QGraphicsItem *item : items) {
        TZorvComponent *com = AsComponent(item);
        if (!com || !com->isVisible() || !com->MarksSceneRect().intersects(exposed))
            continue;
        if (cover && com != cover && !cover->isAncestorOf(com))
            continue;
        APainter->save();
        APainter->setWorldTransform(com->sceneTransform(), true);
        APainter->setOpacity(com->effectiveOpacity());
        com->AfterPaint(*APainter);
        APainter->restore();
    }
    for (IZorvOverlayPainter *p : FOverlayPainters) {
        if (!p->OverlaySceneRect().intersects(exposed))
            continue;
        APainter->save();
        p->PaintOverlay(*APainter);
        APainter->restore();
    }
}
