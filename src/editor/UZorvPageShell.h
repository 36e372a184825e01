#pragma once

#include "UZorvShellFrame.h"

#include <QObject>
#include <QPointer>

class TZorvPageWorker;

/**
 * Puts a device shell frame around the page of a page worker and keeps it
 * there. After every page load the frame takes the page, the worker's preview
 * flag, the project's orientation, the zoom and the grid options; it is sized
 * to the page plus its shell, and the page sits in it at the shell's insets
 * (whole pixels, where the frame fills the page's rectangle). A later change
 * of the shell (its 1 ms picture step) or of the page's size places it again.
 *
 * The worker's events are single listeners: the shell chains whatever
 * OnAfterPageLoad, OnContentSizeChanged and OnZoomChange hold when it is made
 * (those run first), so make it after the main window assigned its own.
 *
 * What lies beyond the page's edge goes under the shell (TZorvShellCover, among
 * the page's items), as on a device.
 *
 * A child of the worker. It owns the frame and the cover; destroyed first, it puts the page
 * back at the scene's origin.
 */
class TZorvPageShell : public QObject
{
    Q_OBJECT
public:
    explicit TZorvPageShell(TZorvPageWorker *AWorker, IShellPictureSource *APictures = nullptr);
    ~TZorvPageShell() override;

    TZorvShellFrame *Frame() const { return FFrame.data(); }
    /** The shell again over the page's components, outside the page. */
    TZorvShellCover *Cover() const { return FCover; }

    /** Shows the shell of the page the worker holds now (what a page load does). */
    void PageLoaded();
    /** Sizes the frame to the worker's page and places the page in it. */
    void PlacePage();

private:
    QPointer<TZorvPageWorker> FWorker;
    QPointer<TZorvShellFrame> FFrame;
    TZorvShellCover *FCover = nullptr;
    TZorvShellGrid *FGrid = nullptr;
};
