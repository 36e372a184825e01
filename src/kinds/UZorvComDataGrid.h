#pragma once

#include "UZorvComTextKinds.h"

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QStringList>

#include <vector>

/**
 * The data grid ("DataGrid"): a table drawn from its text. Each line is a row
 * (the first the header), cells are split at commas, and a last line in
 * braces gives each column a width share and an alignment. Each row has its
 * own link and entry.
 */
class TZorvDataGrid : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgressRange)
    Q_PROPERTY(quint32 InterlaceColor READ InterlaceColor WRITE SetInterlaceColor)
    Q_PROPERTY(bool IsInterlace READ IsInterlace WRITE SetIsInterlace)
    Q_PROPERTY(TRange *ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool ShowVLine READ ShowVLine WRITE SetShowVLine)
    Q_PROPERTY(bool ShowHLine READ ShowHLine WRITE SetShowHLine)
    Q_PROPERTY(bool IsShowHead READ IsShowHead WRITE SetIsShowHead)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(TRange *DataGridHeaderHeight READ DataGridHeaderHeight WRITE SetDataGridHeaderHeight)
    Q_PROPERTY(quint32 HeaderColor READ HeaderColor WRITE SetHeaderColor)
    Q_PROPERTY(quint32 HeaderTextColor READ HeaderTextColor WRITE SetHeaderTextColor)
public:
    TZorvDataGrid(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});

    enum TSortMark { SmNone, SmUp, SmDown, SmBoth };
    /** The sort mark a header cell ends with; AText loses the marker characters. */
    static TSortMark SplitSortMark(QString &AText);
    /** False when the text is a cell mark ("[]", "[x]", "()", "(o)", any case). */
    static bool IsNotCellMark(const QString &AText);
    /** The "#.#" form of a number: one decimal at most, no digit forced. */
    static QString RatioText(double AValue);

    quint32 InterlaceColor() const { return FInterlaceColor; }
    void SetInterlaceColor(quint32 AValue);
    bool IsInterlace() const { return FIsInterLace; }
    void SetIsInterlace(bool AValue);
    TRange *ItemHeight() const { return FItemHeight.Object(); }
    float ItemHeightValue() const { return FItemHeight.Value(); }
    void SetItemHeight(TRange *ARange);
    bool ShowVLine() const { return FShowVline; }
    void SetShowVLine(bool AValue);
    bool ShowHLine() const { return FShowHLine; }
    void SetShowHLine(bool AValue);
    bool IsShowHead() const { return FShowHeader; }
    void SetIsShowHead(bool AValue);
    quint32 SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(quint32 AValue);
    TRange *DataGridHeaderHeight() const { return FDataGridHeaderHeight.Object(); }
    void SetDataGridHeaderHeight(TRange *ARange);
    quint32 HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(quint32 AValue);
    quint32 HeaderTextColor() const { return FHeaderTextColor; }
    void SetHeaderTextColor(quint32 AValue);
    void SetVScrollProgressRange(TRange *ARange) { SetVScrollProgress(ARange); }

    // --- the text model, as last measured --------------------------------
    const QList<QStringList> &CellItems() const { return FCellItems; }
    int RowCount() const { return FRowCount; }
    int ColumnCount() const { return FColumnCount; }
    bool LastLineIsConfiguration() const { return FLstIsCfg; }
    const QList<int> &NaturalWidths() const { return FCellWidth; }
    const QList<int> &NaturalHeights() const { return FRowHeight; }
    /** Per column, percent of the shared width; 0 keeps the natural width. */
    const QList<double> &Shares() const { return FColumnScale; }
    int LockedWidth() const { return FLockCellWidth; }
    /** The drawn width of each column in percent of the width, as the columns share it now. */
    std::vector<double> DrawnRatios() const;
    /** The width column c takes when drawn. */
    float EffectiveWidth(int AColumn) const;
    THoriAlign GetColumnHAlign(int AColumn) const;
    /** The drawn header height: 0 without the header. */
    float HeaderHeight() const;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetText(const QString &AText) override;
    void DoSetIsAutoSize(bool AValue) override;
    void UpdateInspectorPropsEnabled() override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { ApplyDefaultText(); }

private:
    /** The grid's own elements of "controlProperties". */
    void ReadGridXml(pugi::xml_node AProps);
    QSizeF TextSize(const QPainter &ACanvas, const QString &AText);
    float RowHeight(int ARow) const;
    void DrawHeaderCell(QPainter &ACanvas, QString AText, int AColumn, float AX, float AH0, float ARowHeight);
    void DrawBodyCell(QPainter &ACanvas, QString AText, int AColumn, float AX, float AY, float AH);
    void DrawMark(QPainter &ACanvas, const QString &AText, const QRectF &ABox);
    void DrawInterlace(QPainter &ACanvas);
    void DrawHorizontalLines(QPainter &ACanvas);
    void DrawVerticalLines(QPainter &ACanvas);

    QList<int> FCellWidth, FRowHeight;
    QList<QStringList> FCellItems;
    int FRowCount = 0, FColumnCount = 0, FTextMeasureWidth = 0, FLockCellWidth = 0;
    bool FLstIsCfg = false;
    QList<double> FColumnScale;
    QStringList FCellAlignCfg;
    quint32 FInterlaceColor = 0xFFEEEEEE;
    bool FIsInterLace = true;
    TRangeField FItemHeight{25, 16, 200, 1};
    bool FShowVline = true, FShowHLine = false, FShowHeader = true;
    quint32 FSeparatorColor = 0xFF666666;
    bool FIsAllow = false;
    bool FMeasured = false, FKeepSize = false;
    TRangeField FDataGridHeaderHeight{22, 1, 1000, 1};
    quint32 FHeaderTextColor = 0xFF000000, FHeaderColor = 0xFF999999;
    bool FCellsSplit = false;
    // Text extents per string for the current font: a repaint measures nothing again.
    QString FMetricsFont;
    QHash<QString, QSizeF> FMetrics;
};

void ZvRegisterDataGrid();
