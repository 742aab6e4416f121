#pragma once

#include "ChannelStore.h"
#include "DmStore.h"
#include "MessageStore.h"
#include "ServerOptions.h"
#include "ServiceEvents.h"
#include "UserStore.h"

namespace zarimok::server {

// What every group of routes works with.
struct ServiceContext
{
    UserStore users;
    ChannelStore channels;
    MessageStore messages;
    DmStore dms;
    LiveKitSettings liveKit;
    ServiceEvents *events = nullptr;
};

} // namespace zarimok::server
