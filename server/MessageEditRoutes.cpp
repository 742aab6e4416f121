/*
 * Connects the edit and delete requests for a message to the functions that apply the rules, and
 * turns their results into replies: the edited message as JSON, or an empty 204 after a deletion.
 */
#include "MessageEditing.h"
#include "RouteGroups.h"
#include "RouteGuards.h"

using Method = QHttpServerRequest::Method;

namespace zarimok::server {

namespace {

HttpReply patchMessage(ServiceContext &context, const RestRequest &request)
{
    // The content is passed on as read, even if it is unusable, so that editMessage() can check
    // visibility and authorship before it reports bad content.
    return whenAllowed(
        editMessage(context, request.user, request.params.at(0), messageContent(request)),
        [](const Message &edited) { return HttpReply::json(edited.toJson()); });
}

HttpReply removeMessage(ServiceContext &context, const RestRequest &request)
{
    return whenAllowed(deleteMessage(context, request.user, request.params.at(0)),
                       [](std::monostate) { return HttpReply::noContent(); });
}

} // namespace

void addMessageEditRoutes(Router &router, ServiceContext &context)
{
    constexpr auto session = Router::Access::Session;
    // Both routes share one path and differ by method; the placeholder is the message id that the
    // handlers read as params.at(0).
    router.add(Method::Patch, u"/messages/{}", session, context, patchMessage);
    router.add(Method::Delete, u"/messages/{}", session, context, removeMessage);
}

} // namespace zarimok::server
