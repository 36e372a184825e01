/*
 * Draws, measures, loads and stores five controls whose rows come from one multi-line text: a
 * combo box, a list, a table view, a menu and a menu bar, all built on the same text base. A text
 * change reaches DoSetText, which has the base rebuild items and links through UpdateTextItems and
 * then asks for a repaint. DrawContent paints the items and, in the same pass, writes each visible
 * row's rectangle into its link, so clickable areas are as fresh as the last paint. Loading runs
 * the base's XMLToProperty first, because later defaults such as the separator colour lean on
 * values already in place. Tinted pictures are cached between paints, and a change to what they
 * depend on has to empty them before PrepareDraw will build them again.
 */
#include "UZorvComListKinds.h"

#include "UZorvComChoiceKinds.h"
#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvKeptXml.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const char *const kComboBox = "ComboBox";
const char *const kList = "List";
const char *const kTableView = "TableView";
const char *const kMenu = "Menu";
const char *const kMenuBar = "MenuBar";
const quint32 kGrey = 0xFFCCCCCC;

// The height a menu separator line takes: the catalogue's thin rule picture.
float MenuSeparatorHeight()
{
    // The height is kept between calls and the picture is loaded again only when the asset root
    // changes, since measuring and drawing a menu ask for it once per separator. A picture that
    // can't be loaded counts as 1 pixel, so a separator still takes up room.
    static QString root;
    static float height = 1;
    if (root != ComModelManager().GetComponentAssetRoot()) {
        root = ComModelManager().GetComponentAssetRoot();
        const QImage rule = LoadComImage(root + QStringLiteral("/HLine_1"));
        height = rule.isNull() ? 1 : float(rule.height());
    }
    return height;
}

// A missing child is passed on as empty text, so absent and present values go through the same
// conversion with the same default.
quint32 ReadColor(pugi::xml_node AChild, quint32 ADefault)
{
    return XmlUtf8ToColorDef(AChild ? AChild.text().get() : "", ADefault);
}

// The catalogue picture of the kind at that place; null when the entry has none.
QImage KindPicture(const TZorvComModel *AModel, int AIndex)
{
    // The tests run left to right: the model and the range must be checked before the entry itself
    // is looked at.
    if (!AModel || AIndex < 0 || AIndex >= AModel->ImageAssetData().size() || !AModel->ImageAssetData()[AIndex])
        return QImage();
    return AModel->ImageAssetData()[AIndex]->GetResourceBitmap();
}

// The colour is forced opaque before tinting, so 0x80666666 tints the same as 0xFF666666. A null
// picture stays null, which lets callers test the result instead of the source.
QImage Recoloured(const QImage &AImage, quint32 AColor)
{
    return AImage.isNull() ? QImage() : CreateRecoloredBitmap(AImage, AColor | 0xFF000000u);
}

// One line of text, vertically centred, in the canvas font and pen.
void DrawLine(QPainter &ACanvas, const QRectF &ARect, const QString &AText, THoriAlign AAlign)
{
    zvkinds::DrawKindText(ACanvas, ARect, AText, AAlign, VaMiddle, false);
}

// The local rectangle filled and, when asked, outlined inside: 2 px in the sketch skin, 1 otherwise.
void FillWithOutline(QPainter &ACanvas, const QRectF &ARect, quint32 AFill, quint32 ABorder, bool ABorderVisible,
                     bool ASketch, double AOpacity)
{
    FillRoundRectWithBorder(ACanvas, ARect, ABorder, 0, AOpacity, AFill, ABorderVisible, ASketch);
}

float RowTextHeight(const QPainter &ACanvas, const QString &ASample)
{
    return zvkinds::TextHeight(ACanvas, ASample);
}

} // namespace

// ---------------------------------------------------------------------------
// combo box

TZorvComboBox::TZorvComboBox(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetColor(0xFFFFFFFF);
    SetSizeModes({SmHori, SmVert});
    SetMinSize(QSizeF(30, 16));
    SetIsAutoDrawlSkin(false);
    // The default input height serves both as the first size and as the closed height, so the two
    // start out equal. FBaseHeight is the height of the closed box alone, whatever the drop-down
    // adds below it.
    const float h = GetDefaultInputHeight();
    SetSize(QSizeF(102, h));
    FBaseHeight = h;
    ApplyDefaultText();
    SetMultilineText(Text());
}

// Folded, the whole component is the closed box, so its height is the base height. Unfolded, the
// height includes the rows and must not be taken over: with a base of 24 and rows adding 60, the
// next measuring would start from 84 and add the rows again.
void TZorvComboBox::DoResized()
{
    TZorvTextKind::DoResized();
    if (!FDropDown)
        FBaseHeight = Height();
}

// Links put the closed box first, entries put it last. With four links and four entries, link 0
// maps to entry 3, and links 1, 2 and 3 map to entries 0, 1 and 2. With no entries link 0 also
// gives -1, so callers have to check the result.
int TZorvComboBox::EntryOfLink(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Links().Count())
        return -1;
    return AIndex == 0 ? InteractiveEntries().Count() - 1 : AIndex - 1;
}

// Copies just the place and shape of each link to its entry; titles and interactions are left
// alone. Links without a matching entry are skipped, so the two collections may differ in length
// while the text is being rebuilt.
void TZorvComboBox::SyncEntriesWithLinks()
{
    for (int i = 0; i < Links().Count(); ++i) {
        const int e = EntryOfLink(i);
        if (e < 0 || e >= InteractiveEntries().Count())
            continue;
        InteractiveEntries().Items(e)->Area().Coords = Links().Items(i)->Area().Coords;
        InteractiveEntries().Items(e)->Area().Shape = Links().Items(i)->Area().Shape;
    }
}

void TZorvComboBox::DrawLinkFlags(QPainter &ACanvas, int AIndex)
{
    // The editor pairs link i with entry i just before; the rows answer with the entry of their line.
    SyncEntriesWithLinks();
    TZorvTextKind::DrawLinkFlags(ACanvas, AIndex);
}

// Folded, the row links have no visible row to sit on, so the closed box's link is the one left
// enabled. This has to run again whenever links are added or the fold state changes.
void TZorvComboBox::UpdateLinksEnabled()
{
    for (int i = 0; i < Links().Count(); ++i)
        Links().Items(i)->Enabled = FDropDown || i == 0;
}

