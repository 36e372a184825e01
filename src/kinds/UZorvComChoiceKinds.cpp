/*
 * Draws, measures, stores and toggles check boxes and radio buttons, single ones as well as groups
 * that hold one item per line of text. In a group, ParseChoiceLine turns the lines into FItems,
 * Layout derives the line height and column widths from them, and ItemCell combines these into the
 * rectangles that DrawContent paints and copies to the links. Setters that affect the layout
 * request a new measure instead of computing sizes themselves. Reading XML raises FReading, which
 * makes the measuring code return at once, so a stored size survives loading. A preview press
 * changes the checked state first and fires the matching event afterwards.
 */
#include "UZorvComChoiceKinds.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvComInput.h>
#include <components/UZorvKeptXml.h>
#include <document/UZorvComModels.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const char *const kCheckBox = "CheckBox";
const char *const kRadioButton = "RadioButton";
const char *const kRadioGroup = "RadioButtonGroup";
const char *const kCheckGroup = "CheckBoxGroup";

// Every value other than tdLeft is painted as tdRight.
TItemTextDirection ItemDirection(TZorvTextDirection ADir)
{
    return ADir == tdLeft ? TItemTextDirection::tdLeft : TItemTextDirection::tdRight;
}

// A disabled item can still be checked: MfSelectedAndDisabled answers true here and in
// IsFadedStatus, so it is painted with its mark and faded.
bool IsCheckedStatus(TZorvComStatus AStatus)
{
    return AStatus == MfSelected || AStatus == MfSelectedAndDisabled;
}

bool IsFadedStatus(TZorvComStatus AStatus)
{
    return AStatus == MfDisabled || AStatus == MfSelectedAndDisabled;
}

// The item painters take the two-valued status: faded or not.
TZorvComStatus2 PainterStatus(TZorvComStatus AStatus)
{
    return IsFadedStatus(AStatus) ? MsDisabled : MsEnabled;
}

QString DisplayNameOrID(TZorvComponent *ACom)
{
    // IsChineseUI is tested before it is called; when it is not set, the type ID is used.
    const auto &services = TZorvComModelManager::TextServices();
    return services.IsChineseUI && services.IsChineseUI() ? ACom->GetDisplayName() : ACom->TypeID();
}

// Starts the checked-change event of the component through the trigger under the pointer.
void FireCheckedChange(TZorvComponent *ACom, bool AChecked)
{
    ACom->TriggerInteraction(AChecked ? QStringLiteral("atCheckedChangeTrue") : QStringLiteral("atCheckedChangeFalse"),
                             ACom->InputState().CurrentHoverTrigger, false);
}

// Shared by the check box and the check box group, so both offer the same three events. The two
// names ending in True and False must match those FireCheckedChange starts.
void AddCheckedChangeEvents(QList<TEventReco> &AList)
{
    TZorvComponent::AddSupportedEvent(AList, QStringLiteral("atCheckedChangeTrue"), MessageTable[msgEventCheckTrue],
                                      ecExtand, true);
    TZorvComponent::AddSupportedEvent(AList, QStringLiteral("atCheckedChangeFalse"),
                                      MessageTable[msgEventCheckFalse], ecExtand, true);
    TZorvComponent::AddSupportedEvent(AList, QStringLiteral("atLoad"), MessageTable[msgEventLoad], ecBasic, false);
}

// Starts with the marker, letter case ignored.
bool StartsWithMarker(const QString &ALine, const char *AMarker)
{
    // Ignoring case lets "[X]" count as "[x]" and "(O)" as "(o)".
    return ALine.startsWith(QLatin1String(AMarker), Qt::CaseInsensitive);
}

} // namespace

float DefaultChoiceMarkSize(bool AMobile)
{
    return AMobile ? 15 : 13;
}

