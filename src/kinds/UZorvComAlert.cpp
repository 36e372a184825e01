/*
 * Draws a message box whose title, message and button labels are read from one text. ParseText
 * splits that text and keeps two links and two entries in step with the labels, index 0 for the
 * left button, No, and 1 for the right, Yes. ButtonRects is the one source of button positions,
 * used both when painting and by UpdateButtonAreas, so a new text must go through ParseText and
 * then UpdateButtonAreas, and a new size through the latter. DrawContent draws nothing until
 * PrepareDraw has made the greyed glyph.
 */
#include "UZorvComAlert.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvKeptXml.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QMetaEnum>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

/** The text without the characters below code 33 at its ends. */
QString TrimLow(const QString &AText)
{
    qsizetype b = 0, e = AText.size();
    while (b < e && AText[b].unicode() < 33)
        ++b;
    while (e > b && AText[e - 1].unicode() < 33)
        --e;
    return AText.mid(b, e - b);
}

QRectF AssetSlices(const TZorvComModel *AModel)
{
    if (!AModel || AModel->ImageAssetData().isEmpty() || !AModel->ImageAssetData()[0])
        return QRectF(QPointF(20, 12), QPointF(50, 28));
    return AModel->ImageAssetData()[0]->Scale9;
}

} // namespace

TZorvAlert::TZorvAlert(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetTextHAlign(HaCenter);
    SetTextVAlign(VaTop);
    SetIsAutoDrawlSkin(false);
    SetIsAutoSize(false);
    SetSizeModes({SmHori, SmVert});
    SetSize(QSizeF(200, 130));
    // Order matters: the links are made while the text is parsed, and setting their areas needs
    // both the links and the labels.
    ApplyDefaultText();
    ParseText();
    UpdateButtonAreas();
}

void TZorvAlert::AfterConstruction()
{
    TZorvTextKind::AfterConstruction();
    UpdateButtonAreas();
}

void TZorvAlert::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextAlert]);
}

void TZorvAlert::SetBtnSelection(TZorvYesAndNo AValue)
{
    FSelection = AValue;
    Repaint();
}

QString TZorvAlert::GetButtonSelectionText(TZorvYesAndNo AValue) const
{
    switch (AValue) {
    case MBYes: return FRight;
    case MBNo: return FLeft;
    default: return MessageTable[msgNone];
    }
}

void TZorvAlert::DoSetText(const QString &AValue)
{
    TZorvTextKind::DoSetText(AValue);
    if (IsBlankText(Text()))
        ApplyDefaultText();
    ParseText();
    UpdateButtonAreas();
    Repaint();
}

void TZorvAlert::ParseText()
{
    QString text = Text();
    while (!text.isEmpty() && text.back().unicode() < 33)
        text.chop(1);
    AssignTextField(text);
    FTitle.clear();
    FMessage.clear();
    FLeft.clear();
    FRight.clear();
    FLeftShown = FRightShown = false;
    QStringList lines;
    SplitText(lines, 0, text);
    if (!lines.isEmpty())
        FTitle = lines.first();
    QString last = lines.size() >= 2 ? lines.last() : QString();
    // With three lines or more the last one names the buttons, with or without a comma. Given the
    // lines Alert, Save? and No,Yes, cutting the title and the last line leaves Save? between two
    // line breaks, which TrimLow removes.
    if (lines.size() >= 3) {
        // Everything between the title and the last line, with its line breaks.
        QString rest = text.mid(FTitle.size());
        rest.chop(std::min<qsizetype>(last.size(), rest.size()));
        FMessage = TrimLow(rest);
    } else if (lines.size() == 2 && !last.isEmpty() && !last.contains(u',')) {
        // Of two lines, the second is the message unless it has a comma: Sure? is a message, while
        // No,Yes names the buttons.
        FMessage = last;
        last.clear();
    }
    FHasButtons = !last.isEmpty();
    if (FHasButtons) {
        QStringList items;
        SplitText(items, 1, last);
        if (!items.isEmpty()) {
            FLeft = items.first();
            FLeftShown = true;
        }
        if (items.size() >= 2) {
            // Further items go into the right label on lines of their own: items No, Yes and Later
            // give No on the left and Yes above Later on the right.
            FRight = items.mid(1).join(QStringLiteral("\r\n"));
            FRightShown = true;
        }
    }
    // The default names serve the links, entries and selection text. When the text has no button
    // line FHasButtons stays false, so they are not drawn.
    if (FLeft.isEmpty() && FRight.isEmpty()) {
        FLeft = MessageTable[msgNo];
        FRight = MessageTable[msgYes];
    }
    FLeft = FLeft.trimmed();
    FRight = FRight.trimmed();
    SetItems({FLeft, FRight});
    for (int i = 0; i < 2; ++i) {
        // Links and entries already there are kept and only retitled; new ones are made just while
        // there are fewer than two.
        TZorvLink *link = i < Links().Count() ? Links().Items(i) : ____AddLink(QString(), nullptr);
        link->Title = i == 0 ? FLeft : FRight;
        TInteractiveEntry *entry = i < InteractiveEntries().Count() ? InteractiveEntries().Items(i) : ____AddEntry(nullptr);
        entry->Title = i == 0 ? FLeft : FRight;
    }
}

