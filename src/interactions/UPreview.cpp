/*
 * Plays the change from one page to the next with two pictures that move or fade. Skip stores the
 * settings and, at once or after the delay, StartAni starts the old picture and then the new one;
 * their ends are counted in ImgFinished, and the second fires OnPageSkiped. Kinds with nothing to
 * animate report at once, so OnPageSkiped can fire before Skip returns and has to be set
 * beforehand.
 */
#include "UPreview.h"

#include <foundation/HalvikSystemUtils.h>

#include <QPainter>
#include <QPointer>

TPreviewImg::TPreviewImg(QWidget *AParent) : QWidget(AParent) {}

void TPreviewImg::SetBitmap(const QImage &AValue)
{
    FBitmap = AValue;
    update();
}

void TPreviewImg::Clear()
{
    FBitmap = QImage();
    update();
}

void TPreviewImg::Stop()
{
    // An animation stopped before its end does not emit finished, so OnAniFinished is not called.
    if (FAni)
        FAni->stop();
}

void TPreviewImg::ReportEnd()
{
    if (OnAniFinished)
        OnAniFinished(this);
}

void TPreviewImg::Start(TZorvLinkAnimateType AAniType, int ADurationMs, bool IsTarget)
{
    using P = TZvWidgetAniProp;
    const float w = float(width()), h = float(height());
    P prop = P::X;
    float from = 0, to = 0;
    switch (AAniType) {
    // In a push both pictures travel one full size the same way: at width 300, push left takes the
    // new one from 300 to 0 and the old one from 0 to -300, so they stay edge to edge.
    case AmPushLeft: IsTarget ? (from = w, to = 0) : (from = 0, to = -w); break;
    case AmPushRight: IsTarget ? (from = -w, to = 0) : (from = 0, to = w); break;
    case AmPushUp: prop = P::Y; IsTarget ? (from = h, to = 0) : (from = 0, to = -h); break;
    case AmPushDown: prop = P::Y; IsTarget ? (from = -h, to = 0) : (from = 0, to = h); break;
    case AmSlideLeft:
    case AmSlideRight:
    case AmSlideUp:
    case AmSlideDown:
        if (!IsTarget) {
            ReportEnd(); // the old page stays where it is
            return;
        }
        prop = (AAniType == AmSlideUp || AAniType == AmSlideDown) ? P::Y : P::X;
        from = (AAniType == AmSlideLeft) ? w : (AAniType == AmSlideRight) ? -w : (AAniType == AmSlideUp) ? h : -h;
        to = 0;
        break;
    case AmFade:
        prop = P::Opacity;
        IsTarget ? (from = 0, to = 1) : (from = 1, to = 0);
        break;
    default: ReportEnd(); return;
    }
    // An animation is made for one property, so it is reused while that stays the same and
    // replaced otherwise, as when a fade follows a push left.
    if (!FAni || FAniProp != prop) {
        delete FAni;
        FAni = new TZvWidgetAni(this, prop);
        FAniProp = prop;
        connect(FAni, &QAbstractAnimation::finished, this, [this] {
            FAni->stop();
            ReportEnd();
        });
    }
    FAni->stop();
    FAni->setDuration(std::max(1, ADurationMs));
    FAni->setStartValue(from);
    FAni->setEndValue(to);
    SetWidgetAniValue(this, prop, from);
    FAni->start();
}

void TPreviewImg::paintEvent(QPaintEvent *)
{
    if (FBitmap.isNull() || width() <= 0 || height() <= 0)
        return;
    // The smaller ratio keeps the proportions and fills the widget, cropping at the right or
    // bottom. An 800 x 600 image in a 400 x 200 widget gives min(2, 3) = 2, so its top 800 x 400
    // is drawn.
    const double r = std::min(double(FBitmap.width()) / width(), double(FBitmap.height()) / height());
    const QRectF source(0, 0, width() * r, height() * r);
    QPainter p(this);
    p.drawImage(QRectF(rect()), FBitmap, source);
}

TPageView::TPageView(QWidget *AParent) : QWidget(AParent)
{
    FCurrentImg = new TPreviewImg(this);
    FNextImg = new TPreviewImg(this);
    SetScheduler(nullptr);
}

TPageView::~TPageView()
{
    Clear();
}

void TPageView::SetScheduler(std::function<void(int, std::function<void()>)> AScheduler)
{
    if (AScheduler)
        FScheduler = std::move(AScheduler);
    else
        FScheduler = [](int AMs, std::function<void()> AProc) { CallByTimeOut(AMs, std::move(AProc)); };
}

void TPageView::SetCurrentPageBmp(const QImage &ABitmap)
{
    FCurrentImg->SetBitmap(ABitmap);
}

void TPageView::SetNextPageBmp(const QImage &ABitmap)
{
    FNextImg->SetBitmap(ABitmap);
}

void TPageView::resizeEvent(QResizeEvent *)
{
    FCurrentImg->resize(size());
    FNextImg->resize(size());
}

void TPageView::Clear()
{
    FCurrentImg->resize(size());
    FNextImg->resize(size());
    FCurrentImg->Clear();
    FNextImg->Clear();
    // A push leaves the old picture outside the view and a fade leaves it transparent, so both are
    // undone here.
    FCurrentImg->move(0, 0);
    SetWidgetOpacity(FCurrentImg, 1);
    FNextImg->hide();
}

void TPageView::Skip(TZorvLinkAnimateType AAniType, int ADurationMs, int ADelayMs)
{
    FAniCount = 0;
    FAniType = AAniType;
    FDuration = ADurationMs;
    FDelay = ADelayMs;
    FCurrentImg->OnAniFinished = [this](TPreviewImg *) { ImgFinished(); };
    FNextImg->OnAniFinished = [this](TPreviewImg *) { ImgFinished(); };
    if (ADelayMs == 0) {
        StartAni();
        return;
    }
    FDelayPending = true;
    // A later delayed Skip or a Stop raises the counter, so an earlier call still under way finds
    // its number outdated and does nothing.
    const quint64 ticket = ++FDelayTicket;
    QPointer<TPageView> self = this;
    FScheduler(ADelayMs, [self, ticket] {
        if (!self || !self->FDelayPending || ticket != self->FDelayTicket)
            return;
        self->FDelayPending = false;
        self->StartAni();
    });
}

void TPageView::StartAni()
{
    // A hidden view gets its resize event only when shown: size the pictures here too.
    FCurrentImg->resize(size());
    FNextImg->resize(size());
    FCurrentImg->show();
    FNextImg->show();
    // In a slide the old picture stays put, so the new one must lie on top to cover it.
    FNextImg->raise();
    FCurrentImg->Start(FAniType, FDuration, false);
    FNextImg->Start(FAniType, FDuration, true);
}

void TPageView::ImgFinished()
{
    if (++FAniCount == 2 && OnPageSkiped)
        OnPageSkiped(this);
}

void TPageView::Stop()
{
    FCurrentImg->Stop();
    FNextImg->Stop();
    FDelayPending = false;
    ++FDelayTicket;
}
