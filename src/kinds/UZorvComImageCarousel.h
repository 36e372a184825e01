#pragma once

// The image carousel: pictures on one rectangle, one shown at a time. The
// designer picks and orders them in the multi-image dialog; in preview the
// carousel plays them at an interval, shows indicators and arrows the user
// clicks, and follows swipes. Each picture is an "ImageBackground" child.

#include "UZorvComContentPanel.h"
#include "UZorvComImageSlider.h"

#include <components/UZorvComInput.h>
#include <platform/ZvMessaging.h>

#include <QGraphicsObject>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

class TZorvImageCarousel;
class TForm_MultiImgSelected;

/** One picture of a carousel, covering or stretched over its rectangle. */
class TZorvImageBackground : public TZorvPanelGroupBase
{
    Q_OBJECT
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
public:
    TZorvImageBackground(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                         const QString &AComTypeID, TZorvComContext AContext = {});

    QString URL() const { return FURL; }
    void SetURL(const QString &AValue);
    TImageCarouselFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TImageCarouselFitMode AValue);
    /** Whether a picture is shown (read when first asked for). */
    bool HasBitmap() const;
    /** Shows the picture of a copy the program is still writing: it is read when first
     *  drawn (or asked for), once written. */
    void SetURLOfCopy(const QString &APath);
    /** Keeps APicture as a new PNG in the program's temporary folder and shows it; false when it cannot be written. */
    bool SetBitmap(const QImage &APicture);
    /** Shows APicture, the picture the file at APath holds. */
    void ShowKeptPicture(const QString &APath, const QImage &APicture);
    /** The part of the picture drawn over the rectangle (fit mode applied). */
    QRectF SourceRect() const;

    void PropertyToXML(pugi::xml_node ComNode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;

private:
    void LoadBitmap();

    QString FURL;
    TImageCarouselFitMode FFitMode = fmAutoFit;
    QImage FBitmap;
    bool FIsLoaded = false;
};

/** Where a carousel's indicators and arrows lie, in its own coordinates. */
struct TCarouselIndicatorGeometry
{
    /** One per picture, in picture order. */
    QList<QRectF> Dots;
    /** Empty when the indicators run up and down (no arrows then). */
    QRectF Back, Next;
};

/** Indicators and arrows over a carousel in preview; it takes the carousel's mouse. */
class TCarouselIndicatorLayer : public QGraphicsObject, public IZorvMouseTarget
{
    Q_OBJECT
public:
    explicit TCarouselIndicatorLayer(TZorvImageCarousel *ACarousel);
    ~TCarouselIndicatorLayer() override;

    const QList<QRectF> &IndicatorRects() const { return FRects; }
    QRectF BackRect() const { return FBackRect; }
    QRectF NextRect() const { return FNextRect; }
    bool ShowBack() const { return FShowBack; }
    bool ShowNext() const { return FShowNext; }
    /** The rectangles as painted. */
    void Layout();

    QRectF boundingRect() const override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *) override;

    void TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override;
    void TargetMouseMove(TShiftState AShift, const QPointF &AScenePos) override;
    void TargetMouseUp(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override;
    bool TargetHitTest(const QPointF &AScenePos) const override;
    void TargetMouseLeave() override;

private:
    TZorvImageCarousel *FCarousel;
    QList<QRectF> FRects;
    QRectF FBackRect, FNextRect;
    bool FShowBack = false;
    bool FShowNext = false;
    bool FPress = false;
    QPointF FDownPos;
};

class TZorvImageCarousel : public TZorvContentPanelBase, public IAssistToolbarCom
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoPlay READ IsAutoPlay WRITE SetIsAutoPlay)
    Q_PROPERTY(TRange *PlayInterval READ PlayInterval WRITE SetPlayInterval)
    Q_PROPERTY(ZvTypes::TStackPanelAniType AniType READ AniType WRITE SetAniType)
    Q_PROPERTY(bool IsShowIndicator READ IsShowIndicator WRITE SetIsShowIndicator)
    Q_PROPERTY(TZorvImageSlider::TImageSliderIndicatorType IndicatorType READ IndicatorType WRITE SetIndicatorType)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(TZorvImageSlider::TImageSliderIndicatorDirection IndicatorDirection READ IndicatorDirection WRITE
                   SetIndicatorDirection)
    Q_PROPERTY(ZvTypes::TImageCarouselFitMode FitMode READ FitMode WRITE SetFitMode)
