/*
 * Starts a server for each test and checks what reaches signed-in users over their gateway
 * connections. A test registers accounts over REST, sets up any shared room or conversation, and
 * then opens one connection per user through Session. Callbacks store what arrives in the
 * Session's recorder and fields, and the tests poll those records for up to ten seconds, since
 * replies come asynchronously. Tests that send wait for both users' READY snapshots first, so that
 * neither connection is still being set up when the message goes out.
 */
#include "GatewayClient.h"
#include "GatewayRecorder.h"
#include "RestCall.h"
#include "ServerProcess.h"

#include <QJsonArray>
#include <QTest>
#include <memory>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// One signed-in user's gateway connection, recording what reaches its owner.
struct Session
{
    // Must be filled in before connect(), which reads the token from it.
    TestAccount account;
    GatewayRecorder recorder;
    QStringList onlineSnapshots; // each READY's online set, joined
    int voiceSnapshots = 0;
    // Declared last, so it is destroyed first, while the recorder and the snapshot fields its
    // callbacks write to still exist.
    std::unique_ptr<GatewayClient> client;

    // The callbacks capture `this`, so a Session has to stay at its address once connected; the
    // tests keep them as locals and pass pointers.
    void connect(const QUrl &origin)
    {
        // The recorder's handlers are the base, and just the two snapshot callbacks are replaced,
        // so snapshots land in this Session's own fields.
        GatewayHandlers handlers = recorder.handlers();
        handlers.onOnlineSnapshot = [this](const QStringList &ids) {
            // One entry per snapshot, however many ids it holds, so the list's size tells how many
            // READY snapshots came.
            onlineSnapshots.append(ids.join(u','));
        };
        handlers.onVoiceSnapshot = [this](const QList<VoiceState> &) { ++voiceSnapshots; };
        GatewayClient::Options options;
        options.origin = origin;
        client =
            std::make_unique<GatewayClient>(account.token, std::move(handlers), std::move(options));
    }
};

} // namespace

class TestGatewayServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void identifyIsAnsweredWithReady();
    void sentMessageComesBackToSenderAndMembers();
    void sentDirectMessageComesBackToBoth();

private:
    // A community owned by `owner` with `member` joined through an invite; its text room id.
    QString sharedTextRoom(const TestAccount &owner, const TestAccount &member);

    std::unique_ptr<ServerProcess> m_server;
};

