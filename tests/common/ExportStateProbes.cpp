// What the export library keeps for the whole process, read before and after every test by
// the state guard.
#include "StateGuard.h"

#include <export/snapshots/UZorvCache.h>

namespace {

// Made on first use, in a folder of its own: a test that leaves it makes the next test's
// cache manager impossible to make in its own folder.
const bool GSnapshotCache = zvtest::AddStateProbe("the page snapshot cache",
                                                  [] { return HasZorvCacheManager() ? std::string("made") : std::string("none"); });

} // namespace
