// The user's direct conversations and the mentions of him, against a real zarimok-server with
// three users: counts, order, reading, the window title and the highlighted message.
#include "ConversationSeat.h"
#include "RestCall.h"
#include "ServerProcess.h"

#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

// One server process serves the whole run, while init() makes new accounts and a new community for
// each test, so counts left by one test can't show up in the next. The tests write as Ali, Ayşe or
// Veli through the REST helpers and watch what reaches Veli's ConversationSeat. Delivery is
// asynchronous: a QTRY macro waits for the arrival, and the plain compares after it check what
// must already hold at that moment.
class ConversationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void directMessagesForClosedConversationsCountAndRiseToTheTop();
    void openingAConversationMarksItReadAtTheService();
    void directMessageForTheOpenConversationCountsNothing();
    void conversationEntryIsNamedWithItsCount();
    void mentionHighlightsTheMessageAndMarksTheRoom();

private:
    // Appends a running number to the name, so the first test gets "veli1", "ali2", "ayse3" and
    // later "can4".
    TestAccount newAccount(const QString &name);
    // Asks the service itself, not the client's model. The result is -1 when the conversation
    // isn't in the user's list or carries no numeric count, so a missing entry can't pass for a
    // read one.
    int unreadAtService(const TestAccount &user, const QString &conversationId) const;

    ServerProcess m_server;
    QUrl m_origin;
    // Not reset between tests: the server lives on and still knows the earlier names.
    int m_counter = 0;
    // Veli reads; Ali and Ayşe write to him. All three are members of "Mahalle".
    TestAccount m_veli;
    TestAccount m_ali;
    TestAccount m_ayse;
    TestCommunity m_community;
};

void ConversationsTest::initTestCase()
{
    // When this fails, Qt Test runs none of the test functions, so they need not check the server
    // again.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_origin = m_server.origin();
}

void ConversationsTest::init()
{
    m_veli = newAccount(u"veli"_s);
    m_ali = newAccount(u"ali"_s);
    m_ayse = newAccount(u"ayse"_s);
    // The order of the rooms matters: the mention test takes "genel" as roomIds.at(0) and "duyuru"
    // as roomIds.at(1).
    m_community =
        createCommunity(m_origin, m_veli, u"Mahalle"_s, {u"TEXT:genel"_s, u"TEXT:duyuru"_s});
    QVERIFY(m_community.isValid());
    QVERIFY(joinCommunity(m_origin, m_veli, m_ali, m_community.id));
    QVERIFY(joinCommunity(m_origin, m_veli, m_ayse, m_community.id));
}

TestAccount ConversationsTest::newAccount(const QString &name)
{
    const TestAccount account = registerUser(m_origin, u"%1%2"_s.arg(name).arg(++m_counter));
    // QVERIFY leaves the function with a plain return, which doesn't compile where a value is
    // returned. Inside the lambda it only marks the test as failed, and the account is still
    // handed back.
    [&] { QVERIFY(account.isValid()); }();
    return account;
}

int ConversationsTest::unreadAtService(const TestAccount &user, const QString &conversationId) const
{
    const RestResult list = callRest(m_origin, "GET", u"/dms"_s, user.token);
    // An answer that holds no array gives an empty one here, so the loop is passed over and the
    // result is -1.
    for (const QJsonValue &entry : list.json.toArray()) {
        if (entry[u"id"_s].toString() == conversationId)
            return entry[u"unreadCount"_s].toInt(-1);
    }
    return -1;
}

