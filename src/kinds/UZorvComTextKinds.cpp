/*
 * Draws, measures, loads and saves the button, label, link and title on top of a shared text base.
 * A measuring pass ends in DoMeasureSize, which sizes a component from its text only while
 * auto-size is on; switching auto-size also switches the resize directions. Loading and saving run
 * the base's part first and then the button's own children of "controlProperties". The names a
 * class reads there, writes there and lists in XmlReadNames have to agree, since the list tells
 * which parts of the element count as read.
 */
#include "UZorvComTextKinds.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvKeptXml.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const char *const kButton = "Button";

// The language test is a callback that may not be installed; without one the answer is false and
// new texts fall back to the type id.
bool TextChineseUI()
{
    const auto &services = TZorvComModelManager::TextServices();
    return services.IsChineseUI && services.IsChineseUI();
}

} // namespace

// ---------------------------------------------------------------------------
// common part of the text kinds

void TZorvTextKind::ApplyAutoSizeModes(bool AAutoSize)
{
    // An auto-sized component gets its size from measuring, so it offers no direction to drag.
    // Switching auto-size off on a locked component leaves the modes as they are, so the lock is
    // not undone from here.
    if (AAutoSize)
        SetSizeModes({});
    else if (!SizeLocked())
        SetSizeModes(NormalSizeModes());
}

void TZorvTextKind::XMLToProperty(pugi::xml_node ANode)
{
    // The base reads first, because the tests below ask about the state this element has just set.
    TZorvTextComponent::XMLToProperty(ANode);
    // These kinds have no items to select: the index stays what the page stored.
    if (!IsParseText())
        AssignSelectedIndexField(XmlTextInt(XmlFindChild(ANode.child("controlProperties"), "selectedIndex"), 0));
    // An element that does not name auto-size leaves a kind auto-sized as when new; it then
    // measures as one that names it does (the base's setter measures), so a page saved and
    // read again keeps its sizes.
    if (IsAutoSize() && !ANode.child("controlProperties").child("basic").attribute("isAutoSize"))
        SetIsNeedMeasureSize(true);
}

void TZorvTextKind::PropertyToXML(pugi::xml_node ANode)
{
    // The written line spacing follows from the font; a font changed since the
    // last paint would otherwise write the old one.
    thread_local QImage surface(1, 1, QImage::Format_ARGB32_Premultiplied);
    {
        // One pixel is enough, as the painter only has the font applied and draws nothing. The
        // inner block ends the painter before the base writes, which leaves the shared surface
        // free for the next call: an image takes one active painter at a time.
        QPainter p(&surface);
        ApplyCanvasFont(&p);
    }
    TZorvTextComponent::PropertyToXML(ANode);
}

pugi::xml_node TZorvTextKind::PropsOf(pugi::xml_node ANode)
{
    // A missing pugi node tests as false. The returned handle refers to the live element, so
    // children a caller sets through it land in the written page.
    pugi::xml_node props = ANode.child("controlProperties");
    return props ? props : ANode.append_child("controlProperties");
}

// ---------------------------------------------------------------------------
// button

TZorvButton::TZorvButton(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext),
      FRadius([this] { return std::min(Width(), Height()); },
              [this] {
                  // A radius changed by the radius object itself is reported here, so that an
                  // inspector can show the new value. A button without a page worker has nobody to
                  // tell. The callback before this one supplies the shorter side at the time of
                  // asking, not the one at construction.
                  if (IPageWorker *w = GetPageWorker())
                      w->NotifyPropertiesChange(this, {QStringLiteral("Radius")}, false);
              })
{
    ApplyDefaultText();
    const float h = GetDefaultButtonHeight();
    // The width is two and a half heights with the fraction cut off: a height of 33 would give 82,
    // not 82.5.
    SetSize(QSizeF(std::trunc(h * 2.5f), h));
    SetIsAutoSize(false);
    SetSizeModes({SmHori, SmVert});
    SetBorderColor(0xFF666666);
    // The same start value, 6 on mobile and 4 elsewhere, goes to the range and to the radius
    // object, so a new default has to be changed in both lines.
    FRadius.Radius()->CopyFromNewDatas(IsMobilePlatform() ? 6 : 4, 0, 100000, 4);
    FRadius.InitValue(IsMobilePlatform() ? 6 : 4, false);
    SetTextHAlign(HaCenter);
    SetTextVAlign(VaMiddle);
    SetIsNeedMeasureSize(true);
}

void TZorvButton::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextButton]);
}

void TZorvButton::ApplyEmptyText()
{
    AssignTextField(QString());
}

// The status changes only the fill colour in DrawContent, so a repaint is enough and the size need
// not be measured again.
void TZorvButton::SetButtonStatus(TButtonStatus AValue)
{
    FButtonStatus = AValue;
    Repaint();
}

void TZorvButton::SetRadius(TRange *ARange)
{
    FRadius.SetRadius(ARange);
    Repaint();
}

void TZorvButton::SetRadiusIsPercent(bool AValue)
{
    FRadius.SetIsPercent(AValue);
    Repaint();
}

