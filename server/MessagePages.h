#pragma once

#include "HttpReply.h"
#include "Records.h"
#include "Refusal.h"
#include "RestRequest.h"

#include <QSqlDatabase>
#include <functional>
#include <optional>

namespace zarimok::server {

// Where one kind of timeline keeps its messages: rooms in `messages`, conversations in
// `dm_messages`. The names are ours, never the caller's.
struct MessageTimeline
{
    QString table;
    QString ownerColumn;
    // What the listing gives as the message's room id: the column, or NULL for a direct message.
    QString roomIdColumn;
};
const MessageTimeline &roomTimeline();
const MessageTimeline &conversationTimeline();

// Up to `limit` of the owner's messages strictly older than `beforeId`, oldest first; no value
// when `beforeId` is not one of the owner's messages.
std::optional<QList<Message>> messagesBefore(const QSqlDatabase &db,
                                             const MessageTimeline &timeline,
                                             const QString &ownerId, const QString &beforeId,
                                             int limit);

// What a listing asks for: `?before=<id>&limit=<n>`, both optional.
struct PageRequest
{
    std::optional<QString> before;
    std::optional<int> limit;
};
Allowed<PageRequest> pageRequest(const RestRequest &request);

// The answer to a listing of one timeline: the newest page without `before` (today's size unless
// `limit` says otherwise), the page before it with, 404 for an unknown `before`.
struct TimelinePages
{
    std::function<QList<Message>(int limit)> latest;
    std::function<std::optional<QList<Message>>(const QString &beforeId, int limit)> before;
};
HttpReply listTimeline(const RestRequest &request, const TimelinePages &pages);

} // namespace zarimok::server
