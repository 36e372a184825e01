#pragma once

#include <components/UZorvTextComponent.h>
#include <document/UZorvRadiusObject.h>

#include <QSizeF>

/**
 * A text kind that keeps what of its element it does not read: the text
 * base's names plus the kind's own (KindXmlReadNames).
 */
class TZorvTextKind : public TZorvTextComponent
{
    Q_OBJECT
public:
    using TZorvTextComponent::TZorvTextComponent;
    const TZorvXmlReadNames *XmlReadNames() const override { return &TextXmlReadNames(); }
    /** The text base's reading; a kind without items carries its stored selection along as read. */
    void XMLToProperty(pugi::xml_node ANode) override;
    /** The text base's writing, with the line spacing of the font as it is now. */
    void PropertyToXML(pugi::xml_node ANode) override;

protected:
    /** The resize directions of the kind when it is not auto-sized. */
    virtual TComSizeModes NormalSizeModes() const { return {SmHori, SmVert}; }
    /** Auto-size on: no resize direction; off: the kind's own, unless the size is locked. */
    void ApplyAutoSizeModes(bool AAutoSize);
    /** The "controlProperties" child of a written element, made when missing. */
    static pugi::xml_node PropsOf(pugi::xml_node ANode);
};

/** The push button ("Button"). */
class TZorvButton : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(ZvTypes::TButtonStatus ButtonStatus READ ButtonStatus WRITE SetButtonStatus)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(bool IsAutoTextColor READ IsAutoTextColor WRITE SetIsAutoTextColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(bool TextWordWrap READ TextWordwrap WRITE SetTextWordWrap)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    TZorvButton(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                TZorvComContext AContext = {});

    TButtonStatus ButtonStatus() const { return FButtonStatus; }
    void SetButtonStatus(TButtonStatus AValue);
    TRange *Radius() const { return FRadius.Radius(); }
    void SetRadius(TRange *ARange);
    bool RadiusIsPercent() const { return FRadius.IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    float UsedRadius() const { return FRadius.UsedRadiusValue(); }
    TRange *Thickness() const { return FThickness.Object(); }
    float ThicknessValue() const { return FThickness.Value(); }
    void SetThickness(TRange *ARange);
    bool IsAutoTextColor() const { return FIsAutoTextColor; }
    void SetIsAutoTextColor(bool AValue);
    /** The colour the text is drawn in. */
    quint32 DrawnTextColor() const;
    /** The size auto-size gives for a text of that measured size (width with margin, height). */
    static QSizeF AutoSizeFor(QSizeF ATextSize, bool ABorderVisible, float AThickness);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    void DoSetTextWordWrap(bool AValue) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override;
    void UpdateInspectorPropsEnabled() override;
    void DoResized() override;

private:
    TButtonStatus FButtonStatus = BsNormal;
    TRadiusObject FRadius;
    TRangeField FThickness{1, 1, 16, 1};
    bool FIsAutoTextColor = false;
};

/** Label, link and title: one line of text, sized to it while auto-size is on. */
class TZorvAutoSizeTextKind : public TZorvTextKind
{
    Q_OBJECT
public:
    using TZorvTextKind::TZorvTextKind;

protected:
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    /** Sets up a new one: auto-size on, the default text. */
    void InitAutoSizeText();
    void ApplyDefaultText() override;
};

/** The plain label ("Label"). */
class TZorvLabel : public TZorvAutoSizeTextKind
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvLabel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
               TZorvComContext AContext = {});

protected:
    void DrawContent(QPainter *APainter) override;
};

/** The hyperlink text ("Link"). */
class TZorvALink : public TZorvAutoSizeTextKind
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvALink(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
               TZorvComContext AContext = {});

protected:
    void DrawContent(QPainter *APainter) override;
    TComSizeModes NormalSizeModes() const override { return {SmHori}; }
};

/** The large heading ("BigTitle"). */
class TZorvTitle : public TZorvAutoSizeTextKind
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvTitle(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
               TZorvComContext AContext = {});

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetIsAutoSize(bool AValue) override;
    void ApplyDefaultText() override;
    TComSizeModes NormalSizeModes() const override { return {SmHori}; }
};

/** Registers the creators of the four kinds with the factory. */
void ZvRegisterTextKinds();