void TZorvAlert::PrepareDraw(QPainter &ACanvas)
{
    TZorvTextKind::PrepareDraw(ACanvas);
    if (FGreyed.isNull() && !RoundRectangleGlyph.isNull())
        FGreyed = CreateRecoloredBitmap(RoundRectangleGlyph, 0xFFCCCCCC);
}

void TZorvAlert::DrawContent(QPainter *APainter)
{
    if (!APainter || FGreyed.isNull())
        return;
    QPainter &c = *APainter;
    const QRectF L = LocalRect();
    const bool sketch = IsSketchSkin();
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    c.setPen(Qt::NoPen);
    c.setBrush(Qt::white);
    const double radius = sketch ? 10 : 3;
    c.drawRoundedRect(L.adjusted(2, 2, -2, -2), radius, radius);
    c.setRenderHint(QPainter::Antialiasing, false);
    DrawNinePatchBitmap(c, RoundRectangleGlyph, AssetSlices(Model()), c.opacity(), L, false, false, false, true);

    ApplyCanvasFont(&c);
    QFont titleFont = c.font();
    titleFont.setPixelSize(std::max(1, TextSize() + 4));
    titleFont.setBold(true);
    c.setFont(titleFont);
    // Must match TitleHeight, font and all, or the areas set before a paint would differ from
    // those drawn.
    const double th = std::ceil(zvkinds::TextHeight(c, FTitle)) + 6;
    zvkinds::DrawKindText(c, L.adjusted(6, 6, -6, -6), FTitle, HaCenter, VaTop, false);
    // The enlarged size stays on for the buttons when there is no message.
    titleFont.setBold(false);
    c.setFont(titleFont);
    // The message ends 41 above the bottom, 6 above the buttons; in a box 130 high these are at 89
    // and 95.
    if (!FMessage.isEmpty() && L.top() + th + 10 < L.bottom()) {
        ApplyCanvasFont(&c);
        zvkinds::DrawKindText(c, QRectF(QPointF(L.left() + 12, L.top() + th + 10), QPointF(L.right() - 12, L.bottom() - 41)),
                              FMessage, TextHAlign(), TextVAlign(), true);
    }
    const QRectF buttonSlices(QPointF(20, 12), QPointF(50, 30));
    const QRectF *rects = nullptr;
    QRectF both[2];
    ButtonRects(th, both);
    rects = both;
    const QString texts[2] = {FLeft, FRight};
    // The left button answers No and the right one Yes; the chosen one keeps the original glyph,
    // the other gets the greyed one.
    const bool selected[2] = {FSelection == MBNo, FSelection == MBYes};
    for (int i = 0; i < 2; ++i) {
        if (rects[i].isEmpty())
            continue;
        DrawNinePatchBitmap(c, selected[i] ? RoundRectangleGlyph : FGreyed, buttonSlices, c.opacity(), rects[i], false,
                            false, false, true);
        zvkinds::DrawKindText(c, rects[i], texts[i], HaCenter, VaMiddle, false);
    }
    ApplyButtonAreas(both);
    c.restore();
}

