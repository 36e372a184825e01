/*
 * Draws, sizes and stores four kinds of input box on top of the shared text kind. A constructor
 * sets default text, size and flags; loading lets the inherited XMLToProperty run first and then
 * passes the kind's own values through its setters. The text field and the search box keep
 * recoloured catalogue pictures: PrepareDraw makes them when they are null, DrawContent uses them,
 * and a setter that changes their colour or state empties them again. The captioned input instead
 * keeps the two halves of its text and the caption width of its last paint.
 */
#include "UZorvComInputKinds.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvKeptXml.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The catalogue picture of the kind at that place; null when the entry has none.
QImage CataloguePicture(const TZorvComModel *AModel, int AIndex)
{
    // The order of the tests matters: the model must exist before its list is asked for, and the
    // index must lie inside the list before the entry is read. AIndex must not be negative.
    // Callers get a null image when a test fails and check for it before drawing.
    if (!AModel || AIndex >= AModel->ImageAssetData().size() || !AModel->ImageAssetData()[AIndex])
        return QImage();
    return AModel->ImageAssetData()[AIndex]->GetResourceBitmap();
}

// The colour at opacity 0.4.
quint32 FadedColor(quint32 AColor)
{
    // Only the alpha byte is scaled, the other three stay. For 0xFF666666 the alpha is 255 * 0.4 =
    // 102 = 0x66, which gives 0x66666666.
    const quint32 a = quint32(std::nearbyint((AColor >> 24) * 0.4));
    return (AColor & 0x00FFFFFFu) | (a << 24);
}

// Fills the box and, when asked, strokes its border inside it: 2 px in the sketch skin, 1 px otherwise.
void DrawBox(QPainter &ACanvas, const QRectF &ARect, quint32 AFill, quint32 ABorder, bool ABorderVisible, bool ASketch)
{
    FillRoundRectWithBorder(ACanvas, ARect, ABorder, 0, 1, AFill, ABorderVisible, ASketch);
}

// The inputs offer no rotate and no set-text-colour command.
void InputCommands(TZorvComponent *ACom, const std::function<void(TZorvComponent::TSupportedCmd, QVariant)> &AAdd,
                   const QString &AText)
{
    using C = TZorvComponent::TSupportedCmd;
    AAdd(C::Visibility, QVariant());
    AAdd(C::Move, QVariant());
    AAdd(C::Scale, QVariant());
    AAdd(C::Resize, QVariant());
    // The colour and the text travel with their commands as the values they have now; the commands
    // above carry an empty QVariant.
    AAdd(C::SetColor, ACom->GetColor());
    AAdd(C::SetText, AText);
}

// Handed to ReadBool and ReadEnum with each value read from XML. The strings equal the type names
// registered at the end.
const char *const kTextInput = "TextInput";
const char *const kTextField = "TextField";
const char *const kLabelTextInput = "LabelTextInput";
const char *const kSearch = "Search";

} // namespace

// ---------------------------------------------------------------------------
// text input

TZorvTextInput::TZorvTextInput(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // A virtual call in a constructor reaches the version of the class being built, so a further
    // subclass would not get its own default text from here.
    ApplyDefaultText();
    // Taken before SetSize because it is the first height, and kept because DoMeasureSize uses it
    // as the lowest height.
    FDefaultHeight = GetDefaultInputHeight();
    SetSize(QSizeF(138, FDefaultHeight));
    SetIsAutoDrawlSkin(false);
    SetTextVAlign(VaMiddle);
    SetBorderColor(BorderColor());
    // FCanInput is already true; the call is needed to pass the value on to the inherited preview
    // switch as well.
    SetCanInput(true);
    // Set by the three kinds that override DoMeasureSize; the text field does neither.
    SetIsNeedMeasureSize(true);
}

void TZorvTextInput::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextTextInput]);
}

void TZorvTextInput::SetCanInput(bool AValue)
{
    // The value lives twice: here for the property and the XML, and in the base for typing in
    // preview. Changing only one would let them drift apart.
    FCanInput = AValue;
    SetCanInputTextWhenPreview(AValue);
}

void TZorvTextInput::SetBorderColor(quint32 AValue)
{
    TZorvTextKind::SetBorderColor(AValue);
    Repaint();
}

