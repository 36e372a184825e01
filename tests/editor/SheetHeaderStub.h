/*
 * Serves two constructor values, the platform and the content size, through the copy helper's
 * interface. Page and project IDs are fixed strings, and the calls that would change an active
 * group do nothing.
 */
#pragma once

// A page worker that answers only what a sheet's header reads (platform, page,
// project and sizes), for tests that pack or copy components without a canvas.

#include <document/UZorvPageWorkerCopyHelper.h>

class TSheetHeaderStub : public ICopyHelperPageWorker
{
public:
    TSheetHeaderStub(TZorvPlatform APlatform, QSizeF ASize) : FPlatform(APlatform), FSize(ASize) {}

    TZorvPlatform ProjectPlatform() const override { return FPlatform; }
    QString CurrentPageID() const override { return "PAGE"; }
    QString CurrentProjectID() const override { return "PROJECT"; }
    QSizeF ContentSize() const override { return FSize; }
    // The visible, viewport and available areas are one rectangle at the origin, so code that
    // compares them sees no scrolling.
    QRectF VisibleContentRect() const override { return {QPointF(), FSize}; }
    QRectF ViewportRect() const override { return {QPointF(), FSize}; }
    QRectF GetComsAvailablePositionArea() const override { return {QPointF(), FSize}; }
    // Returns the wanted position unchanged: nothing is clamped to FSize.
    QPointF VerifyComPos(float x, float y, float, float) const override { return {x, y}; }
    void ClearInvalidInteractiveTarget(const QList<QObject *> &) override {}
    bool IsPasteComAtSamePlace() const override { return false; }
    void ActiveGroupSelNone() override {}
    int ActiveGroupChildCount() const override { return 0; }
    void SetActiveGroupStopZOrderChangedNotify(bool) override {}
    // Creates no components, so a paste through this stub yields an empty list.
    QList<QObject *> ActiveGroupCreateComItemsByXMLStr(const QString &) override { return {}; }
    void ActiveGroupNotificationComsAdd(const QList<QObject *> &) override {}
    void ActiveGroupAddComToSelItems(QObject *) override {}
    void ActiveGroupSelCurrentItems() override {}

private:
    TZorvPlatform FPlatform;
    QSizeF FSize;
};