// Finds the marker at the start of the trimmed line and splits it from the caption. A disabled
// item is wrapped in dashes: "-[x] Milk-" has 10 characters and a marker of 4, so the 5 characters
// " Milk" are taken and become "Milk" with MfSelectedAndDisabled. Without the last dash, "-[x]
// Milk" comes back whole as an enabled item.
TChoiceItem ParseChoiceLine(const QString &ALine, bool AChecks)
{
    // Trimmed of control characters and blanks at both ends, as the markup is read.
    int from = 0, to = int(ALine.size());
    // Below 33 means the control characters and the plain space. A non-breaking space stays at
    // this point, though isSpace removes it when it directly follows a marker.
    while (from < to && ALine[from].unicode() < 33)
        ++from;
    while (to > from && ALine[to - 1].unicode() < 33)
        --to;
    const QString line = ALine.mid(from, to - from);
    struct TMarker
    {
        const char *Text;
        bool Disabled;
        TZorvComStatus Status;
    };
    static const TMarker checks[] = {{"-[x]", true, MfSelectedAndDisabled}, {"-[ ]", true, MfDisabled},
                                     {"-[]", true, MfDisabled},             {"[x]", false, MfSelected},
                                     {"[ ]", false, MfEnabled},             {"[]", false, MfEnabled}};
    // "(o)" and "( )" give the same status, because a radio group takes its checked item from
    // SelectedIndex and not from the markup. Only the dashes matter here, as they disable the
    // item.
    static const TMarker radios[] = {{"-(o)", true, MfDisabled}, {"-( )", true, MfDisabled}, {"-()", true, MfDisabled},
                                     {"(o)", false, MfEnabled},  {"( )", false, MfEnabled},  {"()", false, MfEnabled}};
    const TMarker *begin = AChecks ? std::begin(checks) : std::begin(radios);
    const TMarker *end = AChecks ? std::end(checks) : std::end(radios);
    for (const TMarker *m = begin; m != end; ++m) {
        if (!StartsWithMarker(line, m->Text))
            continue;
        const int n = int(qstrlen(m->Text));
        if (m->Disabled) {
            // Without the closing dash the line is no marker line and shows whole.
            if (line.size() <= n || !line.endsWith(u'-'))
                break;
            // The extra 1 drops the closing dash. For "-[]-" this leaves a length of 0 and thus an
            // empty caption, which is valid.
            QString caption = line.mid(n, line.size() - n - 1);
            while (!caption.isEmpty() && caption[0].isSpace())
                caption.remove(0, 1);
            return {caption, m->Status};
        }
        QString caption = line.mid(n);
        while (!caption.isEmpty() && caption[0].isSpace())
            caption.remove(0, 1);
        return {caption, m->Status};
    }
    // Reached by plain lines and by disabled markers with no closing dash. The caption is the
    // trimmed line, and an empty line still yields an item, which keeps item and line indexes
    // equal.
    return {line, MfEnabled};
}

// ---------------------------------------------------------------------------
// check box and radio button

TZorvChoiceItem::TZorvChoiceItem(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext, float AMarkMax)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // Value, minimum, maximum and step. This replaces the header's initial range, since the
    // maximum differs by kind: 64 for the check box, 1000 for the radio button.
    FSize.CopyFromNewDatas(DefaultChoiceMarkSize(IsMobilePlatform()), 6, AMarkMax, 1);
    SetBorderColor(0xFF666666);
    SetSizeModes({SmHori, SmVert});
    // The platform's check box and radio button heights are one.
    SetSize(QSizeF(120, GetDefaultCheckBoxHeight()));
    SetIsForceHitTestInPreview(true);
    // A virtual call from a constructor reaches this class's version, even if a derived class
    // overrides it.
    ApplyDefaultText();
}

void TZorvChoiceItem::ApplyDefaultText()
{
    AssignTextField(DisplayNameOrID(this));
}

void TZorvChoiceItem::SetCheckBoxStatus(TZorvComStatus AValue)
{
    // Setting the same status again causes no repaint. Events are not fired here but by
    // DoPreviewCheck, so setting the status from code starts nothing.
    if (AValue == FStatus)
        return;
    FStatus = AValue;
    Repaint();
}

void TZorvChoiceItem::SetTextDirection(TZorvTextDirection AValue)
{
    // The caption's side does not enter the measured size of either kind, so a repaint is enough.
    FTextDirection = AValue;
    Repaint();
}

