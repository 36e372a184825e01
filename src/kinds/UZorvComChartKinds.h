#pragma once

#include "UZorvComTextKinds.h"

#include <document/UZorvTypes.h>

#include <QImage>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <vector>

/**
 * The data charts ("ColumnChartEx", "BarChartEx", "PieChartEx", "LineChartEx"):
 * one data line per column, bar, slice or line, "value,colour" (a line chart:
 * "point,point,…,colour", "-" for a missing point). Numbers are read in the
 * invariant form, so a page draws the same on every machine.
 */
class TZorvChartBase : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    struct TNodeData
    {
        quint32 NodeColor = 0;
        float NodeValue = 0;
        QList<float> NodePoints; // 101: a missing point
        /** One data line: the value of the first field, the colour of the second. */
        static TNodeData FromLine(QStringView ALine);
    };
    /** A data line's fields, split where the line is (ASCII or full-width commas); a
     *  line with a quote is split by the text splitter, which reads quoted fields. */
    class TLineFields
    {
    public:
        explicit TLineFields(QStringView ALine);
        TLineFields(const TLineFields &) = delete;
        TLineFields &operator=(const TLineFields &) = delete;
        qsizetype size() const { return FFields.size(); }
        QStringView operator[](qsizetype AIndex) const { return FFields[AIndex]; }
        /** The field, an empty one past the end. */
        QStringView value(qsizetype AIndex) const { return AIndex < size() ? FFields[AIndex] : QStringView(); }

    private:
        QVarLengthArray<QStringView, 8> FFields;
        QStringList FQuoted; // the fields of a line with quotes
    };
    /** The data lines of a text, empty lines left out, as views into the text (or
     *  into one copy without its carriage returns, which never split a line). */
    class TDataLines
    {
    public:
        explicit TDataLines(const QString &AText);
        TDataLines(const TDataLines &) = delete;
        TDataLines &operator=(const TDataLines &) = delete;
        qsizetype size() const { return FLines.size(); }
        bool isEmpty() const { return FLines.isEmpty(); }
        const QStringView *begin() const { return FLines.cbegin(); }
        const QStringView *end() const { return FLines.cend(); }

    private:
        QString FText; // shares the text's data, or holds the copy without carriage returns
        QVarLengthArray<QStringView, 32> FLines;
    };
    static constexpr float MissingPoint = 101;

    TZorvChartBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});

    bool AxisVisible() const { return FAxisVisible; }
    void SetAxisVisible(bool AValue);
    const std::vector<TNodeData> &Nodes() const { return FNodes; }
    /** A field as a number in the invariant form: 0 when it is not one. */
    static float ReadNumber(QStringView AField);
    /** Colours from the palette for the nodes that have none, each unlike its two neighbours. */
    static void AssignMissingColors(std::vector<TNodeData> &ANodes);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DoSetText(const QString &AValue) override;
    void ApplyDefaultText() override;
    void UpdateInspectorPropsEnabled() override;
    void InitInteractiveCmdsSupported() override;
    /** The kind's nodes from the data lines (at least one). */
    virtual void BuildNodes(const TDataLines &ALines) = 0;
    /** The default data's messages: wireframe and sketch. */
    virtual std::pair<int, int> DefaultTextMessages() const = 0;
    /** The default data and its nodes, for a kind's constructor; a chart built to be
     *  read makes its nodes once, from the text it reads. */
    void StartWithDefaultData();
    /** The outline width of the skin. */
    double Thickness() const { return IsSketchSkin() ? 2 : 1; }
    void DrawAxes(QPainter &ACanvas, const QRectF &ARect) const;

    std::vector<TNodeData> FNodes;

private:
    bool FAxisVisible = true;
    bool FNodesPending = false; // built to be read: the nodes come with the read text
};

