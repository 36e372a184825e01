/*
 * Holds the clickable links of a component in memory and moves them to and from XML. The list owns
 * its links as raw pointers and frees them itself; it also keeps one trigger and transition
 * setting, which it stamps on a link it adds and pushes to its links when a setter runs. Reading
 * goes from text to a parsed tree to ImportFromXML, which fills links one by one, and writing
 * takes the reverse path through ExportToXML. Hit testing asks the links in list order, so their
 * order decides which one answers.
 */
#include "UZorvLinksData.h"

#include "UZorvInteractiveXmlForms.h"

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <cstring>

using namespace ZvInteractiveXml;

namespace {

// What a links element and a link are read from, each found in one pass.
enum { LsAnimate, LsDuration, LsDelay, LsEvent, LsCount };
enum { LkTarget, LkType, LkApplyInclude, LkTitle, LkCount };
enum { ArShape, ArAlt, ArID, ArCoords, ArCount };

} // namespace

// ---- one link -----------------------------------------------------------------

TZorvLink::TZorvLink()
{
    Title = MessageTable[msgLink];
}

TZorvLink::TZorvLink(TZorvLinkArea::TNoID) : FArea(TZorvLinkArea::TNoID{})
{
    Title = MessageTable[msgLink];
}

TZorvLink::~TZorvLink() = default;

// Only the value part and the two private fields are replaced, not the tracked base, so the object
// keeps its identity. OnLinkChange is one of those values and is emptied too, so the next
// SetTargetPageID calls nobody.
void TZorvLink::ResetForRead()
{
    static_cast<TZorvLinkValues &>(*this) = TZorvLinkValues();
    Title = MessageTable[msgLink];
    FTargetPageID.clear();
    FArea = TZorvLinkArea(TZorvLinkArea::TNoID{});
}

void TZorvLink::SetTargetPageID(const QString &Value)
{
    FTargetPageID = Value;
    if (OnLinkChange)
        OnLinkChange(this);
}

void TZorvLink::Assign(const TZorvLink &ALink)
{
    if (&ALink == this)
        return;
    // Written straight to the field, since SetTargetPageID would call this link's OnLinkChange.
    FTargetPageID = ALink.FTargetPageID;
    FArea.Assign(ALink.FArea);
    Title = ALink.Title;
    Enabled = ALink.Enabled;
    EventType = ALink.EventType;
    Animate = ALink.Animate;
    AnimateDuration = ALink.AnimateDuration;
    AnimateAutoDelay = ALink.AnimateAutoDelay;
}

void TZorvLink::Clear()
{
    FTargetPageID.clear();
    FArea.Coords = QRectF();
}

bool TZorvLink::ContainsPoint(const QPointF &P) const
{
    const QRectF &r = FArea.Coords;
    // Half-open, so two areas that share an edge never both match: with x from 0 to 10, 0 is
    // inside and 10 belongs to the neighbour.
    return P.x() >= r.left() && P.x() < r.right() && P.y() >= r.top() && P.y() < r.bottom();
}

bool TZorvLink::IsValidLink() const
{
    if (FTargetPageID.isEmpty())
        return false;
    // The area matters for a page link alone; an include link needs no hot spot. A type outside
    // both cases falls through to false.
    switch (LinkType) {
    case ltPageLink: return !IsZeroRect(FArea.Coords);
    case ltIncludePage: return IsApplyIncludePage;
    }
    return false;
}

bool TZorvLink::IsValidPageLink() const { return IsValidLink() && !IsBackCommand(); }

// ---- the list ------------------------------------------------------------------

TZorvLinks::TZorvLinks() = default;

TZorvLinks::~TZorvLinks()
{
    // The list is emptied before the links die, so code run by a link's destruction finds no
    // dangling pointers in it.
    const QList<TZorvLink *> items = std::exchange(FItems, {});
    qDeleteAll(items);
}

TZorvLink *TZorvLinks::Add()
{
    return AddNew(new TZorvLink);
}