void ConversationsTest::directMessagesForClosedConversationsCountAndRiseToTheTop()
{
    // Both conversations exist before Veli's seat does, so they come with the first load. Ali's
    // holds a message and Ayşe's is still empty, which puts Ali's first.
    const QString fromAli = openConversation(m_origin, m_ali, m_veli.userId);
    const QString fromAyse = openConversation(m_origin, m_ayse, m_veli.userId);
    QVERIFY(!postDirectMessage(m_origin, m_ali, fromAli, u"selam"_s).isEmpty());
    ConversationSeat veli(m_origin, m_veli);
    QVERIFY(veli.waitUntilReady());
    // Loaded with the count the service kept while he was away.
    QTRY_COMPARE(conversationIds(veli.list()), (QStringList{fromAli, fromAyse}));
    QCOMPARE(unreadIn(veli.list(), fromAli), 1);
    QCOMPARE(veli.workspace->windowTitle(), u"(1) Zarimok"_s);

    // Ayşe's conversation is second now, so the changed order alone shows that the message has
    // arrived.
    QVERIFY(!postDirectMessage(m_origin, m_ayse, fromAyse, u"naber"_s).isEmpty());
    QTRY_COMPARE(conversationIds(veli.list()), (QStringList{fromAyse, fromAli}));
    QVERIFY(!postDirectMessage(m_origin, m_ayse, fromAyse, u"orada mısın"_s).isEmpty());
    // The order no longer changes with her second message; only the count tells that it has come.
    QTRY_COMPARE(unreadIn(veli.list(), fromAyse), 2);
    // The total adds up messages, 1 from Ali and 2 from Ayşe, while the title counts the
    // conversations that have unread ones: 2.
    QCOMPARE(veli.workspace->conversations()->totalUnread(), 3);
    QCOMPARE(veli.workspace->windowTitle(), u"(2) Zarimok"_s);

    // His own message in a conversation moves it up but counts nothing.
    QVERIFY(!postDirectMessage(m_origin, m_veli, fromAli, u"geldim"_s).isEmpty());
    QTRY_COMPARE(conversationIds(veli.list()), (QStringList{fromAli, fromAyse}));
    // Still 1: writing an answer without opening the conversation doesn't mark Ali's message as
    // read either.
    QCOMPARE(unreadIn(veli.list(), fromAli), 1);

    // A conversation he has never seen is fetched with its peer.
    const TestAccount can = newAccount(u"can"_s);
    QVERIFY(joinCommunity(m_origin, m_veli, can, m_community.id));
    const QString fromCan = openConversation(m_origin, can, m_veli.userId);
    QVERIFY(!postDirectMessage(m_origin, can, fromCan, u"ben de buradayım"_s).isEmpty());
    QTRY_COMPARE(conversationIds(veli.list()), (QStringList{fromCan, fromAli, fromAyse}));
    QCOMPARE(unreadIn(veli.list(), fromCan), 1);
    // Row 0 is the new conversation, as the order above has just shown. The message alone is not
    // enough for the row: it must also carry the peer's name.
    QCOMPARE(veli.list()->data(veli.list()->index(0), ConversationListModel::PeerNameRole),
             QVariant(can.username));
}

void ConversationsTest::openingAConversationMarksItReadAtTheService()
{
    const QString fromAli = openConversation(m_origin, m_ali, m_veli.userId);
    QVERIFY(!postDirectMessage(m_origin, m_ali, fromAli, u"bir"_s).isEmpty());
    QVERIFY(!postDirectMessage(m_origin, m_ali, fromAli, u"iki"_s).isEmpty());
    ConversationSeat veli(m_origin, m_veli);
    QVERIFY(veli.waitUntilReady());
    // Two must be seen before opening, or the 0 further down would prove nothing.
    QTRY_COMPARE(unreadIn(veli.list(), fromAli), 2);

    // Opened here so that the last check, after a community is chosen, has something to close.
    veli.workspace->conversations()->show();
    QVERIFY(veli.workspace->conversations()->shown());
    veli.workspace->conversations()->open(fromAli);
    // Only the id is waited for. The plain compares below demand that messages, count and title
    // are already in place once the conversation is active.
    QTRY_COMPARE(veli.workspace->activeDmId(), fromAli);
    QCOMPARE(contentsOf(veli.workspace->dmMessages()), (QStringList{u"bir"_s, u"iki"_s}));
    QCOMPARE(unreadIn(veli.list(), fromAli), 0);
    QCOMPARE(veli.workspace->windowTitle(), u"Zarimok"_s);
    // The client's own count falls at once, but the service hears of the reading through a
    // request, so this one needs waiting.
    QTRY_COMPARE(unreadAtService(m_veli, fromAli), 0);
    // The peer's own count is his.
    QCOMPARE(unreadAtService(m_ali, fromAli), 0);

    // Choosing a community goes back to its rooms.
    veli.workspace->selectChannel(m_community.id);
    QVERIFY(!veli.workspace->conversations()->shown());
}

void ConversationsTest::directMessageForTheOpenConversationCountsNothing()
{
    ConversationSeat veli(m_origin, m_veli);
    QVERIFY(veli.waitUntilReady());
    // The seat opens this conversation itself, from the user's id, so the conversation's id is
    // known only after it has become active.
    veli.workspace->openDmWith(m_ali.userId);
    QTRY_VERIFY(veli.workspace->hasActiveDm());
    const QString withAli = veli.workspace->activeDmId();
    const QString fromAyse = openConversation(m_origin, m_ayse, m_veli.userId);

    QVERIFY(!postDirectMessage(m_origin, m_ali, withAli, u"açık olana"_s).isEmpty());
    QTRY_COMPARE(contentsOf(veli.workspace->dmMessages()), QStringList{u"açık olana"_s});
    // The later message to the other conversation proves the first one has been handled.
    QVERIFY(!postDirectMessage(m_origin, m_ayse, fromAyse, u"kapalı olana"_s).isEmpty());
    QTRY_COMPARE(unreadIn(veli.list(), fromAyse), 1);
    // This 0 means something only because Ayşe's later message has already been counted; before
    // that, Ali's might just have been on its way.
    QCOMPARE(unreadIn(veli.list(), withAli), 0);
    QCOMPARE(conversationIds(veli.list()).first(), fromAyse);
    // What he saw in the open conversation is read at the service too.
    QTRY_COMPARE(unreadAtService(m_veli, withAli), 0);
    // Only Ayşe's conversation waits, so the title shows 1 although two messages came.
    QCOMPARE(veli.workspace->windowTitle(), u"(1) Zarimok"_s);
}

