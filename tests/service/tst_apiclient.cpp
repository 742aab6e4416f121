/*
 * Runs real client calls against a recording HTTP server and checks both ends: the request that
 * went out and the outcome that reached the callback. Most tests set the server's reply, build a
 * client on its origin, start an operation that reports into an Outcome, run the event loop until
 * the callback has been counted, and then compare. Calls with different result types can share one
 * table because each is wrapped in an Operation that hides the type. A fresh server per row keeps
 * replies and recorded requests from leaking between rows. The lifetime tests near the end destroy
 * the context or the client mid-request and expect silence.
 */
#include "ApiClient.h"
#include "RecordingHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>
#include <memory>

using namespace zarimok;
using namespace Qt::StringLiterals;

namespace {

// Pure ASCII, so token.toLatin1() in the header check loses nothing. Tests for tokens that must be
// refused bring their own values.
const QString token = u"s3cr3t.t0ken-42"_s;

// What a test sees of one operation's outcome, whatever record it decodes.
struct Outcome
{
    // A count rather than a flag: 0 shows that nothing has run yet, and a callback that has fired
    // twice by the time of the check shows as 2.
    int calls = 0;
    bool ok = false;
    // Has meaning only after a failed call. Network is merely the starting value, so a test that
    // expects Network also checks calls and ok first.
    ApiFailure::Kind kind = ApiFailure::Kind::Network;
    // Filled from the failure and left empty on success. A failure that did not come from the
    // service, such as a refused connection, leaves it empty too.
    std::optional<ApiError> apiError;
    QString errorText;
};

// The returned callback keeps a reference to outcome, so outcome must live until the callback has
// run or can no longer run. T cannot be deduced from the argument, so each caller names the record
// type it expects.
template <typename T> ApiCallback<T> recordInto(Outcome &outcome)
{
    return [&outcome](const ApiResult<T> &result) {
        ++outcome.calls;
        outcome.ok = result.ok();
        // failure() is read only when the result is not ok. On success the three failure fields
        // keep their starting values.
        if (!result.ok()) {
            outcome.kind = result.failure().kind();
            outcome.apiError = result.failure().apiError();
            // The call is to the free function errorText(); the field on the left only shares its
            // name.
            outcome.errorText = errorText(result.failure());
        }
    };
}

// Handles arrays and objects only. For any other value toObject() gives an empty object, so a
// string or null would come out as {}. Tests that need such bodies write the bytes by hand.
QByteArray json(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

RecordingHttpServer::Reply jsonReply(const QJsonValue &value, int status = 200)
{
    return {status, {{"Content-Type", "application/json"}}, json(value)};
}

// The username holds a letter outside ASCII, so each test that replies with this user also sends
// UTF-8 through the decoder.
const QJsonObject userJson{
    {u"id"_s, u"u1"_s}, {u"username"_s, u"ayşe"_s}, {u"email"_s, u"a@b.c"_s}};
// Must stay below userJson: namespace-scope objects in one file are initialised from top to
// bottom, and this one copies userJson.
const QJsonObject authJson{{u"token"_s, u"fresh"_s}, {u"user"_s, userJson}};
const QJsonObject roomMessageJson{
    {u"id"_s, u"m1"_s},           {u"channelId"_s, u"r1"_s},
    {u"authorId"_s, u"u1"_s},     {u"authorUsername"_s, u"ayşe"_s},
    {u"content"_s, u"merhaba"_s}, {u"createdAt"_s, u"2026-01-02T10:00:00Z"_s}};
// Has neither channelId nor authorId, unlike roomMessageJson. The direct message operations must
// accept it, while a room message without authorId has to fail in undecodableReplyFails().
const QJsonObject dmMessageJson{{u"id"_s, u"m2"_s},
                                {u"authorUsername"_s, u"ayşe"_s},
                                {u"content"_s, u"selam"_s},
                                {u"createdAt"_s, u"2026-01-02T10:00:00Z"_s}};
const QJsonObject conversationJson{
    {u"id"_s, u"d1"_s}, {u"peerId"_s, u"u2"_s}, {u"peerUsername"_s, u"mehmet"_s}};

} // namespace

// Calls one operation of the client, reporting into the outcome.
using Operation = std::function<void(ApiClient &, QObject *, Outcome &)>;
// Lets an Operation be stored in a test table column and fetched again. The macro has to stand
// outside any namespace and before the first addColumn<Operation>().
Q_DECLARE_METATYPE(Operation)

class ApiClientTest : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can replace the whole server, with its recorded requests and
    // its reply, instead of resetting it.
    std::unique_ptr<RecordingHttpServer> m_server;