void TZorvTextInput::InitInteractiveCmdsSupported()
{
    InputCommands(this, [this](TSupportedCmd c, const QVariant &v) { SupportCmd(c, v); }, Text());
}

void TZorvTextInput::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const QRectF R = GetSkinContentRect();
    c.save();
    DrawBox(c, R, GetColor(), BorderColor(), BorderVisible(), IsSketchSkin());
    // The area for typing is set anew at each paint, so it follows the size: the whole width, less
    // 3 px at the top and at the bottom.
    SetInputRect(LocalRect().adjusted(0, 3, 0, -3));
    // While the user types in preview the stored text is left out, or it would show together with
    // the text being typed.
    if (!(IsInputingWhenPreview() && IsPreview())) {
        ApplyCanvasFont(&c);
        // The text keeps 6 px free at both sides, so a box 138 wide leaves 126. At 12 or less no
        // positive width would remain, and the text is skipped.
        if (R.width() > 12)
            zvkinds::DrawKindText(c, QRectF(R.left() + 6, R.top(), R.width() - 12, R.height()), Text(), TextHAlign(),
                                  VaMiddle, false);
    }
    c.restore();
}

void TZorvTextInput::DoMeasureSize(QPainter &ACanvas)
{
    if (IsAutoSize()) {
        const QSizeF text = zvkinds::TextSizeWithMargin(ACanvas, Text());
        // The 12 added are the two 6 px margins of DrawContent. With a default height of 24, text
        // measured 100 by 20 gives 112 by 26, and text measured 100 by 14 gives 112 by 24.
        SetSize(QSizeF(float(text.width()) + 12, std::max(float(text.height()) + 6, FDefaultHeight)));
    }
    Repaint();
}

void TZorvTextInput::DoSetIsAutoSize(bool AValue)
{
    TZorvTextKind::DoSetIsAutoSize(AValue);
    // Runs after the base has taken the new value.
    ApplyAutoSizeModes(AValue);
}

void TZorvTextInput::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    // The element name has to agree in three places: here, in XMLToProperty and in XmlReadNames.
    XmlSetChildBool(PropsOf(ANode), "canInput", FCanInput);
}

void TZorvTextInput::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    // A missing controlProperties node does no harm, as pugixml returns an empty node from an
    // empty one. The fallback is true, as in a new component.
    SetCanInput(zvkinds::ReadBool(XmlFindChild(ANode.child("controlProperties"), "canInput"), true, kTextInput));
}

const TZorvXmlReadNames *TZorvTextInput::XmlReadNames() const
{
    // Built on the first call and alive until the program ends, so the returned pointer stays
    // valid. It extends the names of the text kinds with this kind's own.
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"canInput"}});
    return &names;
}

// ---------------------------------------------------------------------------
// text field

TZorvTextField::TZorvTextField(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    ApplyDefaultText();
    float w = 340;
    // As wide as the page on a phone or tablet (a component made outside any group has no page).
    if (IsMobilePlatform() && ParentGroup())
        w = GetGroupGroup()->Width();
    SetSize(QSizeF(w, GetDefaultInputHeight()));
    SetMinSize(QSizeF(50, 24));
    SetSizeModes({SmHori});
    SetIsAutoDrawlSkin(false);
    // Keeps the text down by the underline; XMLToProperty sets it again after loading.
    SetTextVAlign(VaBottom);
    FShowIcon = true;
    SetCanInput(true);
}

void TZorvTextField::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextTextFiled]);
}

void TZorvTextField::SetShowIcon(bool AValue)
{
    // The icon picture is kept when hidden. DrawContent tests the flag and also gives the freed
    // width to the line and the text.
    FShowIcon = AValue;
    Repaint();
}

void TZorvTextField::SetCanInput(bool AValue)
{
    FCanInput = AValue;
    SetCanInputTextWhenPreview(AValue);
}

void TZorvTextField::SetStatus(TZorvComStatus2 AValue)
{
    TZorvTextKind::SetStatus(AValue);
    // Both pictures are grey when disabled and plain otherwise, so neither fits the new status;
    // PrepareDraw fetches them again.
    FLine = QImage();
    FIcon = QImage();
    Repaint();
}

