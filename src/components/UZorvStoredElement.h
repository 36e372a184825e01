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

/** @p ACom was just built from @p AStored (for a group, with its children built
 *  first). */
void Note(TZorvComponent *ACom, pugi::xml_node AStored);
/** The page @p ATop (a page's root group) shows was read from @p AControls, its
 *  "controls" element as numbered by the read. */
void NoteRead(TZorvComponent *ATop, pugi::xml_node AControls);
/** The page @p ATop (a page's root group) shows from now on, as "project/page":
 *  the reads of a page are kept per page while the project stays. */
void SetPage(TZorvComponent *ATop, const QString &APageKey);
/** @p AWritten, the component's own write, becomes its stored element when a
 *  component read from that element writes the same, and a page is being
 *  written (a `TPageWrite` lives on the thread). */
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
