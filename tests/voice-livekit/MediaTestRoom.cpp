/*
 * Prepares what a media test needs over REST: whether it can run, a room to run it in, and faults
 * switched on the media server. The environment supplies the skip reasons and the control address,
 * while the caller passes the server's origin and accounts. createMediaTestRoom() comes before
 * admit(), which spends the invite code it stored.
 */
#include "MediaTestRoom.h"

#include <QJsonObject>

namespace zarimok::test {

QString mediaSkipReason()
{
    // Being set is enough, even to an empty value: the prefix keeps the reason non-empty, so the
    // caller still skips.
    if (qEnvironmentVariableIsSet("ZARIMOK_MEDIA_SKIP"))
        return QStringLiteral("no media server: ") + qEnvironmentVariable("ZARIMOK_MEDIA_SKIP");
    if (qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP"))
        return QStringLiteral("no sound server: ") + qEnvironmentVariable("ZARIMOK_PULSE_SKIP");
    if (!qEnvironmentVariableIsSet("ZARIMOK_SERVER_ORIGIN"))
        return QStringLiteral("zarimok-server was not started beside the media server");
    return {};
}

bool setMediaFault(const QString &name, bool on)
{
    const QUrl control(qEnvironmentVariable("ZARIMOK_MEDIA_CONTROL"));
    QUrl origin = control;
    // Leaves scheme, host and port for the call. The control path is then joined to the name with
    // no separator, so "/a/" and "b" give "/a/b".
    origin.setPath(QString());
    const RestResult result = callRestRaw(origin, on ? "PUT" : "DELETE", control.path() + name,
                                          qEnvironmentVariable("ZARIMOK_MEDIA_SECRET"), {});
    return result.status == 204;
}

// The order matters, as the room and the invite are made under the community's id. An answer
// lacking its field leaves an empty string; isValid() checks this for the room and the code.
MediaTestRoom createMediaTestRoom(const QUrl &origin, const TestAccount &owner,
                                  const QString &community, const QString &room)
{
    MediaTestRoom created;
    created.communityId = callRest(origin, "POST", QStringLiteral("/channels"), owner.token,
                                   QJsonObject{{QStringLiteral("name"), community}})
                              .json[QLatin1String("id")]
                              .toString();
    created.roomId =
        callRest(origin, "POST",
                 QStringLiteral("/channels/%1/sub-channels").arg(created.communityId), owner.token,
                 QJsonObject{{QStringLiteral("name"), room},
                             {QStringLiteral("kind"), QStringLiteral("VOICE")}})
            .json[QLatin1String("id")]
            .toString();
    created.inviteCode =
        callRest(origin, "POST", QStringLiteral("/channels/%1/invites").arg(created.communityId),
                 owner.token, QJsonObject{})
            .json[QLatin1String("code")]
            .toString();
    return created;
}

void MediaTestRoom::admit(const QUrl &origin, const TestAccount &member) const
{
    // Sent with the member's own token, since it is the member who joins; the result is not
    // reported.
    callRest(origin, "POST", QStringLiteral("/invites/%1/join").arg(inviteCode), member.token,
             QJsonObject{});
}

} // namespace zarimok::test