void TZorvTextField::InitInteractiveCmdsSupported()
{
    InputCommands(this, [this](TSupportedCmd c, const QVariant &v) { SupportCmd(c, v); }, Text());
}

void TZorvTextField::PrepareDraw(QPainter &ACanvas)
{
    TZorvTextKind::PrepareDraw(ACanvas);
    if (FLine.isNull() || FIcon.isNull()) {
        const bool disabled = Status() == MsDisabled;
        // Place 0 of the catalogue entry is the underline, place 1 the icon.
        const QImage line = CataloguePicture(Model(), 0), icon = CataloguePicture(Model(), 1);
        FLine = disabled ? CreateRecoloredBitmap(line, 0xFFCCCCCC) : line;
        FIcon = disabled ? CreateRecoloredBitmap(icon, 0xFFCCCCCC) : icon;
    }
}

void TZorvTextField::DrawContent(QPainter *APainter)
{
    // Without the underline picture nothing is drawn, not even the text; the code below takes its
    // height and width from it.
    if (!APainter || FLine.isNull())
        return;
    QPainter &c = *APainter;
    const float W = Width(), H = Height();
    c.save();
    ApplyCanvasFont(&c);
    // E is where the underline ends. With the icon shown at W = 340, the icon starts at 316, E is
    // 310 after a 6 px gap, and the text runs from 6 to 304.
    float E = W;
    if (!FIcon.isNull() && FShowIcon) {
        c.drawImage(QRectF(W - 24, H - 24, 24, 24), FIcon);
        E = W - 30;
    }
    const QRectF T(6, 3, E - 12, H - 6);
    // The underline lies on the bottom edge at its picture's own height, with the split points 5
    // px from either end of the picture.
    DrawThreePartBitmap(c, FLine, QRectF(0, H - FLine.height(), E, FLine.height()), 5, FLine.width() - 5, false, 1);
    // Same left edge and width as the painted text, but from the top edge to 3 px below the
    // component.
    SetInputRect(QRectF(6, 0, E - 12, H + 3));
    if (!(IsInputingWhenPreview() && IsPreview())) {
        c.setPen(Argb(Status() == MsDisabled ? 0xFFCCCCCCu : TextColor()));
        zvkinds::DrawKindText(c, T, Text(), TextHAlign(), VaBottom, false);
    }
    c.restore();
}

void TZorvTextField::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildBool(props, "showIcon", FShowIcon);
    XmlSetChildBool(props, "canInput", FCanInput);
}

void TZorvTextField::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    static const TXmlNameSet names{"showIcon", "canInput"};
    pugi::xml_node k[2];
    // The slots of k follow the order of names: k[0] is showIcon, k[1] is canInput. A new name
    // needs a slot at the same place.
    XmlCollectChildren(ANode.child("controlProperties"), names, k);
    // The fallback is false although the constructor turns the icon on: a new field shows it, a
    // stored one without the element does not.
    SetShowIcon(zvkinds::ReadBool(k[0], false, kTextField));
    SetCanInput(zvkinds::ReadBool(k[1], true, kTextField));
    // Comes last so that the text stays at the bottom whatever alignment the inherited read has
    // set.
    SetTextVAlign(VaBottom);
}

const TZorvXmlReadNames *TZorvTextField::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"showIcon", "canInput"}});
    return &names;
}

// ---------------------------------------------------------------------------
// captioned input

TZorvLabelTextInput::TZorvLabelTextInput(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    ApplyDefaultText();
    // Fills both halves at once, so that they are ready before the first measuring.
    SplitText(Text(), FCaptionText, FInputText);
    SetSize(QSizeF(280, GetDefaultInputHeight()));
    SetMinSize(QSizeF(10, 10));
    SetBorderColor(0xFF666666);
    SetIsTestActualRect(true);
    SetIsSnapAlignInnerRect(true);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetIsNeedMeasureSize(true);
}

void TZorvLabelTextInput::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextLabelTextInput]);
}

