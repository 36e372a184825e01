#pragma once

#include <pugixml.hpp>

#include <QString>

#include <memory>

class TZorvAbstractPageDocument;
class TZorvComponent;

/** Same element names, attributes in the same order with the same values, same
 *  texts, same children: what a write of one node would make of the other (an
 *  empty text is no child: a parse drops it, a write makes one). */
bool XmlSameNodes(pugi::xml_node A, pugi::xml_node B);

/** Node for node the same, empty texts too ("<a></a>" and "<a/>" print apart). */
bool XmlIdenticalNodes(pugi::xml_node A, pugi::xml_node B);

/**
 * A component read from its page writes its element back as stored while it
 * writes what a component read from that element writes: a sparse or older
 * element (attributes left out, values in older forms, a master instance's
 * children with the IDs they had) comes back as it was read when the page is
 * written for another reason, and a component edited is written whole.
 *
 * Reading costs nothing per component: a read keeps the page's elements as it
 * found them (once while the page stays as read) in the page root's item data,
 * by page and ID. Only a write that differs from its element builds a component
 * again from that element to learn what an unedited one writes.
 */
namespace ZvStoredElement {

/** Whether @p ANode is the area of a link or an entry of a component (placed in an
 *  element as "controlProperties/links|interactiveData/<item>/area"): a component
 *  lays out each such area only as it draws itself (its box, or the row or item the
 *  area stands for in a tree, a list or a bar), from what its element holds besides.
 *  A component built and never drawn keeps areas a drawn one has fitted since; no
 *  edit changes an area's bounds ("coords") alone, so no comparison of writes counts them. */
bool IsLaidOutArea(pugi::xml_node ANode);

/** The page @p ATop (a page's root group) shows was read from @p ADocument, its
 *  "controls" element as numbered by the read. Nothing is copied or compared:
 *  the read keeps the document's revision (`TZorvKeptControls`). */
void NoteRead(TZorvComponent *ATop, const TZorvAbstractPageDocument &ADocument);
/** The page @p ATop (a page's root group) shows from now on, as "project/page":
 *  the reads of a page are kept per page while the project stays. */
void SetPage(TZorvComponent *ATop, const QString &APageKey);
/** What a component's write is for: its page's own write-back, or the
 *  component whole as it stands (undo steps, the clipboard, copies). */
enum TZorvWriteMode
{
    wmWhole,
    wmAsStored
};

/** One write-back of the page a page's root group shows: each component written
 *  (`Write`, `SaveToXmlNode`), and each inside it, whose write is what a component
 *  read from its stored element writes goes back as that element. The page's
 *  reads are listed once for it; nothing may change the page's document while
 *  it lives. */
class TPageWriteBack
{
public:
    explicit TPageWriteBack(const TZorvComponent *ATop);
    ~TPageWriteBack();
    TPageWriteBack(const TPageWriteBack &) = delete;
    TPageWriteBack &operator=(const TPageWriteBack &) = delete;

    /** Writes @p ACom, a component of the page, into @p AInto. */
    void Write(TZorvComponent *ACom, pugi::xml_node AInto);

    struct TReads;

private:
    std::unique_ptr<TReads> FReads;
};

/** Writes @p ACom into @p AInto (`SaveToXmlNode`); with wmAsStored as its page's
 *  write-back writes it (`TPageWriteBack`). */
void Write(TZorvComponent *ACom, pugi::xml_node AInto, TZorvWriteMode AMode);

} // namespace ZvStoredElement
