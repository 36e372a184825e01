/*
 * Declares the component classes that draw navigation elements, derived from one common text base,
 * which reaches them through overridden hooks. Text arrives in DoSetText, and in each family
 * ApplyEmptyText hands over to ApplyDefaultText, so an emptied component shows its kind's default
 * text instead of nothing. DrawContent does the painting, and several classes keep the rectangles
 * of that paint in members, which their accessors return until the next one. Numeric settings sit
 * in range fields: the property exposes the TRange object, while a Value accessor, where there is
 * one, gives the plain number. PropertyToXML and XMLToProperty form a pair and have to be changed
 * together, or a setting is lost between saving and loading.
 */
#pragma once

// The navigation kinds: button and scope bars, link bar and bread crumbs, the
// site map, the horizontal and vertical tab bars, the mobile tab strip and
// the accordion. Each item of their text has its own link and entry.

#include "UZorvComTextKinds.h"

#include <components/UZorvComInterface.h>

#include <QImage>

#include <memory>
#include <vector>

/** What the bars share: the segment under the pointer, from the moves the input dispatcher hands them. */
class TZorvHoverBar : public TZorvTextKind
{
    Q_OBJECT
public:
    using TZorvTextKind::TZorvTextKind;
    bool ShowHover() const { return FShowHover; }
    // The setter is not virtual. Whether it repaints is decided by RepaintOnHoverSetting, so a bar
    // that wants other behaviour overrides that hook and not the setter.
    void SetShowHover(bool AValue);
    quint32 HoveredColor() const { return FHoveredColor; }
    void SetHoveredColor(quint32 AValue);
    quint32 SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(quint32 AValue);
    TRange *Thickness() const { return FThickness.Object(); }
    // Reads the same field as Thickness, but as a number for calculations, so callers need not go
    // through the range object.
    float ThicknessValue() const { return FThickness.Value(); }
    void SetThickness(TRange *ARange);
    /** Whether the pointer is over that rectangle (local coordinates). */
    bool IsHoveredRect(const QRectF &ARect) const;

    // Positions are remembered between calls, because painting happens later and then asks
    // IsHoveredRect for each segment with only the stored pointer to go by.
    void MouseMove(TShiftState AShift, float X, float Y) override;
    // Needed besides MouseMove: once the pointer is outside, no further move over the bar arrives
    // to correct the stored position, and the last segment would stay highlighted.
    void DoMouseLeave() override;

protected:
    void DoSetText(const QString &AText) override;
    // The call is virtual, so the shared class decides that empty text means default text while
    // the button bar and the scope bar each supply their own.
    void ApplyEmptyText() override { ApplyDefaultText(); }
    /** Whether the hover setters repaint (the scope bar's only store). */
    virtual bool RepaintOnHoverSetting() const { return true; }
    TRangeField FThickness{1, 1, 16, 1};
    bool FShowHover = false;
    // Written with alpha in the top byte, like the other colours here: 0x40 of 0xFF is about a
    // quarter opaque, so what lies under the highlight stays visible.
    quint32 FHoveredColor = 0x4041C7D6;
    quint32 FSelectedTextColor = 0xFF000000;
    // FPointer cannot express "nowhere" by itself: a default QPointF is (0, 0), a real point at
    // the corner of the first segment. Read FPointer only while this flag is true.
    bool FPointerInside = false;
    QPointF FPointer;
};

/** The button bar ("ButtonBar"): a row of equal rectangular segments. */
class TZorvButtonBar : public TZorvHoverBar
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
public:
    TZorvButtonBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});
    /** The segment rectangles as drawn (local coordinates). */
    QList<QRectF> SegmentRects() const;

    // The hover bar has no XML methods of its own, so the button bar and the scope bar each have
    // to handle the shared hover and thickness settings as well as their own.
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void ApplyDefaultText() override;
    void UpdateInspectorPropsEnabled() override;
    void DoSetBorderVisible(bool AValue) override;
    float OutlineWidth() const;
};

