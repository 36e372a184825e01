#include "UCropTool.h"

#include "UCropFrame.h"
#include "UCropToolbars.h"
#include "UImageCropBreak.h"
#include "UZorvPageWorker.h"

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <foundation/HalvikLogger.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <functional>

namespace {

QPointer<TCropFrame> GFrame;
QPointer<QWidget> GToolbar;
/** The control that took the last forwarded press. */
QPointer<QWidget> GMouseControl;

QPointF SceneToWindow(TZorvPageWorker &AWorker, QWidget *AWindow, QPointF AP)
{
    return QPointF(AWorker.viewport()->mapTo(AWindow, AWorker.mapFromScene(AP)));
}

QPointF WindowToScene(TZorvPageWorker &AWorker, QWidget *AWindow, QPointF AP)
{
    return AWorker.mapToScene(AWorker.viewport()->mapFrom(AWindow, AP.toPoint()));
}

QRectF WindowToScene(TZorvPageWorker &AWorker, QWidget *AWindow, const QRectF &AR)
{
    return QRectF(WindowToScene(AWorker, AWindow, AR.topLeft()), WindowToScene(AWorker, AWindow, AR.bottomRight()));
}

TZorvImage *FirstSelectedImage(TZorvPageWorker &AWorker)
{
    TZorvGroup *g = AWorker.ActiveGroup();
    return g && !g->SelItems().isEmpty() ? qobject_cast<TZorvImage *>(g->SelItems().first()) : nullptr;
}

/**
 * Lays the overlay out over the window: the activity rectangle is the worker's
 * visible viewport, the toolbar sits 10 px inside its top-right corner, and the
 * bitmap rectangle is the image shrunk by 1. Runs at the start and after every
 * resize of the window (the overlay follows the window's size).
 */
class TCropLayout : public QObject
{
public:
    TCropLayout(TCropFrame *AFrame, QWidget *AWindow, TZorvPageWorker *AWorker, TZorvImage *AImage)
        : QObject(AFrame), FFrame(AFrame), FWindow(AWindow), FWorker(AWorker), FImage(AImage)
    {
        AWindow->installEventFilter(this);
        // The worker lays its viewport out inside its own resize: follow that too.
        AWorker->viewport()->installEventFilter(this);
    }
    void Run()
    {
        if (!FFrame || !FWindow || !FWorker)
            return;
        FFrame->setGeometry(FWindow->rect());
        const QRect vp(FWorker->viewport()->mapTo(FWindow, QPoint(0, 0)), FWorker->viewport()->size());
        if (FImage) {
            const QRectF abs = FImage->GetAbsoluteRect();
            const QRectF img(SceneToWindow(*FWorker, FWindow, abs.topLeft()),
                             SceneToWindow(*FWorker, FWindow, abs.bottomRight()));
            FFrame->SetBitmapRect(img.adjusted(1, 1, -1, -1));
        }
        FFrame->SetActivityRect(vp);
        if (QWidget *bar = FFrame->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            bar->move(vp.x() + vp.width() - bar->width() - 10, vp.y() + 10);
    }

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Resize && (AObject == FWindow || (FWorker && AObject == FWorker->viewport())))
            Run();
        return false;
    }

private:
    QPointer<TCropFrame> FFrame;
    QPointer<QWidget> FWindow;
    QPointer<TZorvPageWorker> FWorker;
    QPointer<TZorvImage> FImage;
};

/** A new overlay over AWindow for AImage; the selection is cleared. */
TCropFrame *NewFrame(TZorvPageWorker &AWorker, QWidget *AWindow, TZorvImage *AImage, TCropType AType, QWidget *&ABar,
                     TCropLayout *&ALayout)
{
    CloseCrop();
    auto *f = new TCropFrame(AWindow, AType);
    f->SetScaleValue(AWorker.ScaleValue());
    if (AType == TCropType::ctCrop)
        ABar = new TFrmCropToolbar(f);
    else
        ABar = new TFrmBreakToolBar(f->BreakMode(), f);
    ALayout = new TCropLayout(f, AWindow, &AWorker, AImage);
    ALayout->Run();
    f->show();
    f->raise();
    f->setFocus();
    GFrame = f;
    GToolbar = ABar;
    if (TZorvGroup *g = AWorker.ActiveGroup())
        g->SelNone(true);
    return f;
}

