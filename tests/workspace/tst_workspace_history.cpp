// A room's history as the workspace holds it: older pages, the bounded window over a long
// room, the merge after the service restarts, and read marks. REST goes to a real
// zarimok-server through a relay that counts, fails or rewrites requests.
#include "ApiClient.h"
#include "GatewayClient.h"
#include "RoomHistory.h"
#include "ServerProcess.h"
#include "ServiceRelay.h"
#include "SettledFrames.h"
#include "WorkspaceFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// The READY that openAlice() sends by hand when the gateway is the scripted one. Both arrays are
// empty, so no test starts with voice states or online users that it did not ask for.
QString readyFrame()
{
    return gatewayFrame({{u"op"_s, u"READY"_s},
                         {u"voiceStates"_s, QJsonArray()},
                         {u"onlineUserIds"_s, QJsonArray()}});
}

// Wraps a message in the push a gateway client receives. Only the scripted gateway sends it, so
// the message never exists at the service and cannot be fetched over REST.
QString messageFrame(const Message &message)
{
    return gatewayFrame({{u"op"_s, u"MESSAGE_CREATE"_s}, {u"message"_s, message.toJson()}});
}

// The whole room as the service keeps it, oldest first, walked back page by page.
QStringList storedHistory(const QUrl &origin, const TestAccount &reader, const QString &roomId)
{
    QStringList contents;
    QString before;
    for (;;) {
        const QString query =
            before.isEmpty() ? u"?limit=100"_s : u"?limit=100&before=%1"_s.arg(before);
        const QJsonArray page =
            callRest(origin, "GET", u"/channels/%1/messages"_s.arg(roomId) + query, reader.token)
                .json.toArray();
        QStringList pageContents;
        for (const QJsonValue &message : page)
            pageContents.append(message[u"content"_s].toString());
        // Pages come newest first, but each page lists its own messages oldest first. Putting
        // every page in front of what is collected keeps the whole list oldest first.
        contents = pageContents + contents;
        // A short page ends the walk. With 452 messages the pages hold 100 four times and then 52.
        // With an exact multiple of 100 the last page is empty and also ends here, so page.first()
        // below always has an element.
        if (page.size() < 100)
            return contents;
        // The first entry is the oldest of this page, so the next request asks for what lies just
        // before it, with no gap or overlap.
        before = page.first()[u"id"_s].toString();
    }
}

// Reads the count from the service itself, not from the workspace, so that a test sees what the
// mark really did. A room missing from the community's list gives -1, which cannot pass for a
// count of 0.
int unreadAtService(const QUrl &origin, const TestAccount &reader, const QString &communityId,
                    const QString &roomId)
{
    const QJsonArray rooms =
        callRest(origin, "GET", u"/channels/%1"_s.arg(communityId), reader.token)
            .json[u"rooms"_s]
            .toArray();
    for (const QJsonValue &room : rooms) {
        if (room[u"id"_s].toString() == roomId)
            return room[u"unreadCount"_s].toInt();
    }
    return -1;
}

} // namespace

// One server process runs for the whole class, while the account, community, gateway, relay and
// workspace are made anew for each test. init() prepares the service side only; a test seeds its
// rooms first and then calls openAlice(), so the workspace meets a history that is already there.
class WorkspaceHistoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void olderPagesReachTheFirstMessage();
    void conversationPagesReachTheFirstMessage();
    void failedPageShowsTheErrorAndTheNextScrollRetries();
    void serviceIgnoringBeforeStopsPaging();
    void boundedWindowDropsTheFarEndAndFetchesItAgain();
    void reconnectMergeKeepsEveryMessageInPlace();
    void openingARoomMarksItReadAtTheService();
    void arrivalFloodMarksReadOncePerSecond();
    void unreadLineSitsAboveTheFirstUnreadMessage();