/** The scope bar ("ScopeBar"): a segmented control with rounded ends. */
class TZorvScopeBar : public TZorvHoverBar
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
public:
    TZorvScopeBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});
    // The range and the percent flag live together in FRadius, because the number means nothing
    // without the flag.
    TRange *Radius() const { return FRadius.Radius(); }
    void SetRadius(TRange *ARange);
    bool RadiusIsPercent() const { return FRadius.IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    // Use this for geometry rather than the number in Radius, which may be a percentage, depending
    // on RadiusIsPercent.
    float UsedRadius() const { return FRadius.UsedRadiusValue(); }
    void SetBorderColor(quint32 AValue) override;
    /** The corner radii (x, y) of a segment: top-left, top-right, bottom-right, bottom-left. */
    struct TCorners
    {
        // Each corner has separate x and y radii, so it can be elliptical. The order runs
        // clockwise from the top left, and a corner left at 0, 0 is square.
        QSizeF TL{0, 0}, TR{0, 0}, BR{0, 0}, BL{0, 0};
    };
    /** Segment rectangles and their corners as drawn. */
    QList<QRectF> SegmentRects() const;
    // The count is needed because the index alone does not tell where the bar ends. With 3
    // segments, 0 and 2 are the ends and 1 lies between them; with a single segment, index 0 is
    // both ends at once.
    TCorners SegmentCorners(int AIndex, int ACount) const;
    /** A catalogue radius text (",30,10"): x and y; 0, 0 when it does not read. */
    static QSizeF ParseRadiusText(const QString &AText);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void ApplyDefaultText() override;
    void UpdateInspectorPropsEnabled() override;
    void DoResized() override;
    // A changed hover setting therefore becomes visible only with the next paint that something
    // else causes, for instance the next pointer move that repaints.
    bool RepaintOnHoverSetting() const override { return false; }

private:
    TRadiusObject FRadius;
    // A default QImage is null, and QPainter draws nothing for a null image, so this has to be
    // filled before it can show.
    QImage FOutline;
};

/** The link bar ("LinkBar") and the bread crumbs ("BreadCrumbs"): links in a row sized to their text. */
class TZorvLinkRow : public TZorvTextKind
{
    Q_OBJECT
public:
    using TZorvTextKind::TZorvTextKind;
    TRange *GAP() const { return FGap.Object(); }
    float GapValue() const { return FGap.Value(); }
    void SetGAP(TRange *ARange);

    // Saving and loading are settled here for both link kinds, since neither subclass overrides
    // these methods. A property added to just one of them needs its own overrides, which should
    // also call these.
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DoSetText(const QString &AText) override;
    void ApplyEmptyText() override { ApplyDefaultText(); }
    TRangeField FGap{12, 12, 40, 4};
    // Protected, not private: loading is handled in this class but measuring in the two
    // subclasses, and both sides need to reach the flag. It starts false, so a new row is free to
    // take the size of its text.
    bool FKeepSize = false;
};

// Adds a colour, a selected index and drawn separators to the common row; the bread crumbs publish
// just text and gap.
class TZorvLinkBar : public TZorvLinkRow
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TRange *GAP READ GAP WRITE SetGAP)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
public:
    TZorvLinkBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                 TZorvComContext AContext = {});
    void SetColor(quint32 AValue) override;
    /** The separators of the last paint (local rectangles). */
    const QList<QRectF> &SeparatorRects() const { return FSeparators; }

protected:
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    // Measuring takes a painter because the width of a link depends on the font in use there. Text
    // and gap both enter the result, so a change to either calls for a new measurement.
    void DoMeasureSize(QPainter &ACanvas) override;
    void ApplyDefaultText() override;

private:
    QImage FRule, FRuleColored;
    // A by-product of painting: empty before the first paint, and after a change of text or gap
    // still the old positions until the bar has been painted again.
    QList<QRectF> FSeparators;
};

class TZorvBreadCrumbs : public TZorvLinkRow
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TRange *GAP READ GAP WRITE SetGAP)
public:
    TZorvBreadCrumbs(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});

protected:
    void DrawContent(QPainter *APainter) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void ApplyDefaultText() override;
};

