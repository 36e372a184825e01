/*
 * Declares four input boxes that take text, font and alignment from TZorvTextKind and add their
 * own look, size rules and stored properties. The public setters keep fields, inherited state and
 * cached pictures in step, so code in these classes should change a value through them once
 * construction is over. The protected overrides are hooks for the base: the apply methods set the
 * text, the measuring and drawing methods work from the current state. Some drawing methods also
 * record where typing happens or how wide the caption is, so those values are as old as the last
 * paint.
 */
#pragma once

#include "UZorvComTextKinds.h"

#include <QImage>

/** The plain text input ("TextInput"): a box with one line of text that the preview lets the user type into. */
class TZorvTextInput : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool CanInput READ CanInput WRITE SetCanInput)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvTextInput(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});

    bool CanInput() const { return FCanInput; }
    // Also tells the base whether typing is allowed in preview; writing FCanInput alone would not.
    void SetCanInput(bool AValue);
    void SetBorderColor(quint32 AValue) override;
    float DefaultHeight() const { return FDefaultHeight; }

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    // Besides painting, sets the rectangle in which the preview takes typed text.
    void DrawContent(QPainter *APainter) override;
    // Changes the size only while IsAutoSize is on, but repaints in either case.
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { AssignTextField(QString()); }
    void InitInteractiveCmdsSupported() override;

private:
    bool FCanInput = true;
    // The 24 holds only until the constructor puts GetDefaultInputHeight() here. After that it is
    // the lowest height auto size may choose.
    float FDefaultHeight = 24;
};

/** The mobile text field ("TextField"): text over an underline, with a send icon. */
class TZorvTextField : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(bool ShowIcon READ ShowIcon WRITE SetShowIcon)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool CanInput READ CanInput WRITE SetCanInput)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvTextField(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});

    bool ShowIcon() const { return FShowIcon; }
    void SetShowIcon(bool AValue);
    bool CanInput() const { return FCanInput; }
    void SetCanInput(bool AValue);
    // Empties the cached pictures, as their colour depends on the status.
    void SetStatus(TZorvComStatus2 AValue) override;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    // Has to run before DrawContent, which paints nothing while FLine is null.
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { AssignTextField(QString()); }
    void InitInteractiveCmdsSupported() override;

private:
    bool FShowIcon = true;
    bool FCanInput = true;
    // Null means to be fetched at the next PrepareDraw. If either one is null, both are fetched
    // again.
    QImage FLine, FIcon;
};

/** The captioned input ("LabelTextInput"): "caption,input text" as a caption beside a box. */
class TZorvLabelTextInput : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvComStatus2 Status READ Status WRITE SetStatus)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(ZvTypes::TZorvTextDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    TZorvLabelTextInput(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                        const QString &AComTypeID, TZorvComContext AContext = {});

    TZorvTextDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TZorvTextDirection AValue);
    // Needs only a repaint, since the colours are chosen while drawing and no picture is kept.
    void SetStatus(TZorvComStatus2 AValue) override;
    const QString &CaptionText() const { return FCaptionText; }
    const QString &InputText() const { return FInputText; }
    /** The caption before the first comma and the input text after it (a blank after the comma kept). */
    static void SplitText(const QString &AText, QString &ACaption, QString &AInput);
    // The box without its caption. It relies on the caption width of the last paint, so after a
    // change of text or font it is right only once the component has been painted again.
    QRectF GetSkinContentRect() const override;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    // Splits the text instead of measuring it; the size stays as it is.
    void DoMeasureSize(QPainter &ACanvas) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { AssignTextField(QString()); }

private:
    TZorvTextDirection FTextDirection = tdLeft;
    // Both derive from the text and are not written to XML on their own. Any new way of changing
    // the text must lead to SplitText, or the old halves go on being drawn.
    QString FCaptionText, FInputText;
    float FCaptionWidth = -1; // of the last paint; -1 before the first
};

/** The search box ("Search"): a pill with a magnifier and one line of text. */
class TZorvSearchBox : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvComStatus1 Status READ SearchStatus WRITE SetSearchStatus)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvSearchBox(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});

    TZorvComStatus1 SearchStatus() const { return FSearchStatus; }
    // Does nothing when the value is unchanged, which keeps the magnifier picture.
    void SetSearchStatus(TZorvComStatus1 AValue);
    // Overridden because the magnifier is painted in the border colour and has to be made again
    // with it.
    void SetBorderColor(quint32 AValue) override;
    float DefaultHeight() const { return FDefaultHeight; }

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    // With IsAutoSize off it returns at once, without a repaint.
    void DoMeasureSize(QPainter &ACanvas) override;
    void DoSetIsAutoSize(bool AValue) override;
    // The default is the empty text, so a new box starts at the width meant for no text.
    void ApplyDefaultText() override { AssignTextField(QString()); }
    void ApplyEmptyText() override { AssignTextField(QString()); }

private:
    TZorvComStatus1 FSearchStatus = CsEnabled;
    // Also sets the width of an empty box, which is four times this height.
    float FDefaultHeight = 24;
    // The magnifier already coloured for the current status and border; null asks PrepareDraw to
    // make it.
    QImage FIcon;
};

// Ties each class to the type name given in quotes in its comment above.
void ZvRegisterInputKinds();