TZorvLink *TZorvLinks::Add(TZorvLinkArea::TNoID)
{
    return AddNew(new TZorvLink(TZorvLinkArea::TNoID{}));
}

TZorvLink *TZorvLinks::AddNew(TZorvLink *link)
{
    // The list's settings replace the link's own defaults: after Clear the duration is 0, so the
    // next link gets 0 and not 500.
    link->EventType = FEventType;
    link->Animate = FAnimate;
    link->AnimateDuration = FAnimateDuration;
    link->AnimateAutoDelay = FAnimateAutoDelay;
    FItems.append(link);
    return link;
}

void TZorvLinks::Delete(int index) { delete FItems.takeAt(index); }

// Overwrites whatever each link had on its own; the same holds for the three setters below.
void TZorvLinks::SetEventType(TPageLinkEventType Value)
{
    FEventType = Value;
    for (TZorvLink *l : std::as_const(FItems))
        l->EventType = Value;
}

void TZorvLinks::SetAnimate(TZorvLinkAnimateType Value)
{
    FAnimate = Value;
    for (TZorvLink *l : std::as_const(FItems))
        l->Animate = Value;
}

void TZorvLinks::SetAnimateDuration(qint32 Value)
{
    FAnimateDuration = Value;
    for (TZorvLink *l : std::as_const(FItems))
        l->AnimateDuration = Value;
}

void TZorvLinks::SetAnimateAutoDelay(qint32 Value)
{
    FAnimateAutoDelay = Value;
    for (TZorvLink *l : std::as_const(FItems))
        l->AnimateAutoDelay = Value;
}

void TZorvLinks::Clear()
{
    const QList<TZorvLink *> items = std::exchange(FItems, {});
    qDeleteAll(items);
    FEventType = AtClick;
    FAnimate = AmNone;
    FAnimateDuration = 0;
    FAnimateAutoDelay = 0;
}

void TZorvLinks::Assign(const TZorvLinks &ALinks)
{
    // Without this test Clear would destroy the very links to be copied.
    if (&ALinks == this)
        return;
    Clear();
    FEventType = ALinks.FEventType;
    FAnimate = ALinks.FAnimate;
    FAnimateDuration = ALinks.FAnimateDuration;
    FAnimateAutoDelay = ALinks.FAnimateAutoDelay;
    for (const TZorvLink *source : ALinks.FItems) {
        auto *link = new TZorvLink;
        link->Assign(*source);
        FItems.append(link);
    }
}

TZorvLink *TZorvLinks::GetLinkByPoint(const QPointF &MousePos) const
{
    // The first match wins where areas overlap. An include link can answer too if its rectangle
    // holds the point.
    for (TZorvLink *l : FItems)
        if (l->IsValidLink() && l->ContainsPoint(MousePos))
            return l;
    return nullptr;
}

bool TZorvLinks::HasAvailablePageLink() const
{
    for (const TZorvLink *l : FItems)
        if (l->LinkType == ltPageLink && l->IsValidLink())
            return true;
    return false;
}

void TZorvLinks::ExportToXML(pugi::xml_node AXmlNode) const
{
    if (!AXmlNode)
        return;
    TElementWriter root(AXmlNode);
    // Trigger and transition are written once here, not per link.
    root.Attr("eventType", EnumToName(FEventType));
    root.Attr("animate", EnumToName(FAnimate));
    root.AttrInt("animateAutoDelay", FAnimateAutoDelay);
    root.AttrInt("animateDuration", FAnimateDuration);
    for (const TZorvLink *l : FItems) {
        TElementWriter lw(root.Child("link"));
        lw.Attr("targetPageID", l->FTargetPageID);
        lw.Attr("linkType", l->LinkType == ltIncludePage ? "ltIncludePage" : "ltPageLink");
        lw.AttrBool("isApplyIncludePage", l->IsApplyIncludePage);
        lw.AttrEncoded("title", l->Title);
        TElementWriter aw(lw.Child("area"));
        aw.AttrInt("shape", static_cast<int>(l->FArea.Shape));
        aw.Attr("alt", l->FArea.Alt);
        aw.Attr("ID", l->FArea.ID);
        aw.AttrCoords("coords", l->FArea.Coords);
    }
}

