/*
 * Builds the bytes of the outbound frames: each public function hands its operation name and
 * fields to one local helper, which adds `op` and serializes. Nothing is sent, checked or
 * remembered here, so an empty id or text goes into the frame as it stands.
 */
#include "GatewayFrames.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zarimok::gatewayframe {

using namespace Qt::StringLiterals;

namespace {

QByteArray encode(QLatin1StringView op, QJsonObject fields = {})
{
    // Inserted last, so `op` replaces a field of the same name; voiceLeave() passes no fields and
    // gives {"op":"VOICE_LEAVE"}.
    fields.insert("op"_L1, QString(op));
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray identify(const QString &token)
{
    return encode("IDENTIFY"_L1, {{"token"_L1, token}});
}

QByteArray messageCreate(const QString &roomId, const QString &content)
{
    return encode("MESSAGE_CREATE"_L1, {{"channelId"_L1, roomId}, {"content"_L1, content}});
}

QByteArray dmCreate(const QString &conversationId, const QString &content)
{
    return encode("DM_CREATE"_L1, {{"conversationId"_L1, conversationId}, {"content"_L1, content}});
}

QByteArray typingStart(const QString &roomId)
{
    return encode("TYPING_START"_L1, {{"channelId"_L1, roomId}});
}

QByteArray voiceJoin(const QString &roomId)
{
    return encode("VOICE_JOIN"_L1, {{"channelId"_L1, roomId}});
}

QByteArray voiceLeave()
{
    return encode("VOICE_LEAVE"_L1);
}

QByteArray voiceState(bool micOn, bool deafened)
{
    return encode("VOICE_STATE"_L1, {{"micOn"_L1, micOn}, {"deafened"_L1, deafened}});
}

QByteArray voiceMeme(const QString &clipId)
{
    // The clip id travels under `content`, not under a key of its own.
    return encode("VOICE_MEME"_L1, {{"content"_L1, clipId}});
}

} // namespace zarimok::gatewayframe
