// The arithmetic of keyboard nudging, text-size steps and auto-scrolling on
// the canvas; the page worker applies and records what these answer.
#pragma once

#include "foundation/UZorvEnums.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// A nudge of the frame's X (Y) by Delta, kept inside [Min, Max] (Min first).
double NudgeFramePos(double Pos, double Delta, double Min, double Max);

// The next text size of one step up or down: sizes stay within 8 .. 72.
int NextTextSize(int Size, bool Increase);

struct TAutoScrollDirections
{
    bool Hori = false;
    bool Vert = false;
    bool IsForward = false;
    bool Any() const { return Hori || Vert; }
};

// Whether dragging the frame near the view's edge scrolls. Frame: the
// selection frame in the page worker; WorkerSize: the page worker's size; Q:
// the mouse in the work scroll area; Client: the area's client size. Only blank
// and web pages scroll, and only blank pages sideways.
TAutoScrollDirections CalcAutoScrollDirections(bool IsBlank, bool IsWeb, bool IsGroupInEdit, const QRectF& Frame,
                                               QSizeF WorkerSize, QPointF Q, QSizeF Client);

// One tick: the frame's new position and the view's scroll, or false when the
// frame is at 0 or at 6000 and the tick does nothing.
bool AutoScrollTick(const TAutoScrollDirections& D, QRectF& Frame, QPointF& ScrollBy);