void TZorvChoiceItem::SetMarkSize(TRange *ARange)
{
    FSize.CopyFrom(ARange);
    // The mark counts towards both width and height, so a repaint alone would leave the item at
    // its old size.
    SetIsNeedMeasureSize(true);
    Repaint();
}

// Example: an item of 120 x 20 needs 150, so 120 x 20 is remembered and 150 x 20 is set. If the
// next caption needs just 90, the current size still equals FGrownSize, and the item returns to
// 120. Had it been resized to 200 in between, 200 would be the new starting size. Before the first
// growth both remembered sizes are invalid, so the current size is taken.
void TZorvChoiceItem::GrowTo(float AWidth, float AHeight)
{
    // The item only grows: from the size it had before the layout last grew it, while nothing
    // else resized it since, so a smaller caption or font (an undone paste) shrinks it back.
    const QSizeF now(Width(), Height());
    const QSizeF from = now == FGrownSize ? FSizeBeforeGrowing : now;
    const QSizeF size(std::max<qreal>(from.width(), AWidth), std::max<qreal>(from.height(), AHeight));
    // Stores the starting size and not the current one; otherwise a second growth in a row would
    // forget the size to shrink back to.
    FSizeBeforeGrowing = from;
    FGrownSize = size;
    SetSize(size);
}

// Leaves the mark size to the callers, because the check box writes its gap between these two
// elements and the size.
void TZorvChoiceItem::WriteItemXml(pugi::xml_node AProps) const
{
    XmlSetChildStr(AProps, "state", EnumToName(FStatus));
    XmlSetChildStr(AProps, "textDirection", EnumToName(FTextDirection));
}

// Runs in a fixed order: the text base, then the shared elements, then ReadKindXml for what a
// derived kind adds. A new kind with further elements overrides that hook and so stays under the
// reading flag.
void TZorvChoiceItem::XMLToProperty(pugi::xml_node ANode)
{
    // A stored item keeps its size: the layout runs when its caption, font, mark or gap change.
    const TFlagScope reading(FReading);
    TZorvTextKind::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // The temporary byte array lives until this call returns, so ReadItemXml must not keep the
    // pointer.
    ReadItemXml(props, TypeID().toLatin1().constData());
    ReadKindXml(props);
    // Nothing is laid out: the reader's measure after the element would grow it.
    DropHeldMeasure();
}

