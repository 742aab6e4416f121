// The workspace screen against a service scripted in the test process.
//
// With 100,000 members, rooms or communities the process stays small and the window answers
// within 100 ms throughout: an event posted to it is handled within that time, from the moment
// the window is made until the last row is drawn.
#include "MemberListModel.h"
#include "ScriptedGatewayServer.h"
#include "ServiceRelay.h"
#include "WorkspaceScreen.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// The total including the user's own first record, so the generated ids run from 1 to 99,999.
constexpr int bigCount = 100'000;
// Covers the whole test process, which also holds the scripted service and its JSON replies.
constexpr qint64 memoryLimitMb = 300;
// The limit is exclusive: a wait of 99 ms passes and one of 100 ms fails.
constexpr qint64 answerLimitMs = 100;

// REST in the test process: each path has its JSON reply, anything else is a 404.
class ScriptedService : public QAbstractHttpServer
{
public:
    // Looked up by the exact path. The tests fill it before the screen is made, so the first
    // request already finds its reply.
    QHash<QString, QByteArray> replies;

    // Without a port the system picks a free one, and 0 as the result means failure. The call is
    // qualified because this function hides the one in the base class.
    bool listen() { return QAbstractHttpServer::listen(QHostAddress::LocalHost) != 0; }
    // Valid only after listen() has succeeded; with no open port the address would end in port 0.
    QUrl origin() { return QUrl(u"http://127.0.0.1:%1"_s.arg(serverPorts().value(0))); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        // Only the path counts, so a query string does not keep a request from its reply.
        const QString path = request.url().path();
        if (replies.contains(path))
            responder.write(replies.value(path), "application/json");
        else
            responder.write(R"({"error":"Bulunamadı"})", "application/json",
                            QHttpServerResponder::StatusCode::NotFound);
        // True says the request has been dealt with, and that includes the 404. False would pass
        // it on to missingHandler().
        return true;
    }
    // The base class demands this function, but it has nothing to do, since handleRequest() always
    // returns true.
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}
};

