#pragma once

#include <QGraphicsObject>
#include <QRectF>

class QGraphicsScene;
class TZorvComponent;

/**
 * The one item per scene, above everything else, in which every component
 * draws what must lie above its children (TZorvComponent::AfterPaint): a
 * graphics item paints its children after itself, so a group's selection
 * frame or a flag drawn in its own paint would be covered by them.
 *
 * The item is never hit: it has no shape and takes no mouse buttons. Its
 * bounds follow the components of the scene; the scene's owner (the page
 * worker) installs it once and may call SyncBounds after building a page.
 */
class TZorvAfterPaintLayer : public QGraphicsObject
{
    Q_OBJECT
public:
    /** The z-value that keeps the layer above every component. */
    static constexpr double TopZValue = 1.0e9;

    /** The scene's layer, created and added on first use. */
    static TZorvAfterPaintLayer *Install(QGraphicsScene *AScene);
    /** The scene's layer; nil when none was installed. */
    static TZorvAfterPaintLayer *Find(const QGraphicsScene *AScene);

    ~TZorvAfterPaintLayer() override;

    /** Makes sure the layer covers the component and repaints its decorations. */
    void Touch(TZorvComponent *ACom);
    /** Bounds := every component of the scene. */
    void SyncBounds();

    QRectF boundingRect() const override { return FBounds; }
    QPainterPath shape() const override { return QPainterPath(); }
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *AWidget) override;

private:
    TZorvAfterPaintLayer();
    void GrowTo(const QRectF &ARect);

    QRectF FBounds;
};
