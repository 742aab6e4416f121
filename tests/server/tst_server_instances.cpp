// Two zarimok-server instances on one PostgreSQL database: what happens through one reaches
// the gateway clients of the other, presence and voice are the whole service's, a killed
// instance is cleared up after, and behind nginx its clients carry on at the other.
#include "GatewayProbe.h"
#include "NginxProxy.h"
#include "ServerScenario.h"
#include "TestPostgres.h"

#include <QJsonArray>
#include <QTest>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

// The others clear a killed instance's entries within this long.
constexpr int clearedWithinMs = 15'000;

GatewayProbe::Match field(const QString &name, const QJsonValue &value)
{
    return [name, value](const QJsonObject &f) { return f.value(name) == value; };
}

GatewayProbe::Match content(const QString &text)
{
    return [text](const QJsonObject &f) { return f[u"message"_s][u"content"_s] == text; };
}

bool hasMessage(const GatewayProbe &probe, const QString &text)
{
    const QList<QJsonObject> frames = probe.received();
    return std::any_of(frames.cbegin(), frames.cend(), content(text));
}

// Ali owns the community and its rooms; Veli and Ayşe are members.
struct Crew
{
    TestAccount ali, veli, ayse;
    QString channel, text, voice;
};

} // namespace

class ServerInstancesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void messagesThroughOneReachTheOtherInOrder();
    void presenceAndVoiceAreTheWholeServices();
    void communityChangesOnOneAreSeenOnTheOther();
    void signOutOnOneClosesTheSessionOnTheOther();
    void aKilledInstancesEntriesAreClearedByTheOther();
    void behindTheProxyClientsOfAKilledInstanceCarryOnAtTheOther();

private:
    Crew makeCrew();
    std::unique_ptr<GatewayProbe> connectAs(const QUrl &gateway, const TestAccount &user,
                                            QJsonObject *ready = nullptr);

    std::unique_ptr<ServerProcess> m_first;
    std::unique_ptr<ServerProcess> m_second;
    Scenario m_scenario;
};

void ServerInstancesTest::init()
{
    if (!TestPostgres::selected())
        QSKIP("several instances share a PostgreSQL database only");
    // A database of its own per case: nothing one case leaves behind reaches the next.
    const QString database = TestPostgres::cluster().newDatabaseUrl();
    m_first = std::make_unique<ServerProcess>(QStringList{u"--database"_s, database});
    m_second = std::make_unique<ServerProcess>(QStringList{u"--database"_s, database});
    QVERIFY2(m_first->start(), qPrintable(m_first->errorString()));
    QVERIFY2(m_second->start(), qPrintable(m_second->errorString()));
    m_scenario.origin = m_first->origin();
}

void ServerInstancesTest::cleanup()
{
    m_first.reset();
    m_second.reset();
}

Crew ServerInstancesTest::makeCrew()
{
    Crew crew;
    crew.ali = registerNumbered(m_first->origin(), u"Ali"_s);
    crew.veli = registerNumbered(m_second->origin(), u"Veli"_s);
    crew.ayse = registerNumbered(m_first->origin(), u"Ayşe"_s);
    crew.channel = m_scenario.createChannel(crew.ali, u"Mahalle"_s);
    crew.text = m_scenario.createRoom(crew.ali, crew.channel, u"genel"_s, u"TEXT"_s);
    crew.voice = m_scenario.createRoom(crew.ali, crew.channel, u"Sesli"_s, u"VOICE"_s);
    const QString code = m_scenario.inviteCode(crew.ali, crew.channel);
    m_scenario.join(crew.veli, code);
    m_scenario.join(crew.ayse, code);
    return crew;
}

std::unique_ptr<GatewayProbe>
ServerInstancesTest::connectAs(const QUrl &gateway, const TestAccount &user, QJsonObject *ready)
{
    return identifiedProbe(gateway, user.token, ready);
}

