#pragma once

#include <platform/ZvMessaging.h>

/**
 * Sent by a group once it has built the children it deferred at load
 * (`TZorvGroup::ResolveChildNodes`); the sender is the group. A scroll area
 * fits its viewport when its own viewport sends it.
 */
class TScrollAreaThreadLoadedMessage : public TMessage
{
};
