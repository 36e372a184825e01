/*
 * Declares small controls that draw themselves: a progress ring, sample charts, two page controls
 * and a slider in two orientations. The configurable kinds keep their settings in private fields,
 * expose them as Qt properties and override PropertyToXML and XMLToProperty as a pair to store and
 * load them. Bounded numbers sit in TRangeField members, which hand out a TRange object for the
 * property and a plain float for calculations. The sample charts and the fixed page control add no
 * settings, so they return the base list of XML names unchanged.
 */
#pragma once

#include "UZorvComRangeKinds.h"
#include "UZorvComTextKinds.h"

#include <components/UZorvComBase.h>
#include <document/UZorvTypes.h>

#include <QStringList>

/** The circle progress bar ("CircleProgressBar"): a ring with an arc from twelve o'clock and the percentage. */
class TZorvCircleProgresser : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(TRange *Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(quint32 IndicatorColor READ IndicatorColor WRITE SetIndicatorColor)
    Q_PROPERTY(quint32 TrackColor READ TrackColor WRITE SetTrackColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvCircleProgresser(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                          const QString &AComTypeID, TZorvComContext AContext = {});

    /* Hands out the range object behind FProgress, which is what the property carries;
       ProgressValue reads the plain number from the same field, so the two cannot drift apart. */
    TRange *Progress() const { return FProgress.Object(); }
    void SetProgress(TRange *ARange);
    float ProgressValue() const { return FProgress.Value(); }
    TRange *Thickness() const { return FThickness.Object(); }
    void SetThickness(TRange *ARange);
    float ThicknessValue() const { return FThickness.Value(); }
    quint32 IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(quint32 AValue);
    quint32 TrackColor() const { return FTrackColor; }
    void SetTrackColor(quint32 AValue);
    /** The ring's radius on a width with a stroke of that thickness. */
    static double RingRadius(double AWidth, double AThickness);
    /** The percentage shown for a value (whole, halves to even). */
    static QString PercentText(double AValue);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    /* Fixed at true for this kind, whatever the state of the ring, although the class still has a
       Text property. */
    bool DoIsIgnoreTextInput() const override { return true; }
    void UpdateInspectorPropsEnabled() override;

private:
    /* Starts at 70 with bounds of 0 and 100, so a new ring shows an arc before anything has been
       set. */
    TRangeField FProgress{70, 0, 100, 10};
    TRangeField FThickness{5, 1, 16, 1};
    /* Colours are packed as alpha, red, green, blue. The leading FF makes both defaults opaque; a
       value written without it, such as 0x0041C7DB, would be fully transparent. */
    quint32 FIndicatorColor = 0xFF41C7DB;
    quint32 FTrackColor = 0xFFDDDDDD;
};

/** The sample charts ("ColumnChart", "BarChart"): four grey columns or bars over two axes. */
class TZorvSampleChart : public TZorvComponent
{
    Q_OBJECT
public:
    TZorvSampleChart(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});
    /* The address of the shared base list is returned, not a copy. A chart that gains a stored
       property of its own needs its own list here, as the configurable kinds have. */
    const TZorvXmlReadNames *XmlReadNames() const override { return &BaseXmlReadNames(); }
    /** The four columns (or bars) of a chart of that size; AOffset is the wireframe's half pixel. */
    static QList<QRectF> Shapes(const QSizeF &ASize, bool ABars, double AOffset);

protected:
    void DrawContent(QPainter *APainter) override;
};

/* Adds no behaviour: constructors and drawing come from TZorvSampleChart. Its own Q_OBJECT gives
   it a separate meta-object, so qobject_cast and the class name can tell a column chart from a bar
   chart. */
class TZorvColumnChart : public TZorvSampleChart
{
    Q_OBJECT
public:
    using TZorvSampleChart::TZorvSampleChart;
};

/* The counterpart of TZorvColumnChart, equally without members. The two classes share the Shapes
   function, whose ABars argument chooses between columns and bars. */
class TZorvBarChart : public TZorvSampleChart
{
    Q_OBJECT
public:
    using TZorvSampleChart::TZorvSampleChart;
};

/** The fixed page control ("PageControl"): five dots, the fourth highlighted. */
class TZorvPageControl : public TZorvComponent
{
    Q_OBJECT
public:
    TZorvPageControl(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});
    const TZorvXmlReadNames *XmlReadNames() const override { return &BaseXmlReadNames(); }

protected:
    void DrawContent(QPainter *APainter) override;
};

/** The page control ("PageControlEx"): a row of dots, each with a page link and an entry of its own. */
class TZorvPageControl2 : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(TRange *ColumnCount READ ColumnCount WRITE SetColumnCount)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(QStringList Items READ Items)
    Q_PROPERTY(TRange *Gap READ Gap WRITE SetGap)
    Q_PROPERTY(TRange *Size READ DotSize WRITE SetDotSize)
    Q_PROPERTY(TZorvPageControlShape PageContrlShape READ PageContrlShape WRITE SetPageContrlShape)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