void ServerInstancesTest::messagesThroughOneReachTheOtherInOrder()
{
    const Crew crew = makeCrew();
    auto ali = connectAs(m_first->gatewayUrl(), crew.ali);
    auto veli = connectAs(m_second->gatewayUrl(), crew.veli);
    QVERIFY(ali && veli);
    QStringList sent;
    for (int i = 0; i < 30; ++i) {
        // Every tenth is too large for one notification (12,000 bytes of UTF-8) and goes by
        // the table, between the others.
        sent.append(i % 10 == 5 ? QString(3990, QChar(0x20AC)) + QString::number(i)
                                : u"mesaj %1"_s.arg(i));
        ali->send(gatewayFrame(u"MESSAGE_CREATE"_s,
                               {{u"channelId"_s, crew.text}, {u"content"_s, sent.constLast()}}));
    }
    // One through REST as well, once the gateway's are in: the two transports are two
    // connections, with no order between them until then.
    QVERIFY(ali->waitFor(u"MESSAGE_CREATE"_s, content(sent.constLast())));
    sent.append(u"REST'ten"_s);
    m_scenario.sendMessage(crew.ali, crew.text, sent.constLast());
    QStringList arrived;
    for (int i = 0; i < sent.size(); ++i) {
        const std::optional<QJsonObject> created = veli->waitFor(u"MESSAGE_CREATE"_s);
        QVERIFY2(created, qPrintable(u"only %1 arrived"_s.arg(i)));
        arrived.append((*created)[u"message"_s][u"content"_s].toString());
    }
    QCOMPARE(arrived, sent);
    // Delivered once: the sender's own instance does not get its frames back a second time.
    QTRY_VERIFY(hasMessage(*ali, sent.constLast()));
    const QList<QJsonObject> seen = ali->received();
    QCOMPARE(std::count_if(seen.cbegin(), seen.cend(),
                           [](const QJsonObject &f) { return f[u"op"_s] == u"MESSAGE_CREATE"_s; }),
             sent.size());
}

void ServerInstancesTest::presenceAndVoiceAreTheWholeServices()
{
    const Crew crew = makeCrew();
    auto ali = connectAs(m_first->gatewayUrl(), crew.ali);
    QVERIFY(ali);
    ali->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, crew.voice}}));
    QVERIFY(ali->waitFor(u"VOICE_JOIN"_s));

    QJsonObject ready;
    auto veli = connectAs(m_second->gatewayUrl(), crew.veli, &ready);
    QVERIFY(veli);
    const QJsonArray online = ready[u"onlineUserIds"_s].toArray();
    QVERIFY(online.contains(crew.ali.userId));
    QVERIFY(online.contains(crew.veli.userId));
    const QJsonArray voice = ready[u"voiceStates"_s].toArray();
    QCOMPARE(voice.size(), 1);
    QCOMPARE(voice.at(0)[u"userId"_s].toString(), crew.ali.userId);
    QCOMPARE(voice.at(0)[u"channelId"_s].toString(), crew.voice);
    QVERIFY(ali->waitFor(u"PRESENCE_JOIN"_s, field(u"userId"_s, crew.veli.userId)));

    // A second connection on the other instance is no new arrival; its end is no departure.
    auto aliElsewhere = connectAs(m_second->gatewayUrl(), crew.ali);
    QVERIFY(aliElsewhere);
    aliElsewhere->close();
    ali->close();
    QVERIFY(veli->waitFor(u"VOICE_LEAVE"_s, field(u"userId"_s, crew.ali.userId)));
    QVERIFY(veli->waitFor(u"PRESENCE_LEAVE"_s, field(u"userId"_s, crew.ali.userId)));
    QVERIFY(veli->pending(u"PRESENCE_JOIN"_s).isEmpty());
}

void ServerInstancesTest::communityChangesOnOneAreSeenOnTheOther()
{
    const Crew crew = makeCrew();
    auto veli = connectAs(m_second->gatewayUrl(), crew.veli);
    auto ayse = connectAs(m_first->gatewayUrl(), crew.ayse);
    QVERIFY(veli && ayse);

    // A role given through one instance holds on the other: Ayşe manages rooms through it.
    m_scenario.setRole(crew.ali, crew.channel, crew.ayse, u"admin"_s);
    const RestResult created =
        callRest(m_second->origin(), "POST", u"/channels/%1/sub-channels"_s.arg(crew.channel),
                 crew.ayse.token, QJsonObject{{u"name"_s, u"toplantı"_s}, {u"kind"_s, u"VOICE"_s}});
    QCOMPARE(created.status, 201);
    const QString meeting = created.json[u"id"_s].toString();
    QVERIFY(ayse->waitFor(u"ROOM_CREATE"_s,
                          [&](const QJsonObject &f) { return f[u"room"_s][u"id"_s] == meeting; }));

    // A voice join through one is seen on the other, and so is the room's deletion.
    veli->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, meeting}}));
    QVERIFY(ayse->waitFor(u"VOICE_JOIN"_s, field(u"userId"_s, crew.veli.userId)));
    QCOMPARE(callRest(m_first->origin(), "DELETE",
                      u"/channels/%1/sub-channels/%2"_s.arg(crew.channel, meeting), crew.ayse.token)
                 .status,
             204);
    QVERIFY(veli->waitFor(u"VOICE_LEAVE"_s, field(u"userId"_s, crew.veli.userId)));
    QVERIFY(veli->waitFor(u"ROOM_DELETE"_s,
                          [&](const QJsonObject &f) { return f[u"room"_s][u"id"_s] == meeting; }));
}

