#pragma once

// Every depth, size and count limit the service applies, in one place.

#include <QtGlobal>

/** Far deeper than any real page tree or library index; deeper documents are refused
 *  before anything walks them. */
constexpr int MaxXmlDepth = 200;