void Reselect(TZorvPageWorker &AWorker, TZorvImage *AImage)
{
    // The cancel command of the crop toolbar selects the image again: the same here.
    RunCropCommand(AWorker, AImage, QRectF(), 1.0, TCropMode::Cancel);
}

Qt::KeyboardModifiers ToModifiers(TShiftState AShift)
{
    Qt::KeyboardModifiers m;
    if (AShift & ssShift)
        m |= Qt::ShiftModifier;
    if (AShift & ssCtrl)
        m |= Qt::ControlModifier;
    if (AShift & ssAlt)
        m |= Qt::AltModifier;
    return m;
}

Qt::MouseButton ToButton(TMouseButton AButton)
{
    return AButton == mbRight ? Qt::RightButton : AButton == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

/** The overlay's control under a window point, nil when the point is off the overlay. */
QWidget *ControlAt(QPointF AWindowPoint, QPointF &ALocal)
{
    QWidget *window = GFrame->parentWidget();
    const QPointF inFrame = window ? QPointF(GFrame->mapFrom(window, AWindowPoint.toPoint())) : AWindowPoint;
    if (!GFrame->rect().contains(inFrame.toPoint()))
        return nullptr;
    QWidget *c = GFrame->childAt(inFrame.toPoint());
    // A button's text lets the mouse through to its button.
    while (c && c->testAttribute(Qt::WA_TransparentForMouseEvents) && c != GFrame)
        c = c->parentWidget();
    if (!c)
        c = GFrame;
    ALocal = QPointF(c->mapFrom(GFrame, inFrame.toPoint()));
    return c;
}

void SendMouse(QWidget *AControl, QEvent::Type AType, QPointF ALocal, TMouseButton AButton, TShiftState AShift)
{
    const Qt::MouseButton b = ToButton(AButton);
    const QPointF global = AControl->mapToGlobal(ALocal);
    QMouseEvent e(AType, ALocal, global, b, AType == QEvent::MouseButtonPress ? Qt::MouseButtons(b) : Qt::NoButton,
                  ToModifiers(AShift));
    QCoreApplication::sendEvent(AControl, &e);
}

} // namespace

bool StartCrop(TZorvPageWorker &AWorker, QWidget *AWindow)
{
    TZorvImage *img = FirstSelectedImage(AWorker);
    if (!img || !AWindow)
        return false;
    QWidget *bar = nullptr;
    TCropLayout *layout = nullptr;
    TCropFrame *f = NewFrame(AWorker, AWindow, img, TCropType::ctCrop, bar, layout);
    const QPointF tl = SceneToWindow(AWorker, AWindow, img->GetAbsoluteRect().topLeft());
    f->SetCropRect(StartCropRect(tl, AWorker.ScaleValue()));
    layout->Run(); // clamps the new rectangle into the picture and the view
    QPointer<TZorvImage> target(img);
    QPointer<TZorvPageWorker> w(&AWorker);
    f->OnCropProc = [w, AWindow, target](const QRectF &ARect, bool AApply) {
        CloseCrop();
        if (!AApply || !target || !w)
            return;
        // The scene rectangle is already in page units: zoom 1 for the remembered size.
        RunCropCommand(*w, target, WindowToScene(*w, AWindow, ARect), 1.0, TCropMode::Crop);
    };
    static_cast<TFrmCropToolbar *>(bar)->OnChangeCropMode = [w, AWindow, target](TCropMode AMode) {
        const QRectF rect = GFrame ? GFrame->CropRect() : QRectF();
        CloseCrop();
        if (target && w)
            RunCropCommand(*w, target, WindowToScene(*w, AWindow, rect), 1.0, AMode);
    };
    return true;
}

