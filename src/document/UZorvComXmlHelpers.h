#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <vector>

class TZorvAbstractDocument;
class TZorvPage;

/**
 * Routines on component XML (`control` elements of page documents): fresh
 * control IDs that keep the references between components, stacking order,
 * and the stand-alone page XML the preview plays (included pages inlined, the
 * clip area of a tall phone page wrapped in a scroll view, masters expanded).
 */

namespace ZvComXml {
Q_NAMESPACE
/** How a link acts: opening the target page, or showing it inside the component. */
enum TZorvLinkType { ltPageLink, ltIncludePage };
Q_ENUM_NS(TZorvLinkType)
} // namespace ZvComXml
using ZvComXml::TZorvLinkType;
using ZvComXml::ltPageLink;
using ZvComXml::ltIncludePage;

/** Answers whether a component kind is an invisible interactive component
 *  (placed at the page's top level, positioned by its interactions). The
 *  component factory installs it; without one no kind is. */
using TInvisualInteractiveComQuery = std::function<bool(const QString &AControlTypeID)>;
void RegisterInvisualInteractiveComQuery(TInvisualInteractiveComQuery AQuery);
bool IsInvisualInteractiveCom(const QString &AControlTypeID);

/** New IDs for every `control` below ANode, "targetID" references following
 *  them (compared ignoring case); the node's children get "zOrder" from
 *  AStartZOrder on unless it is -1. */
void RemapControlIds(pugi::xml_node ANode, int AStartZOrder);
/** The same on XML text, re-serialised indented; empty or unparsable text is
 *  left as it was. */
void RemapControlIdsInText(QString &AXml, int AStartZOrder);
/** New IDs for every `control` below ANode, non-empty "targetID" values that
 *  name an old ID following them (exact comparison); no z-order change. */
void RemapIds(pugi::xml_node ANode);
/** The "zOrder" values RenumberZOrder changed, to put them back. */
class TZOrderRestore
{
public:
    /** Every changed element gets its old value again (an added attribute goes). */
    void Restore();
    void Record(pugi::xml_node AControl, pugi::xml_attribute AOld);

private:
    struct TChange
    {
        pugi::xml_node Control;
        bool Had = false;
        QByteArray Old;
    };
    std::vector<TChange> FChanges;
};
/** "zOrder" 0, 1, 2, ... for the node's children and, recursively, inside each
 *  child's controlProperties/groupChildrenDescriptors; ARestore (if given)
 *  records what changed. */
void RenumberZOrder(pugi::xml_node ANode, TZOrderRestore *ARestore = nullptr);
/** Sets the control's "zOrder" to AZ, written as a whole number, unless it
 *  already reads exactly so (a page loaded over and over keeps its numbers,
 *  and each write costs a search of the attributes and a conversion). */
void SetZOrderAttr(pugi::xml_node AControl, int AZ, TZOrderRestore *ARestore = nullptr);
/** The same with the control's first "zOrder" attribute already found (null: it has none). */
void SetZOrderAttr(pugi::xml_node AControl, pugi::xml_attribute AZOrder, int AZ, TZOrderRestore *ARestore);
/** ltPageLink for any name that is not a value. */
TZorvLinkType StrToLinkType(const QString &AName);

/** What one build of a page copies from other pages (included pages and master pages)
 *  into it, counted against one limit. Pages that include each other over and over, and
 *  many instances of large masters, multiply their copies; a build stops at Limit elements
 *  however they multiply (a project's pages copy far fewer). */
class TCopyBudget
{
public:
    static constexpr qsizetype Limit = 250000;
    /** Takes the elements of @p ASource, which shows the page or master @p AName, from
     *  what is left (each source is counted once, however often it is copied); raises
     *  the refusal naming it when they pass the limit. */
    void Take(pugi::xml_node ASource, const QString &AName);

private:
    qsizetype FLeft = Limit;
    QHash<const void *, qsizetype> FSizes;
};

/** The page as a stand-alone "zizaze" document that needs no other page and no
 *  master. Raises when the page's content cannot be read, and when its included
 *  pages and masters would copy more than TCopyBudget::Limit elements. */
std::unique_ptr<pugi::xml_document> BuildZizazeXml(TZorvPage *APage);
void WrapClipAreaInScrollView(bool AProjectIsLandscape, pugi::xml_node ARoot);
void ExpandMasters(TZorvAbstractDocument *ADocument, pugi::xml_document &AXml);
