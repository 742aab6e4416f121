/*
 * Turns a user, a room and a start time into LiveKit claims and has signJwtHs256 sign them with
 * the API secret.
 */
#include "MediaGrants.h"

#include "Jwt.h"

#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

QByteArray makeLiveKitToken(const LiveKitSettings &settings, const QString &userId,
                            const QString &username, const QString &roomId, const QDateTime &now)
{
    constexpr qint64 lifetimeSeconds = 6 * 60 * 60;
    const qint64 issued = now.toSecsSinceEpoch();
    const QJsonObject video{
        {u"room"_s, roomId},       {u"roomJoin"_s, true},       {u"canPublish"_s, true},
        {u"canSubscribe"_s, true}, {u"canPublishData"_s, true},
    };
    // Times are whole seconds since the epoch: issued at 1,000, the token expires at 1,000 +
    // 21,600 = 22,600.
    const QJsonObject claims{
        {u"iss"_s, settings.apiKey},
        {u"sub"_s, userId},
        {u"name"_s, username},
        {u"nbf"_s, issued},
        {u"exp"_s, issued + lifetimeSeconds},
        {u"video"_s, video},
    };
    return signJwtHs256(claims, settings.apiSecret.toUtf8());
}

} // namespace zarimok::server