private:
    // `count` messages "m0", "m1", ... spread over the authors, so no one's posting budget ends.
    QStringList seed(const QString &roomId, int count);
    // Alice's workspace over the relay; the gateway is the scripted one unless `realGateway`.
    void openAlice(bool realGateway = false);
    RoomHistory *history() const { return m_workspace->roomHistory(); }

    ServerProcess m_server;
    // Goes up once per test and is put into every user name. Accounts of earlier tests are still
    // registered at the shared server, so a fixed name would be taken from the second test on.
    int m_counter = 0;
    TestAccount m_alice;
    QList<TestAccount> m_authors;
    TestCommunity m_team;
    // The workspace reads this through the callback set in openAlice(), so a test changes it by
    // plain assignment, without telling the workspace.
    bool m_windowActive = true;
    std::unique_ptr<ScriptedGatewayServer> m_gateway;
    std::unique_ptr<ServiceRelay> m_relay;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<WorkspaceController> m_workspace;
};

void WorkspaceHistoryTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void WorkspaceHistoryTest::init()
{
    ++m_counter;
    m_alice = registerUser(m_server.origin(), u"alice%1"_s.arg(m_counter));
    QVERIFY(m_alice.isValid());
    // The order of the rooms matters: openAlice() waits until the first one is selected by itself,
    // while tests that need a room nobody has opened yet use the second.
    m_team =
        createCommunity(m_server.origin(), m_alice, u"Ekip"_s, {u"TEXT:genel"_s, u"TEXT:sohbet"_s});
    QVERIFY(m_team.isValid());
    m_authors.clear();
    for (const QString &name : {u"bob"_s, u"can"_s, u"dilek"_s, u"emre"_s}) {
        m_authors.append(registerUser(m_server.origin(), name + QString::number(m_counter)));
        QVERIFY(joinCommunity(m_server.origin(), m_alice, m_authors.last(), m_team.id));
    }
    m_windowActive = true;
    m_gateway = std::make_unique<ScriptedGatewayServer>();
    QVERIFY(m_gateway->listen());
}

void WorkspaceHistoryTest::cleanup()
{
    // What uses something goes before what it uses. The workspace holds a bare pointer to the
    // ApiClient, the client talks to the relay, and the relay may be connected to the scripted
    // gateway.
    m_workspace.reset();
    m_api.reset();
    m_relay.reset();
    m_gateway.reset();
}

// Posts straight to the server and not through the relay, so seeding never changes the request
// counts. Authors take turns: of 330 messages the first two write 83 each and the others 82. The
// first failed post gives an empty list, which callers can tell by its size.
QStringList WorkspaceHistoryTest::seed(const QString &roomId, int count)
{
    QStringList contents;
    for (int i = 0; i < count; ++i) {
        const QString content = u"m%1"_s.arg(i);
        if (postMessage(m_server.origin(), m_authors.at(i % m_authors.size()), roomId, content)
                .isEmpty())
            return {};
        contents.append(content);
    }
    return contents;
}

void WorkspaceHistoryTest::openAlice(bool realGateway)
{
    // The relay takes one origin for REST and one for the gateway. REST always reaches the real
    // server; only the second origin depends on `realGateway`.
    m_relay = std::make_unique<ServiceRelay>(m_server.origin(),
                                             realGateway ? m_server.origin() : m_gateway->origin());
    QVERIFY(m_relay->listen());
    // The client gets the relay's origin, so the relay must be listening by now. Built on the
    // server's origin instead, requests would pass by the relay and could be neither counted nor
    // failed.
    m_api = std::make_unique<ApiClient>(m_relay->origin());
    WorkspaceController::Options options;
    options.windowActive = [this] { return m_windowActive; };
    m_workspace = std::make_unique<WorkspaceController>(userOf(m_alice), m_alice.token, m_api.get(),
                                                        std::move(options));
    QVERIFY(waitForGateway(*m_workspace));
    if (!realGateway) {
        // The connection arrives through the event loop, so the test waits for it before sending.
        // The real server needs no such step, as it sends its own READY.
        QTRY_VERIFY(m_gateway->latest());
        m_gateway->sendText(readyFrame());
    }
    QVERIFY(waitForCommunity(*m_workspace, m_team.id));
    // The first room opens without a call to selectRoom(). Tests that seed that room need only
    // wait for its rows afterwards.
    QTRY_COMPARE(m_workspace->selectedRoomId(), m_team.roomIds.at(0));
}

