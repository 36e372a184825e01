#pragma once

// Which stored controls the program reads. A group kind reads the controls its
// element stores (controlProperties/groupChildrenDescriptors) as its children;
// every other kind keeps them as data, written back as they were read.

#include <QString>

#include <pugixml.hpp>

class TZOrderRestore;

/** A component of the kind (as the program's factory makes it now) reads the
 *  controls its element stores: a group whose class is built, but the master
 *  instance, which shows its master's. False for an unknown ID. */
bool KindReadsStoredChildren(const QString &ATypeID);

/** RenumberZOrder as a page's load numbers: "zOrder" 0, 1, 2, ... for the
 *  node's children and, recursively, for the stored children only of the
 *  controls whose kind reads them. ARestore (if given) records what changed. */
void RenumberReadZOrder(pugi::xml_node ANode, TZOrderRestore *ARestore = nullptr);
