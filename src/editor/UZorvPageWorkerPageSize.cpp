// The page's own size on the canvas at load, the screen orientation of mobile
// pages, and the screen-rotate button's press.

#include "UZorvPageWorker.h"
#include "UZorvShellFrame.h"

#include <components/UZorvComInput.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>

#include <QGraphicsPixmapItem>
#include <QPointer>

#include <cmath>

/**
 * The screen-rotate button takes its own presses before anything on the
 * canvas (it sits in the device frame's bezel, outside the page): a press and
 * a release on it make a click.
 */
class TRotateButtonPress : public QObject, public IZorvMouseTarget
{
public:
    TRotateButtonPress(TZorvPageWorker *AWorker, TZorvInputDispatcher *ADispatcher)
        : QObject(AWorker), FWorker(AWorker), FDispatcher(ADispatcher)
    {
        ADispatcher->FrontOverlays.prepend(this);
    }
    ~TRotateButtonPress() override
    {
        if (FDispatcher)
            FDispatcher->FrontOverlays.removeAll(this);
    }
    bool TargetHitTest(const QPointF &AScenePos) const override
    {
        const QGraphicsItem *b = FWorker->RotateButton();
        return b && b->isVisible() && b->isEnabled() && b->sceneBoundingRect().contains(AScenePos);
    }
    void TargetMouseDown(TMouseButton AButton, TShiftState, const QPointF &) override { FPressed = AButton == mbLeft; }
    void TargetMouseMove(TShiftState, const QPointF &) override {}
    void TargetMouseUp(TMouseButton AButton, TShiftState, const QPointF &AScenePos) override
    {
        const bool click = FPressed && AButton == mbLeft && TargetHitTest(AScenePos);
        FPressed = false;
        if (click)
            FWorker->RotateButtonClick();
    }

private:
    TZorvPageWorker *FWorker;
    QPointer<TZorvInputDispatcher> FDispatcher;
    bool FPressed = false;
};

void TZorvPageWorker::InitRotateButtonPress()
{
    new TRotateButtonPress(this, TZorvInputDispatcher::Install(FScene));
}

void TZorvPageWorker::RotateButtonClick()
{
    if (OnRotateScreen) {
        OnRotateScreen(this);
        return;
    }
    // Without a handler of the main window the button turns the page itself.
    SetScreenOrientation(ScreenOrientation() == MoLandscape ? MoPortrait : MoLandscape);
}

void TZorvPageWorker::SetRotateButtonEnabled(bool AValue)
{
    if (FRotateButton)
        FRotateButton->setEnabled(AValue);
}

void TZorvPageWorker::SetRotateButtonVisible(bool AValue)
{
    FRotateButtonVisible = AValue;
    if (FRotateButton)
        LayoutRotateButton();
}

// ---- orientation ------------------------------------------------------------------

TZorvScreenOrientation TZorvPageWorker::ScreenOrientation() const
{
    if (!FCurrentPage || !FCurrentPage->IsLoaded())
        return MoPortrait;
    return FCurrentPage->PageDocument()->ScreenOrientation();
}

void TZorvPageWorker::SetScreenOrientation(TZorvScreenOrientation AValue)
{
    const bool turns = FCurrentPage && FCurrentPage->IsLoaded() && FProjectParams.IsMobilePlatform() &&
                       FCurrentPage->PageDocument()->ScreenOrientation() != AValue;
    // Under the team lock the page is not turned, and there is no turn to tell.
    if (turns && !CheckCanEdit("turning the page"))
        return;
    if (turns) {
        FCurrentPage->PageDocument()->SetScreenOrientation(AValue);
        ReLayoutByOrientation();
    }
    if (OnOrientationChanged)
        OnOrientationChanged(this, AValue);
}

void TZorvPageWorker::ReLayoutByOrientation()
{
    TZorvPageDocument *doc = FCurrentPage->PageDocument();
    if (auto *frame = dynamic_cast<TZorvShellFrame *>(FShellFrame))
        frame->SetScreenOrientation(doc->ScreenOrientation());
    const QSizeF def(FProjectParams.FDefaultPageSize);
    // Not as a load: the page document still holds the size of the other orientation, and a load would
    // size the shell from it.
    if (def.isNull())
        SetContentSize(FViewAreaSize, false);
    else
        SetContentSize(ConvertMobilePageSizeByOrientation(doc->ScreenOrientation(), def), false);
    const QSizeF c = FContent->Size();
    doc->SetPageSize(QSize(int(std::nearbyint(c.width())), int(std::nearbyint(c.height()))));
}

void TZorvPageWorker::SetViewAreaSize(const QSizeF &AValue)
{
    if (AValue.width() == 0 || AValue.height() == 0)
        return;
    FViewAreaSize = AdjustViewAreaSize(AValue, FProjectParams.IsMobilePlatform());
}

// ---- the page's own size at load ----------------------------------------------------

void TZorvPageWorker::ApplyPageSize(const QSizeF &ASize, const QSizeF &AFallback)
{
    auto *frame = dynamic_cast<TZorvShellFrame *>(FShellFrame);
    const QSizeF def(FProjectParams.FDefaultPageSize);
    auto insets = [&] {
        const TShellPadding &pad = frame->FramePadding();
        FShellFramePadding = pad.Margins();
        return QSizeF(pad.Right, pad.Bottom);
    };
    if (ASize.width() > 0 && ASize.height() > 0) {
        if (frame) {
            const QSizeF extent = insets();
            frame->SetShellSize((FIsPreview ? def : ASize) + extent);
        }
        SetContentSize(ASize, true);
    } else if (FProjectParams.IsMobilePlatform() && !def.isEmpty()) {
        // A phone's or tablet's page that states no size is the device's screen.
        SetContentSize(def, true);
    } else if (!def.isEmpty()) {
        // A page of a web, desktop, custom or white board project that states no
        // size is the project's: the frame has no content size of its own to give.
        if (frame)
            frame->SetShellSize(def + insets());
        SetContentSize(def, true);
    } else if (frame) {
        // The content takes the frame's own content size.
        SetContentSize(QSizeF(0, 0), false);
    } else {
        // Without a frame there is no content size to take: the caller's (the default page, else the view).
        SetContentSize(AFallback, true);
    }
}