    // Adds one row to the table of operationSendsItsRequest(). An empty body object means that no
    // body is sent at all, not that {} is sent: it is stored as empty bytes, and the test then
    // expects no Content-Type either. The reply goes through json(), so it has to be an array or
    // an object.
    static void addOperation(const char *name, Operation operation, const QByteArray &method,
                             const QByteArray &path, const QJsonObject &body,
                             const QJsonValue &reply, bool authorized = true)
    {
        // The values must follow the order and types of the addColumn() calls in
        // operationSendsItsRequest_data().
        QTest::newRow(name) << operation << method << path
                            << (body.isEmpty() ? QByteArray() : json(body)) << json(reply)
                            << authorized;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and, where there is a table, before each of its
    // rows.
    void init()
    {
        m_server = std::make_unique<RecordingHttpServer>();
        // A failed check here makes Qt Test skip the row, so no test runs against an origin that
        // is not valid.
        QVERIFY(m_server->origin().isValid());
    }

    void operationSendsItsRequest_data()
    {
        // The column names are the link to the QFETCH() variables of the test, which look them up
        // by name at run time.
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("authorized");

        // Also serves as the reply to joinInvite, where only the id is read and the other fields
        // have to be tolerated.
        const QJsonObject summary{
            {u"id"_s, u"c1"_s}, {u"name"_s, u"Oyun"_s}, {u"ownerId"_s, u"u1"_s}};
        // Used twice: as an entry in the members of detail and as the whole reply to setRole.
        const QJsonObject member{
            {u"id"_s, u"u2"_s}, {u"username"_s, u"mehmet"_s}, {u"role"_s, u"admin"_s}};
        const QJsonObject detail{
            {u"id"_s, u"c1"_s},
            {u"name"_s, u"Oyun"_s},
            {u"ownerId"_s, u"u1"_s},
            {u"rooms"_s, QJsonArray{QJsonObject{
                             {u"id"_s, u"r1"_s}, {u"name"_s, u"genel"_s}, {u"kind"_s, u"TEXT"_s}}}},
            {u"members"_s, QJsonArray{member}}};

        // Registering takes no token, so the row passes false for authorized and the test requires
        // that no Authorization header is sent.
        addOperation(
            "register",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.registerAccount({u"ayşe"_s, u"a@b.c"_s, u"parola123"_s}, x,
                                  recordInto<AuthResult>(o));
            },
            "POST", "/auth/register",
            {{u"username"_s, u"ayşe"_s}, {u"email"_s, u"a@b.c"_s}, {u"password"_s, u"parola123"_s}},
            authJson, false);
        addOperation(
            "login",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.login({u"a@b.c"_s, u"parola123"_s}, x, recordInto<AuthResult>(o));
            },
            "POST", "/auth/login", {{u"email"_s, u"a@b.c"_s}, {u"password"_s, u"parola123"_s}},
            authJson, false);
        addOperation(
            "me", [](ApiClient &c, QObject *x, Outcome &o) { c.me(token, x, recordInto<User>(o)); },
            "GET", "/users/me", {}, userJson);
        addOperation(
            "logout",
            [](ApiClient &c, QObject *x, Outcome &o) { c.logout(token, x, recordInto<Ack>(o)); },
            "POST", "/auth/logout", {}, QJsonObject{});
        // An empty token does not stop the request: it goes out without an Authorization header.
        // This differs from a token that cannot be written into a header, which fails before
        // anything is sent.
        addOperation(
            "me without a token",
            [](ApiClient &c, QObject *x, Outcome &o) { c.me(QString(), x, recordInto<User>(o)); },
            "GET", "/users/me", {}, userJson, false);
        addOperation(
            "listChannels",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.listChannels(token, x, recordInto<QList<ChannelSummary>>(o));
            },
            "GET", "/channels", {}, QJsonArray{summary});
        // The reply holds nothing but the id, so a decoder that also demanded a name would fail
        // this row.
        addOperation(
            "createChannel reads only the id",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.createChannel(token, u"Oyun"_s, x, recordInto<CreatedId>(o));
            },
            "POST", "/channels", {{u"name"_s, u"Oyun"_s}}, QJsonObject{{u"id"_s, u"c9"_s}});
        addOperation(
            "getChannel",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.getChannel(token, u"c1"_s, x, recordInto<ChannelDetail>(o));
            },
            "GET", "/channels/c1", {}, detail);
        addOperation(
            "deleteChannel",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.deleteChannel(token, u"c1"_s, x, recordInto<Ack>(o));
            },
            "DELETE", "/channels/c1", {}, QJsonObject{});
        // The room is created below its channel, with its name and kind in the body. As with
        // createChannel, the reply is a bare id.
        addOperation(
            "createRoom reads only the id",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.createRoom(token, u"c1"_s, u"sesli"_s, u"VOICE"_s, x, recordInto<CreatedId>(o));
            },
            "POST", "/channels/c1/sub-channels", {{u"name"_s, u"sesli"_s}, {u"kind"_s, u"VOICE"_s}},
            QJsonObject{{u"id"_s, u"r9"_s}});
        addOperation(
            "deleteRoom",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.deleteRoom(token, u"c1"_s, u"r2"_s, x, recordInto<Ack>(o));
            },
            "DELETE", "/channels/c1/sub-channels/r2", {}, QJsonObject{});
        addOperation(
            "setRole",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.setRole(token, u"c1"_s, u"u2"_s, u"admin"_s, x, recordInto<Member>(o));
            },
            "POST", "/channels/c1/members/u2/role", {{u"role"_s, u"admin"_s}}, member);
        // A POST without a body: the test expects empty request bytes and no Content-Type, not an
        // empty JSON object.
        addOperation(
            "createInvite",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.createInvite(token, u"c1"_s, x, recordInto<InviteCode>(o));
            },
            "POST", "/channels/c1/invites", {}, QJsonObject{{u"code"_s, u"ABCD2345"_s}});
        // The code travels in the path rather than in the body, which is why the path parameter
        // tests below use this operation.
        addOperation(
            "joinInvite",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.joinInvite(token, u"ABCD2345"_s, x, recordInto<CreatedId>(o));
            },
            "POST", "/invites/ABCD2345/join", {}, summary);
        // The room id stands directly after /channels/, without the id of the channel that holds
        // the room. Creating and deleting rooms use the nested sub-channels path instead.
        addOperation(
            "listMessages",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.listMessages(token, u"r1"_s, x, recordInto<QList<Message>>(o));
            },
            "GET", "/channels/r1/messages", {}, QJsonArray{roomMessageJson});
        addOperation(
            "markRead",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.markRead(token, u"r1"_s, x, recordInto<Ack>(o));
            },
            "POST", "/channels/r1/read", {}, QJsonObject{});
        // The two leading spaces and the trailing newline must reach the server unchanged, so any
        // trimming has to happen before the client is called.
        addOperation(
            "sendMessage sends the text untrimmed",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.sendMessage(token, u"r1"_s, u"  merhaba\n"_s, x, recordInto<Message>(o));
            },
            "POST", "/channels/r1/messages", {{u"content"_s, u"  merhaba\n"_s}}, roomMessageJson);
        addOperation(
            "livekitToken names the room channelId",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.livekitToken(token, u"r3"_s, x, recordInto<MediaGrant>(o));
            },
            "POST", "/livekit/token", {{u"channelId"_s, u"r3"_s}},
            QJsonObject{{u"url"_s, u"wss://media.example"_s}, {u"token"_s, u"lk"_s}});
        // The other user's id goes into the body as userId. The conversation id, d1 in the reply,
        // is what the later /dms/ paths carry.
        addOperation(
            "openDm",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.openDm(token, u"u2"_s, x, recordInto<DmConversation>(o));
            },
            "POST", "/dms", {{u"userId"_s, u"u2"_s}}, conversationJson);
        addOperation(
            "listDms",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.listDms(token, x, recordInto<QList<DmConversation>>(o));
            },
            "GET", "/dms", {}, QJsonArray{conversationJson});
        addOperation(
            "listDmMessages accepts messages without room fields",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.listDmMessages(token, u"d1"_s, x, recordInto<QList<Message>>(o));
            },
            "GET", "/dms/d1/messages", {}, QJsonArray{dmMessageJson});
        addOperation(
            "sendDm",
            [](ApiClient &c, QObject *x, Outcome &o) {
                c.sendDm(token, u"d1"_s, u"selam"_s, x, recordInto<Message>(o));
            },
            "POST", "/dms/d1/messages", {{u"content"_s, u"selam"_s}}, dmMessageJson);
    }

    // Runs one row: performs the operation, then compares method, path, headers and body with what
    // the server recorded.
    void operationSendsItsRequest()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reply);
        QFETCH(bool, authorized);

        m_server->setReply({200, {{"Content-Type", "application/json"}}, reply});
        ApiClient client(m_server->origin());
        Outcome outcome;
        operation(client, this, outcome);
        // Runs the event loop until the callback has been counted or the timeout passes. The reply
        // cannot arrive without the loop, so a plain QCOMPARE would still see 0.
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY2(outcome.ok, qPrintable(outcome.errorText));

        // Exactly one request per operation. This also guarantees that constFirst() below has an
        // element to return.
        QCOMPARE(m_server->requests().size(), 1);
        const RecordingHttpServer::Request &request = m_server->requests().constFirst();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // The header must be there exactly when there is a body, so a bodiless POST such as logout
        // must not announce JSON.
        QCOMPARE(request.hasHeader("Content-Type"), !body.isEmpty());
        if (!body.isEmpty())
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.hasHeader("Authorization"), authorized);
        if (authorized)
            QCOMPARE(request.header("Authorization"), "Bearer " + token.toLatin1());
        // Compares parsed documents, so key order and white space do not matter. Bytes that are
        // not JSON parse to the same null document as no bytes at all, which is why the next check
        // compares emptiness separately.
        QCOMPARE(QJsonDocument::fromJson(request.body), QJsonDocument::fromJson(body));
        QCOMPARE(request.body.isEmpty(), body.isEmpty());

        // Only headers of the HTTP layer itself may join the ones the client sets.
        static const QList<QByteArray> allowed{
            "accept",     "content-type",    "authorization",   "host",      "content-length",
            "connection", "accept-encoding", "accept-language", "user-agent"};
        // Header names are case-insensitive, so they are lowered before the lookup. A header
        // outside the list, for example Cookie, fails the row and is named in the message.
        for (const auto &header : request.headers)
            QVERIFY2(allowed.contains(header.first.toLower()), header.first.constData());
    }

    // Each code holds characters that could change the shape of the URL. All of them must arrive
    // inside the single segment between /invites/ and /join.
    void pathParameterStaysOneSegment_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("path");

        QTest::newRow("slash") << u"AB/CD"_s << QByteArray("/invites/AB%2FCD/join");
        QTest::newRow("question mark") << u"AB?CD"_s << QByteArray("/invites/AB%3FCD/join");
        QTest::newRow("hash") << u"AB#CD"_s << QByteArray("/invites/AB%23CD/join");
        // The percent sign is encoded as well: %2F becomes %252F. Decoding once on the server then
        // gives back the code as it was passed, not a slash.
        QTest::newRow("already encoded") << u"AB%2FCD"_s << QByteArray("/invites/AB%252FCD/join");
        QTest::newRow("space") << u"AB CD"_s << QByteArray("/invites/AB%20CD/join");
        // Dots are harmless inside a longer segment and stay as they are. Only a segment that is
        // exactly "." or ".." is refused, as the next test shows.
        QTest::newRow("dots inside") << u"A..B"_s << QByteArray("/invites/A..B/join");
        // Each letter takes two bytes in UTF-8, and each byte gets its own escape: Ğ is C4 9E, Ü
        // is C3 9C and Ş is C5 9E.
        QTest::newRow("non-ASCII") << u"ĞÜŞ"_s << QByteArray("/invites/%C4%9E%C3%9C%C5%9E/join");
    }

    void pathParameterStaysOneSegment()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, path);

        m_server->setReply(jsonReply(QJsonObject{{u"id"_s, u"c1"_s}}));
        ApiClient client(m_server->origin());
        Outcome outcome;
        client.joinInvite(token, code, this, recordInto<CreatedId>(outcome));
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(outcome.ok);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().constFirst().path, path);
    }

    // Encoding cannot rescue these values. An empty code would give /invites//join, and URL
    // normalisation drops dot segments, so ".." would turn /invites/../join into /join.
    void unusablePathParameterIsNotSent_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << u"."_s;
        QTest::newRow("dot dot") << u".."_s;
    }

    // The refusal is reported through the callback like any other failure, but only once the event
    // loop runs. Callers therefore never see their callback run inside the call itself.
    void unusablePathParameterIsNotSent()
    {
        QFETCH(QString, code);

        ApiClient client(m_server->origin());
        Outcome outcome;
        client.joinInvite(token, code, this, recordInto<CreatedId>(outcome));
        QCOMPARE(outcome.calls, 0); // never synchronously
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(!outcome.ok);
        // Outcome starts with Network, so BadRequest here can only have come from the callback.
        QCOMPARE(outcome.kind, ApiFailure::Kind::BadRequest);
        QCOMPARE(outcome.errorText, u"Bir şeyler ters gitti"_s);
        QVERIFY(m_server->requests().isEmpty());
    }

    // Lists how status and body together decide the result. Successful rows put fillers in kind,
    // apiStatus and text, and failing rows put one in value; the test does not read those. An
    // apiStatus of 0 in a failing row is a filler too.
    void replyIsReadByTheFailureTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<ApiFailure::Kind>("kind");
        QTest::addColumn<int>("apiStatus");
        QTest::addColumn<QString>("text");

        using K = ApiFailure::Kind;
        const QByteArray appJson("application/json");
        // Shown when the service answered with an error status but gave no usable text. The text
        // in the next line stands for all failures that are not service errors.
        const QString failed = u"İstek başarısız"_s;
        const QString wrong = u"Bir şeyler ters gitti"_s;

        QTest::newRow("204 with no body is an empty object")
            << 204 << QByteArray() << QByteArray() << true << QJsonValue(QJsonObject()) << K{} << 0
            << QString();
        QTest::newRow("200 with an empty body is an empty object")
            << 200 << appJson << QByteArray() << true << QJsonValue(QJsonObject()) << K{} << 0
            << QString();
        QTest::newRow("200 with an object")
            << 200 << appJson << QByteArray(R"({"a":1,"b":[true]})") << true
            << QJsonValue(QJsonObject{{u"a"_s, 1}, {u"b"_s, QJsonArray{true}}}) << K{} << 0
            << QString();
        // A single string, with spaces around it, is a complete JSON document; the top level need
        // not be an object or an array.
        QTest::newRow("201 with a bare value") << 201 << appJson << QByteArray(R"( "x" )") << true
                                               << QJsonValue(u"x"_s) << K{} << 0 << QString();
        // JSON is read as UTF-8 whatever charset the header declares. Read as Latin-1, the name
        // would come out garbled.
        QTest::newRow("200 read as UTF-8 despite a Latin-1 charset")
            << 200 << QByteArray("application/json; charset=iso-8859-1")
            << QByteArray(R"({"name":"Çağrı"})") << true
            << QJsonValue(QJsonObject{{u"name"_s, u"Çağrı"_s}}) << K{} << 0 << QString();
        // The stray byte FF becomes the replacement character U+FFFD, and the rest of the reply is
        // still accepted.
        QTest::newRow("200 with bytes that are not UTF-8 inside an object")
            << 200 << appJson << QByteArray("{\"name\":\"a\xff\"}") << true
            << QJsonValue(QJsonObject{{u"name"_s, u"a\ufffd"_s}}) << K{} << 0 << QString();
        QTest::newRow("200 with an array after white space")
            << 200 << appJson << QByteArray(" \n [1]") << true << QJsonValue(QJsonArray{1}) << K{}
            << 0 << QString();
        // The three bytes EF BB BF before the object are skipped rather than treated as broken
        // JSON.
        QTest::newRow("200 with a byte order mark")
            << 200 << appJson << QByteArray("\xEF\xBB\xBF{}") << true << QJsonValue(QJsonObject())
            << K{} << 0 << QString();
        // The filler alone is largeReplyBytes long, so each body that holds it reaches that size.
        // The three large rows must give the same kinds of result as their small counterparts.
        const QByteArray bigText = QByteArray(largeReplyBytes, 'x');
        QTest::newRow("large 200 with an object")
            << 200 << appJson << QByteArray("{\"a\":\"" + bigText + "\"}") << true
            << QJsonValue(QJsonObject{{u"a"_s, QString::fromLatin1(bigText)}}) << K{} << 0
            << QString();
        QTest::newRow("large 200 that is not JSON")
            << 200 << QByteArray("text/plain") << bigText << false << QJsonValue() << K::BadReply
            << 0 << wrong;
        QTest::newRow("large 403 with the service's error")
            << 403 << appJson
            << QByteArray("{\"error\":\"Yetkiniz yok\",\"pad\":\"" + bigText + "\"}") << false
            << QJsonValue() << K::Service << 403 << u"Yetkiniz yok"_s;
        QTest::newRow("200 that is not JSON")
            << 200 << QByteArray("text/plain") << QByteArray("tamam") << false << QJsonValue()
            << K::BadReply << 0 << wrong;
        // One reply is one value: anything but white space after the first value makes the whole
        // reply unreadable.
        QTest::newRow("200 with two values") << 200 << appJson << QByteArray("{} {}") << false
                                             << QJsonValue() << K::BadReply << 0 << wrong;
        // White space alone is not the same as no body: zero bytes count as an empty object, while
        // these three bytes are invalid JSON.
        QTest::newRow("200 with whitespace only") << 200 << appJson << QByteArray("  \n") << false
                                                  << QJsonValue() << K::BadReply << 0 << wrong;
        QTest::newRow("403 shows the service's text")
            << 403 << appJson << QByteArray(R"({"error":"Bu kanalı silme yetkin yok"})") << false
            << QJsonValue() << K::Service << 403 << u"Bu kanalı silme yetkin yok"_s;
        QTest::newRow("403 text read as UTF-8 despite a Turkish charset")
            << 403 << QByteArray("application/json; charset=windows-1254")
            << QByteArray(R"({"error":"Üye değilsin"})") << false << QJsonValue() << K::Service
            << 403 << u"Üye değilsin"_s;
        // Only the field named error is used as text. Without it the failure is still a service
        // error with status 401, but the general text is shown.
        QTest::newRow("401 without error text")
            << 401 << appJson << QByteArray(R"({"message":"x"})") << false << QJsonValue()
            << K::Service << 401 << failed;
        // An empty body does not turn an error status into a bad reply; the status alone is enough
        // for a service error.
        QTest::newRow("401 with an empty body") << 401 << QByteArray() << QByteArray() << false
                                                << QJsonValue() << K::Service << 401 << failed;
        QTest::newRow("404 with a null error")
            << 404 << appJson << QByteArray(R"({"error":null})") << false << QJsonValue()
            << K::Service << 404 << failed;
        QTest::newRow("400 with an empty error text")
            << 400 << appJson << QByteArray(R"({"error":""})") << false << QJsonValue()
            << K::Service << 400 << failed;
        // The error field counts only if it is a string with content. Null, an empty string and
        // this object all lead to the general text.
        QTest::newRow("409 with an error that is not text")
            << 409 << appJson << QByteArray(R"({"error":{"code":7}})") << false << QJsonValue()
            << K::Service << 409 << failed;
        // Any valid JSON makes this a service error, even where there is no object to look for
        // error in.
        QTest::newRow("500 with an array") << 500 << appJson << QByteArray("[]") << false
                                           << QJsonValue() << K::Service << 500 << failed;
        // An error status with a body that is not JSON did not come from the service, so it is a
        // BadReply and the 502 is not passed on.
        QTest::newRow("502 page from a proxy is not a service error")
            << 502 << QByteArray("text/html")
            << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>") << false
            << QJsonValue() << K::BadReply << 0 << wrong;
    }

    void replyIsReadByTheFailureTable()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QJsonValue, value);
        QFETCH(ApiFailure::Kind, kind);
        QFETCH(int, apiStatus);
        QFETCH(QString, text);

        RecordingHttpServer::Reply reply{status, {}, body};
        // An empty content type means that the header is left out altogether, not sent with an
        // empty value.
        if (!contentType.isEmpty())
            reply.headers.append({"Content-Type", contentType});
        m_server->setReply(reply);

        QNetworkAccessManager network;
        // Empty until the callback has run, which tells "no answer yet" apart from a failed
        // answer.
        std::optional<ApiResult<QJsonValue>> result;
        // Calls the layer below ApiClient and asks for a plain QJsonValue, so the table tests the
        // reading of replies without the decoding into a record.
        apiRequest(network, m_server->origin(), u"/probe"_s, {}, token, this,
                   [&result](const ApiResult<QJsonValue> &r) { result = r; });
        QTRY_VERIFY(result.has_value());

        QCOMPARE(result->ok(), ok);
        if (ok) {
            QCOMPARE(result->value(), value);
            // A successful result has no failure to look at, so the checks below must not be
            // reached.
            return;
        }
        const ApiFailure &failure = result->failure();
        QCOMPARE(failure.kind(), kind);
        QCOMPARE(failure.isApiError(), kind == ApiFailure::Kind::Service);
        // apiError() holds a value only for service errors; reading the status of any other
        // failure would dereference an empty optional.
        if (failure.isApiError())
            QCOMPARE(failure.apiError()->status, apiStatus);
        QCOMPARE(errorText(failure), text);
    }

    // All these replies are valid JSON with status 200 and fail only when they are turned into a
    // record. The lambdas are wrapped in Operation(...) explicitly, because a bare lambda would be
    // stored under its own type and not match the column.
    void undecodableReplyFails_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("reply");

        QTest::newRow("user without username")
            << Operation([](ApiClient &c, QObject *x, Outcome &o) {
                   c.me(token, x, recordInto<User>(o));
               })
            << QByteArray(R"({"id":"u1","email":"a@b.c"})");
        // null parses without error, so this row checks that the decoder itself insists on an
        // object.
        QTest::newRow("null instead of a user")
            << Operation([](ApiClient &c, QObject *x, Outcome &o) {
                   c.me(token, x, recordInto<User>(o));
               })
            << QByteArray("null");
        QTest::newRow("object instead of a list")
            << Operation([](ApiClient &c, QObject *x, Outcome &o) {
                   c.listChannels(token, x, recordInto<QList<ChannelSummary>>(o));
               })
            << QByteArray("{}");
        // One room without a kind fails the whole channel; the room is not skipped or given a
        // default.
        QTest::newRow("community with a room without kind")
            << Operation([](ApiClient &c, QObject *x, Outcome &o) {
                   c.getChannel(token, u"c1"_s, x, recordInto<ChannelDetail>(o));
               })
            << QByteArray(R"({"id":"c1","name":"n","ownerId":"u1","members":[],)"
                          R"("rooms":[{"id":"r1","name":"genel"}]})");
        // The id, channel and author name are present, so the missing authorId alone decides. A
        // direct message without it is accepted.
        QTest::newRow("room message without author id")
            << Operation([](ApiClient &c, QObject *x, Outcome &o) {
                   c.listMessages(token, u"r1"_s, x, recordInto<QList<Message>>(o));
               })
            << QByteArray(
                   R"([{"id":"m1","channelId":"r1","authorUsername":"a","content":"c","createdAt":"t"}])");
        QTest::newRow("media grant without url")
            << Operation([](ApiClient &c, QObject *x, Outcome &o) {
                   c.livekitToken(token, u"r1"_s, x, recordInto<MediaGrant>(o));
               })
            << QByteArray(R"({"token":"lk"})");
    }

    void undecodableReplyFails()
    {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, reply);

        m_server->setReply({200, {{"Content-Type", "application/json"}}, reply});
        ApiClient client(m_server->origin());
        Outcome outcome;
        operation(client, this, outcome);
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(!outcome.ok);
        // The same kind as for a body that is not JSON at all, so callers need not tell unreadable
        // from incomplete replies.
        QCOMPARE(outcome.kind, ApiFailure::Kind::BadReply);
        QCOMPARE(outcome.errorText, u"Bir şeyler ters gitti"_s);
    }

    // The probe only finds a port number. Once it is closed nothing listens there, and the
    // connection is refused before any HTTP is spoken.
    void refusedConnectionIsAnOrdinaryFailure()
    {
        QTcpServer probe;
        // Port 0 asks the system to pick a free port; serverPort() then tells which one, and it
        // has to be read before close().
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();

        ApiClient client(QUrl(u"http://127.0.0.1:%1"_s.arg(port)));
        Outcome outcome;
        client.me(token, this, recordInto<User>(outcome));
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.kind, ApiFailure::Kind::Network);
        // No service answered, so there must be no status or message that could be mistaken for
        // one.
        QVERIFY(!outcome.apiError);
        QCOMPARE(outcome.errorText, u"Bir şeyler ters gitti"_s);
    }

    // Invite codes and other identifiers travel in request paths: at the default log level
    // (info) no path reaches the log, not even of a request that failed.
    void requestPathsStayOutOfTheDefaultLog_data()
    {
        // The rows cover three ways a join can end: success, an error from the service, and a
        // reply that cannot be read. Each may log something different.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("joined") << 200 << QByteArray(R"({"id":"c1"})");
        QTest::newRow("refused") << 404 << QByteArray(R"({"error":"Davet bulunamadı"})");
        QTest::newRow("not understood") << 200 << QByteArray("<html>proxy</html>");
    }

    void requestPathsStayOutOfTheDefaultLog()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Static because the message handler is a plain function pointer: its lambda cannot
        // capture, but it can use a static variable.
        static QStringList logged;
        // The list survives from one row to the next, so lines of the previous row have to be
        // dropped.
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
                logged.append(text);
            });
        m_server->setReply({status, {{"Content-Type", "application/json"}}, body});
        ApiClient client(m_server->origin());
        Outcome outcome;
        client.joinInvite(token, u"GIZLIDAVET7"_s, this, recordInto<CreatedId>(outcome));
        QTRY_COMPARE(outcome.calls, 1);
        // Restored before the checks, so later messages go to the previous handler and the list no
        // longer changes while it is read.
        qInstallMessageHandler(previous);
        QCOMPARE(m_server->requests().size(), 1);
        for (const QString &line : std::as_const(logged))
            QVERIFY2(!line.contains(u"GIZLIDAVET7"_s), qPrintable(line));
    }

    void redirectStaysOnTheServiceOrigin_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("same origin is followed") << true;
        QTest::newRow("other origin is refused") << false;
    }

    // A redirect elsewhere would hand the bearer token to another host.
    void redirectStaysOnTheServiceOrigin()
    {
        QFETCH(bool, sameOrigin);

        RecordingHttpServer elsewhere;
        QVERIFY(elsewhere.origin().isValid());
        // Ready with a valid user, so a redirect that was followed here would make the call
        // succeed and the check on ok would notice it.
        elsewhere.setReply(jsonReply(userJson));
        const QUrl target = sameOrigin ? m_server->origin() : elsewhere.origin();
        // The redirect is answered once; the request it leads to gets the user.
        m_server->setReply({302, {{"Location", target.toEncoded() + "/users/me"}}, {}});
        // The swap happens on each request received. The first request must already have its 302
        // chosen when the signal arrives, otherwise the redirect would never be sent.
        connect(m_server.get(), &RecordingHttpServer::requestReceived, this,
                [this] { m_server->setReply(jsonReply(userJson)); });

        ApiClient client(m_server->origin());
        Outcome outcome;
        client.me(token, this, recordInto<User>(outcome));
        QTRY_COMPARE(outcome.calls, 1);
        QCOMPARE(outcome.ok, sameOrigin);
        // A followed redirect leaves two requests on this server, the redirected one and the one
        // for /users/me. A refused one leaves only the first.
        QCOMPARE(m_server->requests().size(), sameOrigin ? 2 : 1);
        // Holds for both rows: even in the refused case nothing, and so no token, may reach the
        // second server.
        QVERIFY(elsewhere.requests().isEmpty());
        if (!sameOrigin)
            QCOMPARE(outcome.errorText, u"Bir şeyler ters gitti"_s);
    }

    // The second row uses a network manager owned by the test. By default such a manager stores
    // and sends cookies, so the request itself has to switch that off.
    void cookiesAreNeitherSentNorKept_data()
    {
        QTest::addColumn<bool>("throughClient");
        QTest::newRow("client") << true;
        QTest::newRow("request on a plain network manager") << false;
    }

    void cookiesAreNeitherSentNorKept()
    {
        QFETCH(bool, throughClient);

        m_server->setReply(
            {200,
             {{"Content-Type", "application/json"}, {"Set-Cookie", "sid=abc; Path=/"}},
             json(userJson)});
        ApiClient client(m_server->origin());
        QNetworkAccessManager network;
        int done = 0;
        // The requests must run one after the other: the first reply sets the cookie, and only a
        // request started after it could send the cookie back.
        for (int i = 0; i < 2; ++i) {
            if (throughClient)
                client.me(token, this, [&done](const ApiResult<User> &) { ++done; });
            else
                apiRequest(network, m_server->origin(), u"/users/me"_s, {}, token, this,
                           [&done](const ApiResult<QJsonValue> &) { ++done; });
            // done counts over both rounds, so the first round waits for 1 and the second for 2.
            QTRY_COMPARE(done, i + 1);
        }
        QCOMPARE(m_server->requests().size(), 2);
        QVERIFY(!m_server->requests().at(1).hasHeader("Cookie"));
        // Looks into the jar itself: a cookie that was stored but not sent would pass the check
        // above and still be found here.
        if (!throughClient)
            QVERIFY(network.cookieJar()->cookiesForUrl(m_server->origin()).isEmpty());
    }

    void tokenThatWouldSplitTheHeaderIsNotSent_data()
    {
        QTest::addColumn<QString>("badToken");
        // CR LF ends a header line, so written as it stands this token would add a second header
        // to the request.
        QTest::newRow("line break") << u"abc\r\nX-Injected: 1"_s;
        // ğ has no Latin-1 byte, so a conversion would replace it and send a different token from
        // the one given.
        QTest::newRow("outside Latin-1") << u"abcğ"_s;
    }

    // A token like this fails the call as BadRequest before anything is sent, instead of being
    // cut, altered or left out.
    void tokenThatWouldSplitTheHeaderIsNotSent()
    {
        QFETCH(QString, badToken);

        ApiClient client(m_server->origin());
        Outcome outcome;
        client.me(badToken, this, recordInto<User>(outcome));
        QTRY_COMPARE(outcome.calls, 1);
        QCOMPARE(outcome.kind, ApiFailure::Kind::BadRequest);
        QVERIFY(m_server->requests().isEmpty());
    }

    void replyForDestroyedContextNeverRuns()
    {
        m_server->setReply(jsonReply(userJson));
        // The server takes requests but keeps its answers back until releaseHeld(), which gives
        // the test time to delete the context in between.
        m_server->setHolding(true);
        ApiClient client(m_server->origin());
        // Relies on the client keeping its network manager as a child object; the check below
        // fails if that changes.
        auto *network = client.findChild<QNetworkAccessManager *>();
        QVERIFY(network);
        // Counts finished replies whether or not their callback runs, so the test can wait for the
        // dead request without a callback to tell it.
        QSignalSpy finished(network, &QNetworkAccessManager::finished);

        Outcome dead;
        Outcome alive;
        auto *context = new QObject;
        client.me(token, context, recordInto<User>(dead));
        client.me(token, this, recordInto<User>(alive));
        // Both requests have to be on their way before the context goes, or the test would cover a
        // call that never started.
        QTRY_COMPARE(m_server->requests().size(), 2);
        delete context;

        m_server->releaseHeld();
        // Waits for both replies to finish. Only then does a count of 0 for the dead request mean
        // something, because its callback has had its chance to run.
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(alive.calls, 1);
        QVERIFY(alive.ok);
        QCOMPARE(dead.calls, 0);
    }

    // A reply big enough to be decoded away from the UI thread: the context dies after the
    // reply arrived, while its body is being decoded, and the callback still never runs.
    void largeReplyForContextDyingWhileDecodingNeverRuns()
    {
        QJsonObject bigUser = userJson;
        // The extra field makes the reply at least largeReplyBytes long. It is not part of what
        // the other users in this file carry, and decoding must succeed with it present.
        bigUser.insert(u"note"_s, QString(largeReplyBytes, u'x'));
        m_server->setReply(jsonReply(bigUser));
        ApiClient client(m_server->origin());
        auto *network = client.findChild<QNetworkAccessManager *>();
        QVERIFY(network);

        Outcome dead;
        auto *context = new QObject;
        // Queued before the decoding starts, so the context is gone before any result returns.
        const auto killer = connect(network, &QNetworkAccessManager::finished, context,
                                    [context] { context->deleteLater(); });
        // Set up before the request starts, because the context may be deleted as soon as the
        // event loop runs.
        QSignalSpy destroyed(context, &QObject::destroyed);
        client.me(token, context, recordInto<User>(dead));
        QTRY_COMPARE(destroyed.count(), 1);
        disconnect(killer);

        // Large replies are decoded and delivered in turn: this one's arrival follows the first.
        Outcome alive;
        // Uses the same client as the dead request, so its callback shows that the loss of one
        // context does not block later large replies.
        client.me(token, this, recordInto<User>(alive));
        QTRY_COMPARE(alive.calls, 1);
        QVERIFY(alive.ok);
        QCOMPARE(dead.calls, 0);
    }

    void destroyedClientRunsNoCallback()
    {
        m_server->setReply(jsonReply(userJson));
        m_server->setHolding(true);
        // Created with new so that the test can choose the moment of destruction while the request
        // is still open.
        auto *client = new ApiClient(m_server->origin());
        Outcome outcome;
        client->me(token, this, recordInto<User>(outcome));
        // Makes sure that the request has reached the server, so the delete below hits one that is
        // under way.
        QTRY_COMPARE(m_server->requests().size(), 1);

        // Tearing the client down aborts the request; a callback run from inside the
        // destructor would reach an owner that is being destroyed too.
        delete client;
        QCOMPARE(outcome.calls, 0);
        // The late answer and one round of events give a leftover callback a last chance to run
        // before the final check.
        m_server->releaseHeld();
        QCoreApplication::processEvents();
        QCOMPARE(outcome.calls, 0);
    }

    void errorTextOfAServiceErrorIsItsMessage()
    {
        QCOMPARE(errorText(ApiFailure::service({418, u"Çay yok"_s})), u"Çay yok"_s);
        // The detail "timeout" is not shown to the user; failures other than service errors share
        // one general text.
        QCOMPARE(errorText(ApiFailure::network(u"timeout"_s)), u"Bir şeyler ters gitti"_s);
    }
};

// Sets up an application object without a GUI, which is enough for the event loop and networking
// and needs no display.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_apiclient.moc"