void TZorvComboBox::DoSetText(const QString &)
{
    // While folded, the current height is taken as the closed height before items change, because
    // a later measuring starts from FBaseHeight.
    if (!FDropDown)
        FBaseHeight = Height();
    QStringList lines;
    SplitText(lines, 0, Text());
    const int n = int(lines.size());
    // The link of the item selected before the change hands its settings to the closed box.
    TZorvLink kept;
    // A copy is taken rather than a pointer, since the links are deleted and shifted below. The
    // index is checked because the selection may be -1 or lie past the last link.
    const bool haveKept = SelectedIndex() >= 0 && SelectedIndex() < Links().Count();
    if (haveKept)
        kept.Assign(*Links().Items(SelectedIndex()));
    QString boxAreaID;
    // When links outnumber the new lines, the closed box's link is removed before the items are
    // rebuilt: three lines with four links leave three links, one per line. Its area ID is
    // remembered for the new box link made further down.
    if (Links().Count() > 1 && n < Links().Count()) {
        boxAreaID = Links().Items(0)->Area().ID;
        Links().Delete(0);
    }
    UpdateTextItems(0, false);
    // Surplus links go from the end, so the lower indexes stay put. At least one link is left even
    // when the text has no lines.
    while (Links().Count() > std::max(n, 1))
        Links().Delete(Links().Count() - 1);
    // The closed box's entry stays after the lines' entries, with its interactions.
    while (InteractiveEntries().Count() > n + 1)
        InteractiveEntries().Delete(InteractiveEntries().Count() - 1);
    // There is one entry per line and one more for the closed box, so three lines need four
    // entries and an empty text still has one. EntryOfLink depends on this count.
    while (InteractiveEntries().Count() < n + 1)
        AddWholeAreaEntry();
    if (n > 0) {
        QStringList items = Items();
        items.insert(0, lines[std::clamp(SelectedIndex(), 0, n - 1)]);
        SetItems(items);
        // A new first link: the others move down one place.
        ____AddLink(QString(), nullptr);
        // Copying runs from the end so that each link is read before it is overwritten. Links A,
        // B, C and a new one become A, A, B, C, and the first is then filled for the box; running
        // upwards would spread A over all of them.
        for (int i = Links().Count() - 1; i > 0; --i)
            Links().Items(i)->Assign(*Links().Items(i - 1));
        TZorvLink *box = Links().Items(0);
        const TZorvLink fresh;
        box->Assign(haveKept ? kept : fresh);
        // The old closed box's area name goes on; a link still in the list keeps its own.
        box->Area().ID = boxAreaID.isEmpty() ? TZorvLinkArea().ID : boxAreaID;
        box->Title = items[0];
        InteractiveEntries().Items(InteractiveEntries().Count() - 1)->Title = items[0];
    } else if (Links().Count() == 0) {
        ____AddLink(QString(), nullptr)->Title = MessageTable[msgLink];
    }
    UpdateLinksEnabled();
    Repaint();
}

void TZorvComboBox::DoSetSelectedIndex(int)
{
    UpdateLinksEnabled();
    Repaint();
}

void TZorvComboBox::SetIsUnfolded(bool AValue)
{
    // The flag is set before anything else because the link update, DoResized and DoMeasureSize
    // all read it. Set later, a resize during unfolding would be taken for a new closed height.
    FDropDown = AValue;
    UpdateLinksEnabled();
    if (AValue) {
        // A component now lower than the remembered closed height brings that height down with it:
        // 20 against a stored 24 makes the closed box 20.
        if (Height() < FBaseHeight)
            FBaseHeight = Height();
        // Unfolded, the height is computed from the rows, so only the width may be dragged. A
        // locked component keeps its modes here and gets the right ones from DoSetSizeLocked when
        // it is unlocked.
        if (!SizeLocked())
            SetSizeModes({SmHori});
    } else {
        if (!SizeLocked())
            SetSizeModes({SmHori, SmVert});
        SetPropEnableOnInspector(QStringLiteral("Height"), true);
    }
    // The new height isn't set here but by the next measuring, which adds the rows when unfolded
    // and goes back to FBaseHeight when folded.
    SetIsNeedMeasureSize(true);
    if (IPageWorker *w = GetPageWorker())
        w->NotifyPropertiesChange(this, {QStringLiteral("Height")}, false);
    Repaint();
}

// Unlocking picks the size modes from the current fold state, which may have changed while the
// lock kept SetIsUnfolded from touching them.
void TZorvComboBox::DoSetSizeLocked(bool AValue)
{
    TZorvTextKind::DoSetSizeLocked(AValue);
    if (!AValue)
        SetSizeModes(FDropDown ? TComSizeModes{SmHori} : TComSizeModes{SmHori, SmVert});
}

// The frame and arrow are tinted grey when disabled and in the border colour otherwise, so a
// change of state empties both and the next PrepareDraw tints them anew. SetBorderColor empties
// them for the same reason.
void TZorvComboBox::SetStatus(TZorvComStatus2 AValue)
{
    TZorvTextKind::SetStatus(AValue);
    FRectBmp = FTriangleBmp = QImage();
    Repaint();
}

void TZorvComboBox::SetBorderColor(quint32 AValue)
{
    TZorvTextKind::SetBorderColor(AValue);
    FRectBmp = FTriangleBmp = QImage();
}

void TZorvComboBox::UpdateInspectorPropsEnabled()
{
    // Only this rule: the text base's rules do not apply to the combo box.
    TZorvComponent::UpdateInspectorPropsEnabled();
    // Item 0 is the closed box's own caption, so more than one item means there is at least one
    // row to drop down.
    SetPropEnableOnInspector(QStringLiteral("IsUnfolded"), Items().size() > 1);
}

void TZorvComboBox::DoMeasureSize(QPainter &ACanvas)
{
    // A stored box keeps its height: reading measures nothing.
    if (FReading)
        return;
    // The rows are added to the closed height, leaving out item 0, which sits in the closed box.
    // With a base of 24, four items and a text height of 18, the result is 24 + 3 * (18 + 2) = 84.
    float h = FBaseHeight;
    if (FDropDown)
        h += (Items().size() - 1) * (RowTextHeight(ACanvas, QStringLiteral("^Ljp")) + 2);
    // With no items the row count above is -1 and the sum falls below the base height; the maximum
    // brings it back to the closed height.
    SetHeight(std::max(h, FBaseHeight));
}

// The frame picture stands for both: while it is there neither is tinted again, so the two must be
// emptied together. When the catalogue has no frame picture, the lookup is repeated at each call.
void TZorvComboBox::PrepareDraw(QPainter &ACanvas)
{
    TZorvTextKind::PrepareDraw(ACanvas);
    if (!FRectBmp.isNull())
        return;
    const quint32 color = Status() == MsDisabled ? kGrey : BorderColor();
    FRectBmp = Recoloured(KindPicture(Model(), 0), color);
    FTriangleBmp = Recoloured(KindPicture(Model(), 1), color);
}

