#pragma once

// Braces and the group box (marks around a span of the page), the subtitle,
// the hot spot and the pointy button.

#include "UZorvComTextKinds.h"

#include <components/UZorvComInterface.h>
#include <document/UZorvTypes.h>

#include <QImage>
#include <QPainterPath>

#include <memory>

/** What both braces share: a tinted brace picture along one edge and the text beside it. */
class TZorvBraceBase : public TZorvTextKind, public ICommentCom
{
    Q_OBJECT
public:
    TZorvBraceBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext);
    bool IsComment() const override { return true; }
    void SetColor(quint32 AValue) override;
    /** The brace picture as drawn (null until the next paint after a change). */
    const QImage &DrawnBrace() const { return FDrawn; }
    /** Brace and text rectangles and the text's alignment for the size. */
    virtual void Layout(QSizeF ASize, QRectF &ABrace, QRectF &AText, THoriAlign &AHorz, TVertAlign &AVert) const = 0;

protected:
    /** True when the picture is turned half round (brace at the bottom or right). */
    virtual bool IsTurned() const = 0;
    void ApplyDefaultText() override;
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void DoSetTextWordWrap(bool AValue) override;
    void DropBrace();

private:
    QImage FDrawn;
};

/** The horizontal brace ("HCurly"). */
class TZorvHCurly : public TZorvBraceBase
{
    Q_OBJECT
public:
    enum TZorvHCurlyDir { DrTop, DrBottom };
    Q_ENUM(TZorvHCurlyDir)
private:
    Q_PROPERTY(TZorvHCurlyDir HCurlyDirection READ Direction WRITE SetDirection)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ TextWordwrap WRITE SetTextWordWrap)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    TZorvHCurly(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                TZorvComContext AContext = {});
    TZorvHCurlyDir Direction() const { return FDirection; }
    void SetDirection(TZorvHCurlyDir AValue);
    void Layout(QSizeF ASize, QRectF &ABrace, QRectF &AText, THoriAlign &AHorz, TVertAlign &AVert) const override;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    bool IsTurned() const override { return FDirection == DrBottom; }

private:
    TZorvHCurlyDir FDirection = DrTop;
};

/** The vertical brace ("VCurly"). */
class TZorvVCurly : public TZorvBraceBase
{
    Q_OBJECT
public:
    enum TZorvVCurlyDir { DrLeft, DrRight };
    Q_ENUM(TZorvVCurlyDir)
private:
    Q_PROPERTY(TZorvVCurlyDir VCurlyDirection READ Direction WRITE SetDirection)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ TextWordwrap WRITE SetTextWordWrap)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    TZorvVCurly(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                TZorvComContext AContext = {});
    TZorvVCurlyDir Direction() const { return FDirection; }
    void SetDirection(TZorvVCurlyDir AValue);
    void Layout(QSizeF ASize, QRectF &ABrace, QRectF &AText, THoriAlign &AHorz, TVertAlign &AVert) const override;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    bool IsTurned() const override { return FDirection == DrRight; }

private:
    TZorvVCurlyDir FDirection = DrLeft;
};

/** A frame with its caption set into the top edge ("GroupBox"). */
class TZorvGroupBox : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvGroupBox(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});
    QRectF GetSnapAlignInnerRect() const override;
    /** The frame's open outline for a caption tw wide, th high, with frame thickness t. */
    static QPainterPath FramePath(QSizeF ASize, double tw, double th, double t);
    /** Where the caption is drawn. */
    static QRectF CaptionRect(QSizeF ASize, double tw, double th);

protected:
    void ApplyDefaultText() override;
    void DrawContent(QPainter *APainter) override;
};

/** A one-line heading sized to its text ("Subtitle"). */
class TZorvSubtitle : public TZorvTitle
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvSubtitle(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});

protected:
    void ApplyDefaultText() override;
    void DrawContent(QPainter *APainter) override;
};

/** An invisible clickable region, translucent red in the editor ("HotSpot"). */
class TZorvHotSpot : public TZorvComponent
{
    Q_OBJECT
public:
    TZorvHotSpot(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                 TZorvComContext AContext = {});
    const TZorvXmlReadNames *XmlReadNames() const override { return &BaseXmlReadNames(); }

protected:
    void DrawContent(QPainter *APainter) override;
    void UpdateInspectorPropsEnabled() override;
};

/** The pointy button's end as the property panel shows it, with its three pictures. */
class TPointyTypeEnum : public TIconEnum
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::THoriAlign PointyType READ PointyType WRITE SetPointyType)
public:
    explicit TPointyTypeEnum(const QList<QImage> &AIcons, QObject *AOwner = nullptr);
    THoriAlign PointyType() const { return FType; }
    void SetPointyType(THoriAlign AValue) { FType = AValue; }

private:
    THoriAlign FType = HaRight;
};

/** A button whose left or right end is an arrow point, or rounded ("PointyButton"). */
class TZorvPointyButton : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(ZvTypes::TZorvComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool ShowMenu READ IsShowMenu WRITE SetShowMenu)
    Q_PROPERTY(TPointyTypeEnum *PointyDirection READ PointyDirection WRITE SetPointyDirection)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    TZorvPointyButton(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                      TZorvComContext AContext = {});
    ~TZorvPointyButton() override;

    THoriAlign PointType() const { return FPointType; }
    void SetPointType(THoriAlign AValue);
    TPointyTypeEnum *PointyDirection();
    void SetPointyDirection(TPointyTypeEnum *AValue);
    bool IsShowMenu() const { return FShowMenu; }
    void SetShowMenu(bool AValue);
    float ShowMenuSize() const { return FShowMenuSize; }
    /** The outline in r (the local rectangle less half the border). */
    static QPainterPath Outline(const QRectF &r, THoriAlign APointType);
    /** The menu arrow's box in r for an arrow of edge m. */
    static QRectF MenuBox(const QRectF &r, float m);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void ApplyDefaultText() override;
    void DrawContent(QPainter *APainter) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetIsAutoSize(bool AValue) override;

private:
    THoriAlign FPointType = HaRight;
    bool FShowMenu = false;
    float FShowMenuSize = 8;
    float FDefaultHeight = 24;
    std::unique_ptr<TPointyTypeEnum> FEnum;
};

/** A dark edit-menu bar with one segment per comma-separated item ("Control PopOver"). */
class TZorvControlPopOver : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvControlPopOver(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                        TZorvComContext AContext = {});
    /** The segments of the text and their character counts (an empty one counts 1). */
    QStringList Segments() const;
    static QList<int> CharacterCounts(const QStringList &ASegments);
    /** The segment rectangles in c for separators of width ASeparator. */
    static QList<QRectF> SegmentRects(const QRectF &c, const QList<int> &ACounts, double ASeparator);
    double SeparatorWidth() const { return IsSketchSkin() ? 2 : 1; }

protected:
    void ApplyDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    /** The links' areas are the segments' only, set as they are drawn. */
    void UpdateDefaultLinkArea() override {}

private:
    QImage FSeparator;
};

void ZvRegisterMarkKinds();
