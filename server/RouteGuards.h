#pragma once

#include "Access.h"
#include "Router.h"

namespace zarimok::server {

// Answers the refusal, or runs `granted` with what the check allows.
template <typename Granted, typename Then>
HttpReply whenAllowed(const Allowed<Granted> &allowed, Then &&granted)
{
    if (const Refusal *refusal = std::get_if<Refusal>(&allowed))
        return HttpReply::refused(*refusal);
    return granted(std::get<Granted>(allowed));
}

// The record a rule made, answered as created, or the rule's refusal.
template <typename Record> HttpReply created(const Allowed<Record> &made)
{
    return whenAllowed(made,
                       [](const Record &record) { return HttpReply::json(record.toJson(), 201); });
}

// A handler of a route about one community, room or conversation: it runs only once the
// access check has allowed the caller, and gets what the check found.
template <typename Granted>
using GrantedHandler = HttpReply (*)(ServiceContext &context, const RestRequest &request,
                                     const Granted &granted);

// The route's first {} names the community, room or conversation that the caller must be
// allowed to use; a refusal is the answer and the handler does not run.
Router::Handler inChannel(ServiceContext &context, Requirement requirement,
                          GrantedHandler<ChannelAccess> handler);
Router::Handler inRoom(ServiceContext &context, GrantedHandler<RoomAccess> handler);
Router::Handler inConversation(ServiceContext &context,
                               GrantedHandler<DmStore::Participants> handler);

} // namespace zarimok::server
