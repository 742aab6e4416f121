#pragma once

#include "Records.h"
#include "Refusal.h"

namespace zarimok::server {

struct ServiceContext;

// The content a transport read from its request, or that transport's own refusal of a request
// that carried none as text (REST and the gateway word a malformed request each their way).
using ReadContent = Allowed<QString>;

// Why `content` is not fit to store as a message (blank, control characters, too long), or no
// value when it is; new and edited messages alike.
std::optional<Refusal> contentRefusal(const ReadContent &content);

// The one rule for posting, whichever transport a message came by. Checked in this order:
// the author may use the room or conversation (so a stranger learns nothing about what he
// sent), the request carried content, the content is fit to store, the room takes text, and
// the author's budget allows another message. The message is then stored and announced.
using PostingRule = Allowed<Message> (*)(ServiceContext &context, const User &author,
                                         const QString &targetId, const ReadContent &content);
Allowed<Message> postRoomMessage(ServiceContext &context, const User &author, const QString &roomId,
                                 const ReadContent &content);
Allowed<Message> postDirectMessage(ServiceContext &context, const User &author,
                                   const QString &conversationId, const ReadContent &content);

} // namespace zarimok::server