void TZorvComboBox::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    // Without the frame picture the drawing stops here, and the link areas keep the values of the
    // last full paint.
    if (!APainter || FRectBmp.isNull())
        return;
    QPainter &c = *APainter;
    const float W = Width();
    const double opacity = effectiveOpacity();
    // The selection can lie past the end after the items have shrunk; it goes back to 0 before it
    // is used as an index. An index of -1 passes through and leaves the closed box without a
    // caption.
    if (SelectedIndex() >= Items().size())
        AssignSelectedIndexField(0);
    c.save();
    c.setOpacity(opacity);
    // White goes under everything, then the component's colour covers all but the last 20 pixels,
    // which stay white behind the arrow. At a width of 102 the colour ends at 82, where the
    // dividing line is drawn.
    c.fillRect(LocalRect(), Qt::white);
    if (W - 20 > 0)
        c.fillRect(QRectF(0, 0, W - 20, FBaseHeight), Argb(GetColor()));
    ApplyCanvasFont(&c);
    const QRectF slices = !Model() || Model()->ImageAssetData().isEmpty() ? QRectF()
                                                                          : Model()->ImageAssetData()[0]->Scale9;
    DrawNinePatchBitmap(c, FRectBmp, slices, opacity, QRectF(0, 0, W, FBaseHeight));
    if (W > 20)
        DrawPixelLine(c, Status() == MsDisabled ? kGrey : BorderColor(), false, W - 20, 1, W - 20, FBaseHeight - 1,
                      opacity, false);
    // The arrow is centred in that 20-pixel strip and rounded to whole pixels. At a width of 102,
    // a picture 8 wide starts at 102 - 10 - 4 = 88.
    if (W > 15 && !FTriangleBmp.isNull())
        c.drawImage(QPointF(std::nearbyint(W - 10 - FTriangleBmp.width() / 2.0),
                            std::nearbyint(FBaseHeight / 2 - FTriangleBmp.height() / 2.0)),
                    FTriangleBmp);
    // Unfolded, the box link shrinks to the closed part, otherwise it would lie over the links of
    // the rows below.
    if (Links().Count() > 0)
        Links().Items(0)->Area().Coords = FDropDown ? QRectF(0, 0, W, FBaseHeight) : LocalRect();
    const quint32 textColor = Status() == MsDisabled ? kGrey : TextColor();
    if (!Items().isEmpty() && SelectedIndex() >= 0) {
        c.setPen(Argb(textColor));
        DrawLine(c, QRectF(4, 0, W - 28, FBaseHeight), Items()[SelectedIndex()], HaLeft);
    }
    if (FDropDown) {
        // Rows start right under the closed box and advance by the text height plus 2. With a base
        // of 24 and a text height of 18 they begin at 24, 44 and 64. The loop starts at 1 because
        // item 0 has already been drawn as the caption.
        const float h = RowTextHeight(c, QStringLiteral("^p"));
        float y = FBaseHeight;
        for (int i = 1; i < Items().size(); ++i) {
            const QRectF row(0, y, W, h);
            if (i == SelectedIndex())
                c.fillRect(row, Argb(SelectedColor()));
            c.setPen(Argb(textColor));
            DrawLine(c, QRectF(4, y, W - 4, h), Items()[i], HaLeft);
            if (i < Links().Count())
                Links().Items(i)->Area().Coords = row;
            y += h + 2;
        }
        DrawNinePatchBitmap(c, FRectBmp, slices, opacity, QRectF(0, FBaseHeight, W, Height() - FBaseHeight));
    }
    c.restore();
    // Done last, when all link areas of this paint are set, so the entries don't take over those
    // of the previous one.
    SyncEntriesWithLinks();
}

void TZorvComboBox::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildStr(props, "state", EnumToName(Status()));
    XmlSetChildBool(props, "unfolded", FDropDown);
    // Folded, the closed height is the height the element states.
    const pugi::xml_attribute h = ANode.attribute("h");
    // Unfolded, Height() includes the rows, so the separately kept closed height is stored
    // instead. Folded, the element's own height text is copied as it stands, so both places hold
    // the same digits.
    XmlSetChildStr(props, "baseHeight", FDropDown ? FloatToStrInv(FBaseHeight)
                                                  : h ? QString::fromUtf8(h.value()) : FloatToStrInv(Height()));
}

void TZorvComboBox::XMLToProperty(pugi::xml_node ANode)
{
    {
        // The flag covers just the base's reading: DoMeasureSize returns at once while it is up,
        // and the stored height survives the text being set.
        const TFlagScope reading(FReading);
        TZorvTextKind::XMLToProperty(ANode);
    }
    enum { KState, KUnfolded, KBaseHeight, KCount };
    // The names are in the order of the enum above, because the collected nodes are looked up by
    // these positions. A new name has to go into both at the same place.
    static const TXmlNameSet names{"state", "unfolded", "baseHeight"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(ANode.child("controlProperties"), names, k);
    SetStatus(zvkinds::ReadEnum<TZorvComStatus2>(k[KState], Status(), kComboBox));
    // The fold state decides where the closed height comes from. A folded box stored 30 high gets
    // 30, and one with height 0 gets the catalogue's. An unfolded box uses its stored baseHeight;
    // without one its total height would be misleading, so the catalogue is asked again.
    const bool unfolded = zvkinds::ReadBool(k[KUnfolded], false, kComboBox);
    // Asked for only where no height is stored: the catalogue's height of the platform.
    const auto catalogueHeight = [this] {
        return Model() ? float(Model()->GetMeasureHeightByPlatform(ProjectPlatform())) : GetDefaultInputHeight();
    };
    // Folded, the closed height is the component's own (as the page scale gives it).
    if (!unfolded)
        FBaseHeight = Height() != 0 ? Height() : catalogueHeight();
    else if (k[KBaseHeight])
        FBaseHeight = zvkinds::ReadFloat(k[KBaseHeight], Height(), kComboBox);
    else
        FBaseHeight = catalogueHeight();
    // The closed height is not measured again: reading keeps the stored size.
    FDropDown = unfolded;
    // The field was assigned without going through SetIsUnfolded, which would request a measuring,
    // so the setter's work on links and size modes is repeated here.
    UpdateLinksEnabled();
    if (!SizeLocked())
        SetSizeModes(unfolded ? TComSizeModes{SmHori} : TComSizeModes{SmHori, SmVert});
    // Nothing is measured: the reader's measure after the element (TZorvMeasureHold) would
    // give it the height of its rows.
    DropHeldMeasure();
}

// Names the same children that XMLToProperty collects and chains them to the text base's list. The
// object is static, so the returned pointer stays valid.
const TZorvXmlReadNames *TZorvComboBox::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(),
                                         {.PropertiesChildren = {"state", "unfolded", "baseHeight"}});
    return &names;
}

