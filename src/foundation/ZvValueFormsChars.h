#pragma once

#include <cstddef>

/** `FloatToStrInv`'s text written into @p ABuf (NUL-terminated), for writers
 *  that put it straight into a document: most values a page stores (sizes,
 *  opacities, angles) are whole numbers and take no formatting call at all.
 *  Returns the text's length. */
std::size_t FloatToCharsInv(long double AValue, char (&ABuf)[64]);
