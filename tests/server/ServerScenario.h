#pragma once

#include "RestCall.h"
#include "ServerProcess.h"

#include <QJsonArray>

namespace zarimok::test {

// Short ways to set up what a server test stands on. Each one fails the test (QVERIFY) when
// the server refuses, so a broken set-up never passes as a result.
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
};

// A user named `name` and a number no other account of this test has: user names are unique on
// a server, and some tests make the same cast again and again on one server.
TestAccount registerNumbered(const QUrl &origin, const QString &name);

// The ids of a list of records, in order.
QStringList idsOf(const QJsonValue &list);
// The record with `id` in a list, or an empty object.
QJsonObject findById(const QJsonValue &list, const QString &id);

} // namespace zarimok::test
