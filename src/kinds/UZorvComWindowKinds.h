/*
 * Two window pictures built on one text kind, which supplies the text, the colours and the scroll
 * progress that their property lists name but these classes do not declare. The desktop window
 * adds four show flags and two bar heights of its own, with its own reading and writing of XML.
 * The browser window adds no such state: it keeps its text as a list of lines and takes its
 * address field and scroll band from the catalogue. Both replace the default text, the drawing and
 * the inner rectangle used for snapping.
 */
#pragma once

// Pictures of windows: the desktop title window and the web browser window.

#include "UZorvComTextKinds.h"

#include <document/UZorvTypes.h>

#include <QStringList>

/** A desktop window with its title and bottom bars ("TitleWindow"). */
class TZorvTitleWindow : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ShowMin READ ShowMin WRITE SetShowMin)
    Q_PROPERTY(bool ShowMax READ ShowMax WRITE SetShowMax)
    Q_PROPERTY(bool ShowClose READ ShowClose WRITE SetShowClose)
    Q_PROPERTY(bool ShowDrag READ ShowDrag WRITE SetShowDrag)
    Q_PROPERTY(TRange *TopHeight READ TopHeight WRITE SetTopHeight)
    Q_PROPERTY(TRange *BottomHeight READ BottomHeight WRITE SetBottomHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgressRange)
public:
    // The parameters have the order and types in which the creator made by RegisterKindClass
    // passes its five arguments to "new T", so a change here has to be made there too.
    TZorvTitleWindow(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});

    bool ShowMin() const { return FShowMin; }
    void SetShowMin(bool AValue);
    bool ShowMax() const { return FShowMax; }
    void SetShowMax(bool AValue);
    bool ShowClose() const { return FShowClose; }
    void SetShowClose(bool AValue);
    bool ShowDrag() const { return FShowDrag; }
    void SetShowDrag(bool AValue);
    // The property works with the TRange object, while TopHeightValue gives the plain number out
    // of the same field.
    TRange *TopHeight() const { return FTopHeight.Object(); }
    float TopHeightValue() const { return FTopHeight.Value(); }
    void SetTopHeight(TRange *AValue);
    TRange *BottomHeight() const { return FBottomHeight.Object(); }
    float BottomHeightValue() const { return FBottomHeight.Value(); }
    void SetBottomHeight(TRange *AValue);
    // Forwards to the inherited setter; this one exists under its own name as the WRITE function
    // of the VScrollProgress property.
    void SetVScrollProgressRange(TRange *ARange) { SetVScrollProgress(ARange); }
    QRectF GetSnapAlignInnerRect() const override;

    // Writing and reading form a pair: an element added to one needs its counterpart in the other,
    // or the value is lost between saving and loading.
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void ApplyDefaultText() override;
    void DrawContent(QPainter *APainter) override;

private:
    bool FShowMin = false, FShowMax = false, FShowClose = false, FShowDrag = false;
    TRangeField FTopHeight{30, 20, 60, 1};
    TRangeField FBottomHeight{24, 0, 40, 1};
};

/** A web browser window: title, address field, page area ("BrowserWindow"). */
class TZorvBrowserWindow : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgressRange)
public:
    TZorvBrowserWindow(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {});

    // The reference is to the window's own list, so a caller that needs the lines beyond the next
    // change or the window's life has to copy them.
    const QStringList &Lines() const { return FLines; }
    void SetVScrollProgressRange(TRange *ARange) { SetVScrollProgress(ARange); }
    QRectF GetSnapAlignInnerRect() const override;
    /** The address field, from the catalogue's "url_rect" of the current skin. */
    QRectF UrlRect() const;
    /** The scroll bar's band, from the catalogue's "vscrollbar_rect" (left and right as stored). */
    QRectF VScrollBarBand() const;
    /** Four numbers "(l,t,r,b)"; false for text that does not hold them. */
    static bool ParseEdgeRect(const QString &AText, QRectF &AOut);

protected:
    void ApplyDefaultText() override;
    // Overridden here but not in the title window, because this class holds the text a second
    // time, as FLines, and the two must agree.
    void DoSetText(const QString &AValue) override;
    void DrawContent(QPainter *APainter) override;

private:
    QRectF CatalogueEdges(int AIndex) const;
    QStringList FLines;
};

void ZvRegisterWindowKinds();
