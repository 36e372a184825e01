#pragma once

// The image slider: a stack panel whose panels are slides, each showing a
// picture. In preview it plays the slides at an interval, wrapping from the
// last to the first, and shows an indicator through which the user clicks,
// swipes or skips to another slide.

#include "UZorvComStackPanel.h"

#include <components/UZorvComInput.h>
#include <document/UZorvTypes.h>
#include <platform/ZvMessaging.h>

#include <QGraphicsObject>
#include <QPointer>

#include <functional>

class TZorvImage;
class TZorvImageSlider;

/** Where a slider's dots and skip arrows lie, in its own coordinates. */
struct TSliderIndicatorGeometry
{
    /** One per slide, in slide order. */
    QList<QRectF> Dots;
    /** Empty when the dots run up and down (no arrows then). */
    QRectF Back, Next;
};

/** The indicator over a slider in preview: dots, skip arrows, and the swipe. */
class TSliderIndicator : public QGraphicsObject, public IZorvMouseTarget
{
    Q_OBJECT
public:
    explicit TSliderIndicator(TZorvImageSlider *ASlider);
    ~TSliderIndicator() override;

    int Count() const { return int(FRects.size()); }
    void SetCount(int AValue);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int AValue);
    /** Each dot as last painted, in the slider's coordinates. */
    const QList<QRectF> &IndicatorRects() const { return FRects; }
    QRectF BackRect() const { return FBackRect; }
    QRectF NextRect() const { return FNextRect; }
    bool ShowsLeftSkip() const { return FShowLeftSkip; }
    bool ShowsRightSkip() const { return FShowRightSkip; }
    /** Lays the dots and arrows out as they are painted. */
    void Layout();
    std::function<void(int AIndex)> OnIndexChange;

    QRectF boundingRect() const override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *) override;

    void TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override;
    void TargetMouseMove(TShiftState AShift, const QPointF &AScenePos) override;
    void TargetMouseUp(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override;
    bool TargetHitTest(const QPointF &AScenePos) const override;
    void TargetMouseLeave() override;

private:
    /** The slide component a press or release not taken by the indicator goes to. */
    TZorvComponent *PassTarget(const QPointF &AScenePos) const;

    TZorvImageSlider *FSlider;
    QList<QRectF> FRects;
    QRectF FBackRect, FNextRect;
    int FItemIndex = 0;
    bool FShowLeftSkip = false;
    bool FShowRightSkip = false;
    bool FGesture = false;
    QPointF FDownPos;
    QPointer<TZorvComponent> FPassedTo;
};

class TZorvImageSlider : public TZorvStackPanel
{
    Q_OBJECT
public:
    enum TImageSliderIndicatorType { SiRectangle, SiCircle, SiNumber };
    Q_ENUM(TImageSliderIndicatorType)
    enum TImageSliderIndicatorDirection { sidTop, sidBottom, sidLeft, sidRight };
    Q_ENUM(TImageSliderIndicatorDirection)
    Q_PROPERTY(TRange *PlayInterval READ PlayInterval WRITE SetPlayInterval)
    Q_PROPERTY(TImageSliderIndicatorType IndicatorType READ IndicatorType WRITE SetIndicatorType)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(bool IsAutoPlay READ IsAutoPlay WRITE SetIsAutoPlay)
    Q_PROPERTY(TImageSliderIndicatorDirection IndicatorDirection READ IndicatorDirection WRITE SetIndicatorDirection)

    /** When a call falls due (ms from now); the slider's timer runs on it. */
    using TScheduler = std::function<void(int AMs, std::function<void()> AProc)>;

    TZorvImageSlider(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});
    ~TZorvImageSlider() override;

    TRange *PlayInterval() const { return FPlayInterval.Object(); }
    void SetPlayInterval(TRange *ARange);
    float PlayIntervalValue() const { return FPlayInterval.Value(); }
    TImageSliderIndicatorType IndicatorType() const { return FIndicatorType; }
    void SetIndicatorType(TImageSliderIndicatorType AValue);
    quint32 IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(quint32 AValue);
    bool IsAutoPlay() const { return FIsAutoPlay; }
    void SetIsAutoPlay(bool AValue);
    TImageSliderIndicatorDirection IndicatorDirection() const { return FIndicatorDirection; }
    void SetIndicatorDirection(TImageSliderIndicatorDirection AValue);
    /** Where ACount dots and the arrows lie now (the preview's indicator and the HTML package use it). */
    TSliderIndicatorGeometry IndicatorGeometry(int ACount) const;
    /** Paints what the preview's indicator shows: ACount dots with slide AShown current (none for -1),
     *  and the arrows asked for. */
    void PaintIndicator(QPainter &APainter, int ACount, int AShown, bool ABack, bool ANext) const;

    TZorvScrollView *AppendItem() override;
    /** Adds pictures as slides (the empty first slide takes the first one) in one undo step. */
    void AppendImage(QStringList AFileNames);
    /** Every slide's picture, in slide order. */
    QList<TZorvImage *> GetSlideImages() const;

    void Start();
    void Pause();
    void Stop();
    bool IsPlaying() const { return FTimerEnabled; }
    void SwitchTo(int AIndex);
    /** One tick of the play timer. */
    void DoPlayTimer();
    TSliderIndicator *Indicator() const { return FIndicator; }
    bool CanStart() const { return FCanStart; }
    /** Tests put a hand-driven clock here; null restores the event loop's timers. */
    void SetScheduler(TScheduler AScheduler) { FScheduler = std::move(AScheduler); }

    void doAfterNewComCreated() override;
    void doAfterInteractionFinish(bool IsByTerminate) override;
    void PropertyToXML(pugi::xml_node ComNode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

    // IAssistToolbarCom: the slides chosen, pictures added, the shown slide deleted.
    TZorvComAssistActionKinds GetKinds() const override;
    /** asMultiImage: pictures chosen in the image dialog become slides (one undo step). */
    void SetValue(TZorvComAssistActionKind AKind, const QVariant &AValue) override;

protected:
    void DoSetIsPreview(bool AValue) override;
    void UpdateInspectorPropsEnabled() override;

private:
    void PrepareSlide(TZorvScrollView *ASlide);
    void ApplyPreviewState(bool AValue);
    TZorvImage *NewSlideImage(TZorvScrollView *ASlide, const QString &AFile);
    void DoOuterPanelChange(TZorvStackPanel *AOuter);
    void DoIndicatorIndexChange(int AIndex);
    TZorvStackPanel *OuterStackPanel() const;
    bool OuterShowsMe(TZorvStackPanel *AOuter, int AIndex) const;
    void ScheduleTick();

    bool FIsAutoPlay = true;
    TSliderIndicator *FIndicator = nullptr;
    bool FTimerEnabled = false;
    /** Ticks scheduled before the last pause belong to no timer any more. */
    quint64 FTimerGeneration = 0;
    TImageSliderIndicatorType FIndicatorType = SiCircle;
    quint32 FIndicatorColor = 0xFFFFFFFF;
    TImageSliderIndicatorDirection FIndicatorDirection = sidBottom;
    bool FCanStart = false;
    TMessageSubscription FClearSubscription;
    TRangeField FPlayInterval{3000, 1000, 1000000, 500};
    TScheduler FScheduler;
    QPointer<TZorvStackPanel> FOuter;
};

void ZvRegisterImageSliderKind();