/** The site map ("SiteMap"): a tree of framed boxes from indented lines. */
class TZorvSiteMap : public TZorvTextKind, public IInvalidDragButtonOverRightRule, public IInvalidDragButtonOverTopRule
{
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    // One box of the tree. The pointers to children and parent own nothing; the nodes belong to
    // FNodes, so a node pointer is good only until the tree is built anew or the component goes
    // away.
    struct TZorvNode
    {
        QString FText;
        int FIndex = 0;
        int FLevel = 0;
        std::vector<TZorvNode *> FChildItems;
        TZorvNode *FParenNode = nullptr;
        QRectF FRect, FNodeRect;
        float FTextWidth = 0, FTextHeight = 0;
        // Links both directions in one step, so that child list and parent pointer agree. Children
        // keep the order in which they are added: adding B and then C to A gives A the list B, C,
        // and both point back to A. ANode must not be null or already hang under another node,
        // because the former parent's list is not touched. FLevel is not set here either; the
        // caller has to see to it.
        void AddChild(TZorvNode *ANode)
        {
            FChildItems.push_back(ANode);
            ANode->FParenNode = this;
        }
    };

    TZorvSiteMap(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                 TZorvComContext AContext = {});
    // The nodes go with FNodes, so the tree need not be walked to free it. Pointers obtained from
    // Root or Nodes end here too.
    ~TZorvSiteMap() override;

    // A fixed answer, independent of the text. The rule interfaces stand after the QObject-derived
    // base in the class head, an order that Qt's moc requires.
    bool IsInvalidDragButtonOverRight() const override { return true; }
    bool IsInvalidDragButtonOverTop() const override { return true; }

    // The root is by definition the first entry of FNodes, so whatever builds the tree must store
    // the root before any other node. Callers have to expect nullptr while there are no nodes.
    const TZorvNode *Root() const { return FNodes.empty() ? nullptr : FNodes.front().get(); }
    // A flat list for visiting the nodes without recursion; the shape of the tree is found only in
    // the child and parent pointers.
    const std::vector<std::unique_ptr<TZorvNode>> &Nodes() const { return FNodes; }
    bool IsErrorTree() const { return FIsError; }
    int MaxLevel() const { return FMaxLevel; }
    /** The box of a node as drawn (local coordinates). */
    QRectF BoxRect(const TZorvNode &ANode) const;

    // Only reading is specialised for the site map; writing stays with the inherited
    // PropertyToXML, so what is read here has to match what that writes.
    void XMLToProperty(pugi::xml_node ANode) override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetText(const QString &AText) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { ApplyDefaultText(); }

private:
    // Works from the text alone, without a painter, so the nodes it makes have no sizes yet; these
    // come with MeasureNode.
    void BuildTree();
    void BuildErrorTree();
    // The one layout step that takes a painter, as text sizes need a font. It has to run before
    // PlaceColumns, ShiftSubtree and CentreChildren, which work from the sizes left in the nodes.
    float MeasureNode(QPainter &ACanvas, TZorvNode &ANode);
    void PlaceColumns(TZorvNode &ANode, float ALeft);
    // Moves a node together with its descendants. Moving a parent alone would pull it away from
    // children that have already been placed.
    void ShiftSubtree(TZorvNode &ANode, float ADx);
    void CentreChildren(TZorvNode &ANode);
    // Takes the node as const: painting uses the finished layout and does not alter it, so
    // repeated paints give the same tree.
    void DrawNode(QPainter &ACanvas, const TZorvNode &ANode);
    // A level's band lies below those of the levels above it, so FLevelHeights must be complete
    // for these levels before a top is asked for.
    float BandTop(int ALevel) const;
    // The nodes are held through unique_ptr so that their addresses stay the same when the vector
    // grows. The raw pointers in FChildItems and FParenNode rely on that; storing the nodes by
    // value would leave them dangling after a reallocation.
    std::vector<std::unique_ptr<TZorvNode>> FNodes;
    std::vector<float> FLevelHeights;
    int FMaxLevel = 0;
    bool FIsError = false;
    bool FKeepSize = false;
    float FLineWidth = 2;
    float FLineOffset = 0;
    QImage FBox;
};