public:
    using TIndicatorType = TZorvImageSlider::TImageSliderIndicatorType;
    using TIndicatorDirection = TZorvImageSlider::TImageSliderIndicatorDirection;
    /** When a call falls due (ms from now); the auto-play timer runs on it. */
    using TScheduler = std::function<void(int AMs, std::function<void()> AProc)>;

    TZorvImageCarousel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {});
    ~TZorvImageCarousel() override;

    bool IsAutoPlay() const { return FIsAutoPlay; }
    void SetIsAutoPlay(bool AValue);
    void SetPlayInterval(TRange *ARange);
    bool IsShowIndicator() const { return FIsShowIndicator; }
    void SetIsShowIndicator(bool AValue);
    TIndicatorType IndicatorType() const { return FIndicatorType; }
    void SetIndicatorType(TIndicatorType AValue);
    quint32 IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(quint32 AValue);
    TIndicatorDirection IndicatorDirection() const { return FIndicatorDirection; }
    void SetIndicatorDirection(TIndicatorDirection AValue);
    /** Where the indicators and arrows lie now (the preview's layer and the HTML package use it). */
    TCarouselIndicatorGeometry IndicatorGeometry() const;
    /** Paints what the preview's layer shows over the carousel: the indicators with picture AShown
     *  current (none for -1), and the arrows asked for. Nothing while the carousel has no size. */
    void PaintIndicators(QPainter &APainter, int AShown, bool ABack, bool ANext) const;
    TImageCarouselFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TImageCarouselFitMode AValue);

    QList<TZorvImageBackground *> Images() const;
    /** The image dialog; on OK the pictures become the carousel's in one undo step. */
    void EditImages();
    /** Makes the pictures of AList the carousel's images, in that order, as one undo step. */
    void SetImages(const QStringList &AList);
    /** The dialog that picks the pictures, holding the carousel's own. The copy of a picture
     *  taken into it is started at once, for SetImages to use; those it does not use are
     *  dropped by SetImages or DropEarlyCopies. */
    std::unique_ptr<TForm_MultiImgSelected> MakeImagesDialog(QWidget *AParent);
    /** Drops the copies started by the dialog and not used (the dialog was cancelled). */
    void DropEarlyCopies();
    /** The most a picture is kept at: the page's size. */
    QSize PictureBound() const;

    void Stop();
    bool IsTimerEnabled() const { return FTimerEnabled; }
    bool CanSkip() const { return FCanSkip; }
    TCarouselIndicatorLayer *IndicatorLayer() const { return FIndicatorLayer; }
    /** The user asks for image AIndex (indicator, arrow or swipe). */
    void SkipByUser(int AIndex);
    void SetScheduler(TScheduler AScheduler) { FScheduler = std::move(AScheduler); }

    void AddItem() override;
    void DeleteSelectedItem() override;
    void DoSelectedIndexChanged(int AIndex) override;
    void SetLinktoChildren(const QString &ATargetPageID) override;
    void Refresh() override;
    void SetColor(quint32 AValue) override;
    void SetBorderColor(quint32 AValue) override;

    // IAssistToolbarCom
    TZorvComAssistActionKinds GetKinds() const override;
    QVariant GetValue(TZorvComAssistActionKind AKind) const override;
    void SetValue(TZorvComAssistActionKind AKind, const QVariant &AValue) override;

    void doAfterNewComCreated() override;
    void doAfterInteractionFinish(bool IsByTerminate) override;
    void DoDoubleClickAfterSelected(float X, float Y) override;
    void PropertyToXML(pugi::xml_node ComNode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DrawLinkAreas(QPainter &) override {}
    void DoResized() override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetIsShow(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void UpdateInspectorPropsEnabled() override;
    void InitInteractiveCmdsSupported() override;

private:
    friend class TCarouselIndicatorLayer;
    void PrepareImage(TZorvImageBackground *AImage);
    void ShowSelectedOnly();
    void StartAutoPlay();
    void AutoPlayTimerFire();
    void SkipTo(int AIndex);
    void ReleasePreviewObjects();
    void ScheduleTick();
    void UpdateSourceFlag();

    bool FIsAutoPlay = true;
    bool FIsShowIndicator = true;
    TIndicatorType FIndicatorType = TZorvImageSlider::SiCircle;
    quint32 FIndicatorColor = 0xFFFFFFFF;
    TIndicatorDirection FIndicatorDirection = TZorvImageSlider::sidBottom;
    TImageCarouselFitMode FFitMode = fmAutoFit;
    TCarouselIndicatorLayer *FIndicatorLayer = nullptr;
    bool FTimerEnabled = false;
    quint64 FTimerGeneration = 0;
    bool FCanSkip = false;
    bool FIsStoped = false;
    bool FIsTerminate = false;
    int FPreviousIndex = -1;
    TMessageSubscription FClearSubscription;
    TScheduler FScheduler;
    /** Copies started while the dialog is open: picture file -> its copy, and the size they are kept at. */
    QMultiHash<QString, QString> FEarlyCopies;
    QSize FEarlyCopiesBound;
};

void ZvRegisterImageCarouselKinds();