public:
    /* Q_ENUM makes these names available as text through the meta-object, so renaming a value also
       changes the string that QMetaEnum gives or accepts for it. */
    enum TZorvPageControlShape { stRound, stSquare };
    Q_ENUM(TZorvPageControlShape)

    TZorvPageControl2(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                      TZorvComContext AContext = {});

    quint32 SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(quint32 AValue);
    TRange *ColumnCount() const { return FColumnCount.Object(); }
    void SetColumnCount(TRange *ARange);
    /* The range holds a float and the cast cuts off the fraction: 5.0 gives 5 and 4.9 gives 4.
       Code that loops over the dots should use this whole number and not the raw range value. */
    int Count() const { return int(FColumnCount.Value()); }
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int AValue);
    /* Returned by value and published without a WRITE function, so altering the returned list does
       not alter the control. */
    QStringList Items() const;
    TRange *Gap() const { return FGap.Object(); }
    void SetGap(TRange *ARange);
    float GapValue() const { return FGap.Value(); }
    /* Published under the property name Size, while C++ callers use DotSize and SetDotSize. Lookup
       by property name must therefore use "Size"; "DotSize" is not a property. */
    TRange *DotSize() const { return FSize.Object(); }
    void SetDotSize(TRange *ARange);
    float DotSizeValue() const { return FSize.Value(); }
    /* The spelling is also the property's name, so code that finds the property by string depends
       on it. A rename has to cover the getter, the setter, the Q_PROPERTY line and those strings
       together. */
    TZorvPageControlShape PageContrlShape() const { return FShape; }
    void SetPageContrlShape(TZorvPageControlShape AValue);
    /** Dot i's link area in a control of that height. */
    QRectF DotLinkArea(int AIndex) const;

    /* Does nothing, so a call through the base class leaves the link areas as they are. This kind
       has one area per dot, described by DotLinkArea, where a single default area would not fit. */
    void UpdateDefaultLinkArea() override {}
    void DoPreviewSelectItem(int AIndex) override;
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;

private:
    void UpdateSize();
    void UpdateLinks();
    void UpdateLinkAreas();
    QRectF DotRect(int AIndex) const;

    /* Starts at 5 with bounds of 1 and 20; the lower bound of 1 means the range does not describe
       a control without dots. */
    TRangeField FColumnCount{5, 1, 20, 1};
    quint32 FSelectedColor = 0xFF41C7DB;
    int FSelectedIndex = 3;
    TRangeField FGap{30, 1, 200, 1};
    TRangeField FSize{10, 5, 200, 1};
    float FStartLeft = 0;
    TZorvPageControlShape FShape = stRound;
};

/** The extended sliders ("HSlider", "VSlider"): a track line and a thumb of three shapes, drawn in code. */
class TZorvSliderEx : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(TRange *Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(quint32 TrackColor READ TrackColor WRITE SetTrackColor)
    Q_PROPERTY(quint32 SliderColor READ SliderColor WRITE SetSliderColor)
    Q_PROPERTY(TSliderShapeType SliderShapeType READ SliderShapeType WRITE SetSliderShapeType)
public:
    /* The values count from 0 in this order, so inserting one in the middle renumbers those after
       it. New sliders start as SIncisive, not as the first value. */
    enum TSliderShapeType { SCircle, SIncisive, SSquare };
    Q_ENUM(TSliderShapeType)

    TZorvSliderEx(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});

    bool IsVertical() const { return FVertical; }
    TRange *Progress() const { return FProgress.Object(); }
    void SetProgress(TRange *ARange);
    float ProgressValue() const { return FProgress.Value(); }
    quint32 TrackColor() const { return FTrackColor; }
    void SetTrackColor(quint32 AValue);
    quint32 SliderColor() const { return FSliderColor; }
    void SetSliderColor(quint32 AValue);
    TSliderShapeType SliderShapeType() const { return FShape; }
    void SetSliderShapeType(TSliderShapeType AValue);
    void SetStatus(TZorvComStatus2 AValue) override;
    /* Both queries pass straight through to FDrag, so the slider keeps no second flag that would
       have to be updated along with it. */
    bool IsDragging() const { return FDrag.IsDragging(); }
    bool IsHooked() const { return FDrag.IsHooked(); }

    /** The value a press (or a move) at the local point gives, clamped to 0..100; ALast when a divisor is 0. */
    static float DragValue(bool AVertical, TSliderShapeType AShape, bool APress, const QPointF &APoint,
                           const QSizeF &ASize, float ALast);
    /** The pointer thumb's tip of a horizontal slider. */
    static QPointF PointerTip(const QSizeF &ASize, double AProgress);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetIsPreview(bool AValue) override;

private:
    /* Has no default value here, unlike the fields below, so the constructor must set it before
       IsVertical or any drawing reads it. The class offers no setter for it. */
    bool FVertical;
    TRangeField FProgress{30, 0, 100, 10};
    /* Track and thumb start in the same opaque grey but are separate fields, so setting one colour
       leaves the other alone. */
    quint32 FTrackColor = 0xFF666666;
    quint32 FSliderColor = 0xFF666666;
    TSliderShapeType FShape = SIncisive;
    TPreviewDrag FDrag;
};

/* Inherits the constructors unchanged and passes no orientation itself. Being a TZorvHSliderEx
   therefore does not make a slider horizontal; IsVertical answers from the base class's FVertical. */
class TZorvHSliderEx : public TZorvSliderEx
{
    Q_OBJECT
public:
    using TZorvSliderEx::TZorvSliderEx;
};

/* Differs from TZorvHSliderEx by its meta-object alone. While the base constructor runs, the
   object is not yet a TZorvVSliderEx, so orientation cannot be found there by asking for the
   class. */
class TZorvVSliderEx : public TZorvSliderEx
{
    Q_OBJECT
public:
    using TZorvSliderEx::TZorvSliderEx;
};

void ZvRegisterWidgetKinds();
