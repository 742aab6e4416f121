#pragma once

#include "RestCall.h"
#include "ServerProcess.h"

#include <QJsonArray>

namespace zarimok::test {

// Short ways to set up what a server test stands on. Each one fails the test (QVERIFY) when
// the server refuses, so a broken set-up never passes as a result.
struct Neighbourhood;

struct Scenario
{
    QUrl origin;

    QString createChannel(const TestAccount &owner, const QString &name) const;
    QString createRoom(const TestAccount &manager, const QString &channelId, const QString &name,
                       const QString &kind) const;
    QString inviteCode(const TestAccount &member, const QString &channelId) const;
    void join(const TestAccount &user, const QString &code) const;
    void setRole(const TestAccount &manager, const QString &channelId, const TestAccount &target,
                 const QString &role) const;
    QJsonObject sendMessage(const TestAccount &author, const QString &roomId,
                            const QString &content) const;
    QJsonObject channelDetail(const TestAccount &member, const QString &channelId) const;
    QString openDm(const TestAccount &user, const TestAccount &peer) const;
    // The cast most gateway tests play: see Neighbourhood.
    Neighbourhood neighbourhood(const QStringList &voiceRoomNames) const;
};

// Ali's community "Mahalle" with its "genel" room and then the voice rooms asked for, in that
// order; Veli and Ayşe are members. Osman shares nothing with them: he is alone in his own
// "Osmanlar" with its "oda".
struct Neighbourhood
{
    TestAccount ali, veli, ayse, osman;
    QString channel, text;
    QStringList voiceRooms;
    QString osmanChannel, osmanText;
};

// A user named `name` and a number no other account of this test has: user names are unique on
// a server, and some tests make the same cast again and again on one server.
TestAccount registerNumbered(const QUrl &origin, const QString &name);

// The ids of a list of records, in order.
QStringList idsOf(const QJsonValue &list);
// The record with `id` in a list, or an empty object.
QJsonObject findById(const QJsonValue &list, const QString &id);

} // namespace zarimok::test
