// A master instance on the canvas: its pink frames and its children's hand-over.

#include "UZorvMaster.h"

#include <QPainter>

namespace {
constexpr quint32 MasterFrame = 0xFFFF33CC;
} // namespace

quint32 TZorvMaster::FrameColor() const
{
    return StateFrameColor(MasterFrame);
}

void TZorvMaster::doAfterNewComCreated()
{
    TZorvCreateChildableGroup::doAfterNewComCreated();
    DoSetIsShow(IsShow());
    // Without a group worker the hand-over is skipped; IsShow has been applied by then either way.
    if (IGroupWorker *w = GroupWorker())
        w->CacheAllMasterChildItems(Items());
}

void TZorvMaster::DrawHoverFrame(QPainter &ACanvas)
{
    DrawFrameRect(ACanvas, FrameColor(), Qt::DashLine);
}

void TZorvMaster::DrawSelectedFrame(QPainter &ACanvas)
{
    ACanvas.save();
    ACanvas.setOpacity(0.1);
    // The fill keeps MasterFrame in every state, while the outline follows FrameColor(). The
    // restore comes before the outline, which would otherwise start with the 0.1 opacity still
    // set.
    ACanvas.fillRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), QColor::fromRgba(MasterFrame));
    ACanvas.restore();
    DrawFrameRect(ACanvas, FrameColor(), Qt::SolidLine);
}
