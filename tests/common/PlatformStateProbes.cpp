// What the platform library keeps for the whole process, read before and
// after every test by the state guard.
#include "StateGuard.h"

#include <platform/ZvMessaging.h>

#include <QCursor>
#include <QGuiApplication>

namespace {

const bool GRegistered = zvtest::AddStateProbe("the default message manager's subscriptions", [] {
    std::string ids;
    for (int id : TMessageManager::DefaultManager().ListenerIds())
        ids += std::to_string(id) + ' ';
    return ids.empty() ? std::string("none") : ids;
});

const bool GOverrideCursor = zvtest::AddStateProbe("the override cursor", [] {
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? "shape " + std::to_string(int(c->shape())) : std::string("none");
});

} // namespace
