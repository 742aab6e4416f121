// Direct conversations as listed for each user: unread counts from per-user read marks, the
// latest message's time, and newest activity first.
#include "ServerScenario.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

// Runs one server process and checks over REST what GET /dms tells each participant of a direct
// conversation. Accounts and the community are set up once in initTestCase() and shared by the
// cases; seenBy(), sendDm() and markRead() each make one request as a given user. The conversation
// between m_ali and m_veli is also shared, so the cases depend on their order: the unread case
// needs it without messages, and the last case needs it with nothing left unread for Veli.
class ServerConversationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void unreadCountsThePeersMessagesAfterEachUsersReadMark();
    void latestActivityComesFirst();
    void onlyParticipantsMarkAConversationRead_data();
    void onlyParticipantsMarkAConversationRead();

private:
    QJsonObject seenBy(const TestAccount &user, const QString &conversationId) const;
    QJsonObject sendDm(const TestAccount &author, const QString &conversationId,
                       const QString &text) const;
    // Hands back the bare status, so that a case can compare refusals as well as the 204 of
    // success.
    int markRead(const TestAccount &user, const QString &conversationId) const;

    ServerProcess m_server;
    Scenario m_scenario;
    TestAccount m_ali;
    TestAccount m_veli;
    TestAccount m_ayse;
    QString m_channel;
};

void ServerConversationsTest::initTestCase()
{
    // A failure here ends initTestCase(), and Qt Test then runs none of the cases, which could do
    // nothing without the server.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_scenario.origin = m_server.origin();
    m_ali = registerUser(m_server.origin(), u"Ali"_s);
    m_veli = registerUser(m_server.origin(), u"Veli"_s);
    m_ayse = registerUser(m_server.origin(), u"Ayşe"_s);
    QVERIFY(m_ali.isValid() && m_veli.isValid() && m_ayse.isValid());
    m_channel = m_scenario.createChannel(m_ali, u"Mahalle"_s);
    // One code serves both joins. Ayşe has to be in the community, since a later row checks that
    // membership alone does not let her mark the others' conversation.
    const QString code = m_scenario.inviteCode(m_ali, m_channel);
    m_scenario.join(m_veli, code);
    m_scenario.join(m_ayse, code);
}

QJsonObject ServerConversationsTest::seenBy(const TestAccount &user,
                                            const QString &conversationId) const
{
    const RestResult list = callRest(m_server.origin(), "GET", u"/dms"_s, user.token);
    // A refused list gives an empty object, whose unread count the cases read as -1 and so never
    // mistake for 0.
    if (list.status != 200)
        return {};
    return findById(list.json, conversationId);
}

QJsonObject ServerConversationsTest::sendDm(const TestAccount &author,
                                            const QString &conversationId,
                                            const QString &text) const
{
    const RestResult sent =
        callRest(m_server.origin(), "POST", u"/dms/%1/messages"_s.arg(conversationId), author.token,
                 QJsonObject{{u"content"_s, text}});
    return sent.status == 201 ? sent.json.toObject() : QJsonObject();
}

int ServerConversationsTest::markRead(const TestAccount &user, const QString &conversationId) const
{
    return callRest(m_server.origin(), "POST", u"/dms/%1/read"_s.arg(conversationId), user.token)
        .status;
}

void ServerConversationsTest::unreadCountsThePeersMessagesAfterEachUsersReadMark()
{
    const QString conversation = m_scenario.openDm(m_ali, m_veli);
    // Fetches the list anew on each call, so the count is the one after the latest request.
    // Anything that is not a number becomes -1.
    const auto unread = [&](const TestAccount &user) {
        return seenBy(user, conversation)[u"unreadCount"_s].toInt(-1);
    };
    QCOMPARE(unread(m_ali), 0);
    QVERIFY(seenBy(m_ali, conversation)[u"lastMessageAt"_s].isNull());

    sendDm(m_veli, conversation, u"selam"_s);
    sendDm(m_veli, conversation, u"orada mısın?"_s);
    const QJsonObject last = sendDm(m_ali, conversation, u"buradayım"_s);
    QVERIFY(!last.isEmpty());
    // Ali wrote after Veli's two messages and still has both unread: sending does not move his own
    // read mark.
    QCOMPARE(unread(m_ali), 2);  // his own message does not count
    QCOMPARE(unread(m_veli), 1); // the peer has a mark of his own
    // His own message does count as the latest activity, though not as unread.
    QCOMPARE(seenBy(m_ali, conversation)[u"lastMessageAt"_s].toString(),
             last[u"createdAt"_s].toString());

    // Only the caller's mark moves: Ali goes from 2 to 0 while Veli keeps his 1.
    QCOMPARE(markRead(m_ali, conversation), 204);
    QCOMPARE(unread(m_ali), 0);
    QCOMPARE(unread(m_veli), 1);

    sendDm(m_veli, conversation, u"bir şey daha"_s);
    // Counting starts again from the mark: 1 for the new message, not 3.
    QCOMPARE(unread(m_ali), 1);
    QCOMPARE(markRead(m_veli, conversation), 204);
    QCOMPARE(unread(m_veli), 0);
    QCOMPARE(unread(m_ali), 1);
}

