// Pictures of pages and components, painted from the live page editor.
#pragma once

#include <editor/UPageExport.h>

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>

#include <memory>

class TZorvComponent;
class TZorvGroupBase;
class TZorvPageWorker;

/** A comment component's picture and where the component lies. */
class TZorvComSnapBmpData
{
public:
    TZorvComSnapBmpData(QImage ABitmap, QPointF APoint) : Bitmap(std::move(ABitmap)), Point(APoint) {}
    QImage Bitmap;
    QPointF Point;
};

/**
 * What a page shot changed on the editor, to be put back: visibility and
 * opacity of components, their indicator flags, panel borders, the content's
 * clipping, the grid, the background colour and the preview mode. Filled by the
 * renderers; restoring twice is harmless.
 */
class TExportEditorState
{
public:
    explicit TExportEditorState(TZorvPageWorker &AWorker);
    ~TExportEditorState();
    TExportEditorState(const TExportEditorState &) = delete;
    TExportEditorState &operator=(const TExportEditorState &) = delete;

    /** Remembers the component's visibility, opacity and flags unless already remembered. */
    void Keep(TZorvComponent *ACom);
    /** Gives the device frame the shell kind and style of the shot (the page placed in it anew);
     *  Restore gives back the editor's. Nothing on platforms without a device. */
    void ApplyShell(TShellOS AShellOS, TShellDrawMode ADrawMode);
    void Restore();

private:
    struct TKept
    {
        QPointer<TZorvComponent> Com;
        bool Visible, LinkFlag, InteractiveFlag, RemarkFlag, VirtualBorder;
        qreal Opacity;
    };
    TZorvPageWorker &FWorker;
    QList<TKept> FKept;
    bool FGrid = false;
    bool FClip = false;
    bool FDrawNoShow = true;
    bool FRotateVisible = false;
    bool FPreview = false;
    quint32 FBackground = 0;
    bool FShellApplied = false;
    TShellOS FShellOS = SoAndroid;
    TShellDrawMode FShellDrawMode = SmWireframe;
    bool FRestored = false;
};

/**
 * The page as the preview shows it, while this lives: the HTML package's pictures are the
 * preview's. Nothing when not wanted or when the editor is in preview already. The editor's
 * state, every component's visibility and opacity with it, comes back after, also after a failure.
 */
class TExportPreviewScope
{
public:
    TExportPreviewScope(TZorvPageWorker &AWorker, bool AWanted);
    TExportPreviewScope(const TExportPreviewScope &) = delete;
    TExportPreviewScope &operator=(const TExportPreviewScope &) = delete;

private:
    std::unique_ptr<TExportEditorState> FState;
};

/** The renderers of page and component pictures. */
class TExportBitmapUtil
{
public:
    /** One component at the scale; null on any error. */
    static QImage SnapBitmap(TZorvComponent *AControl, double AScale);
    /** Several components at scale 1; null when their united bounds are empty. */
    static QImage SnapBitmap(const QList<TZorvComponent *> &AControls, bool AIgnoreInVisibleComs);
    /** The page picture for the cache, previews and image export. */
    static QImage SnapBitmapWithImg(TZorvPageWorker &APageWorker, const TExportOptions &AOptions);
    /** The same; AImgScale gets the scale used (lower than asked above 6000 pixels). */
    static QImage SnapBitmapWithImg(TZorvPageWorker &APageWorker, const TExportOptions &AOptions, double &AImgScale);
    /** The page picture of the screenshot operation and of the HTML export; AOffset gets
     *  where the picture's origin lies relative to the page content. ALeftOut: components not
     *  painted (those the HTML export shows from pictures of their own). */
    static QImage SnapBitmapWithExport(TZorvPageWorker &APageWorker, const TExportOptions &AOptions, QPointF &AOffset,
                                       const QList<TZorvComponent *> &ALeftOut = {});
    /** A comment component's picture and position; null for other components. */
    static std::unique_ptr<TZorvComSnapBmpData> SnapComBmpData(TZorvComponent *ACom, double AScale);
    /** The whole editor control painted into a transparent picture of that size. */
    static QImage SnapPageworkerBitmap(TZorvPageWorker &APageWorker, QSize ABitmapSize);
    /** Shows (as the option says) or hides the indicator flags of every component below the group. */
    static void ChangeAdditionalVisible(TZorvGroupBase *AGroup, bool AVisible);
    /** Value false readies the group's components for SnapBitmapWithExport (remembering in
     *  AState what it changes); true shows what the preparation hid. */
    static void PrepareGroupForExport(TZorvPageWorker &AWorker, TZorvGroupBase *AGroup, bool AValue,
                                      const TExportOptions &AOptions, TExportEditorState &AState);
};

/** The page editor's screenshots through SnapBitmapWithExport (the offset dropped). */
class TExportSnapshotExporter : public IPageSnapshotExporter
{
public:
    QImage SnapBitmapForExport(TZorvPageWorker &AWorker, const TExportOptions &AOptions) override;
};
