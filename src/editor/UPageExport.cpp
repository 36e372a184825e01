/*
 * Renders the page worker's scene into an image and keeps track of which exporter is in use. The
 * canvas exporter changes the live page for the shot, hiding comments and clearing the background,
 * and puts both back before it returns.
 */
#include "UPageExport.h"

#include "UZorvPageWorker.h"

#include <components/UZorvGroup.h>

#include <QGraphicsScene>
#include <QPainter>

#include <cmath>

namespace {

// Not owned: whoever installs an exporter must take it out again before destroying it. Null
// selects the built-in one.
IPageSnapshotExporter *GExporter = nullptr;

/** Hides the page's comment components for the length of a shot. */
class THiddenComments
{
public:
    THiddenComments(TZorvRootGroup *ARoot, bool AHide)
    {
        if (!ARoot || !AHide)
            return;
        for (TZorvComponent *c : ARoot->Items()) {
            if (c->IsCommentCom() && c->isVisible()) {
                c->setVisible(false);
                FHidden.append(c);
            }
        }
    }
    ~THiddenComments()
    {
        for (const QPointer<TZorvComponent> &c : FHidden)
            if (c)
                c->setVisible(true);
    }

private:
    // Holds only the components this object hid, so those hidden before stay hidden. A component
    // deleted in the meantime turns null and is skipped.
    QList<QPointer<TZorvComponent>> FHidden;
};

} // namespace

QImage TCanvasSnapshotExporter::SnapBitmapForExport(TZorvPageWorker &AWorker, const TExportOptions &AOptions)
{
    QGraphicsItem *frame = AWorker.ShellFrame();
    const QRectF source = AOptions.IsIncludeDeviceShell && frame ? frame->sceneBoundingRect()
                                                                  : AWorker.Content()->sceneBoundingRect();
    if (source.isEmpty() || AOptions.Scale <= 0)
        return QImage();
    // Rounded to whole pixels: 100.4 wide at scale 2 is 200.8 and gives 201. A side that rounds to
    // 0 yields a null image.
    const QSize size(int(std::nearbyint(source.width() * AOptions.Scale)),
                     int(std::nearbyint(source.height() * AOptions.Scale)));
    if (size.isEmpty())
        return QImage();
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(AOptions.IsTransparentBackground() ? QColor(Qt::transparent)
                                              : QColor::fromRgba(AWorker.Content()->BackgroundColor()));
    THiddenComments hidden(AWorker.RootGroup(), !AOptions.IsIncludeCommentComs);
    // The page content paints the page's background itself.
    TZorvPageWorkerContent *content = AWorker.Content();
    const quint32 background = content->BackgroundColor();
    // A colour of 0 has no alpha, so the content does not cover the transparent fill. The saved
    // colour must go back after rendering, as this is the page on the canvas.
    if (AOptions.IsTransparentBackground())
        content->SetBackgroundColor(0);
    {
        // The inner block ends the painter before the image is returned.
        QPainter p(&img);
        AWorker.Scene()->render(&p, QRectF(0, 0, img.width(), img.height()), source);
    }
    content->SetBackgroundColor(background);
    return img;
}

IPageSnapshotExporter &PageSnapshotExporter()
{
    static TCanvasSnapshotExporter own;
    return GExporter ? *GExporter : own;
}

IPageSnapshotExporter *SetPageSnapshotExporter(IPageSnapshotExporter *AExporter)
{
    IPageSnapshotExporter *old = GExporter;
    GExporter = AExporter;
    return old;
}
