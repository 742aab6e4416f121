#pragma once

#include "MessagePosting.h"
#include "Router.h"

namespace zarimok::server {

// The route that posts to the room or conversation in the path's first {}: the body's
// "content" goes to `rule`, and the stored message is answered as created.
Router::Handler postingRoute(ServiceContext &context, PostingRule rule);

} // namespace zarimok::server