void TZorvLabelTextInput::SplitText(const QString &AText, QString &ACaption, QString &AInput)
{
    // Only the first comma splits: "a,b,c" gives "a" and "b,c", and "Name" gives the caption
    // "Name" with empty input. AText must not be the same string as ACaption, since it is read
    // again after ACaption is written.
    const qsizetype comma = AText.indexOf(QLatin1Char(','));
    ACaption = comma < 0 ? AText : AText.left(comma);
    AInput = comma < 0 ? QString() : AText.mid(comma + 1);
}

void TZorvLabelTextInput::SetTextDirection(TZorvTextDirection AValue)
{
    if (AValue == FTextDirection)
        return;
    FTextDirection = AValue;
    Repaint();
}

void TZorvLabelTextInput::SetStatus(TZorvComStatus2 AValue)
{
    TZorvTextKind::SetStatus(AValue);
    Repaint();
}

void TZorvLabelTextInput::DoMeasureSize(QPainter &)
{
    // Leaves the size alone and uses the measuring step to bring the two halves in line with the
    // current text.
    SplitText(Text(), FCaptionText, FInputText);
}

QRectF TZorvLabelTextInput::GetSkinContentRect() const
{
    // No caption has been measured before the first paint, so the inherited rectangle serves until
    // then.
    if (FCaptionWidth < 0)
        return TZorvTextKind::GetSkinContentRect();
    QRectF r = LocalRect();
    // Gives the same box as DrawContent. With a width of 280 and a caption width of 60, it spans
    // 65 to 280 with the caption at the left, and 0 to 215 with it at the right.
    if (FTextDirection == tdLeft)
        r.setLeft(FCaptionWidth + 5);
    else
        r.setRight(r.right() - FCaptionWidth - 5);
    return r;
}

void TZorvLabelTextInput::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const float W = Width(), H = Height();
    const bool disabled = Status() == MsDisabled;
    c.save();
    ApplyCanvasFont(&c);
    // Text 55 wide gives 60; the cap keeps a long caption within the component.
    const float C = std::min(zvkinds::TextWidth(c, FCaptionText) + 5, W);
    // Kept for GetSkinContentRect, which has no painter to measure with.
    FCaptionWidth = C;
    QRectF caption, box;
    if (FTextDirection == tdLeft) {
        caption = QRectF(0, 3, C, H - 6);
        box = QRectF(C + 5, 0, W - C - 5, H);
    } else {
        caption = QRectF(W - C, 3, C, H - 6);
        box = QRectF(0, 0, W - C - 5, H);
    }
    DrawBox(c, box, GetColor(), disabled ? 0xFFCCCCCCu : BorderColor(), BorderVisible(), IsSketchSkin());
    c.setPen(Argb(TextColor()));
    zvkinds::DrawKindText(c, caption, FCaptionText, HaLeft, TextVAlign(), false);
    // The input text is black whatever TextColor says. Disabling greys this text and the border,
    // while the caption keeps its colour.
    c.setPen(Argb(disabled ? 0xFFCCCCCCu : 0xFF000000u));
    zvkinds::DrawKindText(c, box.adjusted(3, 5, -3, -5), FInputText, TextHAlign(), TextVAlign(), true);
    c.restore();
}

void TZorvLabelTextInput::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    XmlSetChildStr(PropsOf(ANode), "textDirection", EnumToName(FTextDirection));
}

void TZorvLabelTextInput::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    SetTextDirection(zvkinds::ReadEnum<TZorvTextDirection>(
        XmlFindChild(ANode.child("controlProperties"), "textDirection"), tdLeft, kLabelTextInput));
    // The inherited read has replaced the text, and the halves would otherwise still hold the
    // default one.
    SplitText(Text(), FCaptionText, FInputText);
}

const TZorvXmlReadNames *TZorvLabelTextInput::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"textDirection"}});
    return &names;
}

// ---------------------------------------------------------------------------
// search box

TZorvSearchBox::TZorvSearchBox(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    ApplyDefaultText();
    FDefaultHeight = GetDefaultInputHeight();
    // The same width DoMeasureSize gives an empty box: 96 for a height of 24.
    SetSize(QSizeF(4 * FDefaultHeight, FDefaultHeight));
    SetMinSize(QSizeF(24, 24));
    SetBorderColor(0xFF666666);
    SetIsAutoDrawlSkin(false);
    SetIsNeedMeasureSize(true);
}