void TZorvChoiceItem::ReadItemXml(pugi::xml_node AProps, const char *AKind)
{
    // The enum gives the index into k, so it must list the elements in the same order as names,
    // with KCount last.
    enum { KState, KDirection, KSize, KCount };
    static const TXmlNameSet names{"state", "textDirection", "size"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(AProps, names, k);
    // The fields are set directly, since the setters for the mark and the gap would request a
    // measure.
    FStatus = zvkinds::ReadEnum<TZorvComStatus>(k[KState], MfEnabled, AKind);
    FTextDirection = zvkinds::ReadEnum<TZorvTextDirection>(k[KDirection], tdRight, AKind);
    // With no stored size the platform's default applies, 15 on mobile and 13 elsewhere. SetValue
    // leaves the limits from the constructor in place.
    FSize.SetValue(zvkinds::ReadFloat(k[KSize], DefaultChoiceMarkSize(IsMobilePlatform()), AKind));
    Repaint();
}

TZorvCheckBox::TZorvCheckBox(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvChoiceItem(AParentGroup, AZOrder, AComData, AComTypeID, AContext, 64)
{
    // The base constructor left a width of 120; this measure widens the box if the default caption
    // needs more.
    SetIsNeedMeasureSize(true);
}

void TZorvCheckBox::SetGap(TRange *ARange)
{
    FGap.CopyFrom(ARange);
    SetIsNeedMeasureSize(true);
    Repaint();
}

// Width is mark, gap and caption side by side; height is the taller of text and mark. With a mark
// of 13, a gap of 5 and a caption of 110, the box needs 128 and grows from 120.
void TZorvCheckBox::DoMeasureSize(QPainter &ACanvas)
{
    if (FReading)
        return;
    const float s = FSize.Value();
    if (Text().isEmpty()) {
        // Bypasses GrowTo, so the box can shrink to the bare mark, for example 13 x 13. A later
        // caption normally grows from that size and not from the earlier one.
        SetSize(QSizeF(s, s));
        return;
    }
    const float captionWidth = zvkinds::TextWidthWithMargin(ACanvas, Text());
    GrowTo(s + FGap.Value() + captionWidth, std::max(zvkinds::TextHeight(ACanvas, Text()), s));
}

void TZorvCheckBox::DrawContent(QPainter *APainter)
{
    // The base is called even when the painter is null; the null test guards just the drawing of
    // the mark below.
    TZorvTextKind::DrawContent(APainter);
    if (!APainter)
        return;
    _DrawCheckBox(*APainter, this, LocalRect(), FSize.Value(), IsCheckedStatus(FStatus), TextColor(), TextHAlign(),
                  ItemDirection(FTextDirection), Text(), BorderColor(), PainterStatus(FStatus), FGap.Value());
}

// The else matters: with two separate tests, a box just set to MfSelected would also pass the
// second one, flip back and fire both events.
void TZorvCheckBox::DoPreviewCheck()
{
    // Disabled boxes neither change nor start anything.
    if (FStatus == MfEnabled) {
        // The status changes before the event fires, so actions started by the event find the new
        // status.
        SetCheckBoxStatus(MfSelected);
        FireCheckedChange(this, true);
    } else if (FStatus == MfSelected) {
        SetCheckBoxStatus(MfEnabled);
        FireCheckedChange(this, false);
    }
}

void TZorvCheckBox::FillEventsSupported(QList<TEventReco> &AList)
{
    AddCheckedChangeEvents(AList);
}

void TZorvCheckBox::FillEventsAllowedAsTarget(QList<TEventReco> &AList)
{
    // The qualified call skips this class's own override: as a target the box offers the general
    // component events, not the checked-change ones.
    TZorvComponent::FillEventsSupported(AList);
}

void TZorvCheckBox::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    WriteItemXml(props);
    XmlSetChildStr(props, "gap", FloatToStrInv(FGap.Value()));
    XmlSetChildStr(props, "size", FloatToStrInv(FSize.Value()));
}

// A missing gap reads as 5, the value a new check box starts with.
void TZorvCheckBox::ReadKindXml(pugi::xml_node AProps)
{
    FGap.SetValue(zvkinds::ReadFloat(XmlFindChild(AProps, "gap"), 5, kCheckBox));
}

// Lists the elements this kind adds under the properties, linked to the names of the text base. An
// element added to PropertyToXML and to the reading code belongs here too. The object is static
// because callers receive a pointer to it.
const TZorvXmlReadNames *TZorvCheckBox::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(),
                                         {.PropertiesChildren = {"state", "textDirection", "gap", "size"}});
    return &names;
}

TZorvRadioButton::TZorvRadioButton(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvChoiceItem(AParentGroup, AZOrder, AComData, AComTypeID, AContext, 1000)
{
    SetIsNeedMeasureSize(true);
}

// Unlike the check box, an empty caption has no special case: the button keeps at least the mark
// plus 5. The height comes from a fixed sample string, so it follows the font and not the caption.
void TZorvRadioButton::DoMeasureSize(QPainter &ACanvas)
{
    if (FReading)
        return;
    const float s = FSize.Value();
    GrowTo(zvkinds::TextWidth(ACanvas, Text()) + s + 5, std::max(zvkinds::TextHeight(ACanvas, QStringLiteral("^p")), s));
}

void TZorvRadioButton::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    if (!APainter)
        return;
    // The final 5 is the space between mark and caption. It must equal the 5 in DoMeasureSize, or
    // the caption would not fit the measured width.
    _DrawRadioButton(*APainter, this, LocalRect(), FSize.Value(), IsCheckedStatus(FStatus), TextColor(), TextHAlign(),
                     ItemDirection(FTextDirection), Text(), BorderColor(), PainterStatus(FStatus), 5);
}

