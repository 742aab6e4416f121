// Accounts and sessions of zarimok-server, over loopback HTTP.
#include "DataFile.h"
#include "GatewayProbe.h"
#include "RestCall.h"
#include "ServerProcess.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

// Starts one server process for the whole class and checks accounts and sessions through its REST
// interface, its gateway and, where HTTP cannot show enough, its data file. Qt Test calls
// initTestCase first and then the slots in the order they are declared; a slot with a `_data`
// partner runs once per row. Accounts made by one slot stay in the database for the next ones, so
// the addresses written out here must not be registered twice. Two slots restart the server, which
// is why origin and gateway address are asked from m_server at each use instead of being kept.
class ServerAuthTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void registerSignsInAndMeReturnsTheUser();
    void registerRejectsInvalidInput_data();
    void registerRejectsInvalidInput();
    void usedEmailIsRefusedWhateverItsCase();
    void loginDoesNotSayWhichCredentialWasWrong();
    void loginAcceptsEmailInAnyCase();
    void requestsWithoutAValidTokenAreRefused_data();
    void requestsWithoutAValidTokenAreRefused();
    void everyFailureHasAJsonErrorBody_data();
    void everyFailureHasAJsonErrorBody();
    void passwordsAndTokensAreNotStoredInTheClear();
    void accountsAndSessionsSurviveARestart();
    void logoutRevokesOnlyItsOwnSession();
    void sessionsExpireAfterThirtyDaysWithoutUse_data();
    void sessionsExpireAfterThirtyDaysWithoutUse();

private:
    ServerProcess m_server;
};

void ServerAuthTest::initTestCase()
{
    // When a check fails here, Qt Test runs none of the test slots, so they can rely on a running
    // server.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void ServerAuthTest::registerSignsInAndMeReturnsTheUser()
{
    const RestResult registered = callRest(m_server.origin(), "POST", u"/auth/register"_s, {},
                                           QJsonObject{{u"username"_s, u"Ayşe Yılmaz"_s},
                                                       {u"email"_s, u"ayse@example.com"_s},
                                                       {u"password"_s, u"gizli-parola-1"_s}});
    QVERIFY2(registered.status >= 200 && registered.status < 300, registered.body);
    QVERIFY(registered.contentType.startsWith("application/json"));
    const QString token = registered.json[u"token"_s].toString();
    const QJsonObject user = registered.json[u"user"_s].toObject();
    // 32 random bytes in unpadded base64url.
    QCOMPARE(token.size(), 43);
    // Ten groups of 3 bytes give 40 characters and the last 2 bytes give 3 more, hence 43. The
    // pattern has no +, / or =, so a token fits into a header or URL without escaping.
    QVERIFY(QRegularExpression(u"^[A-Za-z0-9_-]+$"_s).match(token).hasMatch());
    QVERIFY(!user[u"id"_s].toString().isEmpty());
    QCOMPARE(user[u"username"_s].toString(), u"Ayşe Yılmaz"_s);
    QCOMPARE(user[u"email"_s].toString(), u"ayse@example.com"_s);

    const RestResult me = callRest(m_server.origin(), "GET", u"/users/me"_s, token);
    QCOMPARE(me.status, 200);
    // Compares the whole object, so a field that only one of the two replies carries fails the
    // test too.
    QCOMPARE(me.json.toObject(), user);

    const RestResult login = callRest(
        m_server.origin(), "POST", u"/auth/login"_s, {},
        QJsonObject{{u"email"_s, u"ayse@example.com"_s}, {u"password"_s, u"gizli-parola-1"_s}});
    QCOMPARE(login.status, 200);
    QCOMPARE(login.json[u"user"_s].toObject(), user);
    const QString second = login.json[u"token"_s].toString();
    // A login must open a session of its own, not hand out the token of an existing one.
    QVERIFY(second != token);
    // Both sessions stay valid.
    QCOMPARE(callRest(m_server.origin(), "GET", u"/users/me"_s, second).status, 200);
    QCOMPARE(callRest(m_server.origin(), "GET", u"/users/me"_s, token).status, 200);
}

void ServerAuthTest::registerRejectsInvalidInput_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const auto body = [](const QString &name, const QString &email, const QString &password) {
        return QJsonDocument(QJsonObject{{u"username"_s, name},
                                         {u"email"_s, email},
                                         {u"password"_s, password}})
            .toJson(QJsonDocument::Compact);
    };
    // Used wherever the password is not the point of the row, so that only the flaw in the row's
    // name can cause the 400.
    const QString ok = u"parola-123"_s;
    QTest::newRow("name of one character") << body(u"a"_s, u"a1@example.com"_s, ok) << 400;
    QTest::newRow("name of 33 characters")
        << body(QString(33, u'x'), u"a2@example.com"_s, ok) << 400;
    // Three blanks are as long as the name "ali" used below, so a plain length check would let
    // them through; the server has to discount the blanks.
    QTest::newRow("name of blanks") << body(u"   "_s, u"a3@example.com"_s, ok) << 400;
    QTest::newRow("e-mail without at") << body(u"ali"_s, u"ali.example.com"_s, ok) << 400;
    QTest::newRow("e-mail without domain") << body(u"ali"_s, u"ali@"_s, ok) << 400;
    QTest::newRow("e-mail label ends in hyphen") << body(u"ali"_s, u"ali@ex-.com"_s, ok) << 400;
    QTest::newRow("e-mail with a space") << body(u"ali"_s, u"a li@example.com"_s, ok) << 400;
    QTest::newRow("e-mail with two at signs") << body(u"ali"_s, u"a@b@example.com"_s, ok) << 400;
    QTest::newRow("password of 7") << body(u"ali"_s, u"a4@example.com"_s, u"1234567"_s) << 400;
    QTest::newRow("password of 129")
        << body(u"ali"_s, u"a5@example.com"_s, QString(129, u'p')) << 400;
    // Written out by hand, because the lambda above puts all three keys into every body and makes
    // each value a string.
    QTest::newRow("missing password")
        << QByteArray(R"({"username":"ali","email":"a6@example.com"})") << 400;
    QTest::newRow("number as name")
        << QByteArray(R"({"username":7,"email":"a7@example.com","password":"parola-123"})") << 400;
    QTest::newRow("array body") << QByteArray("[1,2]") << 400;
    QTest::newRow("not JSON") << QByteArray("username=ali") << 400;
    // The password alone is 71,680 bytes, above the limit of 65,536. The status is 413 and not the
    // 400 of a password that is merely too long, so size must be judged before the fields.
    QTest::newRow("body over 64 KiB")
        << body(u"ali"_s, u"a8@example.com"_s, QString(70 * 1024, u'p')) << 413;
}

