// What a hostile or broken client can make zarimok-server hold or do, over loopback: oversized
// and slow requests, clients that never read, floods of sign-ins, frames and messages, and
// input the database cannot keep. Every flood is bounded in count and time.
#include "GatewayProbe.h"
#include "LoginFlood.h"
#include "RawGateway.h"
#include "RestCall.h"
#include "ServerScenario.h"
#include "TestPostgres.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

// Held as qint64 so the size products and growth bounds below are computed in 64 bits. It doubles
// as the length of each body piece in the oversized upload.
constexpr qint64 mebibyte = 1024 * 1024;

// The server's resident memory, from /proc.
qint64 residentBytes(qint64 pid)
{
    // Files under /proc report a size of zero, so the text is read with readAll() and split
    // afterwards; a loop on atEnd() would stop before the first line.
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line looks like "VmRSS:   12345 kB". Dropping the six characters of the label and
        // trimming leaves "12345 kB"; the first word times 1024 gives 12641280 bytes.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    }
    // No such line was found. -1 cannot be mistaken for a real size, and the oversized-body test
    // checks its first reading for it.
    return -1;
}

// Blocks for up to five seconds and returns null when no connection comes about, so callers check
// the pointer before using it. The socket has no parent: the returned pointer alone owns it.
std::unique_ptr<QTcpSocket> connectTo(const QUrl &origin)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(origin.host(), quint16(origin.port()));
    if (!socket->waitForConnected(5'000))
        return {};
    return socket;
}

// The status of the first response in `bytes`, or 0 while there is none.
int statusOf(const QByteArray &bytes)
{
    // "HTTP/1.1 " is nine characters and the code takes the next three, so twelve bytes are
    // needed. "HTTP/1.1 413 ..." gives 413, while a response cut off at "HTTP/1.1 4" still gives 0
    // and the caller keeps reading.
    if (!bytes.startsWith("HTTP/1.1 ") || bytes.size() < 12)
        return 0;
    return bytes.mid(9, 3).toInt();
}

QByteArray jsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for its namesake. Cases that measure memory, use up an allowance or need
// special start options run a ServerProcess of their own, so one flood cannot distort the next.
// Only the connection-handling and surrogate cases share m_server.
class ServerLimitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void oversizedBodyIsRefusedBeforeItIsRead_data();
    void oversizedBodyIsRefusedBeforeItIsRead();
    void slowAndSilentConnectionsAreClosed();
    void connectionCloseAndHttp10AreHonoured_data();
    void connectionCloseAndHttp10AreHonoured();
    void gatewayReaderThatNeverReadsIsDropped();
    void signInFloodDoesNotHoldUpOtherRequests();
    void failedSignInsAreLimited_data();
    void failedSignInsAreLimited();
    void typingFloodIsLimited();
    void messageFloodIsLimitedAcrossRestAndGateway();
    void loneSurrogatesAreRefused_data();
    void loneSurrogatesAreRefused();
    void tokensNeverReachTheLog();
    void newDataFolderIsOwnerOnly();
    void openExistingDataFolderIsKeptWithAWarning();

private:
    // For the cases that need no server of their own.
    ServerProcess m_server;
    TestAccount m_author;
    // Must stay without messages: loneSurrogatesAreRefused() lists this room and expects nothing
    // in it, once per data row. A new case that posts here would break that check.
    QString m_room;
};

void ServerLimitsTest::initTestCase()
{
    // A failure in initTestCase() makes Qt Test skip all the test functions, so the cases that use
    // m_server can rely on it having started.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_author = registerUser(m_server.origin(), u"Yazar"_s);
    const Scenario scenario{m_server.origin()};
    m_room = scenario.createRoom(m_author, scenario.createChannel(m_author, u"Harfler"_s),
                                 u"genel"_s, u"TEXT"_s);
}

void ServerLimitsTest::oversizedBodyIsRefusedBeforeItIsRead_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("chunked");
    // 209715200 is 200 * 1048576, the same total the sending loop offers at most. Here the header
    // alone tells the server that the body is too large; in the chunked row it can only find out
    // by counting what arrives.
    QTest::newRow("declared length of 200 MiB")
        << QByteArray("POST /auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 209715200\r\n\r\n")
        << false;
    QTest::newRow("chunked body growing past the limit")
        << QByteArray("POST /auth/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n")
        << true;
}