void TZorvRadioButton::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    WriteItemXml(props);
    XmlSetChildStr(props, "size", FloatToStrInv(FSize.Value()));
}

const TZorvXmlReadNames *TZorvRadioButton::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(),
                                         {.PropertiesChildren = {"state", "textDirection", "size"}});
    return &names;
}

// ---------------------------------------------------------------------------
// choice groups

TZorvChoiceGroup::TZorvChoiceGroup(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext, bool AChecks)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext), FChecks(AChecks)
{
    FSize.CopyFromNewDatas(DefaultChoiceMarkSize(IsMobilePlatform()), 6, 1000, 1);
    FItemHeight.CopyFromNewDatas(AChecks ? GetDefaultCheckBoxHeight() : GetDefaultRadioButtonHeight(), 10, 1000, 1);
    SetBorderColor(0xFF666666);
    // Fixes the width alone. Layout sets the height once there are items.
    SetSize(QSizeF(120, Height()));
    // The height always follows from the items.
    SetSizeModes({SmHori});
    SetIsForceHitTestInPreview(true);
}

void TZorvChoiceGroup::SetMarkSize(TRange *ARange)
{
    FSize.CopyFrom(ARange);
    SetIsNeedMeasureSize(true);
}

void TZorvChoiceGroup::SetItemHeight(TRange *ARange)
{
    FItemHeight.CopyFrom(ARange);
    SetIsNeedMeasureSize(true);
}

void TZorvChoiceGroup::SetColumnCount(TRange *ARange)
{
    FColumnCount.CopyFrom(ARange);
    SetIsNeedMeasureSize(true);
}

void TZorvChoiceGroup::SetRowGap(TRange *ARange)
{
    FRowGap.CopyFrom(ARange);
    SetIsNeedMeasureSize(true);
}

void TZorvChoiceGroup::SetColumnGap(TRange *ARange)
{
    FColumnGap.CopyFrom(ARange);
    SetIsNeedMeasureSize(true);
}

void TZorvChoiceGroup::SetTextDirection(TZorvTextDirection AValue)
{
    FTextDirection = AValue;
    if (FChecks)
        SetIsNeedMeasureSize(true);
    Repaint();
}

// With one column the cell takes the full width of the group, so a change of width reaches the
// items. With more columns the cell widths come from the captions.
bool TZorvChoiceGroup::IsInvalidDragButtonOverRight() const
{
    return FColumnCount.Value() != 1;
}

// False just when the items fill exactly one row, such as 4 items in 4 columns; 4 items in 2
// columns give true.
bool TZorvChoiceGroup::IsInvalidDragButtonOverTop() const
{
    return FItems.size() != FColumnCount.Value();
}

void TZorvChoiceGroup::DoSetText(const QString &)
{
    // The lines are refreshed before they are read through Items(), which is why the parameter
    // stays unused. FItems then holds one entry per line, in line order.
    UpdateTextItems(0, true);
    FItems.clear();
    for (const QString &line : Items())
        FItems << ParseChoiceLine(line, FChecks);
    Repaint();
}

void TZorvChoiceGroup::DoMeasureSize(QPainter &ACanvas)
{
    Layout(ACanvas);
}

