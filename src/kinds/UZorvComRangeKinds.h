#pragma once

#include "UZorvComTextKinds.h"

#include <components/UZorvComBase.h>
#include <controls/URootUI.h>
#include <document/UZorvTypes.h>

#include <QImage>

#include <functional>

/**
 * The range kinds: sliders, scroll bars and the progress bar show a value of
 * 0 to 100; only the slider changes it, dragged in the preview.
 */

/**
 * The preview drag of a slider kind: press, move and release hooked on the
 * application's input manager while the component is in preview. The press
 * handler answers whether a drag starts; a drag sets the manager's stop-scroll
 * flag until the next release anywhere (or until the hooks go).
 */
class TPreviewDrag
{
public:
    using TPress = std::function<bool(const QPointF &ALocal)>;
    using TMove = std::function<void(const QPointF &ALocal)>;
    TPreviewDrag(TZorvComponent *ACom, TPress APress, TMove AMove)
        : FCom(ACom), FPress(std::move(APress)), FMove(std::move(AMove))
    {
    }
    ~TPreviewDrag() { UnHook(); }
    TPreviewDrag(const TPreviewDrag &) = delete;
    TPreviewDrag &operator=(const TPreviewDrag &) = delete;

    void Hook();
    void UnHook();
    bool IsHooked() const { return FHooked; }
    bool IsDragging() const { return FDragging; }

private:
    QPointF FormToLocal(float X, float Y) const;
    void EndDrag();

    TZorvComponent *FCom;
    TPress FPress;
    TMove FMove;
    bool FHooked = false;
    bool FDragging = false;
};

/** The slider ("Slider"): a track and a thumb, the part left of the thumb tinted in the colour. */
class TZorvSlider : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(TRange *Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    TZorvSlider(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                TZorvComContext AContext = {});
    ~TZorvSlider() override;

    TRange *Progress() const { return FProgress.Object(); }
    void SetProgress(TRange *ARange);
    float ProgressValue() const { return FProgress.Value(); }
    void SetColor(quint32 AValue) override;
    bool IsDragging() const { return FDrag.IsDragging(); }
    bool IsHooked() const { return FDrag.IsHooked(); }

    /** The thumb's centre on a content width and height at that progress. */
    static double ThumbCentre(double AContentWidth, double AHeight, double AProgress);
    /** The value a drag at local x gives: 0 before the start, 100 past AEndInset before the end, clamped. */
    static float DragValue(double AX, double AWidth, double AThumbWidth, double AEndInset, float ALast);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void DoSetIsPreview(bool AValue) override;

private:
    double ThumbPictureWidth() const;

    TRangeField FProgress{30, 0, 100, 10};
    QImage FTintedThumb, FTintedLeft;
    TPreviewDrag FDrag;
};

/** The volume slider ("VolumeSlider"): its picture, the middle stretched. */
class TZorvVolumeSlider : public TZorvComponent
{
    Q_OBJECT
public:
    TZorvVolumeSlider(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                      TZorvComContext AContext = {});
    const TZorvXmlReadNames *XmlReadNames() const override { return &BaseXmlReadNames(); }

protected:
    void DrawContent(QPainter *APainter) override;
};

/** The scroll bars ("HorizontalScrollBar", "VerticalScrollbar"): a thumb in a trough at a place given by the value. */
class TZorvScrollBarKind : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(TRange *Progress READ Progress WRITE SetProgress)
public:
    TZorvScrollBarKind(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {});

    bool IsVertical() const { return FVertical; }
    TRange *Progress() const { return FProgress.Object(); }
    void SetProgress(TRange *ARange);
    float ProgressValue() const { return FProgress.Value(); }
    /** Where the thumb starts and its length along the bar (from the content rectangle's start). */
    static double ThumbOffset(double ALength, double AProgress);
    static double ThumbLength(double ALength) { return ALength * 21 / 59; }

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;

private:
    bool FVertical;
    TRangeField FProgress{0, 0, 100, 10};
};

class TZorvHorizontalScrollBar : public TZorvScrollBarKind
{
    Q_OBJECT
public:
    using TZorvScrollBarKind::TZorvScrollBarKind;
};

class TZorvVerticalScrollbar : public TZorvScrollBarKind
{
    Q_OBJECT
public:
    using TZorvScrollBarKind::TZorvScrollBarKind;
};

/** The progress bar ("ProgressBar"): a track with a filled part, or a stripe pattern over all of it. */
class TZorvProgressBar : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(TRange *Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(TZorvProgressStyle BarStyle READ BarStyle WRITE SetBarStyle)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(quint32 TrackColor READ TrackColor WRITE SetTrackColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    enum TZorvProgressStyle { MfBar, MfStripe };
    Q_ENUM(TZorvProgressStyle)

    TZorvProgressBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});

    TRange *Progress() const { return FProgress.Object(); }
    void SetProgress(TRange *ARange);
    float ProgressValue() const { return FProgress.Value(); }
    TZorvProgressStyle BarStyle() const { return FBarStyle; }
    void SetBarStyle(TZorvProgressStyle AValue);
    quint32 IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(quint32 AValue);
    quint32 TrackColor() const { return FTrackColor; }
    void SetTrackColor(quint32 AValue);
    /** The stripe tile last made (null before the first striped paint). */
    const QImage &Tile() const { return FTile; }

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void UpdateInspectorPropsEnabled() override;

private:
    TRangeField FProgress{30, 0, 100, 10};
    TZorvProgressStyle FBarStyle = MfBar;
    quint32 FIndicatorColor = 0xFF999999;
    quint32 FTrackColor = 0xFFFFFFFF;
    QImage FTile;
};

/** The numeric stepper ("NumericStepper"): a number field with up and down arrows. */
class TZorvNumericStepper : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvNumericStepper(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                        TZorvComContext AContext = {});

protected:
    void DrawContent(QPainter *APainter) override;
    void ApplyDefaultText() override;
};

/** The date picker ("DateTimePicker"): a date field with a calendar button. */
class TZorvDateTimePicker : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvDateTimePicker(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                        TZorvComContext AContext = {});
    /** The calendar button in a picker of that size. */
    static QRectF ButtonRect(const QSizeF &ASize);

protected:
    void DrawContent(QPainter *APainter) override;
    void ApplyDefaultText() override;
};

/** The spinner ("Spinner"): a mobile select field drawn from its frame picture. */
class TZorvSpinner : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvSpinner(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                 TZorvComContext AContext = {});
    void SetStatus(TZorvComStatus2 AValue) override;
    /** The frame as drawn for the status now (null before the first paint after a change). */
    const QImage &Frame() const { return FFrame; }
    /** The text base's reading; the spinner has no items, so its stored selection is carried along. */
    void XMLToProperty(pugi::xml_node ANode) override;
    /** One link and one entry over the whole field: its text is no list of items. */
    void UpdateDefaultLinkArea() override { TZorvComponent::UpdateDefaultLinkArea(); }

protected:
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { AssignTextField(QString()); }

private:
    QImage FFrame;
};

void ZvRegisterRangeKinds();