void ServerAuthTest::registerRejectsInvalidInput()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // Sends the bytes as they are; some rows are not JSON objects, which is what callRest takes as
    // a body.
    const RestResult result = callRestRaw(m_server.origin(), "POST", u"/auth/register"_s, {}, body);
    QCOMPARE(result.status, status);
    QVERIFY2(!result.error().isEmpty(), result.body);
    // Looking up a missing key gives an undefined value: a refused registration must not sign
    // anyone in.
    QVERIFY(result.json[u"token"_s].isUndefined());
}

void ServerAuthTest::usedEmailIsRefusedWhateverItsCase()
{
    QVERIFY(registerUser(m_server.origin(), u"Mehmet"_s, u"Mehmet@Example.com"_s).isValid());
    // Name and password differ from the first account, so only the address can clash. It has other
    // capitals and blanks on both sides, and both must be evened out before the comparison for a
    // 409 to come back.
    const RestResult again = callRest(m_server.origin(), "POST", u"/auth/register"_s, {},
                                      QJsonObject{{u"username"_s, u"Başka"_s},
                                                  {u"email"_s, u"  mehmet@EXAMPLE.com "_s},
                                                  {u"password"_s, u"parola-123"_s}});
    QCOMPARE(again.status, 409);
    QVERIFY(!again.error().isEmpty());
}

void ServerAuthTest::loginDoesNotSayWhichCredentialWasWrong()
{
    const TestAccount account = registerUser(m_server.origin(), u"Zeynep"_s);
    QVERIFY(account.isValid());
    const RestResult wrongPassword =
        callRest(m_server.origin(), "POST", u"/auth/login"_s, {},
                 QJsonObject{{u"email"_s, account.email}, {u"password"_s, u"yanlis-parola"_s}});
    // The password here belongs to a real account, so the unknown address is the only thing wrong
    // with the request.
    const RestResult unknownEmail = callRest(
        m_server.origin(), "POST", u"/auth/login"_s, {},
        QJsonObject{{u"email"_s, u"kimse@example.com"_s}, {u"password"_s, account.password}});
    QCOMPARE(wrongPassword.status, 401);
    QCOMPARE(unknownEmail.status, 401);
    QVERIFY(!wrongPassword.error().isEmpty());
    // A different text for each case would tell a caller which addresses have an account.
    QCOMPARE(wrongPassword.error(), unknownEmail.error());
}

