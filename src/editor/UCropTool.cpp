#include "UCropTool.h"

#include "UCropFrame.h"
#include "UImageCropBreak.h"
#include "UZorvPageWorker.h"

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>

#include <QPointer>

namespace {

QPointer<TCropFrame> GFrame;

QPointF SceneToWindow(TZorvPageWorker &AWorker, QWidget *AWindow, QPointF AP)
{
    return QPointF(AWorker.viewport()->mapTo(AWindow, AWorker.mapFromScene(AP)));
}

QPointF WindowToScene(TZorvPageWorker &AWorker, QWidget *AWindow, QPointF AP)
{
    return AWorker.mapToScene(AWorker.viewport()->mapFrom(AWindow, AP.toPoint()));
}

TZorvImage *FirstSelectedImage(TZorvPageWorker &AWorker)
{
    TZorvGroup *g = AWorker.ActiveGroup();
    return g && !g->SelItems().isEmpty() ? qobject_cast<TZorvImage *>(g->SelItems().first()) : nullptr;
}

/** A new overlay over AWindow laid out over the image and the visible work area. */
TCropFrame *NewFrame(TZorvPageWorker &AWorker, QWidget *AWindow, TZorvImage *AImage, TCropType AType)
{
    CloseCrop();
    auto *f = new TCropFrame(AWindow, AType);
    f->SetScaleValue(AWorker.ScaleValue());
    const QRect vp(AWorker.viewport()->mapTo(AWindow, QPoint(0, 0)), AWorker.viewport()->size());
    const QRectF abs = AImage->GetAbsoluteRect();
    const QRectF img(SceneToWindow(AWorker, AWindow, abs.topLeft()), SceneToWindow(AWorker, AWindow, abs.bottomRight()));
    f->SetBitmapRect(img.adjusted(1, 1, -1, -1));
    f->SetActivityRect(vp);
    f->show();
    f->raise();
    f->setFocus();
    GFrame = f;
    if (TZorvGroup *g = AWorker.ActiveGroup())
        g->SelNone(true);
    return f;
}

} // namespace

bool StartCrop(TZorvPageWorker &AWorker, QWidget *AWindow)
{
    TZorvImage *img = FirstSelectedImage(AWorker);
    if (!img || !AWindow)
        return false;
    TCropFrame *f = NewFrame(AWorker, AWindow, img, TCropType::ctCrop);
    const QPointF tl = SceneToWindow(AWorker, AWindow, img->GetAbsoluteRect().topLeft());
    f->SetCropRect(StartCropRect(tl, AWorker.ScaleValue()));
    f->SetActivityRect(QRect(AWorker.viewport()->mapTo(AWindow, QPoint(0, 0)), AWorker.viewport()->size()));
    QPointer<TZorvImage> target(img);
    TZorvPageWorker *w = &AWorker;
    f->OnCropProc = [w, AWindow, target](const QRectF &ARect, bool AApply) {
        CloseCrop();
        if (!AApply || !target)
            return;
        const QRectF scene(WindowToScene(*w, AWindow, ARect.topLeft()), WindowToScene(*w, AWindow, ARect.bottomRight()));
        // The scene rectangle is already in page units: zoom 1 for the remembered size.
        RunCropCommand(*w, target, scene, 1.0, TCropMode::Crop);
    };
    return true;
}

bool StartBreak(TZorvPageWorker &AWorker, QWidget *AWindow)
{
    TZorvImage *img = FirstSelectedImage(AWorker);
    if (!img || !AWindow)
        return false;
    TCropFrame *f = NewFrame(AWorker, AWindow, img, TCropType::ctBreak);
    QPointer<TZorvImage> target(img);
    TZorvPageWorker *w = &AWorker;
    f->OnBreakProc = [w, AWindow, target](QPointF AP, TBreakMode AMode, bool AApply) {
        CloseCrop();
        if (AApply && target)
            BreakImage(*w, target, WindowToScene(*w, AWindow, AP), AMode);
    };
    return true;
}

void CloseCrop()
{
    if (GFrame)
    {
        GFrame->hide();
        GFrame->deleteLater();
    }
    GFrame = nullptr;
}

bool IsCropActive()
{
    return !GFrame.isNull();
}

TCropFrame *ActiveCropFrame()
{
    return GFrame.data();
}