// ---------------------------------------------------------------------------
// list

TZorvList::TZorvList(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSize(QSizeF(168, 252));
    SetBorderColor(0xFF666666);
    SetTextPadding(10);
    // The separator colour starts as a copy of the border colour. The two are independent
    // afterwards: SetBorderColor doesn't carry a new colour over to the separators.
    FSeparatorColor = BorderColor();
    // The list draws no catalogue skin.
    SetIsAutoDrawlSkin(false);
    // The catalogue's stripe colour at its background opacity, when it names one.
    if (const TZorvComModel *m = Model(); m && m->Data().contains(QStringLiteral("interlaceColor")))
        FInterlaceColor = ColorToAlphaColor(m->GetInterlaceColor(), m->GetBackgroundAlpha());
    // The arguments are value, minimum, maximum and step: rows start at the default height and
    // range from 16 to 200 in steps of 1.
    FItemHeight.CopyFromNewDatas(GetDefaultListItemHeight(), 16, 200, 1);
    ApplyDefaultText();
    SetMultilineText(Text());
}

// Assigns the field alone, because DoSetText calls this in the middle of a text change and goes on
// to build the items from it.
void TZorvList::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextList]);
}

// Reports changes of text, selection and row height to whoever set OnChange. The setters for
// colours and lines just repaint.
void TZorvList::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TZorvList::DoSetText(const QString &)
{
    // Blank text is replaced before the items are built, so clearing the text brings back the
    // default rows instead of leaving the list empty.
    if (IsBlankText(Text()))
        ApplyDefaultText();
    UpdateTextItems(0, true);
    Repaint();
    Changed();
}

void TZorvList::DoSetSelectedIndex(int)
{
    Repaint();
    Changed();
}

void TZorvList::SetItemHeight(TRange *ARange)
{
    FItemHeight.CopyFrom(ARange);
    Repaint();
    Changed();
}

void TZorvList::SetIsInterlace(bool AValue)
{
    FIsInterlace = AValue;
    SetPropVisibleOnInspector(QStringLiteral("InterlaceColor"), AValue, true);
    Repaint();
}

void TZorvList::SetInterlaceColor(quint32 AValue)
{
    FInterlaceColor = AValue;
    Repaint();
}

void TZorvList::SetShowSeparator(bool AValue)
{
    FShowSeparator = AValue;
    Repaint();
}

void TZorvList::SetSeparatorColor(quint32 AValue)
{
    FSeparatorColor = AValue;
    Repaint();
}

void TZorvList::SetBorderColor(quint32 AValue)
{
    TZorvTextKind::SetBorderColor(AValue);
    Repaint();
}

void TZorvList::DoSetBorderVisible(bool AValue)
{
    TZorvTextKind::DoSetBorderVisible(AValue);
    Repaint();
}

void TZorvList::SetIsInComboBoxChild(bool AValue)
{
    FIsInComboBoxChild = AValue;
    if (AValue)
        ApplyComboBoxRestrictions();
}

void TZorvList::SetIsChangePropPanel(bool AValue)
{
    FIsChangePropPanel = AValue;
    if (AValue)
        ApplyComboBoxRestrictions();
}

void TZorvList::UpdateInspectorPropsEnabled()
{
    // The base's rules come first and the restrictions go on top; the other way round, the base
    // could enable again what was just disabled.
    TZorvTextKind::UpdateInspectorPropsEnabled();
    if (FIsInComboBoxChild)
        ApplyComboBoxRestrictions();
}

// Does nothing until FIsChangePropPanel is set. Both setters call it, so the order in which the
// two flags arrive doesn't matter: whichever comes last finds the panel flag up.
void TZorvList::ApplyComboBoxRestrictions()
{
    if (!FIsChangePropPanel)
        return;
    for (const char *name : {"Color", "IsShow", "IsCommentCom", "SizeLocked", "ItemHeight", "BorderColor",
                             "IsInterlace", "InterlaceColor", "SeparatorColor", "ShowSeparator", "BorderVisible"})
        SetPropVisibleOnInspector(QString::fromLatin1(name), false, false);
    // These stay visible in the inspector but can't be edited, whereas the group above is hidden
    // altogether.
    for (const char *name : {"TextFontFamily", "TextSize", "StylesEnum", "TextColor", "TextHAlignEnum",
                             "FontWeightStyle", "X", "Y"})
        SetPropEnableOnInspector(QString::fromLatin1(name), false);
}

void TZorvList::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const bool sketch = IsSketchSkin();
    const double opacity = effectiveOpacity();
    const float H = Height();
    const float line = sketch ? 2 : 1;
    FillWithOutline(c, LocalRect(), GetColor(), BorderColor(), BorderVisible(), sketch, opacity);
    // Rows are laid out inside the outline, so their fills don't paint over it. Without a border
    // they use the full rectangle.
    const QRectF inner = BorderVisible() ? LocalRect().adjusted(line, line, -line, -line) : LocalRect();
    const float bar = ShowVerticalScrollBar() ? 14 : 0;
    // A row is at least 1 pixel high, which keeps the division below from running into zero.
    const float ih = std::max(1.f, FItemHeight.Value());
    // Slots are counted by the space and not by the lines, so stripes and separators go on below
    // the last text. A list 252 high with a 1-pixel border has 250 inside; rows of 40 give
    // ceil(6.25) = 7 slots, the last one cut off at the bottom.
    const int slotCount = TruncToInt(std::ceil(inner.height() / ih));
    c.save();
    c.setOpacity(opacity);
    for (int i = 0; i < slotCount; ++i) {
        QRectF slot(inner.left(), inner.top() + i * ih, inner.width(), ih);
        slot.setBottom(std::min(slot.bottom(), inner.bottom()));
        // The selection wins over the stripe. Counting from 0, the odd slots are striped, so the
        // first row stays plain.
        if (i == SelectedIndex())
            c.fillRect(slot, Argb(SelectedColor()));
        else if (FIsInterlace && i % 2 == 1)
            c.fillRect(slot, Argb(FInterlaceColor));
    }
    c.restore();
    if (FShowSeparator) {
        for (int k = 1; k <= slotCount; ++k) {
            const double y = inner.top() + k * ih;
            if (y < H - line)
                DrawPixelLine(c, FSeparatorColor, sketch, inner.left(), y, inner.right(), y, opacity, true);
        }
    }
    // Texts come after all fills and separators, so neither can cover them.
    c.save();
    c.setOpacity(opacity);
    ApplyCanvasFont(&c);
    const QStringList &lines = Items();
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF row(inner.left(), inner.top() + i * ih, inner.width(), ih);
        // Rows below the bottom edge are neither measured nor drawn.
        if (row.top() >= H) {
            // Rows out of sight get an empty area, both in the link and in its entry. Otherwise
            // they would keep the place they had when the list was taller or the rows lower.
            for (int j = i; j < lines.size() && j < Links().Count(); ++j) {
                Links().Items(j)->Area().Coords = QRectF();
                SyncEntryAreaWithLink(j);
            }
            break;
        }
        const float th = RowTextHeight(c, lines[i]);
        // The text is centred in its row and gives up the padding on both sides plus the scroll
        // bar. With 166 inside, a padding of 10 and a bar of 14, 132 pixels are left for it.
        QRectF text(row.left() + TextPadding(), row.top() + (ih - th) / 2, row.width() - 2 * TextPadding() - bar, th);
        // A text that would cross the bottom edge is left out whole, although its row still gets
        // its fill and a link area cut at that edge.
        if (H > text.bottom())
            DrawLine(c, text, lines[i], TextHAlign());
        if (i < Links().Count()) {
            QRectF area = row;
            area.setBottom(std::min<double>(area.bottom(), H));
            Links().Items(i)->Area().Coords = area;
            SyncEntryAreaWithLink(i);
        }
    }
    c.restore();
}