/** The tab bar ("Tab"): a row of tabs above or below a body. */
class TZorvTabBar : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(ZvTypes::THoriTabBarTabStyle TabStyle READ TabStyle WRITE SetTabStyle)
    Q_PROPERTY(ZvTypes::THoriAlign TabPosition READ TabPosition WRITE SetTabPosition)
    Q_PROPERTY(ZvTypes::TVertDirection HTabDirection READ HTabDirection WRITE SetHTabDirection)
    Q_PROPERTY(TRange *TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(TRange *TabEdge READ TabEdge WRITE SetTabEdge)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(quint32 TabColor READ TabColor WRITE SetTabColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgressRange)
public:
    TZorvTabBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                TZorvComContext AContext = {});

    THoriTabBarTabStyle TabStyle() const { return FTabStyle; }
    void SetTabStyle(THoriTabBarTabStyle AValue);
    THoriAlign TabPosition() const { return FTabPosition; }
    void SetTabPosition(THoriAlign AValue);
    TVertDirection HTabDirection() const { return FDirection; }
    void SetHTabDirection(TVertDirection AValue);
    TRange *TabHeight() const { return FTabHeight.Object(); }
    float TabHeightValue() const { return FTabHeight.Value(); }
    void SetTabHeight(TRange *ARange);
    TRange *TabEdge() const { return FTabEdge.Object(); }
    void SetTabEdge(TRange *ARange);
    TRange *Radius() const { return FRadius.Object(); }
    float RadiusValue() const { return FRadius.Value(); }
    float RadiusMax() const { return FRadius.Max(); }
    void SetRadius(TRange *ARange);
    quint32 TabColor() const { return FTabColor; }
    void SetTabColor(quint32 AValue);
    void SetColor(quint32 AValue) override;
    // Gives the Q_PROPERTY a setter name of its own and passes the range on to the inherited
    // scroll setter, so there is no second copy of the progress here.
    void SetVScrollProgressRange(TRange *ARange) { SetVScrollProgress(ARange); }
    // The content area is the whole component, tabs included. The area without such parts is a
    // separate matter, see GetSnapAlignInnerRect; do not use one in place of the other.
    QRectF GetSkinContentRect() const override { return LocalRect(); }
    QRectF GetSnapAlignInnerRect() const override;
    /** The tab rectangles of the last paint, before the edge rule (index = item). */
    const QList<QRectF> &TabRects() const { return FTabRects; }

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;
    void DoPreviewSelectItem(int AIndex) override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetText(const QString &AText) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { ApplyDefaultText(); }

private:
    // ARect is a non-const reference, so the caller's rectangle may come back changed. TabRects
    // promises the rectangles before the edge rule, so they have to be recorded before such a
    // change.
    void DrawTab(QPainter &ACanvas, QRectF &ARect, const QString &AText, bool ASelected, float AT);
    THoriTabBarTabStyle FTabStyle = csSquare;
    THoriAlign FTabPosition = HaLeft;
    TVertDirection FDirection = VdTop;
    TRangeField FTabHeight{18, 10, 100, 1};
    TRangeField FTabEdge{0, 0, 1000, 4};
    TRangeField FRadius{0, 0, 9, 1};
    quint32 FTabColor = 0xFFDDDDDD;
    // Filled while painting, one entry per item, so it can be empty or out of date between a
    // change of text and the next paint. Check an index against its size.
    QList<QRectF> FTabRects;
};

/** The vertical tab bar ("VerticalTabBar"): a column of tabs beside a body; texts may be turned. */
class TZorvVerticalTabBar : public TZorvTextKind, public IInvalidDragButtonOverRightRule
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(ZvTypes::THoriDirection VTabDirection READ VTabDirection WRITE SetVTabDirection)
    Q_PROPERTY(ZvTypes::TDirection TabDirection READ TabDirection WRITE SetTabDirection)
    Q_PROPERTY(TRange *TabHeight READ TabHeight WRITE SetTabHeight)
    Q_PROPERTY(TRange *TabEdge READ TabEdge WRITE SetTabEdge)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(quint32 TabColor READ TabColor WRITE SetTabColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgressRange)
