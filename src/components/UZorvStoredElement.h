#pragma once

#include <pugixml.hpp>

#include <QString>

class TZorvComponent;

/** Same element names, attributes in the same order with the same values, same
 *  texts, same children: what a write of one node would make of the other (an
 *  empty text is no child: a parse drops it, a write makes one). */
bool XmlSameNodes(pugi::xml_node A, pugi::xml_node B);

/**
 * A component read from its page writes its element back as stored while it
 * writes what it wrote when it was read: a sparse or older element (attributes
 * left out, values in older forms, a master instance's children with the IDs
 * they had) comes back as it was read when the page is written for another
 * reason, and a component edited is written whole.
 *
 * The record rides in the component's graphics item data (freed with it), and
 * by page and ID in the page root's: only for a component whose write differs
 * from its element, or whose first link or entry area a drawing fits to it.
 */
namespace ZvStoredElement {

/** Notes @p AStored as the element @p ACom was just built from (for a group,
 *  with its children built and noted first). */
void Note(TZorvComponent *ACom, pugi::xml_node AStored);
/** The page @p ATop (a page's root group) shows from now on, as "project/page":
 *  the records of a page's reads are kept per page while the project stays. */
void SetPage(TZorvComponent *ATop, const QString &APageKey);
/** @p AWritten, the component's own write, becomes its stored element when it
 *  is what the component wrote when it was noted, and a page is being written
 *  (a `TPageWrite` lives on the thread). */
void PutBack(const TZorvComponent *ACom, pugi::xml_node AWritten);

/** While one lives, the components' writes are the page's: elements go back as
 *  stored. Every other write (undo steps, clipboard, copies) is the component's
 *  whole, as it stands. */
class TPageWrite
{
public:
    TPageWrite();
    ~TPageWrite();
    TPageWrite(const TPageWrite &) = delete;
    TPageWrite &operator=(const TPageWrite &) = delete;
};

} // namespace ZvStoredElement