void WorkspaceHistoryTest::olderPagesReachTheFirstMessage()
{
    // 330 makes three kinds of page: the newest 200, a full older page of 100 that brings the rows
    // to 300, and a last page of 30. Only the short one may report that the start is reached.
    const QStringList sent = seed(m_team.roomIds.at(0), 330);
    QCOMPARE(sent.size(), 330);
    openAlice();
    const MessageListModel *messages = m_workspace->messages();
    QTRY_COMPARE(messages->rowCount(), 200);
    QVERIFY(!history()->startReached());

    // The newest page was full, so older ones follow, each put before what is held.
    history()->loadOlder();
    // No event loop has run since loadOlder(), so no reply can have come: the flag must be set by
    // the call itself.
    QVERIFY(history()->loadingOlder());
    QTRY_COMPARE(messages->rowCount(), 300);
    QVERIFY(!history()->loadingOlder());
    QVERIFY(!history()->startReached());
    history()->loadOlder();
    QTRY_VERIFY(history()->startReached());
    QCOMPARE(contentsOf(messages), sent);

    // Nothing older exists: no request goes out.
    const int asked = m_relay->requestCount(u"before="_s);
    history()->loadOlder();
    QVERIFY(!history()->loadingOlder());
    QCOMPARE(m_relay->requestCount(u"before="_s), asked);
}

void WorkspaceHistoryTest::conversationPagesReachTheFirstMessage()
{
    const TestAccount &bob = m_authors.at(0);
    const QString conversation = openConversation(m_server.origin(), bob, m_alice.userId);
    QStringList sent;
    // 230 messages are the newest 200 and 30 older ones, so a single older page completes the
    // conversation. Alice writes the even ones and Bob the odd ones.
    for (int i = 0; i < 230; ++i) {
        sent.append(u"d%1"_s.arg(i));
        QVERIFY(
            !postDirectMessage(m_server.origin(), i % 2 ? bob : m_alice, conversation, sent.last())
                 .isEmpty());
    }
    openAlice();
    m_workspace->openDmWith(bob.userId);
    QTRY_COMPARE(m_workspace->activeDmId(), conversation);
    RoomHistory *dm = m_workspace->dmHistory();
    // Checked without waiting: once activeDmId names the conversation, its newest page must
    // already be in the model.
    QCOMPARE(m_workspace->dmMessages()->rowCount(), 200);
    QVERIFY(!dm->startReached());
    dm->loadOlder();
    QTRY_VERIFY(dm->startReached());
    QCOMPARE(contentsOf(m_workspace->dmMessages()), sent);
    // The path, the limit and the cursor are matched together, which shows that the older page was
    // asked of the conversation's own address, 100 at a time, and just once.
    QCOMPARE(m_relay->requestCount(u"/dms/%1/messages?limit=100&before="_s.arg(conversation)), 1);
}

void WorkspaceHistoryTest::failedPageShowsTheErrorAndTheNextScrollRetries()
{
    const QStringList sent = seed(m_team.roomIds.at(0), 230);
    openAlice();
    QTRY_COMPARE(m_workspace->messages()->rowCount(), 200);
    // Only requests for older pages carry "before=", so the failure hits the scroll and not some
    // other request of the workspace.
    m_relay->failNext(u"before="_s, u"Sunucu şu anda çok meşgul"_s);
    history()->loadOlder();
    QTRY_VERIFY(!history()->loadingOlder());
    QCOMPARE(history()->error(), u"Sunucu şu anda çok meşgul"_s);
    QCOMPARE(m_workspace->messages()->rowCount(), 200);

    // The failure must leave paging as it was: not loading, start not reached, the 200 rows
    // untouched. The same call then fetches the missing 30, and its success clears the error.
    history()->loadOlder();
    QTRY_VERIFY(history()->startReached());
    QCOMPARE(history()->error(), QString());
    QCOMPARE(contentsOf(m_workspace->messages()), sent);
}