// Computes the values ItemCell and RowHeight depend on, then the group's height. The cells
// themselves are not stored, so a changed gap shows in ItemCell at once while column widths wait
// for the next layout.
void TZorvChoiceGroup::Layout(QPainter &ACanvas)
{
    if (FReading)
        return;
    // At least 1, so the grid and the loop over the columns never work with zero columns.
    const int columns = std::max(1, RoundHalfEvenToInt(FColumnCount.Value()));
    QStringList captions;
    for (const TChoiceItem &item : std::as_const(FItems))
        captions << item.Caption;
    // Filled row by row, which must agree with ItemCell, where the row is index / columns and the
    // column is the remainder.
    FGridData.FitData(captions, columns, TGridData::dfLefRight);
    const int rows = FGridData.RowCount();
    // Rows are never lower than a line or the mark; the stored ItemHeight stays as given, so
    // undoing a larger font or mark gives the rows back their height.
    FLineHeight = std::max(FSize.Value(), zvkinds::TextHeight(ACanvas, QStringLiteral("^p")));
    // The length of this list is the column count ItemCell works with, so it is rebuilt in full at
    // each layout.
    FColumnWidths.clear();
    if (columns < 2) {
        // The entry serves as the count of one column; ItemCell reads the current Width() in that
        // case, so a resized group needs no new layout for its cell width.
        FColumnWidths << Width();
    } else {
        for (int c = 0; c < columns; ++c) {
            float widest = 0;
            // Invalid cells and empty captions add nothing, so a column made up of these gets
            // width 0. The 5 is the space between mark and caption that DrawContent passes on.
            for (const QVariant &cell : FGridData.GetColumn(c)) {
                const QString caption = cell.toString();
                if (cell.isValid() && !caption.isEmpty())
                    widest = std::max(widest, FSize.Value() + 5 + zvkinds::TextWidthWithMargin(ACanvas, caption));
            }
            FColumnWidths << widest;
        }
    }
    // Gaps lie between rows, hence one fewer than rows: 3 rows of 16 with a gap of 10 give 48 + 20
    // = 68. A group with no rows keeps its height, and so does one being laid out after a read,
    // through FKeepSize. FLineHeight must be set by now, as RowHeight uses it.
    if (rows > 0 && !FKeepSize)
        SetSize(QSizeF(Width(), rows * RowHeight() + (rows - 1) * FRowGap.Value()));
}

// Example with widths 60 and 80, both gaps 10 and a row height of 16: index 3 is row 1, column 1,
// so x is 60 + 10 = 70, y is 26 and the width is 80. An index out of range gives a null rectangle.
// Before the first layout the width list is empty, which counts as one column.
QRectF TZorvChoiceGroup::ItemCell(int AIndex) const
{
    const int columns = std::max(1, int(FColumnWidths.size()));
    if (AIndex < 0 || AIndex >= FItems.size())
        return QRectF();
    const int row = AIndex / columns, column = AIndex % columns;
    const float h = RowHeight();
    const float y = row * (h + FRowGap.Value());
    if (columns == 1)
        return QRectF(0, y, Width(), h);
    float x = 0;
    for (int c = 0; c < column; ++c)
        x += FColumnWidths[c] + FColumnGap.Value();
    return QRectF(x, y, FColumnWidths[column], h);
}

// Besides painting, this places the links: their areas follow the cells as of the last paint, not
// as of the last layout.
void TZorvChoiceGroup::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    ApplyCanvasFont(&c);
    for (int i = 0; i < FItems.size(); ++i) {
        const QRectF cell = ItemCell(i);
        const TChoiceItem &item = FItems[i];
        if (FChecks)
            _DrawCheckBox(c, this, cell, FSize.Value(), IsItemChecked(i), TextColor(), TextHAlign(),
                          ItemDirection(FTextDirection), item.Caption, BorderColor(), PainterStatus(item.Status), 5);
        else
            _DrawRadioButton(c, this, cell, FSize.Value(), IsItemChecked(i), TextColor(), TextHAlign(),
                             ItemDirection(FTextDirection), item.Caption, BorderColor(),
                             PainterStatus(item.Status), 5);
        // There may be fewer links than items, so the index is tested first. The coordinates are
        // set before the entry is synchronised with the link.
        if (i < Links().Count()) {
            Links().Items(i)->Area().Coords = cell;
            SyncEntryAreaWithLink(i);
        }
    }
}

