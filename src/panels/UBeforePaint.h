// Work a panel defers to the end of a burst of changes, done before the window
// paints what the burst changed.
#pragma once

#include <functional>

class QObject;

/**
 * Runs @p AStep once the current event has been handled, ahead of the events
 * already waiting (the window's repaint among them): the rows it lays out and
 * fills are painted with the canvas's change in one pass, not in a second one.
 * Nothing runs when @p AOwner is gone by then.
 */
void PostBeforePaint(QObject *AOwner, std::function<void()> AStep);