bool StartBreak(TZorvPageWorker &AWorker, QWidget *AWindow)
{
    TZorvImage *img = FirstSelectedImage(AWorker);
    if (!img || !AWindow)
        return false;
    QWidget *bar = nullptr;
    TCropLayout *layout = nullptr;
    TCropFrame *f = NewFrame(AWorker, AWindow, img, TCropType::ctBreak, bar, layout);
    QPointer<TZorvImage> target(img);
    QPointer<TZorvPageWorker> w(&AWorker);
    f->OnBreakProc = [w, AWindow, target](QPointF AP, TBreakMode AMode, bool AApply) {
        CloseCrop();
        if (AApply && target && w)
            BreakImage(*w, target, WindowToScene(*w, AWindow, AP), AMode);
    };
    static_cast<TFrmBreakToolBar *>(bar)->OnChangeBreakMode = [w, target](TBreakMode AMode) {
        if (AMode == BmCancel) {
            CloseCrop();
            if (target && w)
                Reselect(*w, target);
        } else if (GFrame) {
            GFrame->SetBreakMode(AMode);
        }
    };
    return true;
}

bool StartImageToolForAssistAction(TZorvPageWorker &AWorker, QWidget *AWindow, TZorvComAssistActionKind AKind)
{
    if (AKind == asCrop)
        return StartCrop(AWorker, AWindow);
    if (AKind == asBreak)
        return StartBreak(AWorker, AWindow);
    return false;
}

void CloseCrop()
{
    if (GFrame) {
        GFrame->hide();
        GFrame->deleteLater();
    }
    GFrame = nullptr;
    GToolbar = nullptr;
    GMouseControl = nullptr;
}

bool IsCropActive()
{
    return !GFrame.isNull();
}

TCropFrame *ActiveCropFrame()
{
    return GFrame.data();
}

QWidget *ActiveCropToolbar()
{
    return GToolbar.data();
}

bool CropWindowKeyDown(int AKey, TShiftState AShift)
{
    if (!IsCropActive())
        return false;
    if (AKey == Qt::Key_W && (AShift & ssCtrl))
        CloseCrop();
    else
        CropKeyDown(AKey, QChar(), AShift);
    return true;
}

namespace {

/** The overlay is gone (or being released): forget it and the remembered control. */
bool OverlayGone()
{
    if (GFrame)
        return false;
    GMouseControl = nullptr;
    return true;
}

void SendKey(QEvent::Type AType, int AKey, QChar AKeyChar, TShiftState AShift)
{
    QKeyEvent e(AType, AKey, ToModifiers(AShift), AKeyChar.isNull() ? QString() : QString(AKeyChar));
    QCoreApplication::sendEvent(GFrame, &e);
}

/** The control under the window point gets the press or release (a press remembers it). */
void ForwardMouse(QEvent::Type AType, TMouseButton AButton, TShiftState AShift, float X, float Y)
{
    if (OverlayGone())
        return;
    QPointF local;
    QWidget *c = ControlAt(QPointF(X, Y), local);
    if (!c)
        return;
    if (AType == QEvent::MouseButtonPress)
        GMouseControl = c;
    SendMouse(c, AType, local, AButton, AShift);
}

} // namespace

void CropKeyDown(int AKey, QChar AKeyChar, TShiftState AShift)
{
    if (OverlayGone() || !GFrame->isVisible())
        return;
    try {
        SendKey(QEvent::KeyPress, AKey, AKeyChar, AShift);
    } catch (const std::exception &ex) {
        WriteLog(QStringLiteral("Crop tool key: %1").arg(QString::fromUtf8(ex.what())));
    }
}

void CropKeyUp(int AKey, QChar AKeyChar, TShiftState AShift)
{
    if (!OverlayGone())
        SendKey(QEvent::KeyRelease, AKey, AKeyChar, AShift);
}

void CropMouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y)
{
    ForwardMouse(QEvent::MouseButtonPress, AButton, AShift, X, Y);
}

void CropMouseUp(TMouseButton AButton, TShiftState AShift, float X, float Y)
{
    // A button clicks on a release over it after a press on it; a release
    // elsewhere reaches the control under the point as a plain release.
    ForwardMouse(QEvent::MouseButtonRelease, AButton, AShift, X, Y);
}