void TZorvList::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildStr(props, "itemHeight", FloatToStrInv(FItemHeight.Value()));
    XmlSetChildBool(props, "isInterlace", FIsInterlace);
    XmlSetChildStr(props, "interlaceColor", ColorToXmlStr(FInterlaceColor));
    XmlSetChildStr(props, "separatorColor", ColorToXmlStr(FSeparatorColor));
    XmlSetChildBool(props, "showSeparator", FShowSeparator);
}

void TZorvList::XMLToProperty(pugi::xml_node ANode)
{
    // Read first, because a missing separator colour falls back to the border colour as it stands
    // after this call.
    TZorvTextKind::XMLToProperty(ANode);
    enum { KItemHeight, KInterlace, KInterlaceColor, KSeparatorColor, KShowSeparator, KCount };
    static const TXmlNameSet names{"itemHeight", "isInterlace", "interlaceColor", "separatorColor", "showSeparator"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(ANode.child("controlProperties"), names, k);
    // Only the value. Pages of older formats do not store it: their rows get the height of
    // a new list's, which fits the text between the separators (10-pixel rows drew every
    // row over its lines).
    FItemHeight.SetValue(zvkinds::ReadFloat(k[KItemHeight], GetDefaultListItemHeight(), kList));
    FIsInterlace = zvkinds::ReadBool(k[KInterlace], false, kList);
    // A missing stripe colour keeps the current one, which for a new list may have come from the
    // catalogue.
    FInterlaceColor = ReadColor(k[KInterlaceColor], FInterlaceColor);
    FSeparatorColor = ReadColor(k[KSeparatorColor], BorderColor());
    FShowSeparator = zvkinds::ReadBool(k[KShowSeparator], false, kList);
    Repaint();
}

const TZorvXmlReadNames *TZorvList::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(),
        {.PropertiesChildren = {"itemHeight", "isInterlace", "interlaceColor", "separatorColor", "showSeparator"}});
    return &names;
}

// ---------------------------------------------------------------------------
// table view

TZorvTableView::TZorvTableView(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetWidth(340);
    SetBorderColor(0xFF666666);
    FSeparatorColor = BorderColor();
    SetIsAutoDrawlSkin(BorderVisible());
    ApplyDefaultText();
    SetMultilineText(Text());
    // The height depends on the number of items, so it is set after the text has been split. Half
    // a pixel is added per row before cutting to a whole number: four rows of 48 give 4 * 48.5 =
    // 194.
    SetHeight(std::trunc(Items().size() * (FItemHeight.Value() + 0.5f)));
}

void TZorvTableView::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextTableView]);
}

// Takes the marker off the end of a line and returns the index of its picture, or -1 when there is
// none. "Sound -n" gives picture 3 and the text "Sound " with its space, since trimming happens
// before the marker is cut. Each marker is two characters long, which the cut relies on, and just
// one is removed per line.
int TZorvTableView::SplitAccessory(const QString &ALine, QString &AText)
{
    // The marker and the catalogue picture it shows, tried in this order.
    static const std::pair<const char *, int> markers[] = {{"->", 6}, {"-p", 1}, {"-n", 3}, {"-+", 4},
                                                           {"-f", 2}, {"-r", 5}, {"-v", 0}};
    const QString t = ALine.trimmed();
    for (const auto &[marker, picture] : markers) {
        if (t.endsWith(QLatin1String(marker), Qt::CaseInsensitive)) {
            AText = t.left(t.size() - 2);
            return picture;
        }
    }
    AText = t;
    return -1;
}

void TZorvTableView::DoSetText(const QString &)
{
    if (IsBlankText(Text()))
        ApplyDefaultText();
    UpdateTextItems(0, true);
    Repaint();
}

void TZorvTableView::DoSetBorderVisible(bool AValue)
{
    TZorvTextKind::DoSetBorderVisible(AValue);
    // The skin flag follows the border here as it does in the constructor; PropertyToXML stores
    // that flag as borderStyle.
    SetIsAutoDrawlSkin(AValue);
    Repaint();
}

void TZorvTableView::SetItemHeight(TRange *ARange)
{
    FItemHeight.CopyFrom(ARange);
    // The icon is drawn no larger than a row (IconSizeValue); its stored size stays, so undoing
    // the row height gives the icon back its size.
    const float h = FItemHeight.Value();
    FIconSize.CopyFromNewDatas(FIconSize.Value(), FIconSize.Min(), h, FIconSize.Frequency());
    Repaint();
}

// Only the value is taken from the range, so the maximum that SetItemHeight ties to the row height
// stays. A null range or an unchanged value does nothing.
void TZorvTableView::SetIconSize(TRange *ARange)
{
    if (!ARange || ARange->Value() == FIconSize.Value())
        return;
    FIconSize.SetValue(ARange->Value());
    Repaint();
}

void TZorvTableView::SetIconColor(quint32 AValue)
{
    FIconColor = AValue;
    // The pictures are tinted in the icon colour, so they are dropped here and made again by the
    // next PrepareDraw.
    FPictures.clear();
    Repaint();
}

void TZorvTableView::SetShowSeparator(bool AValue)
{
    FShowSeparator = AValue;
    Repaint();
}