void ServerAuthTest::loginAcceptsEmailInAnyCase()
{
    const TestAccount account =
        registerUser(m_server.origin(), u"Can"_s, u"can.demir@example.com"_s);
    QVERIFY(account.isValid());
    const RestResult login = callRest(
        m_server.origin(), "POST", u"/auth/login"_s, {},
        QJsonObject{{u"email"_s, u"Can.Demir@Example.COM"_s}, {u"password"_s, account.password}});
    QCOMPARE(login.status, 200);
    // The id shows that the login reached the same account, which the status alone would not.
    QCOMPARE(login.json[u"user"_s][u"id"_s].toString(), account.userId);
}

void ServerAuthTest::requestsWithoutAValidTokenAreRefused_data()
{
    // Holds the whole header value rather than a token, so that rows can vary the scheme as well.
    // An empty value means that the header is not sent.
    QTest::addColumn<QByteArray>("authorization");
    QTest::newRow("no header") << QByteArray();
    QTest::newRow("unknown token")
        << QByteArray("Bearer AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    QTest::newRow("empty bearer") << QByteArray("Bearer ");
    QTest::newRow("other scheme") << QByteArray("Basic YWxpOnBhcm9sYQ==");
    // If the token were pasted into the query text, its quotes would turn the condition into one
    // that is true for every session.
    QTest::newRow("SQL in token") << QByteArray("Bearer ' OR '1'='1");
}

void ServerAuthTest::requestsWithoutAValidTokenAreRefused()
{
    QFETCH(QByteArray, authorization);
    // Built by hand because callRest takes a token, while these rows need full control over the
    // header.
    QNetworkAccessManager manager;
    QUrl url = m_server.origin();
    url.setPath(u"/users/me"_s);
    QNetworkRequest request(url);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    QNetworkReply *reply = manager.get(request);
    // Runs the event loop until the reply is complete; status and body are read only after that.
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10'000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    QVERIFY(!body[u"error"_s].toString().isEmpty());
    // A failed check above returns before this line; the reply is then deleted along with the
    // manager, its parent.
    reply->deleteLater();
}

void ServerAuthTest::everyFailureHasAJsonErrorBody_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("unknown path") << QByteArray("GET") << u"/nothing/here"_s << 404;
    // The path exists for POST, so the method is what is refused: 405 and not 404.
    QTest::newRow("wrong method") << QByteArray("PUT") << u"/auth/login"_s << 405;
    QTest::newRow("gateway path without upgrade") << QByteArray("GET") << u"/ws"_s << 426;
}

void ServerAuthTest::everyFailureHasAJsonErrorBody()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    // No token is given, yet 404, 405 and 426 are expected rather than 401, so these answers must
    // not depend on a session.
    const RestResult result = callRest(m_server.origin(), method, path);
    QCOMPARE(result.status, status);
    QVERIFY(result.contentType.startsWith("application/json"));
    QVERIFY2(!result.error().isEmpty(), result.body);
}

void ServerAuthTest::passwordsAndTokensAreNotStoredInTheClear()
{
    const TestAccount account =
        registerUser(m_server.origin(), u"Gizli"_s, u"gizli@example.com"_s, u"açık-metin-parola"_s);
    QVERIFY(account.isValid());

    // Reads the database file directly while the server keeps running. The address is lower case
    // already, the form in which email_key is looked up here.
    const QString hash =
        firstValueOnDataFile(m_server.dataDir(),
                             u"SELECT password_hash FROM users WHERE email_key = ?"_s,
                             {u"gizli@example.com"_s})
            .toString();
    // The prefix names the Argon2id algorithm in the usual encoded form of such hashes, which
    // carries its parameters and salt along.
    QVERIFY2(hash.startsWith(u"$argon2id$"_s), qPrintable(hash));
    QVERIFY(!hash.contains(account.password));

    // Takes the sessions of every account, including those left by earlier slots; the size check
    // below applies to all of them.
    const QVariantList digests =
        firstColumnOnDataFile(m_server.dataDir(), u"SELECT token_hash FROM sessions"_s);
    QVERIFY(!digests.isEmpty());
    for (const QVariant &digest : digests) {
        const QByteArray stored = digest.toByteArray();
        QCOMPARE(stored.size(), 32); // a SHA-256 digest
        QVERIFY(!stored.contains(account.token.toLatin1()));
        // The token itself stands for 32 bytes. Stored in that raw form it would pass both the
        // size check and the text search above, but encoding it again gives the token back, and
        // this check fails.
        QVERIFY(!QString::fromLatin1(stored.toBase64(QByteArray::Base64UrlEncoding |
                                                     QByteArray::OmitTrailingEquals))
                     .contains(account.token));
    }
}