/** The column chart and the bar chart (the same chart turned sideways, first line at the top). */
class TZorvColumnChartEx : public TZorvChartBase
{
    Q_OBJECT
    Q_PROPERTY(bool AxisVisible READ AxisVisible WRITE SetAxisVisible)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    TZorvColumnChartEx(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {})
        : TZorvChartBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
    {
        StartWithDefaultData();
    }
    bool IsBars() const { return TypeID() == QLatin1String("BarChartEx"); }
    /** The rectangles of the columns (bars) of a chart of that size. */
    static QList<QRectF> Shapes(const std::vector<TNodeData> &ANodes, const QSizeF &ASize, bool ABars);

protected:
    void BuildNodes(const TDataLines &ALines) override;
    std::pair<int, int> DefaultTextMessages() const override;
    void DrawContent(QPainter *APainter) override;
};

class TZorvBarChartEx : public TZorvColumnChartEx
{
    Q_OBJECT
public:
    using TZorvColumnChartEx::TZorvColumnChartEx;
};

/** The pie chart: slices from twelve o'clock clockwise. */
class TZorvPieChartEx : public TZorvChartBase
{
    Q_OBJECT
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    TZorvPieChartEx(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {})
        : TZorvChartBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
    {
        StartWithDefaultData();
    }
    float Gross() const { return FGross; }
    /** The slice of a pie in ARect from AStart through ASweep degrees, both clockwise from three o'clock. */
    static QPainterPath Slice(const QRectF &ARect, double AStart, double ASweep);

protected:
    void DoSetText(const QString &AValue) override;
    void BuildNodes(const TDataLines &ALines) override;
    std::pair<int, int> DefaultTextMessages() const override;
    void DrawContent(QPainter *APainter) override;

private:
    float FGross = 0;
};

/** The line chart. */
class TZorvLineChartEx : public TZorvChartBase
{
    Q_OBJECT
    Q_PROPERTY(bool AxisVisible READ AxisVisible WRITE SetAxisVisible)
public:
    TZorvLineChartEx(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {})
        : TZorvChartBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
    {
        StartWithDefaultData();
    }
    int MaxLineLength() const { return FMaxLineLength; }

protected:
    void BuildNodes(const TDataLines &ALines) override;
    std::pair<int, int> DefaultTextMessages() const override;
    void DrawContent(QPainter *APainter) override;

private:
    int FMaxLineLength = 0;
};

/** The form ("Form"): a label and a field per line, "label,value,markup". */
class TZorvFormComponent : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(TRange *GAP READ Gap WRITE SetGap)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    enum TFormType { FmNone, FmInput, FmArea, FmCheck, FmCheckSelect, FmRadio, FmRadioSelect, FmCombo };
    Q_ENUM(TFormType)

    struct TRow
    {
        QString Label, Value;
        int Width = 0;
        TFormType Type = FmNone;
    };

    TZorvFormComponent(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {});

    TRange *Gap() const { return FGap.Object(); }
    void SetGap(TRange *ARange);
    float GapValue() const { return FGap.Value(); }
    void SetBorderColor(quint32 AValue) override;
    /** The height follows the rows once they are parsed: another given height is not taken. */
    void SetHeight(float AValue) override;
    const QList<TRow> &Rows() const { return FRows; }
    int RowHeight() const { return FRowHeight; }
    int LabelWidth() const { return FLabelWidth; }
    /** One line's row; AMinWidth is the least a field's given width becomes (the width of "AAA"). */
    static TRow ParseLine(const QString &ALine, int AMinWidth);
    /** The height of the rows, spaced by the gap as drawn (at least 2). */
    static int RowsHeight(const QList<TRow> &ARows, int ARowHeight, float AGap);

    /** Each row's area (its link's and entry's), as the rows are drawn, as wide as the page stores the form. */
    QList<QRectF> RowRects() const;
    /** Without rows the one link covers the whole form; with rows each row's link covers its row. */
    void UpdateDefaultLinkArea() override;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DoSetText(const QString &AValue) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void ApplyDefaultText() override;

private:
    void UpdateHeight();
    void DrawOptions(QPainter &ACanvas, const QString &AValue, const QImage &APicture, double ATop, double ABottom,
                     double ALeft);

    TRangeField FGap{10, 2, 40, 1};
    QList<TRow> FRows;
    int FLabelWidth = 0;
    int FRowHeight = 24;
    QImage FCheck, FCheckSelect, FRadio, FRadioSelect, FTriangle, FSeparator, FFrame;
};

void ZvRegisterChartKinds();
