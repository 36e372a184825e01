// The three light layers the preview lays over the played page: the comment
// components carried above it, the remark bubble and the text-selection band.
#pragma once

#include <editor/UZorvPageWorker.h>

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class TZorvComponent;
class TZorvGroup;
class TZorvPageWorker;

/**
 * Carries the page's comment components while the page plays: they are lifted
 * above every other component of the page (a layer of the scene), take no
 * mouse, and show or hide as a whole. Detached, each gets its stacking and its
 * mouse back, inside its own page, so the editor frees or saves it there.
 */
class TPreviewCommontLayer
{
public:
    TPreviewCommontLayer() = default;
    ~TPreviewCommontLayer();
    /** Lifts ACom above the page and takes its mouse. */
    void AppendCom(TZorvComponent *ACom);
    /** Empties the list, then takes every top-level comment component of the worker's page, shown. */
    void AppendCom(TZorvPageWorker *APageWorker);
    /** Gives ACom back its stacking and mouse (AGroup is its group; it never left it). */
    void RemoveCom(TZorvComponent *ACom, TZorvGroup *AGroup);
    /** Every carried component back, then the list emptied. */
    void RemoveCom(TZorvPageWorker *APageWorker);
    void Refresh();
    void RepaintChild();
    void ShowLayer();
    void HideLayer();
    bool IsVisible() const { return FVisible; }
    QList<TZorvComponent *> ComList() const;
    double ScaleValue() const { return FScaleValue; }
    void SetScaleValue(double AValue) { FScaleValue = AValue; }
    /** How far the carried components are moved up and left, in page units (the clip area's
     *  scroll while they roll with the page); given back to each as it is detached. */
    QPointF ScrollOffset() const { return FScrollOffset; }
    void SetScrollOffset(const QPointF &AValue);

    /** The z-value above which the carried components lie. */
    static constexpr double LayerZ = 1.0e6;

private:
    struct TCarried
    {
        QPointer<TZorvComponent> Com;
        double Z = 0;
        bool HitTest = true;
    };
    void ApplyVisible(TZorvComponent *ACom) const;
    QList<TCarried> FComList;
    double FScaleValue = 1;
    QPointF FScrollOffset;
    bool FVisible = true;
};

/** The yellow note with a component's remark, next to the pointer; takes no mouse. */
class TRemarkLayer : public QWidget
{
    Q_OBJECT
public:
    explicit TRemarkLayer(QWidget *AParent);
    /** Shows AText at (AX, AY) of the parent, to the left of or above the point near the parent's edges. */
    void ShowLayer(const QString &AText, float AY, float AX);
    void HideLayer() { hide(); }
    const QString &Text() const { return FText; }
    /** "..." when the text was cut. */
    const QString &LastRowText() const { return FLastRowText; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString FText;
    QString FLastRowText;
};

/** The dimmed sheet on which a band is dragged to copy the texts under it. */
class TSelectLayer : public QWidget
{
    Q_OBJECT
public:
    explicit TSelectLayer(QWidget *AParent);
    void SetPageWorker(TZorvPageWorker *AWorker) { FPageWorker = AWorker; }
    bool IsSelecting() const { return FIsSelecting; }
    QRectF SelRect() const { return FSelRect; }
    /** The highlighted text components, in layer coordinates. */
    const QList<QRectF> &SelComRectItems() const { return FSelComRectItems; }
    /** A band was released: its rectangle in the window's coordinates. */
    std::function<void(QObject *Sender, const QRectF &SelRect)> OnSelected;

protected:
    void mousePressEvent(QMouseEvent *E) override;
    void mouseMoveEvent(QMouseEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;
    void paintEvent(QPaintEvent *) override;

private:
    void RebuildHighlights();
    QPointer<TZorvPageWorker> FPageWorker;
    bool FIsSelecting = false;
    QPointF FSelAnchorPoint;
    QRectF FSelRect;
    QPointF FMousePt;
    QList<QRectF> FSelComRectItems;
};
