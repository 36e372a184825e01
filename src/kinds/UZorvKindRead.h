#pragma once

// Whether a kind's constructor runs for a component read from a page at once.

#include <components/UZorvComBase.h>

namespace zvkinds {

/** True while a component built to be read from a page at once is constructed: its
 *  default link has no area ID yet (the read gives it the element's or a new one),
 *  whereas a new component's has one. Work the read redoes can then be left out. */
inline bool IsBuiltToBeRead(const TZorvComponent &ACom)
{
    return ACom.Links().Count() == 1 && ACom.Links().Items(0)->Area().ID.isEmpty();
}

} // namespace zvkinds
