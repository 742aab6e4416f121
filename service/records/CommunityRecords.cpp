/*
 * Converts community records between JSON values and structs. Each fromJson wraps the value in a
 * FieldReader, fills a local record field by field and returns it only when ok() still holds at
 * the end. One check is enough because reads after a failed field do nothing, so the error text
 * names the first failure. ChannelDetail decodes its rooms and members through their own fromJson,
 * then drops repeated ids. Each toJson writes the same field names that its fromJson reads.
 */
#include "CommunityRecords.h"

#include "RecordFields.h"

#include <QSet>
#include <limits>

namespace zarimok {

using namespace Qt::StringLiterals;

namespace {

// Keeps the first record of each id: a repeated id from the service would otherwise be two
// rows that select, mark and remove together.
template <typename T> void keepFirstOfEachId(QList<T> &records)
{
    QSet<QString> seen;
    seen.reserve(records.size());
    // The predicate has state: it relies on seeing each record once, front to back. Ids a, b, a
    // therefore keep the first two records in their order.
    records.removeIf([&seen](const T &record) {
        if (seen.contains(record.id))
            return true;
        seen.insert(record.id);
        return false;
    });
}

} // namespace

std::optional<ChannelSummary> ChannelSummary::fromJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "ChannelSummary"_L1, error);
    ChannelSummary summary;
    fields.id("id"_L1, summary.id);
    fields.text("name"_L1, summary.name);
    fields.id("ownerId"_L1, summary.ownerId);
    if (!fields.ok())
        return std::nullopt;
    return summary;
}

QJsonObject ChannelSummary::toJson() const
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"ownerId"_s, ownerId}};
}

std::optional<Room> Room::fromJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "Room"_L1, error);
    Room room;
    fields.id("id"_L1, room.id);
    fields.text("name"_L1, room.name);
    // Any string is accepted here, so an unknown kind does not fail the room; isVoice() treats it
    // as text.
    fields.text("kind"_L1, room.kind);
    if (!fields.ok())
        return std::nullopt;
    // A bad count is no reason to lose the room: it only drives a badge.
    const QJsonValue unread = fields.object().value("unreadCount"_L1);
    // A missing, non-numeric or fractional count falls back to 0 here.
    const qint64 count = unread.toInteger(0);
    // The comparison is made in 64 bits before narrowing: 3000000000 becomes 2147483647 instead of
    // wrapping, and -5 becomes 0.
    room.unreadCount = count > 0 ? int(qMin<qint64>(count, std::numeric_limits<int>::max())) : 0;
    return room;
}

QJsonObject Room::toJson() const
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"kind"_s, kind}, {u"unreadCount"_s, unreadCount}};
}

std::optional<Member> Member::fromJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "Member"_L1, error);
    Member member;
    fields.id("id"_L1, member.id);
    fields.text("username"_L1, member.username);
    fields.text("role"_L1, member.role);
    if (!fields.ok())
        return std::nullopt;
    return member;
}

QJsonObject Member::toJson() const
{
    return {{u"id"_s, id}, {u"username"_s, username}, {u"role"_s, role}};
}

std::optional<ChannelDetail> ChannelDetail::fromJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "ChannelDetail"_L1, error);
    ChannelDetail detail;
    fields.id("id"_L1, detail.id);
    fields.text("name"_L1, detail.name);
    fields.id("ownerId"_L1, detail.ownerId);
    fields.list("rooms"_L1, detail.rooms);
    fields.list("members"_L1, detail.members);
    if (!fields.ok())
        return std::nullopt;
    // Runs only after both lists have decoded whole, so a malformed repeat still fails the record.
    // The lists are filtered separately: a room and a member may share an id.
    keepFirstOfEachId(detail.rooms);
    keepFirstOfEachId(detail.members);
    return detail;
}

QJsonObject ChannelDetail::toJson() const
{
    return {{u"id"_s, id},
            {u"name"_s, name},
            {u"ownerId"_s, ownerId},
            {u"rooms"_s, listToJson(rooms)},
            {u"members"_s, listToJson(members)}};
}

std::optional<InviteCode> InviteCode::fromJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "InviteCode"_L1, error);
    InviteCode invite;
    // Read as text, not as an identifier, so a code sent as a JSON number fails.
    fields.text("code"_L1, invite.code);
    if (!fields.ok())
        return std::nullopt;
    return invite;
}

QJsonObject InviteCode::toJson() const
{
    return {{u"code"_s, code}};
}

std::optional<CreatedId> CreatedId::fromJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "CreatedId"_L1, error);
    CreatedId created;
    fields.id("id"_L1, created.id);
    if (!fields.ok())
        return std::nullopt;
    return created;
}

QJsonObject CreatedId::toJson() const
{
    return {{u"id"_s, id}};
}

} // namespace zarimok
