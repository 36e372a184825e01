// What the platform library keeps for the whole process, read before and
// after every test by the state guard.
#include "StateGuard.h"

#include <platform/ZvMessaging.h>

namespace {

const bool GRegistered = zvtest::AddStateProbe("the default message manager's subscriptions", [] {
    std::string ids;
    for (int id : TMessageManager::DefaultManager().ListenerIds())
        ids += std::to_string(id) + ' ';
    return ids.empty() ? std::string("none") : ids;
});

} // namespace