public:
    /** Where a tab's text is drawn: its box before turning, the turn about the box's top-left corner. */
    struct TTabText
    {
        QString Text;
        // Starts false, so an entry whose text drawing never reaches counts as not shown.
        bool Visible = false;
        // Not the area covered on screen once Rotation is other than 0. A box 40 wide and 10 high
        // at (0, 0), given a quarter turn clockwise about its top-left corner, covers x from -10
        // to 0 and y from 0 to 40.
        QRectF Bounds;
        int Rotation = 0;
    };

    TZorvVerticalTabBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                        TZorvComContext AContext = {});

    bool IsInvalidDragButtonOverRight() const override { return true; }
    /** "\r" and "\R" break the line; a doubled backslash keeps them literal. */
    static QString DecodeTabText(const QString &AText);

    THoriDirection VTabDirection() const { return FDirection; }
    void SetVTabDirection(THoriDirection AValue);
    // Returns the direction of the text, in spite of the name. The side on which the tabs stand is
    // VTabDirection, kept in FDirection.
    TDirection TabDirection() const { return FTextDirection; }
    void SetTabDirection(TDirection AValue);
    TRange *TabHeight() const { return FTabHeight.Object(); }
    void SetTabHeight(TRange *ARange);
    TRange *TabEdge() const { return FTabEdge.Object(); }
    void SetTabEdge(TRange *ARange);
    TRange *Radius() const { return FRadius.Object(); }
    float RadiusValue() const { return FRadius.Value(); }
    void SetRadius(TRange *ARange);
    quint32 TabColor() const { return FTabColor; }
    void SetTabColor(quint32 AValue);
    void SetColor(quint32 AValue) override;
    void SetVScrollProgressRange(TRange *ARange) { SetVScrollProgress(ARange); }
    // Unlike the horizontal tab bar, which answers with its whole local rectangle inline, this
    // kind works out its own content area.
    QRectF GetSkinContentRect() const override;
    QRectF GetSnapAlignInnerRect() const override;
    // There is no setter: the width is a result of the class's own work and not a user setting,
    // and it reads 0 until it has been worked out.
    float TabWidth() const { return FTabWidth; }
    const std::vector<TTabText> &TabTexts() const { return FTexts; }

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetText(const QString &AText) override;
    void DoSetIsShow(bool AValue) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { ApplyDefaultText(); }

private:
    // The rectangle is input only, but AText is a non-const reference through which the placing of
    // the caption gets back to the caller, to be kept for TabTexts.
    bool DrawTab(QPainter &ACanvas, const QRectF &ARect, TTabText &AText, bool ASelected, float AT);
    THoriDirection FDirection = HdLeft;
    TDirection FTextDirection = SmHori;
    TRangeField FTabHeight{25, 10, 100, 1};
    TRangeField FTabEdge{0, 0, 1000, 4};
    TRangeField FRadius{0, 0, 12, 1};
    quint32 FTabColor = 0xFFDDDDDD;
    float FTabWidth = 0;
    std::vector<TTabText> FTexts;
};

/** The mobile tab strip ("Tabs"): equal captions, an indicator under the selected one. */
class TZorvAndroidTabs : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(quint32 SelectedTextColor READ SelectedTextColor WRITE SetSelectedTextColor)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange *IndicatorPercentWidth READ IndicatorPercentWidth WRITE SetIndicatorPercentWidth)
    Q_PROPERTY(TRange *IndicatorHeight READ IndicatorHeight WRITE SetIndicatorHeight)
    Q_PROPERTY(TRange *DividerPercentHeight READ DividerPercentHeight WRITE SetDividerPercentHeight)
    Q_PROPERTY(quint32 DividerColor READ DividerColor WRITE SetDividerColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
public:
    TZorvAndroidTabs(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});

    // The strip derives directly from the text kind and not from the hover bar, so it has its own
    // selected text colour and thickness. A change to those of the hover bar does not reach it.
    quint32 SelectedTextColor() const { return FSelectedTextColor; }
    void SetSelectedTextColor(quint32 AValue);
    TRange *Thickness() const { return FThickness.Object(); }
    void SetThickness(TRange *ARange);
    TRange *IndicatorPercentWidth() const { return FIndicatorPercentWidth.Object(); }
    // A percentage, whereas IndicatorHeight is an absolute height; the two values must not be
    // mixed in one calculation.
    float IndicatorPercentWidthValue() const { return FIndicatorPercentWidth.Value(); }
    void SetIndicatorPercentWidth(TRange *ARange);
    TRange *IndicatorHeight() const { return FIndicatorHeight.Object(); }
    void SetIndicatorHeight(TRange *ARange);
    TRange *DividerPercentHeight() const { return FDividerPercentHeight.Object(); }
    void SetDividerPercentHeight(TRange *ARange);
    quint32 DividerColor() const { return FDividerColor; }
    void SetDividerColor(quint32 AValue);
    /** The indicator and the dividers of the last paint. */
    const QRectF &IndicatorRect() const { return FIndicator; }
    // Returns a reference to the member that painting refills; copy the list if it has to outlive
    // the next paint.
    const QList<QLineF> &Dividers() const { return FDividers; }

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetText(const QString &AText) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void LoadModelDefaults() override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { ApplyDefaultText(); }