// Writes the elements in the order of AOrder, which lets the two groups differ in order while
// sharing the code. A name that matches no branch is skipped silently, so a new element needs a
// branch here as well as a place in the callers' lists.
void TZorvChoiceGroup::WriteGroupXml(pugi::xml_node AProps, const QList<const char *> &AOrder)
{
    for (const char *name : AOrder) {
        // Wrapped in a QByteArray so that == compares the characters and not the pointers.
        const QByteArray n(name);
        if (n == "textDirection")
            XmlSetChildStr(AProps, name, EnumToName(FTextDirection));
        else if (n == "rowGap")
            XmlSetChildStr(AProps, name, FloatToStrInv(FRowGap.Value()));
        else if (n == "columnGap")
            XmlSetChildStr(AProps, name, FloatToStrInv(FColumnGap.Value()));
        else if (n == "columnCount")
            XmlSetChildStr(AProps, name, FloatToStrInv(FColumnCount.Value()));
        else if (n == "size")
            XmlSetChildStr(AProps, name, FloatToStrInv(FSize.Value()));
        else if (n == "itemHeight")
            XmlSetChildStr(AProps, name, FloatToStrInv(FItemHeight.Value()));
    }
}

// Elements are found by name, so the differing write orders of the two groups do not matter.
// Missing ones get the defaults given here: a missing textDirection reads as tdLeft, although a
// new group starts with tdRight, and a missing itemHeight takes the radio button height for both
// kinds.
void TZorvChoiceGroup::ReadGroupRanges(pugi::xml_node AProps, const char *AKind)
{
    enum { KDirection, KRowGap, KColumnGap, KColumnCount, KSize, KItemHeight, KCount };
    static const TXmlNameSet names{"textDirection", "rowGap", "columnGap", "columnCount", "size", "itemHeight"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(AProps, names, k);
    // Only the values: minimum, maximum and step stay the constructor's.
    FTextDirection = zvkinds::ReadEnum<TZorvTextDirection>(k[KDirection], tdLeft, AKind);
    FSize.SetValue(zvkinds::ReadFloat(k[KSize], DefaultChoiceMarkSize(IsMobilePlatform()), AKind));
    FRowGap.SetValue(zvkinds::ReadFloat(k[KRowGap], 10, AKind));
    FColumnGap.SetValue(zvkinds::ReadFloat(k[KColumnGap], 10, AKind));
    FColumnCount.SetValue(zvkinds::ReadFloat(k[KColumnCount], 1, AKind));
    FItemHeight.SetValue(zvkinds::ReadFloat(k[KItemHeight], GetDefaultRadioButtonHeight(), AKind));
}

// ---------------------------------------------------------------------------
// radio button group

TZorvRadioButtonGroup::TZorvRadioButtonGroup(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvChoiceGroup(AParentGroup, AZOrder, AComData, AComTypeID, AContext, false)
{
    ApplyDefaultText();
    SetMultilineText(Text());
    // IsItemChecked compares with SelectedIndex, so a new group shows its first line checked.
    SetSelectedIndex(0);
}

void TZorvRadioButtonGroup::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextRadioButtonGroup]);
}

void TZorvRadioButtonGroup::PropertyToXML(pugi::xml_node ANode)
{
    TZorvChoiceGroup::PropertyToXML(ANode);
    WriteGroupXml(PropsOf(ANode), {"textDirection", "rowGap", "columnGap", "columnCount", "size", "itemHeight"});
}

void TZorvRadioButtonGroup::XMLToProperty(pugi::xml_node ANode)
{
    {
        // The inner block must close before MeasureSizeNow below, because Layout returns at once
        // while FReading is set and the cells would stay without widths.
        const TFlagScope reading(FReading);
        TZorvChoiceGroup::XMLToProperty(ANode);
        ReadGroupRanges(ANode.child("controlProperties"), kRadioGroup);
    }
    // The cells are laid out again, here rather than after the element (TZorvMeasureHold),
    // so that the stored size stays.
    const TFlagScope keepSize(FKeepSize);
    // With FKeepSize raised, Layout still works out the column widths and line height but leaves
    // out SetSize.
    MeasureSizeNow();
}

const TZorvXmlReadNames *TZorvRadioButtonGroup::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(),
        {.PropertiesChildren = {"textDirection", "rowGap", "columnGap", "columnCount", "size", "itemHeight"}});
    return &names;
}

// ---------------------------------------------------------------------------
// check box group