void ServerLimitsTest::oversizedBodyIsRefusedBeforeItIsRead()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, chunked);
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Measured on a fresh server before the connection is made, so the difference at the end
    // covers this one request.
    const qint64 before = residentBytes(server.processId());
    QVERIFY(before > 0);

    std::unique_ptr<QTcpSocket> socket = connectTo(server.origin());
    QVERIFY(socket);
    socket->write(head);
    // Up to 200 MiB in 1 MiB pieces, for as long as the server takes them.
    const QByteArray piece(mebibyte, 'x');
    // A chunk starts with its length in hexadecimal: 1048576 becomes "100000\r\n". The data
    // follows and another line break ends the chunk. The terminating zero-length chunk is never
    // sent, so the body stays unfinished.
    const QByteArray chunkHead = QByteArray::number(mebibyte, 16) + "\r\n";
    QByteArray answer;
    // Stops at the first of three events: 200 pieces written, the connection gone, or a status
    // line received.
    for (int sent = 0; sent < 200 && socket->state() == QAbstractSocket::ConnectedState; ++sent) {
        socket->write(chunked ? chunkHead + piece + "\r\n" : piece);
        socket->waitForBytesWritten(2'000);
        // The first round waits up to five seconds, giving the server time to refuse before more
        // is pushed at it. Later rounds only glance for 10 ms, which keeps the upload moving when
        // the server accepts the data.
        if (socket->waitForReadyRead(sent == 0 ? 5'000 : 10))
            answer += socket->readAll();
        if (statusOf(answer) != 0)
            break;
    }
    // The condition changes `answer` on purpose: the macro evaluates it again and again while
    // running the event loop, and each pass appends what has arrived. A disconnect ends the wait
    // too, so the status check below reports the outcome.
    QTRY_VERIFY_WITH_TIMEOUT(!(answer += socket->readAll()).isEmpty() ||
                                 socket->state() != QAbstractSocket::ConnectedState,
                             10'000);
    QCOMPARE(statusOf(answer), 413);
    QVERIFY2(answer.contains("\"error\""), answer.constData());
    QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 10'000);
    // Up to 200 MiB was offered. A server that collected the body before refusing it would grow
    // far beyond the 10 MiB allowed here.
    const qint64 growth = residentBytes(server.processId()) - before;
    QVERIFY2(growth < 10 * mebibyte, qPrintable(u"grew by %1 bytes"_s.arg(growth)));
}

void ServerLimitsTest::slowAndSilentConnectionsAreClosed()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // One misbehaving connection and the outcome expected of it. The answer is gathered by a
    // readyRead handler, since it may arrive while the test is waiting for a different client.
    struct Client
    {
        const char *name;
        QByteArray sent;
        int status; // of the answer before the close; 0 for none
        std::unique_ptr<QTcpSocket> socket;
        QByteArray answer;
    };
    // All entries are added before any handler is connected. The handlers keep references to the
    // elements, and a later push_back could move the elements and leave those references dangling.
    std::vector<Client> clients;
    // Sends nothing at all, so there is no request to answer and the connection is expected to
    // close without a status.
    clients.push_back({"silent", {}, 0, {}, {}});
    // The head breaks off inside a header name, before the blank line that would end it. A request
    // has begun, so a 408 is expected before the close.
    clients.push_back({"half a head", "GET /users/me HTTP/1.1\r\nHost: x\r\nAuthor", 408, {}, {}});
    // The head is complete and announces 40 bytes, but only the four bytes {"em follow. This
    // covers the wait for a body separately from the wait for a head.
    clients.push_back({"half a body",
                       "POST /auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 40\r\n\r\n{\"em",
                       408,
                       {},
                       {}});
    // Every client is connected and has sent its part before the first wait starts, so the
    // deadlines run side by side and the test takes about as long as the slowest one, not the sum.
    for (Client &client : clients) {
        client.socket = connectTo(server.origin());
        QVERIFY(client.socket);
        client.socket->write(client.sent);
        // The socket is also the context object, so the handler is disconnected when the socket is
        // destroyed.
        QObject::connect(client.socket.get(), &QTcpSocket::readyRead, client.socket.get(),
                         [&client] { client.answer += client.socket->readAll(); });
    }
    for (Client &client : clients) {
        // Deadlines are 10 s for a request and 15 s without one; a little slack for load.
        QTRY_VERIFY2_WITH_TIMEOUT(client.socket->state() == QAbstractSocket::UnconnectedState,
                                  client.name, 25'000);
        QVERIFY2(statusOf(client.answer) == client.status,
                 qPrintable(QString::fromLatin1(client.name) + u": "_s +
                            QString::fromUtf8(client.answer)));
    }
}

void ServerLimitsTest::connectionCloseAndHttp10AreHonoured_data()
{
    // The path does not exist, so each answer is a plain 404 that needs no account. What differs
    // between rows is the protocol version and the Connection header: HTTP/1.1 keeps a connection
    // unless told to close, HTTP/1.0 closes it unless asked to keep it.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("closes");
    QTest::newRow("HTTP/1.1 with Connection: close")
        << QByteArray("GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n") << true;
    QTest::newRow("HTTP/1.0") << QByteArray("GET /nothing HTTP/1.0\r\n\r\n") << true;
    QTest::newRow("HTTP/1.0 asking for keep-alive")
        << QByteArray("GET /nothing HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") << false;
    QTest::newRow("HTTP/1.1 default")
        << QByteArray("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n") << false;
}

void ServerLimitsTest::connectionCloseAndHttp10AreHonoured()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, closes);
    std::unique_ptr<QTcpSocket> socket = connectTo(m_server.origin());
    QVERIFY(socket);
    // The same request twice in one write: a kept connection answers both, in order.
    socket->write(request + request);
    QByteArray answer;
    QTRY_VERIFY_WITH_TIMEOUT(statusOf(answer += socket->readAll()) == 404, 5'000);
    if (closes) {
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 5'000);
        answer += socket->readAll();
        // The second request was already on the wire when the first was answered. Exactly one 404
        // shows that nothing is handled after the answer that announces the close.
        QCOMPARE(answer.count("HTTP/1.1 404"), 1);
        QVERIFY(answer.contains("Connection: close"));
    } else {
        // Both answers may come in one read or in several, so they are counted over everything
        // received so far.
        QTRY_COMPARE_WITH_TIMEOUT((answer += socket->readAll()).count("HTTP/1.1 404"), 2, 5'000);
        QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    }
}

void ServerLimitsTest::gatewayReaderThatNeverReadsIsDropped()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const Scenario scenario{server.origin()};
    const TestAccount owner = registerUser(server.origin(), u"Sahip"_s);
    const QString channel = scenario.createChannel(owner, u"Kalabalık"_s);
    const QString code = scenario.inviteCode(owner, channel);
    const TestAccount sleeper = registerUser(server.origin(), u"Uykucu"_s);
    scenario.join(sleeper, code);
    // Direct messages to the sleeper from enough senders that its traffic is far past the cap
    // and the kernel's buffers, each sender within its own rate.
    constexpr int senderCount = 20;
    // Going by typingFloodIsLimited(), a connection may send a burst of 100 frames with IDENTIFY
    // included. 95 messages plus IDENTIFY make 96, so no sender is refused. Together the senders
    // produce 20 * 95 = 1900 messages.
    constexpr int messagesEach = 95;
    std::vector<std::unique_ptr<GatewayProbe>> senders;
    QStringList conversations;
    for (int i = 0; i < senderCount; ++i) {
        const TestAccount sender = registerUser(server.origin(), u"Yazan %1"_s.arg(i));
        scenario.join(sender, code);
        // Appended in step with `senders`, so index i names both a sender and its conversation
        // with the sleeper in the flood loop.
        conversations.append(scenario.openDm(sender, sleeper));
        senders.push_back(std::make_unique<GatewayProbe>(server.gatewayUrl()));
        QVERIFY(senders.back()->open());
        QVERIFY(senders.back()->identify(sender.token));
    }

    // A gateway client that does the handshake, identifies and then never reads again.
    QTcpSocket reader;
    reader.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    reader.connectToHost(server.origin().host(), quint16(server.origin().port()));
    QVERIFY(reader.waitForConnected(5'000));
    reader.write(gatewayHandshake());
    QByteArray seen;
    QTRY_VERIFY_WITH_TIMEOUT((seen += reader.readAll()).contains("\r\n\r\n"), 10'000);
    // Status 101 confirms the switch to WebSocket. From here on the bytes are frames; those from a
    // server are not masked, so the test can look for READY in the raw data.
    QVERIFY2(seen.startsWith("HTTP/1.1 101"), seen.constData());
    reader.write(
        clientTextFrame(jsonText({{u"op"_s, u"IDENTIFY"_s}, {u"token"_s, sleeper.token}})));
    QTRY_VERIFY_WITH_TIMEOUT((seen += reader.readAll()).contains("READY"), 10'000);
    // From here on the client takes nothing more: its buffers fill and the server's backlog grows.
    reader.setReadBufferSize(1);
    // Taken after all accounts and connections exist, so the growth measured later comes from the
    // flood and not from the set-up.
    const qint64 before = residentBytes(server.processId());

    // The letter takes two bytes in UTF-8, so the content of the 1900 messages comes to 15.2
    // million bytes, not half of that.
    const QString content(4000, u'ş'); // 8 KB of UTF-8 per message
    // The senders take turns, one message each per round, so the load on the sleeper comes from
    // all of them at once and no connection sends its whole share in one go.
    for (int m = 0; m < messagesEach; ++m) {
        for (int i = 0; i < senderCount; ++i) {
            senders.at(size_t(i))->send({{u"op"_s, u"DM_CREATE"_s},
                                         {u"conversationId"_s, conversations.at(i)},
                                         {u"content"_s, content}});
        }
        // The senders read what comes back, as live clients do.
        QCoreApplication::processEvents();
    }
    // The server closes it once its backlog passes the cap (and cuts it when the close frame
    // is not taken either); the room hears that the sleeper left.
    const auto sleeperLeft = [&](const QJsonObject &frame) {
        // Matches on the user, so another member leaving would not be taken for the sleeper being
        // dropped.
        return frame[u"userId"_s].toString() == sleeper.userId;
    };
    QVERIFY(senders.front()->waitFor(u"PRESENCE_LEAVE"_s, sleeperLeft, 60'000));
    const qint64 growth = residentBytes(server.processId()) - before;
    QVERIFY2(growth < 16 * mebibyte, qPrintable(u"grew by %1 bytes"_s.arg(growth)));
    // Every sender is still there: only the client that stopped reading was dropped.
    for (const auto &sender : senders)
        QVERIFY(sender->isConnected());
}

void ServerLimitsTest::signInFloodDoesNotHoldUpOtherRequests()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const TestAccount account = registerUser(server.origin(), u"Akın"_s);
    QVERIFY(account.isValid());
    // 16 clients with three correct sign-ins each: every one of them is hashed.
    const LoginFloodPlan plan{16, 3};
    const LoginFloodResult result = runLoginFlood(server.origin(), account, plan);
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    // With hashing on the event loop each question waits for the sign-ins read before it, and
    // a handful are answered while the first half of the flood is hashed; off the loop,
    // dozens.
    const int half = plan.clients * plan.loginsEach / 2;
    const auto answeredEarly =
        std::count_if(result.loginsAnsweredAtProbe.cbegin(), result.loginsAnsweredAtProbe.cend(),
                      [half](int logins) { return logins < half; });
    QVERIFY2(answeredEarly >= 20,
             qPrintable(u"%1 answered during the first half"_s.arg(answeredEarly)));
}

void ServerLimitsTest::failedSignInsAreLimited_data()
{
    // `burst` is how many failures are let through at once and `perSecond` how fast that allowance
    // refills: one more every 30 seconds for a single e-mail, one every 3 seconds for a single
    // address.
    QTest::addColumn<bool>("sameEmail");
    QTest::addColumn<int>("burst");
    QTest::addColumn<double>("perSecond");
    QTest::newRow("guessing one e-mail's password") << true << 10 << 1.0 / 30;
    QTest::newRow("trying many e-mails from one address") << false << 20 << 1.0 / 3;
}

void ServerLimitsTest::failedSignInsAreLimited()
{
    QFETCH(bool, sameEmail);
    QFETCH(int, burst);
    QFETCH(double, perSecond);
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const TestAccount account = registerUser(server.origin(), u"Hedef"_s);
    QVERIFY(account.isValid());
    const auto attempt = [&](int i, const QString &password) {
        const QString email = sameEmail || i < 0 ? account.email : u"kimse%1@example.com"_s.arg(i);
        return callRest(server.origin(), "POST", u"/auth/login"_s, {},
                        QJsonObject{{u"email"_s, email}, {u"password"_s, password}});
    };
    QElapsedTimer clock;
    clock.start();
    int failed = 0;
    RestResult refused;
    // Wrong passwords are tried until something other than a 401 comes back. The cap of three
    // times the burst, 30 or 60 failures, ends the loop if no limit takes effect.
    while (refused.status == 0 && failed < 3 * burst) {
        const RestResult result = attempt(failed, u"yanlış-parola"_s);
        if (result.status == 401)
            ++failed;
        else
            refused = result;
    }
    // The clock was started before the first attempt, so this span is at least as long as the time
    // the server had to refill the allowance.
    const double seconds = double(clock.elapsed()) / 1000;
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.error(), u"Çok fazla giriş denemesi, lütfen biraz sonra tekrar dene"_s);
    // With a burst of 10 and six seconds gone, the upper bound is 10 + 6/30 + 1 = 11.2, so 10 or
    // 11 failures pass. The extra one leaves room for rounding.
    QVERIFY2(failed >= burst && failed <= burst + perSecond * seconds + 1,
             qPrintable(u"%1 failures in %2 s before the refusal"_s.arg(failed).arg(seconds)));
    // Until the limit eases, even the right password waits.
    QCOMPARE(attempt(-1, account.password).status, 429);
    // Other requests are not touched.
    QCOMPARE(callRest(server.origin(), "GET", u"/users/me"_s, account.token).status, 200);
}

void ServerLimitsTest::typingFloodIsLimited()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const Scenario scenario{server.origin()};
    const TestAccount flooder = registerUser(server.origin(), u"Seli"_s);
    const TestAccount watcher = registerUser(server.origin(), u"Bakan"_s);
    const QString channel = scenario.createChannel(flooder, u"Taşkın"_s);
    const QString room = scenario.createRoom(flooder, channel, u"genel"_s, u"TEXT"_s);
    scenario.join(watcher, scenario.inviteCode(flooder, channel));
    GatewayProbe flooding(server.gatewayUrl());
    GatewayProbe watching(server.gatewayUrl());
    // The watcher is connected and identified before the flood starts, because the frames that get
    // through are counted by what reaches it.
    QVERIFY(flooding.open() && watching.open());
    QVERIFY(flooding.identify(flooder.token));
    QVERIFY(watching.identify(watcher.token));

    // Four times the burst, so most frames have to be refused even while the allowance refills.
    constexpr int frames = 400;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i)
        flooding.send({{u"op"_s, u"TYPING_START"_s}, {u"channelId"_s, room}});
    // Every refused frame is answered; the last answer means all were handled.
    QTRY_VERIFY_WITH_TIMEOUT(!flooding.pending(u"ERROR"_s).isEmpty(), 10'000);
    const auto refusedCount = [&] { return flooding.pending(u"ERROR"_s).size(); };
    const auto passedCount = [&] { return watching.pending(u"TYPING_START"_s).size(); };
    // Handled means: refused plus passed on; the watcher's copies may still be on the way.
    QTRY_VERIFY_WITH_TIMEOUT(refusedCount() + passedCount() == frames, 10'000);
    // Read only after all 400 frames are accounted for, so the span covers the whole time in which
    // the allowance could refill.
    const double seconds = double(clock.elapsed()) / 1000;
    QCOMPARE(flooding.pending(u"ERROR"_s).constFirst()[u"error"_s].toString(),
             u"Çok hızlı gönderiyorsun, lütfen biraz yavaşla"_s);
    // After half a second the bound is 100 + 20 * 0.5 + 1 = 111 frames.
    QVERIFY2(passedCount() <= 100 + 20 * seconds + 1,
             qPrintable(u"%1 passed in %2 s"_s.arg(passedCount()).arg(seconds)));
    // IDENTIFY took one frame of the burst of 100.
    QVERIFY(passedCount() >= 99);
    // The connection is still served.
    QVERIFY(flooding.isConnected());
}

void ServerLimitsTest::messageFloodIsLimitedAcrossRestAndGateway()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const Scenario scenario{server.origin()};
    const TestAccount flooder = registerUser(server.origin(), u"Geveze"_s);
    const QString channel = scenario.createChannel(flooder, u"Sohbet"_s);
    const QString room = scenario.createRoom(flooder, channel, u"genel"_s, u"TEXT"_s);

    QElapsedTimer clock;
    clock.start();
    int stored = 0;
    RestResult refused;
    // Each call returns with its answer before the next is made, so the allowance refills during
    // the loop; the bound below adds 5 messages for each second. The 400 attempts end the loop if
    // no refusal comes.
    for (int i = 0; i < 400 && refused.status == 0; ++i) {
        const RestResult sent =
            callRest(server.origin(), "POST", u"/channels/%1/messages"_s.arg(room), flooder.token,
                     QJsonObject{{u"content"_s, u"mesaj %1"_s.arg(i)}});
        if (sent.status == 201)
            ++stored;
        else
            refused = sent;
    }
    const double seconds = double(clock.elapsed()) / 1000;
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.error(), u"Çok hızlı gönderiyorsun, lütfen biraz yavaşla"_s);
    QVERIFY2(stored >= 150 && stored <= 150 + 5 * seconds + 1,
             qPrintable(u"%1 stored in %2 s"_s.arg(stored).arg(seconds)));

    // The gateway draws on the same allowance.
    GatewayProbe gateway(server.gatewayUrl());
    QVERIFY(gateway.open());
    QVERIFY(gateway.identify(flooder.token));
    // 20 frames and IDENTIFY stay well inside the burst of 100 frames per connection, so a refusal
    // here comes from the message allowance that the REST calls have just used up.
    for (int i = 0; i < 20; ++i) {
        gateway.send(
            {{u"op"_s, u"MESSAGE_CREATE"_s}, {u"channelId"_s, room}, {u"content"_s, u"taşkın"_s}});
    }
    // Each frame is answered: its message comes back, or an ERROR does.
    const auto created = [&] { return gateway.pending(u"MESSAGE_CREATE"_s).size(); };
    const auto refusals = [&] { return gateway.pending(u"ERROR"_s); };
    QTRY_COMPARE_WITH_TIMEOUT(created() + refusals().size(), 20, 10'000);
    // A few messages may pass, since the allowance kept refilling while the gateway connected.
    // What must not happen is that all 20 do, as they would with a separate allowance for the
    // gateway.
    QVERIFY2(created() < 20, "the gateway stored every message");
    QCOMPARE(refusals().constFirst()[u"error"_s].toString(),
             u"Çok hızlı gönderiyorsun, lütfen biraz yavaşla"_s);
}

void ServerLimitsTest::loneSurrogatesAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("message content")
        << u"/channels/{room}/messages"_s << QByteArray(R"({"content":"x\ud800y"})");
    QTest::newRow("community name") << u"/channels"_s << QByteArray(R"({"name":"ab\udc00c"})");
    // The name itself is valid; the bad character is in an extra key. The row passes only if keys
    // are checked as well as values.
    QTest::newRow("surrogate in a key")
        << u"/channels"_s << QByteArray(R"({"name":"Bahçe","\ud800":1})");
}

void ServerLimitsTest::loneSurrogatesAreRefused()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    const ServerProcess &server = m_server;
    const TestAccount &author = m_author;
    const QString &room = m_room;
    path.replace(u"{room}"_s, room);
    const RestResult result = callRestRaw(server.origin(), "POST", path, author.token, body);
    QCOMPARE(result.status, 400);
    QVERIFY(!result.error().isEmpty());

    GatewayProbe gateway(server.gatewayUrl());
    QVERIFY(gateway.open());
    QVERIFY(gateway.identify(author.token));
    // Sent as ready-made text so that the escape reaches the server exactly as written. The
    // doubled backslash in the C++ literal becomes a single one in the frame.
    gateway.sendText(
        u"{\"op\":\"MESSAGE_CREATE\",\"channelId\":\"%1\",\"content\":\"x\\ud800y\"}"_s.arg(room));
    const std::optional<QJsonObject> error = gateway.waitFor(u"ERROR"_s);
    QVERIFY(error);
    // Nothing was stored in either way.
    const RestResult listed =
        callRest(server.origin(), "GET", u"/channels/%1/messages"_s.arg(room), author.token);
    QCOMPARE(listed.json.toArray().size(), 0);
}

void ServerLimitsTest::tokensNeverReachTheLog()
{
    QTemporaryDir logDir;
    QVERIFY(logDir.isValid());
    const QString logPath = logDir.filePath(u"server.log"_s);
    ServerProcess server;
    server.setLogFile(logPath);
    // The server process inherits this variable when it starts. It is removed straight afterwards,
    // before the check that may leave the function, so that servers started by later cases do not
    // log at debug level.
    qputenv("QT_LOGGING_RULES", "*.debug=true");
    const bool started = server.start();
    qunsetenv("QT_LOGGING_RULES");
    QVERIFY2(started, qPrintable(server.errorString()));

    const TestAccount account = registerUser(server.origin(), u"Sır"_s);
    QVERIFY(account.isValid());
    const RestResult login =
        callRest(server.origin(), "POST", u"/auth/login"_s, {},
                 QJsonObject{{u"email"_s, account.email}, {u"password"_s, account.password}});
    QCOMPARE(login.status, 200);
    // A second token for the same account. It is the one used for logging out, so tokens sent to
    // log in, to make requests, to identify and to log out are all covered by the search.
    const QString second = login.json[u"token"_s].toString();
    QCOMPARE(callRest(server.origin(), "GET", u"/users/me"_s, account.token).status, 200);
    GatewayProbe gateway(server.gatewayUrl());
    QVERIFY(gateway.open());
    QVERIFY(gateway.identify(account.token));
    QCOMPARE(callRest(server.origin(), "POST", u"/auth/logout"_s, second).status, 204);
    // Stopped before the log is opened, so the text searched includes everything up to the
    // server's exit.
    server.stop();

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Debug output was on: the request lines are there.
    QVERIFY2(text.contains("/users/me"), text.left(2000).constData());
    for (const QString &secret : {account.token, second, account.password})
        QVERIFY2(!text.contains(secret.toUtf8()), qPrintable(secret));
}

void ServerLimitsTest::newDataFolderIsOwnerOnly()
{
    if (TestPostgres::selected())
        QSKIP("on PostgreSQL the data folder holds no data");
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString dataDir = parent.filePath(u"veri"_s);
    ServerProcess server({u"--data"_s, dataDir});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // Registering writes to the database, so the write-ahead file exists for the check below. The
    // server is left running because SQLite normally removes that file when the last connection
    // closes.
    QVERIFY(registerUser(server.origin(), u"Gizli"_s).isValid());

    // Passes when all the wanted owner bits are set and no group or other bit is: for the folder
    // 0700 passes and 0750 fails. Masks are used instead of equality because Qt also reports the
    // current user's rights as separate flags.
    const auto ownerOnly = [](const QString &path, QFileDevice::Permissions owner) {
        const QFileDevice::Permissions all = QFileInfo(path).permissions();
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        return (all & owner) == owner && !(all & others);
    };
    const auto rw = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QVERIFY(ownerOnly(dataDir, rw | QFileDevice::ExeOwner));
    for (const QString &file : {u"zarimok.sqlite"_s, u"zarimok.sqlite-wal"_s})
        QVERIFY2(ownerOnly(dataDir + u'/' + file, rw), qPrintable(file));
}

void ServerLimitsTest::openExistingDataFolderIsKeptWithAWarning()
{
    if (TestPostgres::selected())
        QSKIP("on PostgreSQL the data folder holds no data");
    QTemporaryDir dataDir;
    QVERIFY(dataDir.isValid());
    // Mode 0755. QTemporaryDir creates its folder for the owner only, so the rights have to be
    // widened before the server starts. The later comparison is masked with the same value, since
    // Qt adds flags for the current user.
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(dataDir.path(), open));
    const QString logPath = dataDir.filePath(u"server.log"_s);
    ServerProcess server({u"--data"_s, dataDir.path()});
    server.setLogFile(logPath);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    server.stop();
    // The owner chose it; the server says what it exposes and changes nothing.
    QCOMPARE(QFileInfo(dataDir.path()).permissions() & open, open);
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("readable by other users"));
}

// Runs the tests under a QCoreApplication: the sockets get their event loop and no display is
// needed. The moc file is included below because the class with Q_OBJECT is declared in this
// source file, not in a header.
QTEST_GUILESS_MAIN(ServerLimitsTest)
#include "tst_server_limits.moc"