void ConversationsTest::conversationEntryIsNamedWithItsCount()
{
    const QString fromAli = openConversation(m_origin, m_ali, m_veli.userId);
    // A conversation of Veli with himself, which is to be named "Sen" and not with his username.
    const QString withSelf = openConversation(m_origin, m_veli, m_veli.userId);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!postDirectMessage(m_origin, m_ali, fromAli, u"mesaj"_s).isEmpty());
    ConversationSeat veli(m_origin, m_veli);
    QVERIFY(veli.waitUntilReady());
    QTRY_COMPARE(unreadIn(veli.list(), fromAli), 3);
    // Looks up the row anew on each call, since rows move when messages arrive.
    const auto nameOf = [&](const QString &id) {
        return veli.list()
            ->data(veli.list()->index(int(veli.list()->indexOf(id))),
                   ConversationListModel::AccessibleNameRole)
            .toString();
    };
    QCOMPARE(nameOf(fromAli), m_ali.username + u", 3 okunmamış mesaj"_s);
    QCOMPARE(nameOf(withSelf), u"Sen"_s);
    // Row 0 is Ali's conversation, the only one with messages; the one with himself has no last
    // message.
    QVERIFY(!veli.list()
                 ->data(veli.list()->index(0), ConversationListModel::LastMessageTimeRole)
                 .toString()
                 .isEmpty());
    veli.workspace->conversations()->open(fromAli);
    // With nothing unread the name loses its whole ending, not only the number.
    QTRY_COMPARE(nameOf(fromAli), m_ali.username);
}

void ConversationsTest::mentionHighlightsTheMessageAndMarksTheRoom()
{
    const QString genel = m_community.roomIds.at(0);
    const QString duyuru = m_community.roomIds.at(1);
    ConversationSeat veli(m_origin, m_veli);
    QVERIFY(veli.waitUntilReady());
    // "genel" is the room in view, so "duyuru" is a closed one where a mention has to be marked.
    QCOMPARE(veli.workspace->selectedRoomId(), genel);
    RoomListModel *rooms = veli.workspace->textRooms();
    const auto mentioned = [&](const QString &roomId) {
        return rooms->data(rooms->index(int(rooms->indexOf(roomId))), RoomListModel::MentionedRole)
            .toBool();
    };
    // Must listen before the first message is posted, or an early signal would be missed.
    QSignalSpy arrivals(veli.workspace.get(), &WorkspaceController::mentionArrived);

    // A name that only begins like his does not mention him; the next message shows it was
    // handled.
    QVERIFY(!postMessage(m_origin, m_ali, duyuru, u"@%1x bak"_s.arg(m_veli.username)).isEmpty());
    // For a user "veli1" the two texts are "@veli1x bak" and "Bak @VELI1!": the letter after the
    // name makes it another name, while upper case and the exclamation mark don't.
    QVERIFY(!postMessage(m_origin, m_ali, duyuru, u"Bak @%1!"_s.arg(m_veli.username.toUpper()))
                 .isEmpty());
    QTRY_COMPARE(arrivals.size(), 1);
    QCOMPARE(arrivals.at(0).at(1).toString(), u"duyuru"_s);
    QCOMPARE(arrivals.at(0).at(2).toString(), m_ali.username);
    QVERIFY(mentioned(duyuru));
    QVERIFY(!mentioned(genel));
    // Both messages are unread, but the title shows 1: it counts the room with the mention, not
    // its messages.
    QCOMPARE(unreadOf(*veli.workspace, duyuru), 2);
    QCOMPARE(veli.workspace->windowTitle(), u"(1) Zarimok"_s);

    veli.workspace->selectRoom(duyuru);
    // Selecting the room takes the mark away at once, with no waiting for the service.
    QVERIFY(!mentioned(duyuru));
    QCOMPARE(veli.workspace->windowTitle(), u"Zarimok"_s);
    QTRY_COMPARE(veli.workspace->messages()->rowCount(), 2);
    MessageListModel *messages = veli.workspace->messages();
    const auto mentionsMe = [&](int row) {
        return messages->data(messages->index(row), MessageListModel::MentionsMeRole).toBool();
    };
    // The rows run from old to new: row 0 is the longer name, row 1 the real mention.
    QVERIFY(!mentionsMe(0));
    QVERIFY(mentionsMe(1));
    // His own message that names himself is no mention.
    QVERIFY(!postMessage(m_origin, m_veli, duyuru, u"@%1 not"_s.arg(m_veli.username)).isEmpty());
    QTRY_COMPARE(messages->rowCount(), 3);
    QVERIFY(!mentionsMe(2));
    // Checked after his own message has become the third row, so it has reached the client and
    // still raised no signal.
    QCOMPARE(arrivals.size(), 1);
}

// The network traffic and the QTRY macros need an application object with an event loop, which
// this macro sets up.
QTEST_MAIN(ConversationsTest)
#include "tst_conversations.moc"
