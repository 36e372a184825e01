/*
 * Shows multi-line text in a box with an optional border, keeping room for scroll bars.
 * DrawContent fills the box, then lays out PlainText inside TextRect, so what is drawn carries no
 * markup. Border visibility also governs the vertical scroll bar and which inspector properties
 * can be edited.
 */
#include "UZorvComTextArea.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvTextMarkup.h>
#include <controls/UGraphicsUtils.h>
#include <foundation/UMessageTable.h>

#include <QPainter>

TZorvTextArea::TZorvTextArea(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    ApplyDefaultText();
    SetColor(0x00FFFFFF);
    SetBorderColor(0xFF666666);
    SetSize(QSizeF(240, IsWebPlatform() ? 74 : 66));
    AutoFill();
    SetBorderVisible(false);
}

void TZorvTextArea::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextTextArea]);
}

void TZorvTextArea::AutoFill()
{
    SetMultilineText(TZorvAutoFillTexter::MakeText());
}

void TZorvTextArea::ClearFill()
{
    SetMultilineText(QString());
}

QString TZorvTextArea::PlainText() const
{
    return MarkupToPlainText(Text());
}

// The border width is taken off on all sides, and each visible scroll bar takes another 14 from
// the right or bottom. A 240 by 66 area with a border of 1 and a vertical bar leaves 224 by 64.
QRectF TZorvTextArea::TextRect() const
{
    const float t = BorderVisible() ? StrokeWidth() : 0;
    return LocalRect().adjusted(t, t, -(t + (ShowVerticalScrollBar() ? 14 : 0)),
                                -(t + (ShowHorizontalScrollBar() ? 14 : 0)));
}

void TZorvTextArea::DoSetBorderVisible(bool AValue)
{
    SetIsActualBorderVisible(AValue);
    TZorvTextKind::DoSetBorderVisible(AValue);
    // The vertical bar depends on the border. Showing the border again does not bring the bar
    // back.
    if (!AValue)
        SetShowVerticalScrollBar(false);
    UpdateInspectorPropsEnabled();
    Repaint();
}

void TZorvTextArea::UpdateInspectorPropsEnabled()
{
    TZorvTextKind::UpdateInspectorPropsEnabled();
    SetPropEnableOnInspector(QStringLiteral("ShowVerticalScrollBar"), BorderVisible());
    SetPropEnableOnInspector(QStringLiteral("VScrollProgress"), ShowVerticalScrollBar() && BorderVisible());
}

void TZorvTextArea::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    // Save and restore keep the font and other painter changes from reaching whatever is drawn
    // next.
    c.save();
    const QRectF box = BorderVisible() ? GetSkinContentRect() : LocalRect();
    FillRoundRectWithBorder(c, box, BorderColor(), 0, 1, GetColor(), BorderVisible(), IsSketchSkin());
    ApplyCanvasFont(&c);
    DrawLaidOutText(c, TextRect(), PlainText(), TextHAlign(), TextVAlign(), TextWordwrap(), LineSpacingValue());
    c.restore();
}

void ZvRegisterTextAreaKind()
{
    RegisterKindClass<TZorvTextArea>("TextArea");
}