void TZorvButton::SetThickness(TRange *ARange)
{
    FThickness.CopyFrom(ARange);
    // AutoSizeFor adds the thickness on both sides of a visible border: going from 1 to 3 makes an
    // auto-sized button 4 wider and 4 higher.
    if (IsAutoSize())
        SetIsNeedMeasureSize(true);
    Repaint();
}

void TZorvButton::SetIsAutoTextColor(bool AValue)
{
    FIsAutoTextColor = AValue;
    // While the colour is automatic the drawn one is worked out from the fill, so editing
    // TextColor would show no effect. The stored TextColor is kept and applies again once this is
    // switched off.
    SetPropEnableOnInspector(QStringLiteral("TextColor"), !AValue);
    Repaint();
}

quint32 TZorvButton::DrawnTextColor() const
{
    // The choice follows the button's own colour, also while the selected look fills it otherwise.
    return FIsAutoTextColor ? zvkinds::ContrastTextColor(GetColor()) : TextColor();
}

QSizeF TZorvButton::AutoSizeFor(QSizeF ATextSize, bool ABorderVisible, float AThickness)
{
    // A text of 40.2 by 16.5 is rounded up to 41 by 17 and padded to 53 by 24; a visible border of
    // 2 makes that 57 by 28. Rounding up keeps a fractional width from cutting the text.
    QSizeF s(std::ceil(ATextSize.width()) + 12, std::ceil(ATextSize.height()) + 7);
    if (ABorderVisible)
        s += QSizeF(2 * AThickness, 2 * AThickness);
    return s;
}

void TZorvButton::DoMeasureSize(QPainter &ACanvas)
{
    if (!IsAutoSize())
        return;
    // The text is measured with the painter passed in, and the border counts only while it is
    // visible.
    const QSizeF text = zvkinds::TextSizeWithMargin(ACanvas, Text());
    SetSize(AutoSizeFor(text, BorderVisible(), FThickness.Value()));
}

void TZorvButton::DoSetIsAutoSize(bool AValue)
{
    TZorvTextKind::DoSetIsAutoSize(AValue);
    ApplyAutoSizeModes(AValue);
}

void TZorvButton::DoSetTextWordWrap(bool AValue)
{
    TZorvTextKind::DoSetTextWordWrap(AValue);
    Repaint();
}

void TZorvButton::DoResized()
{
    TZorvTextKind::DoResized();
    // The radius is limited by the shorter side, so a button made smaller may no longer have room
    // for the radius it had.
    FRadius.VerifyRadius();
}

void TZorvButton::UpdateInspectorPropsEnabled()
{
    TZorvTextKind::UpdateInspectorPropsEnabled();
    const bool sketch = IsSketchSkin();
    // These rules come after the base's, so that for the button's own properties they are the last
    // word. Thickness needs both a visible border and a skin other than sketch.
    SetPropEnableOnInspector(QStringLiteral("TextColor"), !FIsAutoTextColor);
    SetPropVisibleOnInspector(QStringLiteral("Thickness"), !sketch && BorderVisible(), false);
    SetPropVisibleOnInspector(QStringLiteral("Radius"), !sketch, false);
    SetPropVisibleOnInspector(QStringLiteral("RadiusIsPercent"), !sketch, true);
}

void TZorvButton::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const QRectF R = LocalRect();
    const float r = FRadius.UsedRadiusValue();
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    // The selected look replaces the fill during painting only; the button's own colour stays what
    // it was and is what gets saved.
    const quint32 fill = FButtonStatus == BsSelected ? 0xFF41C7DBu : GetColor();
    c.setPen(Qt::NoPen);
    c.setBrush(Argb(fill));
    c.drawRoundedRect(R, r, r);
    QRectF T = R;
    if (BorderVisible()) {
        const float t = FThickness.Value();
        // The text area loses the full border thickness on each side, while the pen runs on a
        // rectangle inset by half of it, so the stroke stays inside the button. With a width of
        // 100 and a thickness of 4 the pen runs from 2 to 98, the stroke covers 0 to 4 and 96 to
        // 100, and the text gets 4 to 96.
        T = R.adjusted(t, t, -t, -t);
        c.setBrush(Qt::NoBrush);
        QPen pen(Argb(BorderColor()), t);
        pen.setJoinStyle(Qt::MiterJoin);
        c.setPen(pen);
        c.drawRoundedRect(R.adjusted(t / 2, t / 2, -t / 2, -t / 2), r, r);
    }
    ApplyCanvasFont(&c);
    c.setPen(Argb(DrawnTextColor()));
    zvkinds::DrawKindText(c, T, Text(), TextHAlign(), TextVAlign(), TextWordwrap());
    c.restore();
}

void TZorvButton::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildStr(props, "radius", FloatToStrInv(FRadius.Value()));
    XmlSetChildBool(props, "radiusIsPercent", FRadius.IsPercent());
    XmlSetChildStr(props, "buttonStatus", EnumToName(FButtonStatus));
    XmlSetChildStr(props, "thickness", FloatToStrInv(FThickness.Value()));
    XmlSetChildBool(props, "isAutoTextColor", FIsAutoTextColor);
}

