#pragma once

#include "ChannelStore.h"
#include "DmStore.h"
#include "MessageEdits.h"
#include "MessageStore.h"
#include "PasswordWorkers.h"
#include "RateLimiter.h"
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
    PasswordWorkers *passwords = nullptr;
    MessageEdits edits{QSqlDatabase()};

    // Failed sign-ins, by address and by e-mail: guessing stops long before hashing piles up.
    RateLimiter loginFailuresByAddress{20, 1.0 / 3};
    RateLimiter loginFailuresByEmail{10, 1.0 / 30};
    // Messages and direct messages per account, through REST and the gateway alike.
    RateLimiter messagesByAccount{150, 5};
};

} // namespace zarimok::server