void ServerConversationsTest::latestActivityComesFirst()
{
    // A user of his own, so that no other case's conversations are in his list.
    const TestAccount ali = registerNumbered(m_server.origin(), u"Ali"_s);
    // The invite comes from m_ali, who created the channel; the new Ali is only joining it.
    m_scenario.join(ali, m_scenario.inviteCode(m_ali, m_channel));
    const QString withVeli = m_scenario.openDm(ali, m_veli);
    const QString withAyse = m_scenario.openDm(ali, m_ayse);
    const QString withSelf = m_scenario.openDm(ali, ali);
    const auto order = [&] {
        return idsOf(callRest(m_server.origin(), "GET", u"/dms"_s, ali.token).json);
    };
    // Without messages: in the order they were opened.
    QCOMPARE(order(), (QStringList{withVeli, withAyse, withSelf}));

    sendDm(m_veli, withVeli, u"ilk"_s);
    sendDm(ali, withAyse, u"ikinci"_s);
    // A message moves its conversation forward whether the user received it or wrote it, as here.
    // The one with himself never gets a message and stays behind those that have one.
    QCOMPARE(order(), (QStringList{withAyse, withVeli, withSelf}));
    sendDm(m_veli, withVeli, u"üçüncü"_s);
    QCOMPARE(order(), (QStringList{withVeli, withAyse, withSelf}));
    // Reading changes nothing of the order.
    QCOMPARE(markRead(ali, withAyse), 204);
    // The conversation marked read is the second one, so it would have moved to the front if
    // reading counted as activity.
    QCOMPARE(order(), (QStringList{withVeli, withAyse, withSelf}));
}

void ServerConversationsTest::onlyParticipantsMarkAConversationRead_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("knownConversation");
    QTest::addColumn<int>("status");
    QTest::newRow("participant") << u"veli"_s << true << 204;
    QTest::newRow("member of the community, not of the conversation") << u"ayse"_s << true << 403;
    QTest::newRow("unknown conversation") << u"veli"_s << false << 404;
    // The empty name matches neither account, so the request goes out with a default TestAccount.
    QTest::newRow("no session") << QString() << true << 401;
}

void ServerConversationsTest::onlyParticipantsMarkAConversationRead()
{
    QFETCH(QString, who);
    QFETCH(bool, knownConversation);
    QFETCH(int, status);
    const QString conversation = m_scenario.openDm(m_ali, m_veli);
    // Veli has nothing unread before this, because the unread case and each row end with his mark.
    // This one message therefore makes his count exactly 1.
    sendDm(m_ali, conversation, u"okundu mu?"_s);
    const TestAccount user = who == u"veli" ? m_veli : who == u"ayse" ? m_ayse : TestAccount{};
    QCOMPARE(markRead(user, knownConversation ? conversation : u"yok-boyle-bir-sohbet"_s), status);
    // A refused mark leaves the participant's count as it was.
    QCOMPARE(seenBy(m_veli, conversation)[u"unreadCount"_s].toInt(-1), status == 204 ? 0 : 1);
    // Clears the message of a refused row. Without it the next refused row would find 2 unread
    // instead of 1.
    QCOMPARE(markRead(m_veli, conversation), 204);
}

QTEST_GUILESS_MAIN(ServerConversationsTest)
#include "tst_server_conversations.moc"