void WorkspaceHistoryTest::serviceIgnoringBeforeStopsPaging()
{
    seed(m_team.roomIds.at(0), 230);
    openAlice();
    QTRY_COMPARE(m_workspace->messages()->rowCount(), 200);
    const QStringList shown = contentsOf(m_workspace->messages());
    // Without its query the request loses both the limit and the cursor, so the service answers as
    // for a plain listing, with messages that are already held. If such an answer did not end
    // paging, every further scroll would ask for the same page again.
    m_relay->dropQueries(u"/messages"_s);
    const QString listing = u"GET /channels/%1/messages"_s.arg(m_team.roomIds.at(0));
    // Opening the room has already used this listing, so the test compares with the count taken
    // here instead of with a fixed number.
    const int before = m_relay->requestCount(listing);
    history()->loadOlder();
    QTRY_VERIFY(!history()->loadingOlder());
    QCOMPARE(m_relay->requestCount(listing), before + 1);
    // The answer repeated what was held: nothing was added twice, and paging has stopped.
    QCOMPARE(contentsOf(m_workspace->messages()), shown);
    history()->loadOlder();
    QVERIFY(!history()->loadingOlder());
    // A later request proves that the second scroll asked for nothing.
    m_workspace->selectRoom(m_team.roomIds.at(1));
    QTRY_COMPARE(m_relay->requestCount(u"/channels/%1/messages"_s.arg(m_team.roomIds.at(1))), 1);
    QCOMPARE(m_relay->requestCount(listing), before + 1);
}

void WorkspaceHistoryTest::boundedWindowDropsTheFarEndAndFetchesItAgain()
{
    const QString roomId = m_team.roomIds.at(1);
    QStringList stored = seed(roomId, 150);
    QCOMPARE(stored.size(), 150);
    ApiClient api(m_server.origin());
    MessageListModel messages;
    // A RoomHistory on its own, without a workspace, so that the bounds can be small: pages of 20
    // and at most 60 rows held. With 150 messages stored, the window has to drop rows in both
    // directions.
    RoomHistory window(&messages, nullptr, HistoryBounds{20, 60});
    const TestAccount reader = m_alice;
    // The history does not know where its pages come from. It hands the wanted page and a callback
    // to this function, and here they go straight to the server.
    window.open([&](const ApiClient::MessagePage &page, QObject *context,
                    ApiCallback<QList<Message>> done) {
        api.listMessages(reader.token, roomId, page, context, std::move(done));
    });
    QSignalSpy paged(&window, &RoomHistory::pagingChanged);
    // An empty cursor asks for the newest messages. The 20 given to showNewest() repeats the limit
    // of this request.
    api.listMessages(reader.token, roomId, {{}, 20}, &window,
                     [&](const ApiResult<QList<Message>> &reply) {
                         QVERIFY(reply);
                         window.showNewest(reply.value(), 20, 0, reader.userId);
                     });
    QTRY_COMPARE(messages.rowCount(), 20);

    // To the top: never more than the bound held, the newest dropped on the way.
    while (!window.startReached()) {
        window.loadOlder();
        QTRY_VERIFY(!window.loadingOlder());
        QVERIFY(messages.rowCount() <= 60);
    }
    // At the top m0 to m59 are held, and m60 to m149 have been dropped or pushed out on the way.
    // The newest row is therefore no longer in the model, which newestHeld() must report.
    QCOMPARE(contentsOf(&messages), stored.first(60));
    QVERIFY(!window.newestHeld());

    // Others write while the newest are not held; one of them is pushed live too.
    for (int i = 0; i < 3; ++i) {
        const QString content = u"yeni %1"_s.arg(i);
        QVERIFY(!postMessage(m_server.origin(), m_authors.at(i), roomId, content).isEmpty());
        stored.append(content);
    }
    // The row is not added, since it would stand right after m59 with a gap of 90 messages between
    // them. It is only counted, and the count is 1 and not 3 because the other two posts were
    // never pushed.
    window.arrive({u"pushed"_s, roomId, m_authors.at(0).userId, m_authors.at(0).username,
                   u"yeni 2"_s, u"2030-01-01T00:00:00Z"_s});
    QCOMPARE(messages.rowCount(), 60);
    QCOMPARE(window.newBelowCount(), 1);

    // Back down: the dropped stretches come again, in order, and the arrivals after them.
    while (!window.newestHeld()) {
        window.loadNewer();
        QTRY_VERIFY(!window.loadingNewer());
        QVERIFY(messages.rowCount() <= 60);
        // The held rows must be one unbroken stretch of the stored list. Contents are unique, so
        // the first held one gives its place: if it is m20, then m20, m21 and so on must follow
        // without a gap or a repeat.
        const QStringList held = contentsOf(&messages);
        const qsizetype start = stored.indexOf(held.first());
        QCOMPARE(held, stored.mid(start, held.size()));
    }
    // 153 messages are stored by now, so the last 60 are m93 to m149 and the three new ones. The
    // pushed copy with its own id must not show up beside the fetched "yeni 2".
    QCOMPARE(contentsOf(&messages), stored.last(60));
    // Three arrivals moved the newest page past the held ones: one page more was kept a moment.
    QVERIFY(window.peakHeld() <= 60 + 2 * 20);
}

