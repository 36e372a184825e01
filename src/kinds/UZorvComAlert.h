#pragma once

#include "UZorvComTextKinds.h"

#include <components/UZorvAlertButtonTexts.h>
#include <components/UZorvComInterface.h>

#include <QImage>

/**
 * A mobile-style alert box ("Alert"): a bold title, a message and up to two
 * buttons, all from the lines of its text. Each button is a link and an
 * interaction entry (0 the left one, 1 the right one).
 */
class TZorvAlert : public TZorvTextKind, public IZorvAlertButtonTexts, public IInvalidDragButtonOverTopRule
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvYesAndNo BtnSelection READ BtnSelection WRITE SetBtnSelection)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    TZorvAlert(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
               TZorvComContext AContext = {});

    TZorvYesAndNo BtnSelection() const { return FSelection; }
    void SetBtnSelection(TZorvYesAndNo AValue);
    /** The caption the choice shows: "None", the right button's or the left button's text. */
    QString GetButtonSelectionText(TZorvYesAndNo AValue) const;
    QString AlertButtonText(TZorvYesAndNo AValue) const override { return GetButtonSelectionText(AValue); }
    bool IsInvalidDragButtonOverTop() const override { return true; }
    /** The base's first-link set-up, then the buttons' areas. */
    void AfterConstruction() override;

    const QString &Title() const { return FTitle; }
    const QString &Message() const { return FMessage; }
    const QString &LeftText() const { return FLeft; }
    const QString &RightText() const { return FRight; }
    bool HasButtons() const { return FHasButtons; }
    bool IsLeftShown() const { return FLeftShown; }
    bool IsRightShown() const { return FRightShown; }

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void ApplyDefaultText() override;
    void DoSetText(const QString &AValue) override;
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;

    void DoResized() override;
    /** The links' areas are the buttons' only, never the whole alert. */
    void UpdateDefaultLinkArea() override {}

private:
    void ParseText();
    /** The left and right buttons' rectangles below a title that high (empty where none shows). */
    void ButtonRects(double ATitleHeight, QRectF ARects[2]) const;
    void ApplyButtonAreas(const QRectF ARects[2]);
    double TitleHeight();
    void UpdateButtonAreas();

    TZorvYesAndNo FSelection = MBNone;
    QString FTitle, FMessage, FLeft, FRight;
    bool FHasButtons = false, FLeftShown = false, FRightShown = false;
    QImage FGreyed;
};

void ZvRegisterAlertKind();
