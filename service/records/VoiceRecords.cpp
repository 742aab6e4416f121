/*
 * Converts voice presence and media admission between JSON and plain values. Each reader wraps the
 * incoming value in a FieldReader and hands out a record only after asking ok(). The strict and
 * the snapshot reader of a voice state differ in whether the text fields are needed, and share one
 * helper for the two flags.
 */
#include "VoiceRecords.h"

#include "RecordFields.h"

namespace zarimok {

using namespace Qt::StringLiterals;

namespace {

// The two tests lean opposite ways, so a numeric "micOn": 0 still reads as on, and "deafened": 1
// as not deafened.
void readFlags(const QJsonObject &object, VoiceState &state)
{
    // Only exact booleans count: a missing, null or text value keeps the default.
    state.micOn = object.value("micOn"_L1) != QJsonValue(false);
    state.deafened = object.value("deafened"_L1) == QJsonValue(true);
}

} // namespace

std::optional<VoiceState> VoiceState::fromJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "VoiceState"_L1, error);
    VoiceState state;
    fields.id("channelId"_L1, state.channelId);
    fields.id("userId"_L1, state.userId);
    fields.text("username"_L1, state.username);
    // One check covers all three reads, so a half-filled state is dropped here.
    if (!fields.ok())
        return std::nullopt;
    readFlags(fields.object(), state);
    return state;
}

std::optional<VoiceState> VoiceState::fromSnapshotJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "VoiceState"_L1, error);
    // Asked before any field is read, so only the value itself can fail the entry.
    if (!fields.ok())
        return std::nullopt;
    VoiceState state;
    fields.optionalId("channelId"_L1, state.channelId);
    fields.optionalId("userId"_L1, state.userId);
    // toString() gives an empty string for a missing or non-text value.
    state.username = fields.object().value("username"_L1).toString();
    readFlags(fields.object(), state);
    return state;
}

QJsonObject VoiceState::toJson() const
{
    return {{u"channelId"_s, channelId},
            {u"userId"_s, userId},
            {u"username"_s, username},
            {u"micOn"_s, micOn},
            {u"deafened"_s, deafened}};
}

std::optional<MediaGrant> MediaGrant::fromJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "MediaGrant"_L1, error);
    MediaGrant grant;
    fields.text("url"_L1, grant.url);
    fields.text("token"_L1, grant.token);
    if (!fields.ok())
        return std::nullopt;
    return grant;
}

QJsonObject MediaGrant::toJson() const
{
    return {{u"url"_s, url}, {u"token"_s, token}};
}

} // namespace zarimok
