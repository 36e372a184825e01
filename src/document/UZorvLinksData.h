#pragma once

#include "UZorvComXmlHelpers.h"
#include "UZorvInteractiveData.h"
#include "UZorvInteractiveTypes.h"

#include <foundation/UZorvEnums.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QString>

#include <pugixml.hpp>

#include <functional>

class TZorvLink;

/** The target that names no page: the preview goes back to the previous page. */
inline const QString ZorvLinkCommandBack = QStringLiteral("command:back");

using TZorvLinkChangeEvent = std::function<void(TZorvLink *Sender)>;

/** A link's own plain values, as a new link has them (its title aside). */
struct TZorvLinkValues
{
    QString Title;
    bool Enabled = true;
    TPageLinkEventType EventType = AtClick;
    TZorvLinkAnimateType Animate = AmNone;
    qint32 AnimateDuration = 500;
    qint32 AnimateAutoDelay = 0;
    TZorvLinkType LinkType = ltPageLink;
    bool IsApplyIncludePage = false;
    /** Called after the target was set through SetTargetPageID. */
    TZorvLinkChangeEvent OnLinkChange;
};

/** One page link of a component: a target page and a hot spot. Watched
 *  through TTrackedPtr (trigger records, link bars). */
class TZorvLink : public TTrackedObject, public TZorvLinkValues
{
public:
    /** Enabled, AtClick, AmNone, 500 ms, no delay, the current language's "Link"
     *  title, a fresh area. */
    TZorvLink();
    ~TZorvLink();

    const QString &TargetPageID() const { return FTargetPageID; }
    /** Stores the target and calls OnLinkChange. */
    void SetTargetPageID(const QString &Value);
    TZorvLinkArea &Area() { return FArea; }
    const TZorvLinkArea &Area() const { return FArea; }

    /** Copies target (silently), area, title, enabled, trigger and transition;
     *  LinkType and IsApplyIncludePage stay the destination's own. */
    void Assign(const TZorvLink &ALink);
    /** Empties the target (silently) and the area rectangle. */
    void Clear();
    /** Left and top edges inside, right and bottom outside. */
    bool ContainsPoint(const QPointF &P) const;
    /** Page link: a target and a non-empty area; include link: a target and the include flag. */
    bool IsValidLink() const;
    /** A valid link that leads to a page (not "command:back"). */
    bool IsValidPageLink() const;
    bool IsBackCommand() const { return FTargetPageID == ZorvLinkCommandBack; }

private:
    friend class TZorvLinks;
    template <typename T>
    friend T *TakeItemForRead(QList<T *> &, qsizetype);
    /** For the XML reader, which gives the area its stored ID. */
    explicit TZorvLink(TZorvLinkArea::TNoID);
    /** Back to what the reader's constructor makes, for reading into this link again. */
    void ResetForRead();

    QString FTargetPageID;
    TZorvLinkArea FArea;
};

/** The page links of one component with their shared trigger and transition.
 *  A plain member of every component. */
class TZorvLinks
{
public:
    /** Empty, AtClick, AmNone, 500 ms, no delay. */
    TZorvLinks();
    ~TZorvLinks();
    TZorvLinks(const TZorvLinks &) = delete;
    TZorvLinks &operator=(const TZorvLinks &) = delete;

    const QList<TZorvLink *> &Items() const { return FItems; }
    TZorvLink *Items(int index) const { return FItems.at(index); }
    int Count() const { return FItems.size(); }
    bool HasLinks() const { return !FItems.isEmpty(); }
    bool GetHasLinks() const { return HasLinks(); }
    bool OnlyOneLink() const { return FItems.size() == 1; }
    /** Appends a new link (with the list's trigger and transition) and returns it. */
    TZorvLink *Add();
    /** The same with an area without ID, for a link whose ID is about to be read. */
    TZorvLink *Add(TZorvLinkArea::TNoID);
    /** Destroys the link at that index. */
    void Delete(int index);

    TPageLinkEventType EventType() const { return FEventType; }
    TZorvLinkAnimateType Animate() const { return FAnimate; }
    qint32 AnimateDuration() const { return FAnimateDuration; }
    qint32 AnimateAutoDelay() const { return FAnimateAutoDelay; }
    /** Each stores the value on the list and on every link. */
    void SetEventType(TPageLinkEventType Value);
    void SetAnimate(TZorvLinkAnimateType Value);
    void SetAnimateDuration(qint32 Value);
    void SetAnimateAutoDelay(qint32 Value);

    /** Destroys every link; AtClick, AmNone, duration 0, delay 0. */
    void Clear();
    /** Clear, the list's settings, then a copy of every link (TZorvLink::Assign). */
    void Assign(const TZorvLinks &ALinks);
    /** The first valid link containing the point; null when none. */
    TZorvLink *GetLinkByPoint(const QPointF &MousePos) const;
    /** Some link of type ltPageLink is valid ("command:back" counts). */
    bool HasAvailablePageLink() const;

    /** Replaces the element's content with the links. */
    void ExportToXML(pugi::xml_node AXmlNode) const;
    /** Replaces all links with those of the element; nothing for a null element.
     *  An XML failure while a link is read drops that link and passes on.
     *  With AReuseLinks the links there are are read into again (the same
     *  objects) instead of freed and made anew: for a new component's first
     *  read, whose default link nothing points at yet. */
    void ImportFromXML(pugi::xml_node AXmlNode, bool AReuseLinks = false);
    /** The links under a new root element "links", as indented XML text. */
    QString ToXmlStr() const;
    /** Parses the text and reads its root element; a malformed text raises
     *  EHalvikError and leaves the links as they were. */
    void ImportFromXMLStr(const QString &ASource);

private:
    TZorvLink *AddNew(TZorvLink *link);

    QList<TZorvLink *> FItems;
    TPageLinkEventType FEventType = AtClick;
    TZorvLinkAnimateType FAnimate = AmNone;
    qint32 FAnimateDuration = 500;
    qint32 FAnimateAutoDelay = 0;
};

/** The page link and the interaction entry under the pointer; a vanished one reads as null. */
struct TTriggerRecord
{
    TTrackedPtr<TZorvLink> Link;
    TTrackedPtr<TInteractiveEntry> Entry;
    QPointer<TInteractiveState> State;

    void Clear() { *this = TTriggerRecord(); }
    void Assign(const TTriggerRecord &Source) { *this = Source; }
};
