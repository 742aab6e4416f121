/*
 * Wraps the server's REST calls into one-line set-up steps for tests. Each step makes its call
 * with the acting user's token, passes the answer through one status check, and hands back the id,
 * code or object that the next step needs. A refused call marks the running test as failed but
 * does not stop it: the step returns an empty value and the caller goes on. The free functions at
 * the end register users and search JSON lists.
 */
#include "ServerScenario.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

namespace {

// QVERIFY returns from void functions only; these record the failure and carry on.
bool succeeded(const RestResult &result, const char *what)
{
    if (result.status >= 200 && result.status <= 299)
        return true;
    // The location recorded is this one, not the calling test's, so `what` and the server's answer
    // have to tell which step failed.
    QTest::qFail(qPrintable(u"%1 failed: %2 %3"_s.arg(QLatin1String(what))
                                .arg(result.status)
                                .arg(QString::fromUtf8(result.body))),
                 __FILE__, __LINE__);
    return false;
}

} // namespace

QString Scenario::createChannel(const TestAccount &owner, const QString &name) const
{
    const RestResult result =
        callRest(origin, "POST", u"/channels"_s, owner.token, QJsonObject{{u"name"_s, name}});
    // Empty after a refusal; later steps would then build paths with an empty id, so tests check
    // the id before they rely on it.
    return succeeded(result, "createChannel") ? result.json[u"id"_s].toString() : QString();
}

Neighbourhood Scenario::neighbourhood(const QStringList &voiceRoomNames) const
{
    Neighbourhood cast;
    // Numbers run on through the whole cast: the first call in a process makes "Ali 1", "Veli 2",
    // "Ayşe 3" and "Osman 4", the next one starts at "Ali 5".
    cast.ali = registerNumbered(origin, u"Ali"_s);
    cast.veli = registerNumbered(origin, u"Veli"_s);
    cast.ayse = registerNumbered(origin, u"Ayşe"_s);
    cast.osman = registerNumbered(origin, u"Osman"_s);
    cast.channel = createChannel(cast.ali, u"Mahalle"_s);
    cast.text = createRoom(cast.ali, cast.channel, u"genel"_s, u"TEXT"_s);
    // Created one by one, so cast.voiceRooms has the same order as the names passed in.
    for (const QString &name : voiceRoomNames)
        cast.voiceRooms.append(createRoom(cast.ali, cast.channel, name, u"VOICE"_s));
    // One code admits both users. Osman never gets it, which keeps him outside this community.
    const QString code = inviteCode(cast.ali, cast.channel);
    join(cast.veli, code);
    join(cast.ayse, code);
    cast.osmanChannel = createChannel(cast.osman, u"Osmanlar"_s);
    cast.osmanText = createRoom(cast.osman, cast.osmanChannel, u"oda"_s, u"TEXT"_s);
    return cast;
}

QString Scenario::createRoom(const TestAccount &manager, const QString &channelId,
                             const QString &name, const QString &kind) const
{
    // A room is created below its community, but its messages are then addressed as
    // /channels/<room id>/messages, without the community's id.
    const RestResult result =
        callRest(origin, "POST", u"/channels/%1/sub-channels"_s.arg(channelId), manager.token,
                 QJsonObject{{u"name"_s, name}, {u"kind"_s, kind}});
    return succeeded(result, "createRoom") ? result.json[u"id"_s].toString() : QString();
}

QString Scenario::inviteCode(const TestAccount &member, const QString &channelId) const
{
    const RestResult result =
        callRest(origin, "POST", u"/channels/%1/invites"_s.arg(channelId), member.token);
    return succeeded(result, "createInvite") ? result.json[u"code"_s].toString() : QString();
}

void Scenario::join(const TestAccount &user, const QString &code) const
{
    // Nothing is returned, so a refusal shows only as the recorded test failure.
    succeeded(callRest(origin, "POST", u"/invites/%1/join"_s.arg(code), user.token), "joinInvite");
}

void Scenario::setRole(const TestAccount &manager, const QString &channelId,
                       const TestAccount &target, const QString &role) const
{
    succeeded(callRest(origin, "POST",
                       u"/channels/%1/members/%2/role"_s.arg(channelId, target.userId),
                       manager.token, QJsonObject{{u"role"_s, role}}),
              "setRole");
}

QJsonObject Scenario::sendMessage(const TestAccount &author, const QString &roomId,
                                  const QString &content) const
{
    const RestResult result = callRest(origin, "POST", u"/channels/%1/messages"_s.arg(roomId),
                                       author.token, QJsonObject{{u"content"_s, content}});
    return succeeded(result, "sendMessage") ? result.json.toObject() : QJsonObject();
}

QJsonObject Scenario::channelDetail(const TestAccount &member, const QString &channelId) const
{
    const RestResult result =
        callRest(origin, "GET", u"/channels/%1"_s.arg(channelId), member.token);
    return succeeded(result, "getChannel") ? result.json.toObject() : QJsonObject();
}

QString Scenario::openDm(const TestAccount &user, const TestAccount &peer) const
{
    const RestResult result =
        callRest(origin, "POST", u"/dms"_s, user.token, QJsonObject{{u"userId"_s, peer.userId}});
    return succeeded(result, "openDm") ? result.json[u"id"_s].toString() : QString();
}

TestAccount registerNumbered(const QUrl &origin, const QString &name)
{
    // Shared by all names and never reset while the process lives, so calling twice with one name
    // still gives two different users.
    static int counter = 0;
    return registerUser(origin, u"%1 %2"_s.arg(name).arg(++counter));
}

QStringList idsOf(const QJsonValue &list)
{
    QStringList ids;
    // A value that is not an array reads as an empty one, so the result is an empty list rather
    // than an error.
    for (const QJsonValue &item : list.toArray())
        ids.append(item[u"id"_s].toString());
    return ids;
}

QJsonObject findById(const QJsonValue &list, const QString &id)
{
    for (const QJsonValue &item : list.toArray()) {
        // The first match wins. A record without an id compares as the empty string.
        if (item[u"id"_s].toString() == id)
            return item.toObject();
    }
    return {};
}

} // namespace zarimok::test
