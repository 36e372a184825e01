#include "UZorvPageShell.h"

#include "UZorvPageWorker.h"

#include <foundation/HalvikLogger.h>
#include <foundation/UZorvaneOptions.h>

TZorvPageShell::TZorvPageShell(TZorvPageWorker *AWorker, IShellPictureSource *APictures)
    : QObject(AWorker), FWorker(AWorker), FFrame(new TZorvShellFrame(nullptr, APictures))
{
    FFrame->OnShellChange = [this](QObject *) { PlacePage(); };
    auto loaded = std::move(AWorker->OnAfterPageLoad);
    AWorker->OnAfterPageLoad = [this, loaded](TZorvPageWorker *Sender, TZorvPage *APage) {
        if (loaded)
            loaded(Sender, APage);
        PageLoaded();
    };
    auto resized = std::move(AWorker->OnContentSizeChanged);
    AWorker->OnContentSizeChanged = [this, resized](TZorvPageWorker *Sender, float OldW, float OldH, float NewW,
                                                    float NewH) {
        if (resized)
            resized(Sender, OldW, OldH, NewW, NewH);
        PlacePage();
    };
    auto zoomed = std::move(AWorker->OnZoomChange);
    AWorker->OnZoomChange = [this, zoomed](TZorvPageWorker *Sender, double AOld, double ANew) {
        if (zoomed)
            zoomed(Sender, AOld, ANew);
        // Outlines and grid lines stay one screen pixel wide.
        if (FFrame)
            FFrame->SetPageworkerScale(ANew);
    };
    AWorker->SetShellFrame(FFrame.data(), QMarginsF());
    FCover = new TZorvShellCover(FFrame.data(), AWorker->Content());
    FGrid = new TZorvShellGrid(FFrame.data(), AWorker->Content());
    if (AWorker->CurrentPage())
        PageLoaded();
}

TZorvPageShell::~TZorvPageShell()
{
    // While the worker is destroyed its scene goes first and takes the frame
    // (and the page inside it) along; otherwise the page comes out of the frame.
    if (FWorker && FFrame && FWorker->ShellFrame() == FFrame.data())
        FWorker->SetShellFrame(nullptr, QMarginsF());
    // The cover goes with the page's items when the worker's scene went first.
    if (FWorker && FFrame) {
        delete FCover;
        delete FGrid;
    }
    delete FFrame.data();
}

void TZorvPageShell::PageLoaded()
{
    if (!FWorker || !FFrame)
        return;
    TZorvShellFrame &f = *FFrame;
    const TWorkerData *options = GetAppOption()->Worker();
    f.SetIsShowGrid(options->IsShowGrid);
    f.SetGridSize(options->GridSize);
    f.SetGridColor(options->GridLineColor);
    f.SetDefaultScreenOrientation(FWorker->ProjectParams().ScreenOrientation);
    f.SetIsPreview(FWorker->IsPreview());
    f.SetCurrentPage(FWorker->CurrentPage());
    // The page is drawn in the colour the editor shows it with.
    f.SetColor(FWorker->Content()->BackgroundColor());
    // The worker lays the page out by the project's platform; a page that does not name
    // its own (older files) must not get another device around it.
    f.SetProjectPlatform(FWorker->ProjectPlatform());
    PlacePage();
}

void TZorvPageShell::PlacePage()
{
    if (!FWorker || !FFrame)
        return;
    TZorvShellFrame &f = *FFrame;
    const QSizeF page = FWorker->Content()->Size();
    const TShellPadding pad = f.FramePadding();
    f.RefreshSize(page + QSizeF(pad.Right, pad.Bottom));
    f.SetSize(f.ShellSize());
    f.SetPageworkerScale(FWorker->ScaleValue());
    // The page goes where the frame fills it: the insets rounded to whole pixels.
    const QRectF c = ShellContentRect({pad.Left, pad.Top}, page);
    const QSizeF shell = f.ShellSize();
    FWorker->SetShellFrame(&f, QMarginsF(c.left(), c.top(), shell.width() - c.right(), shell.height() - c.bottom()));
    if (FCover)
        FCover->Place();
    if (FGrid)
        FGrid->Place();
}