private:
    TRangeField FThickness{1, 1, 16, 1};
    TRangeField FIndicatorPercentWidth{100, 0, 100, 1};
    TRangeField FIndicatorHeight{3, 0, 10000, 1};
    TRangeField FDividerPercentHeight{50, 0, 100, 10};
    quint32 FDividerColor = 0xFF666666;
    quint32 FSelectedTextColor = 0xFF000000;
    // No property or accessor leads here, so the width can be changed only inside the class.
    float FDividerWidth = 1;
    QSizeF FDefaultSize{340, 48};
    QRectF FIndicator;
    QList<QLineF> FDividers;
};

/** The accordion ("Accordion"): group headings, the group of the selected line open. */
class TZorvAccordion : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgressRange)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 SeparatorColor READ SeparatorColor WRITE SetSeparatorColor)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE SetShowSeparator)
public:
    TZorvAccordion(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});

    quint32 SeparatorColor() const { return FSeparatorColor; }
    void SetSeparatorColor(quint32 AValue);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool AValue);
    float ItemHeight() const { return FItemHeight; }
    void SetVScrollProgressRange(TRange *ARange) { SetVScrollProgress(ARange); }
    // Headings are the lines that IsItemLine rejects. The lines "A", "-a1", "-a2", "B", "-b1" hold
    // two headings, and with "-a2" selected SelectedHeader gives 1.
    int HeaderCount() const;
    /** 1-based number of the heading of the selected line's group; 0 when none precedes it. */
    int SelectedHeader() const;
    // Counts the headings plus the lines of the open group. In the text "A", "-a1", "-a2", "B",
    // "-b1" with "-a2" selected, that is 2 + 2 = 4 rows, and at a row height of 29 AutoSizeHeight
    // gives (4 + 2) * 29 = 174.
    int VisibleRows() const;
    /** The height auto-size asks for before the default height bounds it: two rows more than are shown. */
    float AutoSizeHeight() const { return float(VisibleRows() + 2) * FItemHeight; }
    // Looks at the very first character only: "-Mail" is an item, but " -Mail" with a leading
    // space is not, and neither is an empty line. Trimming a line before the test can therefore
    // change its kind.
    static bool IsItemLine(const QString &ALine) { return ALine.startsWith(QLatin1Char('-')); }

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;
    void DoPreviewSelectItem(int AIndex) override;
    void MouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y) override;
    // Ends what MouseDown began and depends on the flags left by it: if the press has already
    // started the click interaction, the release must not start it a second time.
    void MouseUp(TMouseButton AButton, TShiftState AShift, float X, float Y) override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetText(const QString &AText) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    // Selecting a line can open another group, which changes VisibleRows and with it the height
    // wanted by auto-size. In the text "A", "-a1", "-a2", "B", "-b1", going from "-a2" to "-b1"
    // takes the rows from 4 to 3 and the height at 29 per row from 174 to 145.
    void DoSetSelectedIndex(int AIndex) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void LoadModelDefaults() override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { ApplyDefaultText(); }

private:
    // Every auto-size height is a multiple of this, so changing it resizes accordions that size
    // themselves and not just their rows.
    float FItemHeight = 29;
    quint32 FSeparatorColor = 0xFF666666;
    bool FShowSeparator = true;
    float FIndentation = 0;
    QSizeF FDefaultSize{150, 216};
    bool FDownPosHasTrigger = false;
    bool FClickStartedAtPress = false; // the press already started the line's click interaction
    bool FKeepSize = false;
};

// Declaring a class above registers nothing by itself; a new kind also needs its entry in this
// function.
void ZvRegisterNavigationKinds();
