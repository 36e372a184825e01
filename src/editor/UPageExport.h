// What a page shot includes, and who renders it: the export side of the
// program provides the renderer; until it installs one the canvas's own is used.
#pragma once

#include <foundation/UZorvEnums.h>

#include <QImage>
#include <QMarginsF>
#include <QString>

class TZorvPageWorker;

enum TZorvImageUseType { UsOther, UsHtml, UsPng, UsPreview };

/** The options of a page shot. */
struct TExportOptions
{
    /** A JPEG has no alpha: choosing it switches the transparent background off. */
    TBitmapType BitmapType() const { return FBitmapType; }
    void SetBitmapType(TBitmapType AValue)
    {
        FBitmapType = AValue;
        if (AValue == BtJPG)
            FIsTransparentBackground = false;
    }
    bool IsTransparentBackground() const { return FBitmapType != BtJPG && FIsTransparentBackground; }
    /** Ignored while the type is JPEG. */
    void SetIsTransparentBackground(bool AValue)
    {
        if (FBitmapType != BtJPG)
            FIsTransparentBackground = AValue;
    }

    TZorvImageUseType UseType = UsOther;
    double Scale = 1;
    bool IsIncludeDeviceShell = false;
    bool IsIncludeBorderLine = true;
    bool IsIncludeOverBoundsComs = false;
    bool IsIncludeOverBoundsCommentComs = false;
    bool IsIncludeCommentComs = true;
    /** Drawn at the lower left of the picture; empty draws nothing. */
    QString Watermark;
    /** Added around the area the components cover (left, top, right, bottom). */
    QMarginsF Margin;
    /** Only the area the components cover (blank and web pages). */
    bool IsExportValidRect = true;
    TShellOS ShellOS = SoAndroid;
    TShellDrawMode ShellDrawMode = SmWireframe;

private:
    TBitmapType FBitmapType = BtPNG;
    bool FIsTransparentBackground = true;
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
