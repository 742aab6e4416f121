/*
 * Pages through stored messages by the position of a known message, with one query shape for both
 * the room table and the direct message table. A MessageTimeline supplies the table and column
 * names that vary. listTimeline first checks the query parameters, then calls one of the two
 * functions its caller supplies, so the HTTP answers stay apart from the SQL.
 */
#include "MessagePages.h"

#include "ErrorTexts.h"
#include "MessageStore.h"
#include "RouteGuards.h"
#include "Sql.h"
#include "Validation.h"

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

const MessageTimeline &roomTimeline()
{
    // These names are pasted into the statement text, because SQL can't bind a table or column
    // name as a parameter.
    static const MessageTimeline timeline{u"messages"_s, u"room_id"_s, u"m.room_id"_s};
    return timeline;
}

const MessageTimeline &conversationTimeline()
{
    static const MessageTimeline timeline{u"dm_messages"_s, u"conversation_id"_s, u"NULL"_s};
    return timeline;
}

std::optional<QList<Message>> messagesBefore(const QSqlDatabase &db,
                                             const MessageTimeline &timeline,
                                             const QString &ownerId, const QString &beforeId,
                                             int limit)
{
    // The position is the insertion order (seq), which is also the order every listing gives.
    const std::optional<qint64> beforeSeq =
        firstRow(runSql(db,
                        u"SELECT seq FROM %1 WHERE id = ? AND %2 = ?"_s.arg(timeline.table,
                                                                            timeline.ownerColumn),
                        {beforeId, ownerId}),
                 [](const QSqlQuery &row) { return row.value(0).toLongLong(); });
    // An id that belongs to another owner fails the second condition and ends here just like an
    // unknown id. The owner's oldest message does have a position, so it gives an empty list
    // instead.
    if (!beforeSeq)
        return std::nullopt;
    // Descending order makes LIMIT keep the rows nearest to the position. With seq 1 to 9, a
    // position of 8 and a limit of 3, it reads 7, 6, 5 and returns 5, 6, 7.
    return messagesOldestFirst(
        runSql(db,
               u"SELECT m.id, %1, m.author_id, u.username, m.content, m.created_at"
               " FROM %2 m JOIN users u ON u.id = m.author_id"
               " WHERE m.%3 = ? AND m.seq < ? ORDER BY m.seq DESC LIMIT ?"_s.arg(
                   timeline.roomIdColumn, timeline.table, timeline.ownerColumn),
               {ownerId, *beforeSeq, limit}));
}

Allowed<PageRequest> pageRequest(const RestRequest &request)
{
    PageRequest page;
    const QUrlQuery &query = request.query;
    if (query.hasQueryItem(u"before"_s))
        page.before = query.queryItemValue(u"before"_s, QUrl::FullyDecoded);
    if (query.hasQueryItem(u"limit"_s)) {
        bool isNumber = false;
        const int limit = query.queryItemValue(u"limit"_s).toInt(&isNumber);
        // A bare "limit=" is refused too, as empty text doesn't convert to a number.
        if (!isNumber || limit < 1 || limit > limits::historyPageMax)
            return Refusal{400, errors::invalidPageSize()};
        page.limit = limit;
    }
    return page;
}

HttpReply listTimeline(const RestRequest &request, const TimelinePages &pages)
{
    return whenAllowed(pageRequest(request), [&](const PageRequest &page) {
        if (!page.before)
            return HttpReply::json(
                listToJson(pages.latest(page.limit.value_or(limits::listedMessages))));
        const std::optional<QList<Message>> older =
            pages.before(*page.before, page.limit.value_or(limits::historyPageDefault));
        if (!older)
            return HttpReply::error(404, errors::messageNotFound());
        return HttpReply::json(listToJson(*older));
    });
}

} // namespace zarimok::server