void TZorvButton::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    enum { KRadius, KPercent, KStatus, KThickness, KAutoColor, KCount };
    // Each child found goes to the slot of k at its name's place in this list, so the list and the
    // enum above must keep the same order.
    static const TXmlNameSet names{"radius", "radiusIsPercent", "buttonStatus", "thickness", "isAutoTextColor"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(ANode.child("controlProperties"), names, k);
    // The value first, then the mode, which clamps it against the size already read.
    FRadius.Radius()->SetValue(zvkinds::ReadFloat(k[KRadius], 0, kButton));
    // A page without this element reads as percent, and one without a radius reads as 0.
    FRadius.SetIsPercent(zvkinds::ReadBool(k[KPercent], true, kButton));
    FButtonStatus = zvkinds::ReadEnum<TButtonStatus>(k[KStatus], BsNormal, kButton);
    FThickness.SetValue(zvkinds::ReadFloat(k[KThickness], 1, kButton));
    FIsAutoTextColor = zvkinds::ReadBool(k[KAutoColor], false, kButton);
    Repaint();
}

const TZorvXmlReadNames *TZorvButton::XmlReadNames() const
{
    // Built once and chained to the text base's names. A child added to the reading and writing
    // above must be added here too, or it would still count as unread.
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(),
        {.PropertiesChildren = {"radius", "radiusIsPercent", "buttonStatus", "thickness", "isAutoTextColor"}});
    return &names;
}

// ---------------------------------------------------------------------------
// label, link, title

void TZorvAutoSizeTextKind::InitAutoSizeText()
{
    // This is called from the constructor bodies of the concrete classes, where the virtual call
    // already reaches their own ApplyDefaultText; a call from this class's constructor would miss
    // the title's text.
    ApplyDefaultText();
    SetIsAutoSize(true);
}

void TZorvAutoSizeTextKind::ApplyDefaultText()
{
    AssignTextField(TextChineseUI() ? GetDisplayName() : TypeID());
}

void TZorvAutoSizeTextKind::DoMeasureSize(QPainter &ACanvas)
{
    if (!IsAutoSize())
        return;
    // The measured size is taken as it is, without the padding a button adds.
    SetSize(zvkinds::TextSizeWithMargin(ACanvas, Text()));
}

void TZorvAutoSizeTextKind::DoSetIsAutoSize(bool AValue)
{
    TZorvTextKind::DoSetIsAutoSize(AValue);
    // Switching off gives back each kind's own directions: both for the label, only the horizontal
    // one for link and title.
    ApplyAutoSizeModes(AValue);
}

TZorvLabel::TZorvLabel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext)
    : TZorvAutoSizeTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    InitAutoSizeText();
    // Fully transparent, so the background fill in DrawContent shows nothing until a colour is
    // chosen.
    SetColor(0x00000000);
}

void TZorvLabel::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    APainter->save();
    APainter->fillRect(LocalRect(), Argb(GetColor()));
    ApplyCanvasFont(APainter);
    zvkinds::DrawKindText(*APainter, LocalRect(), Text(), TextHAlign(), VaMiddle, false);
    APainter->restore();
}

TZorvALink::TZorvALink(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext)
    : TZorvAutoSizeTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    InitAutoSizeText();
    // The underline is an ordinary font style and not a line painted by DrawContent, so it can be
    // changed like any other style.
    SetTextFontStyles({TFontStyle::fsUnderline});
}

void TZorvALink::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    APainter->save();
    ApplyCanvasFont(APainter);
    zvkinds::DrawKindText(*APainter, LocalRect(), Text(), TextHAlign(), VaMiddle, false);
    APainter->restore();
}

TZorvTitle::TZorvTitle(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext)
    : TZorvAutoSizeTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    InitAutoSizeText();
    // A heading is as large as the catalogue has it, not the body text's size, and keeps
    // that size when the page's default text size changes.
    if (const TZorvComModel *model = Model()) {
        // Without a catalogue entry both calls are left out and the title keeps the text size the
        // base gave it.
        SetUseDefaultTextSize(false);
        SetTextSize(model->GetTextSizeByPlatform(ProjectPlatform()));
    }
}

void TZorvTitle::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextTitle]);
}

void TZorvTitle::DoSetIsAutoSize(bool AValue)
{
    TZorvAutoSizeTextKind::DoSetIsAutoSize(AValue);
    // The request is made for both directions of the switch; DoMeasureSize acts on it only while
    // auto-size is on.
    SetIsNeedMeasureSize(true);
}

void TZorvTitle::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    APainter->save();
    ApplyCanvasFont(APainter);
    zvkinds::DrawKindText(*APainter, GetSkinContentRect(), Text(), TextHAlign(), VaMiddle, false);
    APainter->restore();
}

void ZvRegisterTextKinds()
{
    // The string is the type id the factory knows the class by, and it need not resemble the class
    // name: the link class is "Link" and the title class "BigTitle".
    RegisterKindClass<TZorvButton>("Button");
    RegisterKindClass<TZorvLabel>("Label");
    RegisterKindClass<TZorvALink>("Link");
    RegisterKindClass<TZorvTitle>("BigTitle");
}