void TZorvLinks::ImportFromXML(pugi::xml_node AXmlNode, bool AReuseLinks)
{
    if (!AXmlNode)
        return;
    // The order of each name list must match its enum above, because the enum values index the
    // attributes collected.
    static const TXmlNameSet listNames{"animate", "animateDuration", "animateAutoDelay", "eventType"};
    static const TXmlNameSet linkNames{"targetPageID", "linkType", "isApplyIncludePage", "title"};
    static const TXmlNameSet areaNames{"shape", "alt", "ID", "coords"};
    pugi::xml_attribute la[LsCount];
    XmlCollectAttrs(AXmlNode, listNames, la);
    FAnimate = EnumFromUtf8Name<TZorvLinkAnimateType>(la[LsAnimate].value());
    FAnimateDuration = AttrInt(la[LsDuration], 500);
    FAnimateAutoDelay = AttrInt(la[LsDelay], 0);
    FEventType = EnumFromUtf8Name<TPageLinkEventType>(la[LsEvent].value());
    // For 0 the list is emptied first, as in the destructor; otherwise links go from the end, so
    // those before AFrom keep their place.
    auto dropFrom = [this](qsizetype AFrom) {
        if (AFrom == 0) {
            const QList<TZorvLink *> items = std::exchange(FItems, {});
            qDeleteAll(items);
        }
        while (FItems.size() > AFrom)
            delete FItems.takeLast();
    };
    if (!AReuseLinks)
        dropFrom(0);
    // Links kept are read into again; whatever is left over at the end goes.
    qsizetype count = 0;
    for (pugi::xml_node n = AXmlNode.first_child(); n; n = n.next_sibling()) {
        // Text and comments are skipped; any element counts as a link, whatever its name.
        if (n.type() != pugi::node_element)
            continue;
        TZorvLink *link = TakeItemForRead(FItems, count);
        try {
            pugi::xml_attribute ka[LkCount];
            XmlCollectAttrs(n, linkNames, ka);
            link->SetTargetPageID(AttrStr(ka[LkTarget]));
            link->LinkType = EnumFromUtf8Name<TZorvLinkType>(ka[LkType].value());
            link->IsApplyIncludePage = AttrBool(ka[LkApplyInclude]);
            link->Title = AttrDecoded(ka[LkTitle]);
            link->EventType = FEventType;
            link->AnimateAutoDelay = FAnimateAutoDelay;
            if (pugi::xml_node an = n.child("area")) {
                pugi::xml_attribute aa[ArCount];
                XmlCollectAttrs(an, areaNames, aa);
                TZorvLinkArea &a = link->FArea;
                a.Coords = AttrCoords(aa[ArCoords]);
                a.Alt = AttrStr(aa[ArAlt]);
                a.ID = AttrStr(aa[ArID]);
                a.Shape = static_cast<TZorvLinkAreaShape>(AttrInt(aa[ArShape], 0));
            } else {
                // A link made for reading has an area without an ID, so with no area element it
                // borrows the one a default area is given.
                link->FArea.ID = TZorvLinkArea().ID;
            }
        } catch (...) {
            // Links before count were read fully and stay; the failed one and any old ones behind
            // it go.
            dropFrom(count);
            throw;
        }
        ++count;
    }
    dropFrom(count);
}

QString TZorvLinks::ToXmlStr() const
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("links");
    ExportToXML(root);
    return QString::fromUtf8(XmlNodeToBytes(root, true));
}

void TZorvLinks::ImportFromXMLStr(const QString &ASource)
{
    pugi::xml_document doc;
    QString error;
    if (!XmlLoadFromBytes(doc, ASource.toUtf8(), &error))
        RaiseError(QStringLiteral("The links cannot be read: %1").arg(error));
    // Reached only after a successful parse; the root's name is not checked.
    ImportFromXML(doc.document_element());
}