// A JSON document holds an array or an object at its top. Any other value ends up as an empty
// object, "{}".
QByteArray json(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// Reads the resident size from Linux's process status, which is given in kB: "VmRSS: 204800 kB"
// gives 204800 / 1024 = 200. The result is -1 when the file or the line is missing.
qint64 residentMb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read whole instead of trusting atEnd().
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

// The longest an event posted to `target` waited for the event loop, probed every 10 ms. The
// probe is a round trip: posted from a timer, timed when the window's thread runs it.
class AnswerWatch
{
public:
    explicit AnswerWatch(QObject *target)
        : m_target(target)
    {
        m_tick.setInterval(10);
        // Qt's default coarse timer may shift its ticks to save wakeups, which matters at an
        // interval this short.
        m_tick.setTimerType(Qt::PreciseTimer);
        // The connection ends with m_tick, which is a member, so the captured pointer is never
        // used after the watch is gone.
        QObject::connect(&m_tick, &QTimer::timeout, [this] { probe(); });
        m_tick.start();
    }

    // A probe that has not been answered yet counts with its time so far, so a stall still going
    // on is included.
    qint64 longest() const { return std::max(m_longest, m_waiting ? m_posted.elapsed() : 0); }

private:
    void probe()
    {
        // One probe at a time: a second would restart m_posted and wipe out the time the first has
        // already waited.
        if (m_waiting)
            return;
        m_waiting = true;
        m_posted.start();
        // The queued connection matters, because the timer and the window may share a thread. A
        // direct call would run at once and measure nothing.
        QMetaObject::invokeMethod(
            m_target,
            [this] {
                m_longest = std::max(m_longest, m_posted.elapsed());
                m_waiting = false;
            },
            Qt::QueuedConnection);
    }

    QObject *m_target;
    QTimer m_tick;
    QElapsedTimer m_posted;
    bool m_waiting = false;
    qint64 m_longest = 0;
};

// Among 100,000 members one comes online and leaves again: he moves between the lists at his
// place in the service's order, and the window keeps answering while he does.
void membersMoveOneByOne(WorkspaceScreen &screen, ScriptedGatewayServer &gateway,
                         const TestAccount &me)
{
    // Frames can be sent only once the screen has connected to the gateway.
    QTRY_VERIFY(gateway.latest());
    const auto send = [&gateway](const QJsonObject &frame) {
        gateway.sendText(QString::fromUtf8(json(frame)));
    };
    // Only the user himself is online at first, so he is row 0 there and the other 99,999 members
    // are offline.
    send({{u"op"_s, u"READY"_s},
          {u"voiceStates"_s, QJsonArray()},
          {u"onlineUserIds"_s, QJsonArray{me.userId}}});
    MemberListModel *online = screen.workspace().onlineMembers();
    MemberListModel *offline = screen.workspace().offlineMembers();
    QTRY_COMPARE(online->indexOf(me.userId), 0);

    // Members u1… follow the user in the service's order, so u50000 is the 50,000th after him.
    send({{u"op"_s, u"PRESENCE_JOIN"_s}, {u"userId"_s, u"u50000"_s}});
    // The newcomer is placed after the user, as in the service's order. With u50000 gone from the
    // offline list, u1 to u49999 fill rows 0 to 49,998 and u50001 moves up to 49,999. The list
    // then has 100,000 - 2 = 99,998 rows.
    QTRY_COMPARE(online->indexOf(u"u50000"_s), 1);
    QCOMPARE(offline->indexOf(u"u50000"_s), -1);
    QCOMPARE(offline->indexOf(u"u50001"_s), 49'999);
    QCOMPARE(offline->rowCount(), bigCount - 2);

    send({{u"op"_s, u"PRESENCE_LEAVE"_s}, {u"userId"_s, u"u50000"_s}});
    // He returns to his old place and is not added at the end: 49,999 members stand before him,
    // and u50001 moves back to 50,000.
    QTRY_COMPARE(offline->indexOf(u"u50000"_s), 49'999);
    QCOMPARE(offline->indexOf(u"u50001"_s), 50'000);
    QCOMPARE(online->rowCount(), 1);
}

} // namespace

class WorkspaceScriptedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hundredThousandRowsStayLight_data();
    void hundredThousandRowsStayLight();
    void repeatedIdsShowOnce();
};

void WorkspaceScriptedTest::hundredThousandRowsStayLight_data()
{
    // The first column says which of the three lists grows, the second is the object name of the
    // view that shows it.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("list");
    QTest::newRow("members") << u"members"_s << u"memberListScroller"_s;
    QTest::newRow("rooms") << u"rooms"_s << u"roomList"_s;
    QTest::newRow("communities") << u"communities"_s << u"railList"_s;
}

void WorkspaceScriptedTest::hundredThousandRowsStayLight()
{
    QFETCH(QString, what);
    QFETCH(QString, list);
    const TestAccount me{u"secret-token"_s, u"me"_s, u"Ben"_s, u"ben@example.com"_s, u"x"_s};

    // Each list starts with one record of its own. The two that do not grow stay at that single
    // record, so a row measures one long list at a time.
    QJsonArray communities{
        QJsonObject{{u"id"_s, u"c0"_s}, {u"name"_s, u"Ev"_s}, {u"ownerId"_s, me.userId}}};
    QJsonArray rooms{
        QJsonObject{{u"id"_s, u"r0"_s}, {u"name"_s, u"genel"_s}, {u"kind"_s, u"TEXT"_s}}};
    QJsonArray members{
        QJsonObject{{u"id"_s, me.userId}, {u"username"_s, me.username}, {u"role"_s, u"owner"_s}}};
    // Starts at 1 because the first record is already there, which brings the growing list to
    // exactly 100,000.
    for (int i = 1; i < bigCount; ++i) {
        if (what == u"communities")
            communities.append(QJsonObject{{u"id"_s, u"c%1"_s.arg(i)},
                                           {u"name"_s, u"Topluluk %1"_s.arg(i)},
                                           {u"ownerId"_s, u"u1"_s}});
        else if (what == u"rooms")
            rooms.append(QJsonObject{{u"id"_s, u"r%1"_s.arg(i)},
                                     {u"name"_s, u"oda-%1"_s.arg(i)},
                                     {u"kind"_s, u"TEXT"_s}});
        else
            members.append(QJsonObject{{u"id"_s, u"u%1"_s.arg(i)},
                                       {u"username"_s, u"Üye %1"_s.arg(i)},
                                       {u"role"_s, u"member"_s}});
    }
    ScriptedService service;
    QVERIFY(service.listen());
    service.replies.insert(u"/users/me"_s, json(QJsonObject{{u"id"_s, me.userId},
                                                            {u"username"_s, me.username},
                                                            {u"email"_s, me.email}}));
    service.replies.insert(u"/channels"_s, json(communities));
    // Only c0 has a detail to load; asking for any other community would get the 404.
    service.replies.insert(u"/channels/c0"_s, json(QJsonObject{{u"id"_s, u"c0"_s},
                                                               {u"name"_s, u"Ev"_s},
                                                               {u"ownerId"_s, me.userId},
                                                               {u"rooms"_s, rooms},
                                                               {u"members"_s, members}}));
    service.replies.insert(u"/channels/r0/messages"_s, "[]");
    service.replies.insert(u"/dms"_s, "[]");
    ScriptedGatewayServer gateway;
    QVERIFY(gateway.listen());
    // The screen is given one origin, and the relay stands in front of both the REST service and
    // the gateway. All three are declared before the screen and so outlive it.
    ServiceRelay relay(service.origin(), gateway.origin());
    QVERIFY(relay.listen());
    // Taken after the replies are built, so the gap between the two logged figures comes from the
    // screen and its traffic, not from making the JSON. Only the end figure is held to a limit.
    const qint64 startMb = residentMb();

    WorkspaceScreen screen(relay.origin(), me);
    // Started before the screen loads, so parsing the replies and filling the models count towards
    // the longest wait.
    AnswerWatch watch(screen.window());
    // The full minute is for the whole load. It does not loosen the limit on a single event, which
    // the watch checks separately.
    QVERIFY(screen.showLoaded(60'000));
    QAbstractItemModel *model = screen.workspace().offlineMembers();
    if (what == u"communities")
        model = screen.workspace().railEntries();
    else if (what == u"rooms")
        model = screen.workspace().textRooms();
    // One row fewer is enough, because the user himself may be listed among the online members:
    // 99,999 offline rows are then complete.
    QTRY_VERIFY_WITH_TIMEOUT(model->rowCount() >= bigCount - 1, 60'000);

    // Down to the last row, as a reader would scroll.
    QQuickItem *view = screen.item(list);
    QVERIFY(view);
    // Called by name, because from C++ the view is known only as a QQuickItem.
    QMetaObject::invokeMethod(view, "positionViewAtEnd");
    // Every row is at least 20 px high.
    QTRY_VERIFY(view->property("contentY").toReal() > 20.0 * bigCount);
    // The spy stands before the update is asked for, so the frame cannot slip past it. Waiting for
    // the frame makes drawing the last rows part of what is measured.
    QSignalSpy drawn(screen.window(), &QQuickWindow::frameSwapped);
    screen.window()->update();
    QVERIFY(drawn.wait());

    if (what == u"members")
        membersMoveOneByOne(screen, gateway, me);

    // Read after the scrolling and the member moves, so the memory they take is included.
    const qint64 endMb = residentMb();
    qInfo("%s: %lld MB at the start, %lld MB with %d rows; the event loop waited at most %lld ms",
          qPrintable(what), startMb, endMb, bigCount, watch.longest());
    QVERIFY2(endMb < memoryLimitMb, qPrintable(QString::number(endMb)));
    QVERIFY2(watch.longest() < answerLimitMs, qPrintable(QString::number(watch.longest())));
}

// Ids the service sends twice: the first record of each is shown, once; one room is selected
// and one member is marked as the user.
void WorkspaceScriptedTest::repeatedIdsShowOnce()
{
    const TestAccount me{u"secret-token"_s, u"me"_s, u"Ben"_s, u"ben@example.com"_s, u"x"_s};
    // Builds the records of rooms and communities alike. The third field is "kind" for a room
    // unless the caller names another, such as "ownerId" for a community.
    const auto record = [](const QString &id, const QString &name, const QString &third,
                           const char *thirdName = "kind") {
        return QJsonObject{{u"id"_s, id}, {u"name"_s, name}, {QLatin1StringView(thirdName), third}};
    };
    const auto member = [](const QString &id, const QString &name, const QString &role) {
        return QJsonObject{{u"id"_s, id}, {u"username"_s, name}, {u"role"_s, role}};
    };
    ScriptedService service;
    QVERIFY(service.listen());
    // The two c0 records differ in name, so it can be told which one was kept; c1 shows that the
    // next id still gets through.
    service.replies.insert(u"/channels"_s,
                           json(QJsonArray{record(u"c0"_s, u"Ev"_s, me.userId, "ownerId"),
                                           record(u"c0"_s, u"Kopya"_s, me.userId, "ownerId"),
                                           record(u"c1"_s, u"İş"_s, u"u1"_s, "ownerId")}));
    // The second r0 differs in name and kind, and the second r1 is an exact copy. The user is
    // listed twice with different roles, so a list that kept both would mark two rows as his.
    service.replies.insert(
        u"/channels/c0"_s,
        json(QJsonObject{{u"id"_s, u"c0"_s},
                         {u"name"_s, u"Ev"_s},
                         {u"ownerId"_s, me.userId},
                         {u"rooms"_s, QJsonArray{record(u"r0"_s, u"genel"_s, u"TEXT"_s),
                                                 record(u"r0"_s, u"kopya"_s, u"VOICE"_s),
                                                 record(u"r1"_s, u"sohbet"_s, u"TEXT"_s),
                                                 record(u"r1"_s, u"sohbet"_s, u"TEXT"_s)}},
                         {u"members"_s, QJsonArray{member(me.userId, me.username, u"owner"_s),
                                                   member(me.userId, me.username, u"member"_s),
                                                   member(u"u1"_s, u"Ayşe"_s, u"member"_s)}}}));
    service.replies.insert(u"/channels/r0/messages"_s, "[]");
    service.replies.insert(u"/dms"_s, "[]");
    ScriptedGatewayServer gateway;
    QVERIFY(gateway.listen());
    ServiceRelay relay(service.origin(), gateway.origin());
    QVERIFY(relay.listen());

    WorkspaceScreen screen(relay.origin(), me);
    QVERIFY(screen.showLoaded());
    // Four room records with two ids give two rows. A "kopya" row would mean that the later record
    // had won or that both were shown.
    QTRY_COMPARE(screen.items(u"roomRow"_s).size(), 2);
    QCOMPARE(screen.items(u"railEntryButton"_s).size(), 2);
    QVERIFY(!screen.roomRow(u"kopya"_s));
    // Counted over all rows, because a repeated id could make two of them active at once.
    int selected = 0;
    for (QQuickItem *row : screen.items(u"roomRow"_s))
        selected += row->property("active").toBool() ? 1 : 0;
    QCOMPARE(selected, 1);
    QTRY_COMPARE(screen.items(u"memberRow"_s).size(), 2);
    // The mark is read from the row's parent, as the rows themselves do not carry it. Two marked
    // rows would mean that the user's second record was drawn as well.
    int marked = 0;
    for (QQuickItem *row : screen.items(u"memberRow"_s))
        marked += row->parentItem()->property("self").toBool() ? 1 : 0;
    QCOMPARE(marked, 1);
}

QTEST_MAIN(WorkspaceScriptedTest)
#include "tst_workspace_scripted.moc"