void WorkspaceHistoryTest::reconnectMergeKeepsEveryMessageInPlace()
{
    const QString roomId = m_team.roomIds.at(0);
    QCOMPARE(seed(roomId, 450).size(), 450);
    // The real gateway is needed here, because the merge starts when the workspace connects again
    // to a restarted server.
    openAlice(true);
    const MessageListModel *messages = m_workspace->messages();
    QTRY_COMPARE(messages->rowCount(), 200);
    // Loads everything, 200 and then 100, 100 and 50, so that the merge meets far more rows than
    // one newest page holds and must not lose the older ones.
    while (!history()->startReached()) {
        history()->loadOlder();
        QTRY_VERIFY(!history()->loadingOlder());
    }
    QCOMPARE(messages->rowCount(), 450);

    QVERIFY(m_server.restart());
    // The origin is read again after the restart, and both REST and gateway are pointed at it. The
    // relay's own address stays, so the workspace comes back by itself.
    m_relay->setUpstream(m_server.origin(), m_server.origin());
    // Written before the workspace is back; no push brings them.
    for (int i = 0; i < 2; ++i)
        QVERIFY(
            !postMessage(m_server.origin(), m_authors.at(i), roomId, u"ara %1"_s.arg(i)).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(messages->rowCount(), 452, 20'000);
    // Compared with the service's own list, which checks order, gaps and repeats at once; the row
    // count alone would miss a message in the wrong place.
    QCOMPARE(contentsOf(messages), storedHistory(m_server.origin(), m_alice, roomId));
}

void WorkspaceHistoryTest::openingARoomMarksItReadAtTheService()
{
    seed(m_team.roomIds.at(1), 3);
    // Makes sure the count starts at 3, so that the 0 at the end can only come from opening the
    // room.
    QCOMPARE(unreadAtService(m_server.origin(), m_alice, m_team.id, m_team.roomIds.at(1)), 3);
    openAlice();
    m_workspace->selectRoom(m_team.roomIds.at(1));
    QTRY_COMPARE(m_workspace->messages()->rowCount(), 3);
    QTRY_COMPARE(m_relay->requestCount(u"/channels/%1/read"_s.arg(m_team.roomIds.at(1))), 1);
    QCOMPARE(unreadAtService(m_server.origin(), m_alice, m_team.id, m_team.roomIds.at(1)), 0);
}

void WorkspaceHistoryTest::arrivalFloodMarksReadOncePerSecond()
{
    openAlice();
    const QString roomId = m_team.roomIds.at(0);
    const QString marks = u"/channels/%1/read"_s.arg(roomId);
    // Opening the room sends a mark of its own. Waiting for it here means that any later mark
    // belongs to the flood.
    QTRY_COMPARE(m_relay->requestCount(marks), 1);
    QElapsedTimer flood;
    flood.start();
    QStringList frames;
    for (int i = 0; i < 500; ++i)
        frames.append(messageFrame({u"flood-%1"_s.arg(i), roomId, m_authors.at(0).userId,
                                    m_authors.at(0).username, u"sel %1"_s.arg(i),
                                    u"2026-01-02T03:04:05Z"_s}));
    // The ids differ and the room was empty, so all 500 messages must become rows; thinning out
    // the marks must not thin out the arrivals.
    QVERIFY(deliverAndSettle(*m_gateway, *m_workspace, frames));
    QCOMPARE(m_workspace->messages()->rowCount(), 500);
    // The marks held back during the flood go as one, once its second is over.
    QTRY_VERIFY(m_relay->requestCount(marks) >= 2);
    const qint64 seconds = flood.elapsed() / 1000;
    // The allowance grows with the time taken, so a slow machine does not fail the test. After 1.4
    // s, for example, `seconds` is 1 and three marks are allowed, the one for opening included; a
    // mark per arrival would make about 500.
    QVERIFY2(m_relay->requestCount(marks) <= 2 + seconds,
             qPrintable(u"%1 marks in %2 s"_s.arg(m_relay->requestCount(marks)).arg(seconds)));

    // In the background, arrivals are not marked: the next mark, for another room, comes
    // first and this room's count has not moved.
    m_windowActive = false;
    const int beforeBackground = m_relay->requestCount(marks);
    QVERIFY(deliverAndSettle(
        *m_gateway, *m_workspace,
        {messageFrame({u"late"_s, roomId, m_authors.at(0).userId, m_authors.at(0).username,
                       u"geç"_s, u"2026-01-02T03:04:05Z"_s})}));
    // Active again before the room changes, so that the other room's mark is sent and can serve as
    // the sign that the earlier arrival caused none.
    m_windowActive = true;
    m_workspace->selectRoom(m_team.roomIds.at(1));
    QTRY_COMPARE(m_relay->requestCount(u"/channels/%1/read"_s.arg(m_team.roomIds.at(1))), 1);
    QCOMPARE(m_relay->requestCount(marks), beforeBackground);
}

void WorkspaceHistoryTest::unreadLineSitsAboveTheFirstUnreadMessage()
{
    const QString roomId = m_team.roomIds.at(1);
    QVERIFY(!postMessage(m_server.origin(), m_alice, roomId, u"benim"_s).isEmpty());
    QVERIFY(!postMessage(m_server.origin(), m_authors.at(0), roomId, u"okundu"_s).isEmpty());
    // Sets the read position over REST before the workspace exists: "benim" and "okundu" are read,
    // and the three messages posted below come after it.
    QCOMPARE(callRest(m_server.origin(), "POST", u"/channels/%1/read"_s.arg(roomId), m_alice.token)
                 .status,
             204);
    const QString firstUnread = postMessage(m_server.origin(), m_authors.at(1), roomId, u"yeni"_s);
    // Alice's own message stands between the two unread ones on purpose. Counting two rows back
    // from the end would put the line at "benim yine" instead of at "yeni".
    QVERIFY(!postMessage(m_server.origin(), m_alice, roomId, u"benim yine"_s).isEmpty());
    QVERIFY(!postMessage(m_server.origin(), m_authors.at(2), roomId, u"yeni 2"_s).isEmpty());
    openAlice();
    m_workspace->selectRoom(roomId);
    QTRY_COMPARE(m_workspace->messages()->rowCount(), 5);
    QCOMPARE(history()->firstUnreadId(), firstUnread);

    // Escape (or the pill) reads the room and the line goes.
    QSignalSpy read(history(), &RoomHistory::readRequested);
    history()->jumpToLatest();
    // The spy is made after the room was opened, so it sees only this call. The request is emitted
    // and the line removed before jumpToLatest() returns, with no waiting.
    QCOMPARE(read.size(), 1);
    QCOMPARE(history()->firstUnreadId(), QString());
}

QTEST_MAIN(WorkspaceHistoryTest)
#include "tst_workspace_history.moc"