void TZorvAlert::ButtonRects(double ATitleHeight, QRectF ARects[2]) const
{
    // An empty rectangle means no button. In a box 200 by 130 with both labels the left runs from
    // 5 to 95 across and the right from 105 to 195, both from 95 to 125 down; a left button alone
    // runs from 5 to 195. Buttons need more than 30 below the title.
    const QRectF L = LocalRect();
    const bool room = FHasButtons && L.top() + ATitleHeight + 30 < L.bottom();
    ARects[0] = ARects[1] = QRectF();
    if (room && FLeftShown && !FLeft.isEmpty())
        ARects[0] = FRightShown ? QRectF(QPointF(L.left() + 5, L.bottom() - 35), QPointF(L.right() / 2 - 5, L.bottom() - 5))
                                : QRectF(QPointF(L.left() + 5, L.bottom() - 35), QPointF(L.right() - 5, L.bottom() - 5));
    if (room && FRightShown && !FRight.isEmpty())
        ARects[1] = QRectF(QPointF(L.right() / 2 + 5, L.bottom() - 35), QPointF(L.right() - 5, L.bottom() - 5));
}

void TZorvAlert::ApplyButtonAreas(const QRectF ARects[2])
{
    for (int i = 0; i < 2 && i < Links().Count(); ++i) {
        Links().Items(i)->Area().Coords = ARects[i];
        SyncEntryAreaWithLink(i);
    }
}

double TZorvAlert::TitleHeight()
{
    // A painter is needed only for its font metrics, so one pixel is enough. Each thread has its
    // own image, because two painters must not be active on one image at once.
    thread_local QImage surface(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&surface);
    ApplyCanvasFont(&p);
    QFont titleFont = p.font();
    titleFont.setPixelSize(std::max(1, TextSize() + 4));
    titleFont.setBold(true);
    p.setFont(titleFont);
    return std::ceil(zvkinds::TextHeight(p, FTitle)) + 6;
}

void TZorvAlert::UpdateButtonAreas()
{
    // Known before any paint: a page saved, or run in preview, before the alert was drawn
    // still has its buttons where they show.
    QRectF rects[2];
    ButtonRects(TitleHeight(), rects);
    ApplyButtonAreas(rects);
}

void TZorvAlert::DoResized()
{
    TZorvTextKind::DoResized();
    UpdateButtonAreas();
}

void TZorvAlert::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        props = ANode.append_child("controlProperties");
    XmlSetChildStr(props, "selection", EnumToName(FSelection));
}

void TZorvAlert::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    FSelection = zvkinds::ReadEnum<TZorvYesAndNo>(XmlFindChild(props, "selection"), MBNone, "Alert");
    const pugi::xml_attribute v = props.child("textSet").attribute("textVAlign");
    // The message's vertical alignment: the top unless the element names another.
    bool ok = false;
    // keyToValue sets ok only for a known name, so an absent attribute or an unknown name ends at
    // VaTop, whatever the base class read.
    const int value = v && *v.value() ? QMetaEnum::fromType<TVertAlign>().keyToValue(v.value(), &ok) : 0;
    SetTextVAlign(ok ? TVertAlign(value) : VaTop);
    UpdateButtonAreas();
    Repaint();
}

const TZorvXmlReadNames *TZorvAlert::XmlReadNames() const
{
    // Adds the child element that this class reads itself to the text kind's names; being static,
    // the object stays valid behind the returned pointer.
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"selection"}});
    return &names;
}

void ZvRegisterAlertKind()
{
    RegisterKindClass<TZorvAlert>("Alert");
}
