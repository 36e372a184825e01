#pragma once

#include "UAnimate.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

/** One page picture of the transition player. */
class TPreviewImg : public QWidget
{
    Q_OBJECT
public:
    explicit TPreviewImg(QWidget *AParent = nullptr);
    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &AValue);
    /** Animates the picture as the new page (@p IsTarget) or the old one; reports its end once. */
    void Start(TZorvLinkAnimateType AAniType, int ADurationMs, bool IsTarget);
    void Stop();
    void Clear();
    std::function<void(TPreviewImg *)> OnAniFinished;
    TZvWidgetAni *Ani() const { return FAni; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void ReportEnd();
    QImage FBitmap;
    TZvWidgetAni *FAni = nullptr;
    TZvWidgetAniProp FAniProp = TZvWidgetAniProp::X;
};

/** The transition player of the preview: the old and the new page's pictures, animated. */
class TPageView : public QWidget
{
    Q_OBJECT
public:
    explicit TPageView(QWidget *AParent = nullptr);
    ~TPageView() override;
    void SetCurrentPageBmp(const QImage &ABitmap);
    void SetNextPageBmp(const QImage &ABitmap);
    TPreviewImg *CurrentImg() const { return FCurrentImg; }
    TPreviewImg *NextImg() const { return FNextImg; }
    void Clear();
    void HideSelf() { hide(); }
    /** Plays the transition after @p ADelayMs; OnPageSkiped fires when both pictures have ended. */
    void Skip(TZorvLinkAnimateType AAniType, int ADurationMs, int ADelayMs);
    void Stop();
    /** A delayed start is still waited for. */
    bool IsDelayPending() const { return FDelayPending; }
    std::function<void(TPageView *)> OnPageSkiped;
    /** Replaces the clock of the delayed start (tests); an empty one restores the timer call. */
    void SetScheduler(std::function<void(int, std::function<void()>)> AScheduler);

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void StartAni();
    void ImgFinished();
    TPreviewImg *FCurrentImg;
    TPreviewImg *FNextImg;
    int FAniCount = 0;
    TZorvLinkAnimateType FAniType = AmNone;
    int FDuration = 0;
    int FDelay = 0;
    bool FDelayPending = false;
    quint64 FDelayTicket = 0;
    std::function<void(int, std::function<void()>)> FScheduler;
};