void ServerAuthTest::accountsAndSessionsSurviveARestart()
{
    const TestAccount account = registerUser(m_server.origin(), u"Kalıcı"_s);
    QVERIFY(account.isValid());
    QVERIFY2(m_server.restart(), qPrintable(m_server.errorString()));

    // The token from before the restart still works, so the session was read from disk and not
    // only held in memory.
    const RestResult me = callRest(m_server.origin(), "GET", u"/users/me"_s, account.token);
    QCOMPARE(me.status, 200);
    QCOMPARE(me.json[u"id"_s].toString(), account.userId);
    const RestResult login =
        callRest(m_server.origin(), "POST", u"/auth/login"_s, {},
                 QJsonObject{{u"email"_s, account.email}, {u"password"_s, account.password}});
    QCOMPARE(login.status, 200);
}

void ServerAuthTest::logoutRevokesOnlyItsOwnSession()
{
    const TestAccount account = registerUser(m_server.origin(), u"Çıkan"_s);
    QVERIFY(account.isValid());
    // Registration already opened the first session; this login adds the second, which must
    // outlive the logout of the first.
    const RestResult login =
        callRest(m_server.origin(), "POST", u"/auth/login"_s, {},
                 QJsonObject{{u"email"_s, account.email}, {u"password"_s, account.password}});
    QCOMPARE(login.status, 200);
    const QString other = login.json[u"token"_s].toString();
    GatewayProbe revoked(m_server.gatewayUrl());
    QVERIFY(revoked.open());
    // Both connections identify before the logout, so that the server has a live one to end and a
    // live one to spare.
    QVERIFY(revoked.identify(account.token));
    GatewayProbe kept(m_server.gatewayUrl());
    QVERIFY(kept.open());
    QVERIFY(kept.identify(other));

    QCOMPARE(callRest(m_server.origin(), "POST", u"/auth/logout"_s, account.token).status, 204);
    QCOMPARE(callRest(m_server.origin(), "GET", u"/users/me"_s, account.token).status, 401);
    // A revoked token cannot log out again: the second call is refused like any other request
    // without a session.
    QCOMPARE(callRest(m_server.origin(), "POST", u"/auth/logout"_s, account.token).status, 401);
    QCOMPARE(callRest(m_server.origin(), "GET", u"/users/me"_s, other).status, 200);
    // The gateway connection opened with the revoked token ends; the other one stays.
    QVERIFY(revoked.waitForDisconnected());
    // Checked only after the other connection has ended, when the server has already acted on the
    // logout.
    QVERIFY(kept.isConnected());
}

void ServerAuthTest::sessionsExpireAfterThirtyDaysWithoutUse_data()
{
    QTest::addColumn<int>("daysUnused");
    QTest::addColumn<int>("status");
    // The rows lie a day to either side of the thirty, so the time the test itself takes cannot
    // tip the result.
    QTest::newRow("used 29 days ago") << 29 << 200;
    QTest::newRow("unused for 31 days") << 31 << 401;
}

void ServerAuthTest::sessionsExpireAfterThirtyDaysWithoutUse()
{
    QFETCH(int, daysUnused);
    QFETCH(int, status);
    const TestAccount account = registerUser(m_server.origin(), u"Eski %1"_s.arg(daysUnused));
    QVERIFY(account.isValid());
    // The server must be down while its file is changed, or a write of its own could replace the
    // backdated time.
    m_server.stop();
    // Exactly one row: the account has just the session from its registration. With no row changed
    // the session would still look fresh, and the 29-day row would pass without testing anything.
    QCOMPARE(changedRowsOnDataFile(
                 m_server.dataDir(), u"UPDATE sessions SET last_used_at = ? WHERE user_id = ?"_s,
                 {QDateTime::currentDateTimeUtc().addDays(-daysUnused).toString(Qt::ISODateWithMs),
                  account.userId}),
             1);
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));

    QCOMPARE(callRest(m_server.origin(), "GET", u"/users/me"_s, account.token).status, status);
    GatewayProbe gateway(m_server.gatewayUrl());
    QVERIFY(gateway.open());
    // The gateway must judge the session as REST does. An expired token is sent by hand here,
    // since the expected outcome is a closed connection and not a successful identify.
    if (status == 200) {
        QVERIFY(gateway.identify(account.token));
    } else {
        gateway.send({{u"op"_s, u"IDENTIFY"_s}, {u"token"_s, account.token}});
        QVERIFY(gateway.waitForDisconnected());
    }
}

// A QCoreApplication is enough: the sockets need an event loop but no display. The moc include
// must follow because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(ServerAuthTest)
#include "tst_server_auth.moc"
