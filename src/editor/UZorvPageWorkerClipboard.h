#pragma once

// The canvas's side of the clipboard sheet and of the format painter: the
// page worker's own operations are in UZorvPageWorker.h; these adapters let
// the sheet copier and the painter layer talk to a page worker.

#include "UZorvLockLayers.h"

#include <document/UComSheetPacker.h>

class TZorvPageWorker;
class QWidget;

/**
 * A page worker seen by the clipboard copier: the sheet's header (platform,
 * page, project), where pasted components may go, and its active group,
 * in which they are built (stored z-orders and IDs kept, positions checked).
 */
class TPageWorkerSheetContext : public ICopyHelperPageWorker
{
public:
    explicit TPageWorkerSheetContext(TZorvPageWorker &AWorker) : FWorker(AWorker) {}

    TZorvPlatform ProjectPlatform() const override;
    QString CurrentPageID() const override;
    QString CurrentProjectID() const override;
    QSizeF ContentSize() const override;
    QRectF VisibleContentRect() const override;
    QRectF ViewportRect() const override;
    QRectF GetComsAvailablePositionArea() const override;
    QPointF VerifyComPos(float posX, float posY, float w, float h) const override;
    void ClearInvalidInteractiveTarget(const QList<QObject *> &comList) override;
    bool IsPasteComAtSamePlace() const override;

    void ActiveGroupSelNone() override;
    int ActiveGroupChildCount() const override;
    void SetActiveGroupStopZOrderChangedNotify(bool stop) override;
    QList<QObject *> ActiveGroupCreateComItemsByXMLStr(const QString &xmlStr) override;
    void ActiveGroupNotificationComsAdd(const QList<QObject *> &coms) override;
    void ActiveGroupAddComToSelItems(QObject *com) override;
    void ActiveGroupSelCurrentItems() override;

private:
    TZorvPageWorker &FWorker;
};

/**
 * The format painter's view of the canvas. The layer lies over the main
 * window; the page worker is its own scroll area, so the work area's
 * rectangle, its scroll bars and the coordinate mapping are the page
 * worker's, measured from the layer.
 */
class TPageWorkerFormatPainterHost : public IFormatPainterHost
{
public:
    TPageWorkerFormatPainterHost(TZorvPageWorker &AWorker, QWidget *ALayer) : FWorker(AWorker), FLayer(ALayer) {}

    QRectF WorkAreaRect() const override;
    QPointF LayerToContent(const QPointF &APoint) const override;
    QPointF LayerToActiveGroup(const QPointF &APoint) const override;
    float Zoom() const override;
    TZorvComponent *SelectedSource() const override;
    TZorvComponent *TopMostComAt(const QPointF &AContentPoint) const override;
    QList<TZorvComponent *> ActiveGroupItems() const override;
    void CopyComStyle(TZorvComponent *ASource, const QList<TZorvComponent *> &ATargets) override;
    QScrollBar *WorkHScrollBar() const override;
    QScrollBar *WorkVScrollBar() const override;
    void doHScrollChange(int AValue) override;
    void doVScrollChange(int AValue) override;

private:
    TZorvPageWorker &FWorker;
    QWidget *FLayer;
};

/** Every interaction target of the components (and of their children) whose
 *  component is not on the worker's page any more is removed. */
void ClearInvalidInteractiveTargets(TZorvPageWorker &AWorker, const QList<TZorvComponent *> &AComList);