TZorvCheckBoxGroup::TZorvCheckBoxGroup(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvChoiceGroup(AParentGroup, AZOrder, AComData, AComTypeID, AContext, true)
{
    SetIsAutoDrawlSkin(false);
    // Done here and not in the base constructor, where virtual calls could not reach this class's
    // ApplyDefaultText and DoSetText.
    ApplyDefaultText();
    SetMultilineText(Text());
    // No single item is selected in this group; the checked state lives in FChecked.
    AssignSelectedIndexField(-1);
}

void TZorvCheckBoxGroup::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextCheckBoxGroup]);
}

void TZorvCheckBoxGroup::DoSetText(const QString &AText)
{
    TZorvChoiceGroup::DoSetText(AText);
    // FChecked runs parallel to FItems, with the same length and indexes, and starts from the
    // marks in the text. Toggles made by preview presses are lost here.
    FChecked.clear();
    for (const TChoiceItem &item : std::as_const(FItems))
        FChecked << IsCheckedStatus(item.Status);
    // There can be no more columns than items: 4 lines allow up to 4 columns. An empty group still
    // allows 1, so the maximum never drops to 0.
    if (TRange *columns = ColumnCount())
        columns->SetMax(std::max<float>(1, float(FItems.size())));
}

void TZorvCheckBoxGroup::DoPreviewSelectItem(int AIndex)
{
    // The press toggles the item; the text's markup stays, so setting the text
    // again brings the marks back. Items with a disabled marker do nothing.
    if (AIndex < 0 || AIndex >= FChecked.size() || AIndex >= FItems.size())
        return;
    // This is the status from the markup, which a press does not alter. An item written as "[x]
    // Tea" stays MfSelected here while FChecked goes to false and, on the next press, back to
    // true.
    const TZorvComStatus status = FItems[AIndex].Status;
    if (status != MfEnabled && status != MfSelected)
        return;
    FChecked[AIndex] = !FChecked[AIndex];
    Repaint();
    // Fired after the toggle, so the value passed on is the new state.
    FireCheckedChange(this, FChecked[AIndex]);
}

void TZorvCheckBoxGroup::FillEventsSupported(QList<TEventReco> &AList)
{
    AddCheckedChangeEvents(AList);
}

void TZorvCheckBoxGroup::FillEventsAllowedAsTarget(QList<TEventReco> &AList)
{
    TZorvComponent::FillEventsSupported(AList);
}

// The same six elements as in the radio group, in this kind's own order.
void TZorvCheckBoxGroup::PropertyToXML(pugi::xml_node ANode)
{
    TZorvChoiceGroup::PropertyToXML(ANode);
    WriteGroupXml(PropsOf(ANode), {"rowGap", "columnGap", "textDirection", "size", "itemHeight", "columnCount"});
}

// Two phases as in the radio group: values are read with layout off, then the cells are laid out
// with the stored size kept. The text base is read first, so FItems can be filled before the
// ranges.
void TZorvCheckBoxGroup::XMLToProperty(pugi::xml_node ANode)
{
    {
        const TFlagScope reading(FReading);
        TZorvChoiceGroup::XMLToProperty(ANode);
        ReadGroupRanges(ANode.child("controlProperties"), kCheckGroup);
    }
    // The cells are laid out again, here rather than after the element (TZorvMeasureHold),
    // so that the stored size stays.
    const TFlagScope keepSize(FKeepSize);
    MeasureSizeNow();
}

const TZorvXmlReadNames *TZorvCheckBoxGroup::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(),
        {.PropertiesChildren = {"rowGap", "columnGap", "textDirection", "size", "itemHeight", "columnCount"}});
    return &names;
}

// Ties each type ID to its class. The same constants serve as the kind name when the gap and the
// group ranges are read, so a changed ID stays consistent there.
void ZvRegisterChoiceKinds()
{
    RegisterKindClass<TZorvCheckBox>(kCheckBox);
    RegisterKindClass<TZorvRadioButton>(kRadioButton);
    RegisterKindClass<TZorvRadioButtonGroup>(kRadioGroup);
    RegisterKindClass<TZorvCheckBoxGroup>(kCheckGroup);
}