void TZorvSearchBox::SetSearchStatus(TZorvComStatus1 AValue)
{
    if (AValue == FSearchStatus)
        return;
    FSearchStatus = AValue;
    // The magnifier is paler when disabled, so it has to be made again.
    FIcon = QImage();
    Repaint();
}

void TZorvSearchBox::SetBorderColor(quint32 AValue)
{
    TZorvTextKind::SetBorderColor(AValue);
    // The magnifier takes its colour from the border.
    FIcon = QImage();
    Repaint();
}

void TZorvSearchBox::PrepareDraw(QPainter &ACanvas)
{
    TZorvTextKind::PrepareDraw(ACanvas);
    if (!FIcon.isNull())
        return;
    const QImage glass = CataloguePicture(Model(), 3);
    // The alpha is forced to full first, so a transparent border colour does not hide the
    // magnifier: 0x00666666 becomes 0xFF666666, and 0x66666666 when disabled.
    if (FSearchStatus == CsDisabled)
        FIcon = CreateRecoloredBitmap(glass, FadedColor(BorderColor() | 0xFF000000u));
    else
        FIcon = CreateRecoloredBitmap(glass, BorderColor() | 0xFF000000u);
}

void TZorvSearchBox::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const QRectF R = LocalRect();
    const bool disabled = FSearchStatus == CsDisabled;
    const float stroke = IsSketchSkin() ? 2 : 1;
    // Half the shorter side rounds the ends fully: 12 for a box of 96 by 24.
    const float radius = std::min(Width() / 2, Height() / 2);
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    c.setPen(Qt::NoPen);
    c.setBrush(Argb(GetColor()));
    c.drawRoundedRect(R, radius, radius);
    if (BorderVisible()) {
        c.setBrush(Qt::NoBrush);
        c.setPen(QPen(Argb(disabled ? FadedColor(BorderColor()) : BorderColor()), stroke));
        // A pen paints half its width on each side of the path, so the path moves in by that half
        // and the border stays inside the box.
        c.drawRoundedRect(R.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), radius, radius);
    }
    // The picture spans 8 to 24, and the text area begins at 24.
    if (!FIcon.isNull())
        c.drawImage(QRectF(8, Height() / 2 - 8, 16, 16), FIcon);
    ApplyCanvasFont(&c);
    // When enabled, the pen stays as ApplyCanvasFont leaves it.
    if (disabled)
        c.setPen(Argb(FadedColor(TextColor())));
    zvkinds::DrawKindText(c, QRectF(24, R.top(), R.right() - 24, R.height()), Text(), HaLeft, VaMiddle, false);
    c.restore();
}

void TZorvSearchBox::DoMeasureSize(QPainter &ACanvas)
{
    if (!IsAutoSize())
        return;
    const QSizeF text = zvkinds::TextSizeWithMargin(ACanvas, Text());
    // The 30 is the 24 px before the text plus 6 after it, so text 50 wide gives 80. Empty text
    // falls back to the starting width.
    const float w = Text().isEmpty() ? 4 * FDefaultHeight : float(text.width()) + 30;
    SetSize(QSizeF(w, std::max(float(text.height()), FDefaultHeight)));
}

void TZorvSearchBox::DoSetIsAutoSize(bool AValue)
{
    TZorvTextKind::DoSetIsAutoSize(AValue);
    ApplyAutoSizeModes(AValue);
}

void TZorvSearchBox::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    // The element is called state, though the property is called Status.
    XmlSetChildStr(PropsOf(ANode), "state", EnumToName(FSearchStatus));
}

void TZorvSearchBox::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    SetSearchStatus(
        zvkinds::ReadEnum<TZorvComStatus1>(XmlFindChild(ANode.child("controlProperties"), "state"), CsEnabled, kSearch));
}

const TZorvXmlReadNames *TZorvSearchBox::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"state"}});
    return &names;
}

void ZvRegisterInputKinds()
{
    RegisterKindClass<TZorvTextInput>("TextInput");
    RegisterKindClass<TZorvTextField>("TextField");
    RegisterKindClass<TZorvLabelTextInput>("LabelTextInput");
    RegisterKindClass<TZorvSearchBox>("Search");
}