void TZorvTableView::SetSeparatorColor(quint32 AValue)
{
    FSeparatorColor = AValue;
    Repaint();
}

// Loads pictures 0 to 6, the indexes SplitAccessory returns. A missing picture is still added as a
// null image to keep the positions right, and the filled list also means the catalogue isn't asked
// again until the pictures are cleared.
void TZorvTableView::PrepareDraw(QPainter &ACanvas)
{
    TZorvTextKind::PrepareDraw(ACanvas);
    if (!FPictures.isEmpty())
        return;
    for (int i = 0; i < 7; ++i)
        FPictures << Recoloured(KindPicture(Model(), i), FIconColor);
}

void TZorvTableView::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const bool sketch = IsSketchSkin();
    const double opacity = effectiveOpacity();
    const float W = Width(), H = Height();
    FillWithOutline(c, LocalRect(), GetColor(), BorderColor(), BorderVisible(), sketch, opacity);
    const float inset = BorderVisible() ? (sketch ? 2 : 1) : 0;
    const QRectF inner = LocalRect().adjusted(inset, inset, -inset, -inset);
    const float ih = FItemHeight.Value();
    // The strip at the right that the text leaves free for the picture is as wide as a row is
    // high, up to 200.
    const float zone = std::min(ih, 200.f);
    const float icon = IconSizeValue();
    c.save();
    c.setOpacity(opacity);
    ApplyCanvasFont(&c);
    const QStringList &lines = Items();
    for (int i = 0; i < lines.size(); ++i) {
        const float y = inner.top() + i * ih;
        if (y >= H) {
            for (int j = i; j < lines.size() && j < Links().Count(); ++j) {
                Links().Items(j)->Area().Coords = QRectF();
                SyncEntryAreaWithLink(j);
            }
            break;
        }
        QString text;
        const int picture = SplitAccessory(lines[i], text);
        QRectF row(inner.left(), y, inner.width(), ih);
        const QRectF textRect(row.left() + 10, y, row.width() - zone, ih);
        // The picture stands a quarter of a row from the right edge, centred in height. With a
        // width of 340, rows of 48 and an icon of 24, it starts at 340 - 24 - 12 = 304, 12 below
        // the top of the row. Rounding puts it on whole pixels.
        QRectF pic(W - icon - ih / 4, y + (ih - icon) / 2, icon, icon);
        RoundRectF(pic);
        // The row is cut after the text and picture rectangles have been worked out from its full
        // height. A row crossing the bottom edge therefore shows its highlight and keeps a link,
        // while its text is left out.
        row.setBottom(std::min<double>(row.bottom(), H));
        if (i == SelectedIndex())
            c.fillRect(row, Argb(SelectedColor()));
        if (H > textRect.bottom())
            DrawLine(c, textRect, text, TextHAlign());
        // A picture is drawn whole or not at all: it has to fit above the bottom edge, inside the
        // right border and not start left of the component.
        if (picture >= 0 && picture < FPictures.size() && !FPictures[picture].isNull() && H > pic.bottom() &&
            pic.right() < inner.right() && pic.left() >= 0) {
            c.save();
            c.setRenderHint(QPainter::SmoothPixmapTransform, true);
            c.drawImage(pic, FPictures[picture]);
            c.restore();
        }
        if (i < Links().Count()) {
            Links().Items(i)->Area().Coords = row;
            SyncEntryAreaWithLink(i);
        }
        // The last row gets no line under it, and neither does a row that ends at or below the
        // bottom edge.
        if (FShowSeparator && i != lines.size() - 1 && H > y + ih)
            DrawPixelLine(c, FSeparatorColor, sketch, inner.left() + 6, y + ih, inner.right() - 6, y + ih, opacity,
                          true);
    }
    c.restore();
}

void TZorvTableView::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildBool(props, "borderStyle", IsAutoDrawlSkin());
    XmlSetChildStr(props, "itemHeight", FloatToStrInv(FItemHeight.Value()));
    XmlSetChildInt(props, "iconSize", qint32(std::nearbyint(FIconSize.Value())));
    XmlSetChildStr(props, "separatorColor", ColorToXmlStr(FSeparatorColor));
    XmlSetChildBool(props, "showSeparator", FShowSeparator);
    XmlSetChildStr(props, "iconColor", ColorToXmlStr(FIconColor));
}

void TZorvTableView::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // Without stored properties the values from the constructor stay; the defaults further down
    // apply when single children are missing.
    if (!props)
        return;
    enum { KBorderStyle, KItemHeight, KSeparatorColor, KIconSize, KShowSeparator, KIconColor, KCount };
    static const TXmlNameSet names{"borderStyle", "itemHeight", "separatorColor", "iconSize", "showSeparator",
                                   "iconColor"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(props, names, k);
    // Stored directly: the icon size's maximum stays as it was.
    SetIsAutoDrawlSkin(zvkinds::ReadBool(k[KBorderStyle], true, kTableView));
    FItemHeight.SetValue(zvkinds::ReadFloat(k[KItemHeight], 48, kTableView));
    FSeparatorColor = ReadColor(k[KSeparatorColor], BorderColor());
    // The row height has to be set before this, because a missing icon size becomes half of it:
    // rows of 48 give an icon of 24.
    FIconSize.SetValue(
        std::nearbyint(zvkinds::ReadFloat(k[KIconSize], std::nearbyint(FItemHeight.Value() / 2), kTableView)));
    FShowSeparator = zvkinds::ReadBool(k[KShowSeparator], true, kTableView);
    FIconColor = ReadColor(k[KIconColor], 0xFF666666);
    FPictures.clear();
    Repaint();
}

const TZorvXmlReadNames *TZorvTableView::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(), {.PropertiesChildren = {"borderStyle", "itemHeight", "iconSize", "separatorColor",
                                                     "showSeparator", "iconColor"}});
    return &names;
}

// ---------------------------------------------------------------------------
// menu

TZorvMenu::TZorvMenu(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The outline's thickness, by which DrawContent keeps the selection fill clear of the frame.
    FBorderWeigh = IsSketchSkin() ? 2 : 1;
    SetWidth(150);
    // The height always follows from the items.
    SetSizeModes({SmHori});
    SetMinSize(QSizeF(10, 10));
    FSeparatorColor = BorderColor();
    FItemHeight.CopyFromNewDatas(GetDefaultListItemHeight(), 16, 100, 1);
    ApplyDefaultText();
    SetMultilineText(Text());
}

void TZorvMenu::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextMenu]);
}

