// A master instance on the canvas: its pink frames and its children's hand-over.

#include "UZorvMaster.h"

#include <QPainter>

namespace {
constexpr quint32 SizeLockedFrame = 0xFFFF0000;
constexpr quint32 AutoSizeFrame = 0xFF0000FF;
constexpr quint32 MasterFrame = 0xFFFF33CC;
} // namespace

quint32 TZorvMaster::FrameColor() const
{
    return SizeLocked() ? SizeLockedFrame : IsAutoSize() ? AutoSizeFrame : MasterFrame;
}

void TZorvMaster::doAfterNewComCreated()
{
    TZorvCreateChildableGroup::doAfterNewComCreated();
    DoSetIsShow(IsShow());
    if (IGroupWorker *w = GroupWorker())
        w->CacheAllMasterChildItems(Items());
}

void TZorvMaster::DrawHoverFrame(QPainter &ACanvas)
{
    ACanvas.save();
    ACanvas.setOpacity(1);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(QColor::fromRgba(FrameColor()), 1, Qt::DashLine, Qt::SquareCap, Qt::MiterJoin));
    ACanvas.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
    ACanvas.restore();
}

void TZorvMaster::DrawSelectedFrame(QPainter &ACanvas)
{
    const QRectF r = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
    ACanvas.save();
    ACanvas.setOpacity(0.1);
    ACanvas.fillRect(r, QColor::fromRgba(MasterFrame));
    ACanvas.setOpacity(1);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(QColor::fromRgba(FrameColor()), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    ACanvas.drawRect(r);
    ACanvas.restore();
}
