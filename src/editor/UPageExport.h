// What a page shot includes, and who renders it: the export side of the
// program provides the renderer; until it installs one the canvas's own is used.
#pragma once

#include <QImage>

class TZorvPageWorker;

/** The options of a page shot. */
struct TExportOptions
{
    double Scale = 1;
    bool IsTransparentBackground = true;
    bool IsIncludeBorderLine = true;
    bool IsIncludeOverBoundsComs = false;
    bool IsIncludeDeviceShell = false;
    bool IsIncludeCommentComs = true;
    bool IsIncludeOverBoundsCommentComs = false;
};

/** Renders the page worker's current page into a new picture with the options; null on failure. */
class IPageSnapshotExporter
{
public:
    virtual ~IPageSnapshotExporter() = default;
    virtual QImage SnapBitmapForExport(TZorvPageWorker &AWorker, const TExportOptions &AOptions) = 0;
};

/**
 * The canvas's own renderer: the page content (with the device frame when
 * asked), scaled, on the page's background unless transparent, without the
 * comment components when asked. It draws no border line and leaves out
 * nothing beyond the page's bounds: those options are the export side's.
 */
class TCanvasSnapshotExporter : public IPageSnapshotExporter
{
public:
    QImage SnapBitmapForExport(TZorvPageWorker &AWorker, const TExportOptions &AOptions) override;
};

/** The renderer in use. */
IPageSnapshotExporter &PageSnapshotExporter();
/** Installs a renderer (not owned); null puts the canvas's own back. Returns the previous one (null for the canvas's own). */
IPageSnapshotExporter *SetPageSnapshotExporter(IPageSnapshotExporter *AExporter);