// A blank line counts as a separator, and so does a run of one sign such as "---" or "==". "-=-"
// mixes two signs and "-Cut-" has letters, so both are items. Measuring and drawing both decide
// through this method, which keeps the height and the rows in agreement.
bool TZorvMenu::IsSeparator(const QString &ALine)
{
    const QString t = ALine.trimmed();
    if (t.isEmpty())
        return true;
    const QChar first = t[0];
    if (first != u'-' && first != u'=')
        return false;
    return std::all_of(t.begin(), t.end(), [first](QChar ch) { return ch == first; });
}

// The marks are peeled off from the outside in, so their order matters. "-x Save,Ctrl+S-" first
// loses its dashes and is disabled, then "x " makes it checked, and the comma splits the rest into
// "Save" and "Ctrl+S". Had the dashes stayed, the "x " wouldn't be at the start.
TMenuLine TZorvMenu::ParseLine(const QString &ALine)
{
    TMenuLine m;
    if (IsSeparator(ALine)) {
        m.Separator = true;
        return m;
    }
    QString t = ALine;
    if (t.size() >= 2 && t.startsWith(u'-') && t.endsWith(u'-')) {
        m.Disabled = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.startsWith(QLatin1String("o "), Qt::CaseInsensitive)) {
        m.Mark = TMenuLine::Radio;
        t = t.mid(2);
    } else if (t.startsWith(QLatin1String("x "), Qt::CaseInsensitive)) {
        m.Mark = TMenuLine::Check;
        t = t.mid(2);
    }
    // The arrow sign is looked for before the comma split, so it belongs at the end of the whole
    // line: "Open,Ctrl+O>" gives a submenu with the shortcut "Ctrl+O".
    if (t.endsWith(u'>')) {
        m.Submenu = true;
        t.chop(1);
    }
    // The first comma divides the line; any later ones stay in the shortcut. A line starting with
    // one, such as ",A", gives the caption "," and the shortcut "A".
    const int comma = int(t.indexOf(u','));
    if (comma >= 0) {
        // The caption keeps at least its first character.
        m.Caption = t.left(std::max(comma, 1));
        m.Shortcut = t.mid(comma + 1);
    } else {
        m.Caption = t;
    }
    return m;
}

// The menu's height is the sum of its rows, so a new row height calls for measuring and not just a
// repaint.
void TZorvMenu::SetItemHeight(TRange *ARange)
{
    FItemHeight.CopyFrom(ARange);
    SetIsNeedMeasureSize(true);
}

void TZorvMenu::SetSeparatorColor(quint32 AValue)
{
    FSeparatorColor = AValue;
    Repaint();
}

void TZorvMenu::DoSetText(const QString &)
{
    if (IsBlankText(Text()))
        ApplyDefaultText();
    UpdateTextItems(0, true);
    Repaint();
}

void TZorvMenu::DoMeasureSize(QPainter &ACanvas)
{
    if (FReading)
        return;
    if (FItemHeight.Value() <= 0)
        FItemHeight.SetValue(std::nearbyint(QFontMetricsF(ACanvas.font()).boundingRect(QStringLiteral("^p")).height()) +
                             6);
    // Separators count with their own height. Five items of 30 and a separator of 1 give 151, and
    // DrawContent has to advance by the same amounts or the last rows would miss the bottom edge.
    float h = 0;
    for (const QString &line : Items())
        h += IsSeparator(line) ? MenuSeparatorHeight() : FItemHeight.Value();
    SetHeight(std::max(h, 10.f));
}

void TZorvMenu::DrawItem(QPainter &ACanvas, const QRectF &ARect, const TMenuLine &ALine)
{
    const double L = ARect.left(), T = ARect.top(), R = ARect.right(), B = ARect.bottom(), mid = (T + B) / 2;
    // The font call comes first, and the grey for a disabled item is set after it so that it stays
    // in force for the caption and the shortcut.
    ApplyCanvasFont(&ACanvas);
    if (ALine.Disabled)
        ACanvas.setPen(Argb(kGrey));
    const float W = Width();
    // Holds a mark inside a very narrow menu by moving its right edge in; the picture is scaled
    // into what remains.
    auto cut = [W](QRectF r) {
        r.setRight(std::min<double>(r.right(), W));
        return r;
    };
    if (ALine.Mark != TMenuLine::None) {
        const bool radio = ALine.Mark == TMenuLine::Radio;
        const QImage glyph = radio ? DotGlyph : CheckMarkGlyph;
        const QImage pic = ALine.Disabled ? Recoloured(glyph, kGrey) : glyph;
        // The shared dot is a small mark in the middle of a large square: that square is drawn
        // 24 wide so the dot shows about as large as the check mark.
        const QRectF box = radio ? QRectF(QPointF(L - 3, mid - 12), QPointF(L + 21, mid + 12))
                                 : QRectF(QPointF(L + 5, mid - 8), QPointF(L + 21, mid + 8));
        if (!pic.isNull()) {
            ACanvas.save();
            ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
            ACanvas.drawImage(cut(box), pic);
            ACanvas.restore();
        }
    }
    // Captions start 26 pixels in whether or not there is a mark, so they line up down the menu.
    // The marks end at 21.
    DrawLine(ACanvas, QRectF(QPointF(L + 26, T), QPointF(R, B)), ALine.Caption, HaLeft);
    if (ALine.Submenu) {
        const QImage arrow = ALine.Disabled ? Recoloured(SeparatorGlyph, kGrey) : SeparatorGlyph;
        // The shared arrow is a small chevron in a large square: drawn in a square of the item's height.
        const double side = B - T;
        if (!arrow.isNull())
            ACanvas.drawImage(QRectF(std::max(0.0, R - side), mid - side / 2, side, side), arrow);
    }
    if (!ALine.Shortcut.isEmpty()) {
        // The shortcut is placed from the right by its own width and ends 12 pixels before the
        // edge. With the edge at 144 and a text 40 wide it starts at 92; a text too long for the
        // menu starts at 0.
        const double left = std::max(0.0, R - std::ceil(zvkinds::TextWidth(ACanvas, ALine.Shortcut)) - 12);
        DrawLine(ACanvas, QRectF(QPointF(left, T), QPointF(R, B)), ALine.Shortcut, HaLeft);
    }
}