void TestGatewayServer::init()
{
    // Stored before start() so that errorString() can still be asked when the start fails. A
    // failed check here makes Qt Test skip the test function.
    m_server = std::make_unique<ServerProcess>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void TestGatewayServer::cleanup()
{
    // The test's local Sessions are gone by now, so the clients are destroyed before the server.
    m_server.reset();
}

// Returns an empty string when the community has no id, the join is refused or the room reply has
// no id, so callers need one isEmpty() check.
QString TestGatewayServer::sharedTextRoom(const TestAccount &owner, const TestAccount &member)
{
    const QUrl origin = m_server->origin();
    const RestResult community =
        callRest(origin, "POST", u"/channels"_s, owner.token, QJsonObject{{u"name"_s, u"Kahve"_s}});
    // A reply that is not a JSON object, or has no "id", turns into an empty string here instead
    // of an error.
    const QString communityId = community.json.toObject().value("id"_L1).toString();
    if (communityId.isEmpty())
        return {};
    const RestResult room =
        callRest(origin, "POST", u"/channels/%1/sub-channels"_s.arg(communityId), owner.token,
                 QJsonObject{{u"name"_s, u"sohbet"_s}, {u"kind"_s, u"TEXT"_s}});
    const RestResult invite =
        callRest(origin, "POST", u"/channels/%1/invites"_s.arg(communityId), owner.token);
    const QString code = invite.json.toObject().value("code"_L1).toString();
    // The code becomes one path segment, so it is percent-encoded: a slash or question mark in it
    // would otherwise change the path.
    const RestResult joined = callRest(
        origin, "POST", u"/invites/%1/join"_s.arg(QString::fromUtf8(QUrl::toPercentEncoding(code))),
        member.token);
    if (joined.status < 200 || joined.status > 299)
        return {};
    return room.json.toObject().value("id"_L1).toString();
}

void TestGatewayServer::identifyIsAnsweredWithReady()
{
    Session ayse;
    ayse.account = registerUser(m_server->origin(), u"ayşe"_s);
    QVERIFY(ayse.account.isValid());
    ayse.connect(m_server->origin());

    QTRY_COMPARE_WITH_TIMEOUT(ayse.onlineSnapshots.size(), 1, 10000);
    QCOMPARE(ayse.client->state(), GatewayClient::State::Open);
    // The list is split so that a whole id has to match; a search in the joined text would also
    // find "12" inside "123".
    QVERIFY2(ayse.onlineSnapshots.constFirst().split(u',').contains(ayse.account.userId),
             qPrintable(ayse.onlineSnapshots.constFirst()));
    QVERIFY(ayse.recorder.calls.filter(u"error"_s).isEmpty());
}

void TestGatewayServer::sentMessageComesBackToSenderAndMembers()
{
    Session ayse;
    Session mert;
    ayse.account = registerUser(m_server->origin(), u"ayşe"_s);
    mert.account = registerUser(m_server->origin(), u"mert"_s);
    QVERIFY(ayse.account.isValid() && mert.account.isValid());
    const QString roomId = sharedTextRoom(ayse.account, mert.account);
    QVERIFY(!roomId.isEmpty());

    ayse.connect(m_server->origin());
    mert.connect(m_server->origin());
    QTRY_COMPARE_WITH_TIMEOUT(ayse.onlineSnapshots.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(mert.onlineSnapshots.size(), 1, 10000);

    // Quotes, a line break, markup, accented letters and an emoji have to survive the round trip
    // unchanged. The text must not contain '|', because the recorded line is split at that sign
    // below.
    const QString content = u"Merhaba \"herkes\"\n<b>çay</b> 🙂"_s;
    QVERIFY(ayse.client->sendMessage(roomId, content));

    // The sender is checked as well: its own message has to come back through the gateway.
    for (Session *session : {&ayse, &mert}) {
        QTRY_COMPARE_WITH_TIMEOUT(session->recorder.calls.filter(u"message "_s).size(), 1, 10000);
        // "message " is 8 characters long, so mid(8) leaves the fields alone: first a value that
        // must not be empty, then room id, sender id, sender name and content. The sixth is only
        // counted.
        const QStringList fields =
            session->recorder.calls.filter(u"message "_s).constFirst().mid(8).split(u'|');
        QCOMPARE(fields.size(), 6);
        QVERIFY(!fields.at(0).isEmpty());
        QCOMPARE(fields.at(1), roomId);
        QCOMPARE(fields.at(2), ayse.account.userId);
        QCOMPARE(fields.at(3), u"ayşe"_s);
        QCOMPARE(fields.at(4), content);
    }
}

void TestGatewayServer::sentDirectMessageComesBackToBoth()
{
    Session ayse;
    Session mert;
    ayse.account = registerUser(m_server->origin(), u"ayşe"_s);
    mert.account = registerUser(m_server->origin(), u"mert"_s);
    QVERIFY(ayse.account.isValid() && mert.account.isValid());
    // Direct messages need a shared community.
    QVERIFY(!sharedTextRoom(ayse.account, mert.account).isEmpty());
    // The request names just the other user; the conversation id used for sending comes from the
    // reply.
    const RestResult dm = callRest(m_server->origin(), "POST", u"/dms"_s, ayse.account.token,
                                   QJsonObject{{u"userId"_s, mert.account.userId}});
    const QString conversationId = dm.json.toObject().value("id"_L1).toString();
    QVERIFY2(!conversationId.isEmpty(), dm.body.constData());

    ayse.connect(m_server->origin());
    mert.connect(m_server->origin());
    QTRY_COMPARE_WITH_TIMEOUT(ayse.onlineSnapshots.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(mert.onlineSnapshots.size(), 1, 10000);

    QVERIFY(ayse.client->sendDm(conversationId, u"selam"_s));
    for (Session *session : {&ayse, &mert}) {
        QTRY_COMPARE_WITH_TIMEOUT(session->recorder.calls.filter(u"dm "_s).size(), 1, 10000);
        const QString line = session->recorder.calls.filter(u"dm "_s).constFirst();
        QVERIFY2(line.startsWith(u"dm "_s + conversationId + u' '), qPrintable(line));
        // The "dm " prefix and conversation id are not cut off here and stay in the first field;
        // name and text are still at indexes 3 and 4.
        const QStringList fields = line.split(u'|');
        QCOMPARE(fields.size(), 6);
        QCOMPARE(fields.at(3), u"ayşe"_s);
        QCOMPARE(fields.at(4), u"selam"_s);
    }
}

QTEST_MAIN(TestGatewayServer)
#include "tst_gatewayserver.moc"
