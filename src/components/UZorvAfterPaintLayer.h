#pragma once

#include <QGraphicsObject>
#include <QRectF>

#include <QList>
#include <QPointer>

class QGraphicsScene;
class TZorvComponent;

/**
 * An editor part that draws marks of its own in the scene's one overlay (the
 * selection frame's grips and size label): painted after every component's
 * decorations, in scene coordinates, only where they meet the exposed area.
 */
class IZorvOverlayPainter
{
public:
    virtual ~IZorvOverlayPainter() = default;
    /** Where the marks lie now, in scene coordinates (empty: nothing to draw). */
    virtual QRectF OverlaySceneRect() const = 0;
    virtual void PaintOverlay(QPainter &APainter) = 0;
};

/**
 * The one item per scene, above everything else, in which every component
 * draws what must lie above its children (TZorvComponent::AfterPaint): a
 * graphics item paints its children after itself, so a group's selection
 * frame or a flag drawn in its own paint would be covered by them.
 *
 * The item is never hit: it has no shape and takes no mouse buttons. Its
 * bounds grow with the components touched and with what the scene's owner (the
 * page worker) asks it to cover (the scene rectangle with a margin); the owner
 * installs it once and may call SyncBounds after building a page.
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
    /** Adds (once) or removes a painter of marks above the components. */
    void AddOverlayPainter(IZorvOverlayPainter *APainter);
    void RemoveOverlayPainter(IZorvOverlayPainter *APainter);
    /** Repaints a scene rectangle of the overlay, growing the layer to cover it. */
    void TouchRect(const QRectF &ASceneRect);
    /** Bounds := every component of the scene. */
    void SyncBounds();
    /** Makes the layer cover a scene rectangle too, without repainting it. */
    void Cover(const QRectF &ARect);
    /** A component drawn above the whole page (a popup opened for editing): only its own
     *  marks and those of what it holds are drawn, the page's lie under it. Nil (from the
     *  component that set it, AOwner) draws every component's marks again. */
    void SetCover(TZorvComponent *ACom, const TZorvComponent *AOwner);

    QRectF boundingRect() const override { return FBounds; }
    QPainterPath shape() const override { return QPainterPath(); }
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *AWidget) override;

private:
    TZorvAfterPaintLayer();

    QRectF FBounds;
    QList<IZorvOverlayPainter *> FOverlayPainters;
    QPointer<TZorvComponent> FCover;
};