void TZorvMenu::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const bool sketch = IsSketchSkin();
    const double opacity = effectiveOpacity();
    const QRectF local = LocalRect();
    FillWithOutline(c, local, GetColor(), BorderColor(), BorderVisible(), sketch, opacity);
    c.save();
    c.setOpacity(opacity);
    const float w = sketch ? 2 : 1;
    const float ih = FItemHeight.Value();
    const QStringList &lines = Items();
    float y = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const TMenuLine m = ParseLine(lines[i]);
        if (m.Separator) {
            DrawPixelLine(c, FSeparatorColor, sketch, local.left() + 3, y + w, local.right() - 3, y + w, opacity,
                          true);
            y += MenuSeparatorHeight();
            if (y > local.bottom())
                break;
            if (i < Links().Count()) {
                // A separator can't be clicked, so its link and entry get an empty area. The link
                // still exists, which keeps link i with line i.
                Links().Items(i)->Area().Coords = QRectF();
                SyncEntryAreaWithLink(i);
            }
            continue;
        }
        if (i == SelectedIndex()) {
            // The first and last rows touch the frame, so their highlight is shortened there by
            // its thickness. With three rows of 30 and a thickness of 1, the first is filled from
            // 1 to 30 and the last from 60 to 89.
            const double top = i == 0 ? y + FBorderWeigh : y;
            const double bottom = i == lines.size() - 1 ? y + ih - FBorderWeigh : y + ih;
            c.fillRect(QRectF(QPointF(local.left() + FBorderWeigh, top), QPointF(local.right() - FBorderWeigh, bottom)),
                       Argb(SelectedColor()));
        }
        // The item's content stays 6 pixels clear of the right edge, while the link set below
        // spans the full width.
        DrawItem(c, QRectF(QPointF(local.left(), y), QPointF(local.right() - 6, y + ih)), m);
        if (i < Links().Count()) {
            Links().Items(i)->Area().Coords = QRectF(QPointF(local.left(), y), QPointF(Width(), y + ih));
            SyncEntryAreaWithLink(i);
        }
        y += ih;
        if (y > local.bottom())
            break;
    }
    c.restore();
}

void TZorvMenu::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        return;
    XmlSetChildStr(props, "itemHeight", FloatToStrInv(FItemHeight.Value()));
    XmlSetChildStr(props, "separatorColor", ColorToXmlStr(FSeparatorColor));
}

void TZorvMenu::XMLToProperty(pugi::xml_node ANode)
{
    // A stored menu keeps its height; only one without a row height measures.
    {
        // The flag must be down again before the measuring at the end, because DoMeasureSize
        // returns at once while it is up.
        const TFlagScope reading(FReading);
        TZorvTextKind::XMLToProperty(ANode);
    }
    enum { KItemHeight, KSeparatorColor, KCount };
    static const TXmlNameSet names{"itemHeight", "separatorColor"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(ANode.child("controlProperties"), names, k);
    // Without it the height comes from the "^p" line at the next measuring.
    FItemHeight.SetValue(zvkinds::ReadFloat(k[KItemHeight], 0, kMenu));
    FSeparatorColor = ReadColor(k[KSeparatorColor], BorderColor());
    // Measured here, not after the element (TZorvMeasureHold), and only without a row height.
    if (FItemHeight.Value() <= 0)
        MeasureSizeNow();
    else
        DropHeldMeasure();
}

const TZorvXmlReadNames *TZorvMenu::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(),
                                         {.PropertiesChildren = {"itemHeight", "separatorColor"}});
    return &names;
}

// ---------------------------------------------------------------------------
// menu bar

TZorvMenuBar::TZorvMenuBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                           const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSize(QSizeF(255, 48));
    ApplyDefaultText();
    SetMultilineText(Text());
}

void TZorvMenuBar::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextMenuBar]);
}

// Blank text is taken as it is here, without the return to the default text that the list, table
// view and menu make.
void TZorvMenuBar::DoSetText(const QString &)
{
    UpdateTextItems(1, true);
    Repaint();
}

void TZorvMenuBar::DoSetIsAutoSize(bool AValue)
{
    TZorvTextKind::DoSetIsAutoSize(AValue);
    ApplyAutoSizeModes(AValue);
}

void TZorvMenuBar::DoMeasureSize(QPainter &ACanvas)
{
    // Without automatic sizing the current size stands, and items that don't fit are cut off when
    // drawn.
    if (!IsAutoSize())
        return;
    float w = 0;
    // Each item takes its text width rounded up plus 15 pixels on either side. Widths of 40.2 and
    // 52 add up to 71 + 82 = 153.
    for (const QString &item : Items())
        w += std::ceil(zvkinds::TextWidthWithMargin(ACanvas, item)) + 30;
    SetSize(QSizeF(w, std::nearbyint(QFontMetricsF(ACanvas.font()).boundingRect(QStringLiteral("^p")).height()) + 15));
}

void TZorvMenuBar::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const QRectF content = GetSkinContentRect();
    const double opacity = effectiveOpacity();
    const float W = Width();
    c.save();
    c.setOpacity(opacity);
    c.fillRect(content, Argb(GetColor()));
    ApplyCanvasFont(&c);
    float x = content.left();
    const QStringList &items = Items();
    for (int i = 0; i < items.size(); ++i) {
        // Rounded up and padded in the same way as in measuring; the 30 here are the two 15-pixel
        // margins taken off again for the text.
        const float itemWidth = std::ceil(zvkinds::TextWidth(c, items[i])) + 30;
        QRectF r;
        // An item needs more than its left margin inside the bar. At a width of 255, one starting
        // at 239 is drawn, cut at the right edge, and one starting at 240 is not.
        if (W > x + 15) {
            r = QRectF(QPointF(x, content.top()), QPointF(std::min(x + itemWidth, W), content.bottom()));
            if (i == SelectedIndex())
                c.fillRect(r, Argb(SelectedColor()));
            DrawLine(c, r.adjusted(15, 0, -15, 0), items[i], HaLeft);
        }
        // The loop doesn't stop at the first hidden item: the rest get the empty rectangle, so
        // none of them keeps an area from a wider bar.
        if (i < Links().Count()) {
            Links().Items(i)->Area().Coords = r;
            SyncEntryAreaWithLink(i);
        }
        x += itemWidth;
    }
    c.restore();
    // The outline comes last with a fully transparent fill, so the background and the highlight
    // don't cover it. The painter's opacity has been restored by then, which is why it is passed
    // along.
    if (BorderVisible())
        FillRoundRectWithBorder(c, LocalRect(), BorderColor(), 0, opacity, 0x00000000, true, IsSketchSkin());
}

// Ties each class to its type name. The same constants are handed to the value readers during
// loading, so a renamed kind changes in both places at once.
void ZvRegisterListKinds()
{
    RegisterKindClass<TZorvComboBox>(kComboBox);
    RegisterKindClass<TZorvList>(kList);
    RegisterKindClass<TZorvTableView>(kTableView);
    RegisterKindClass<TZorvMenu>(kMenu);
    RegisterKindClass<TZorvMenuBar>(kMenuBar);
}
