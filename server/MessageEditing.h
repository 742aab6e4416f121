#pragma once

#include "MessagePosting.h"

#include <variant>

namespace zarimok::server {

struct ServiceContext;

// Changing a message after it was posted. A message the caller cannot see is 404 whether or
// not it exists. Only the author edits; the author deletes, and in a community so do its
// owner and admins (a direct message only its author). New content passes the posting rule's
// content checks and takes from the author's budget. Every change is announced to everybody
// who can see the message.
Allowed<Message> editMessage(ServiceContext &context, const User &editor, const QString &messageId,
                             const ReadContent &content);
Allowed<std::monostate> deleteMessage(ServiceContext &context, const User &remover,
                                      const QString &messageId);

} // namespace zarimok::server