void ServerInstancesTest::signOutOnOneClosesTheSessionOnTheOther()
{
    const Crew crew = makeCrew();
    const TestAccount stays = crew.veli;
    auto leaving = connectAs(m_second->gatewayUrl(), crew.ali);
    auto staying = connectAs(m_second->gatewayUrl(), stays);
    QVERIFY(leaving && staying);
    QCOMPARE(callRest(m_first->origin(), "POST", u"/auth/logout"_s, crew.ali.token).status, 204);
    QVERIFY(leaving->waitForDisconnected());
    const std::optional<QJsonObject> error = leaving->waitFor(u"ERROR"_s);
    QVERIFY(error);
    QVERIFY(staying->isConnected());
    QVERIFY(staying->waitFor(u"PRESENCE_LEAVE"_s, field(u"userId"_s, crew.ali.userId)));
}

void ServerInstancesTest::aKilledInstancesEntriesAreClearedByTheOther()
{
    const Crew crew = makeCrew();
    auto ali = connectAs(m_first->gatewayUrl(), crew.ali);
    auto veli = connectAs(m_second->gatewayUrl(), crew.veli);
    QVERIFY(ali && veli);
    veli->send(gatewayFrame(u"VOICE_JOIN"_s, {{u"channelId"_s, crew.voice}}));
    QVERIFY(ali->waitFor(u"VOICE_JOIN"_s, field(u"userId"_s, crew.veli.userId)));

    m_second->kill();
    QVERIFY(ali->waitFor(u"VOICE_LEAVE"_s, field(u"userId"_s, crew.veli.userId), clearedWithinMs));
    QVERIFY(
        ali->waitFor(u"PRESENCE_LEAVE"_s, field(u"userId"_s, crew.veli.userId), clearedWithinMs));
    QJsonObject ready;
    auto ayse = connectAs(m_first->gatewayUrl(), crew.ayse, &ready);
    QVERIFY(ayse);
    QVERIFY(!ready[u"onlineUserIds"_s].toArray().contains(crew.veli.userId));
    QVERIFY(ready[u"voiceStates"_s].toArray().isEmpty());
}

void ServerInstancesTest::behindTheProxyClientsOfAKilledInstanceCarryOnAtTheOther()
{
    NginxProxy proxy;
    QVERIFY2(proxy.start({m_first->origin(), m_second->origin()}), qPrintable(proxy.errorString()));
    m_scenario.origin = proxy.origin();
    const Crew crew = makeCrew();
    // Round robin puts consecutive connections on alternate instances.
    std::vector<std::unique_ptr<GatewayProbe>> clients;
    const QList<TestAccount> users{crew.ali, crew.veli, crew.ayse, crew.ali};
    for (const TestAccount &user : users) {
        clients.push_back(connectAs(proxy.gatewayUrl(), user));
        QVERIFY(clients.back());
    }
    QStringList acknowledged;
    for (int i = 0; i < 10; ++i) {
        acknowledged.append(u"önce %1"_s.arg(i));
        clients.front()->send(
            gatewayFrame(u"MESSAGE_CREATE"_s,
                         {{u"channelId"_s, crew.text}, {u"content"_s, acknowledged.constLast()}}));
        QVERIFY(clients.front()->waitFor(u"MESSAGE_CREATE"_s, content(acknowledged.constLast())));
    }

    // Every client has it all before one instance goes.
    for (const auto &client : clients)
        QTRY_VERIFY(hasMessage(*client, acknowledged.constLast()));

    m_first->kill();
    // Sent through the survivor: the clients that kept their connection get it, the others
    // find theirs closed.
    m_scenario.sendMessage(crew.ayse, crew.text, u"arada"_s);
    acknowledged.append(u"arada"_s);
    int reconnected = 0;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        GatewayProbe *client = clients.at(i).get();
        QVERIFY(QTest::qWaitFor(
            [&] { return !client->isConnected() || hasMessage(*client, u"arada"_s); },
            clearedWithinMs));
        if (client->isConnected())
            continue;
        clients.at(i) = connectAs(proxy.gatewayUrl(), users.at(int(i)));
        QVERIFY(clients.at(i));
        ++reconnected;
    }
    QVERIFY(reconnected > 0 && reconnected < int(clients.size()));

    const RestResult history =
        callRest(proxy.origin(), "GET", u"/channels/%1/messages"_s.arg(crew.text), crew.veli.token);
    QCOMPARE(history.status, 200);
    QStringList stored;
    for (const QJsonValue &message : history.json.toArray())
        stored.append(message[u"content"_s].toString());
    QCOMPARE(stored, acknowledged);

    // Every client hears what is sent after, wherever it is now.
    clients.back()->send(gatewayFrame(u"MESSAGE_CREATE"_s,
                                      {{u"channelId"_s, crew.text}, {u"content"_s, u"sonra"_s}}));
    for (const auto &client : clients)
        QVERIFY(client->waitFor(u"MESSAGE_CREATE"_s, content(u"sonra"_s)));
}

QTEST_GUILESS_MAIN(ServerInstancesTest)
#include "tst_server_instances.moc"
