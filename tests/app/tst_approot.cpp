// Session start through the root view, against a real zarimok-server and a real secret
// service (run under tests/support/with-keyring.sh).
#include "ApiClient.h"
#include "AuthForm.h"
#include "QuickHarness.h"
#include "RecordingHttpServer.h"
#include "RequestLog.h"
#include "RestCall.h"
#include "ServerProcess.h"
#include "SessionController.h"
#include "TokenStore.h"

#include <QAccessible>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

using View = SessionController::View;

// One start of the program: a root view over its own session, as after a restart.
struct Start
{
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<TokenStore> store;
    SessionController *session = nullptr; // lives and dies with the window
    std::unique_ptr<QuickHarness> harness;
    QList<View> views;
};

QString storedToken(const QString &service)
{
    TokenStore store(service);
    QSignalSpy loaded(&store, &TokenStore::loaded);
    store.load();
    if (!loaded.wait(10000))
        return u"<no answer>"_s;
    return loaded.at(0).at(0).toString();
}

bool storeToken(const QString &service, const QString &token)
{
    TokenStore store(service);
    QSignalSpy saved(&store, &TokenStore::saved);
    store.save(token);
    return saved.wait(10000) && saved.at(0).at(0).toBool();
}

// Every reply of this client, whether or not anyone still waits for it.
QNetworkAccessManager *networkOf(ApiClient &api)
{
    return api.findChild<QNetworkAccessManager *>();
}

// What a screen reader hears for the item, through Qt's accessibility layer.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// A loopback port that nothing listens on.
quint16 closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort();
}

// A TLS server on loopback whose certificate is self-signed, as a server behind a wrong or
// intercepted certificate presents it: the client's own verification must refuse it.
class UntrustedTlsServer
{
public:
    UntrustedTlsServer()
    {
        const QString folder =
            qEnvironmentVariable("ZARIMOK_SOURCE_DIR") + u"/tests/app/certificates/"_s;
        QFile certificateFile(folder + u"self-signed.crt"_s);
        QFile keyFile(folder + u"self-signed.key"_s);
        if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QSslServer::startedEncryptionHandshake, &m_server,
                         [this] { ++m_handshakes; });
        if (m_server.listen(QHostAddress::LocalHost))
            m_origin = QUrl(u"https://127.0.0.1:%1"_s.arg(m_server.serverPort()));
    }

    QUrl origin() const { return m_origin; }
    int handshakes() const { return m_handshakes; }

private:
    QSslServer m_server;
    QUrl m_origin;
    int m_handshakes = 0;
};

// Who answers the check of the stored token.
enum class Answerer {
    Nobody,       // a closed port
    Scripted,     // an HTTP server with the row's reply
    UntrustedTls, // a TLS server the client must not trust
};

QByteArray userJson(const QString &id, const QString &name)
{
    return QJsonDocument(User{id, name, name.toLower() + u"@example.com"_s}.toJson())
        .toJson(QJsonDocument::Compact);
}

} // namespace

class AppRootTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void registrationIsKeptAndValidatedOnNextStart();
    void rejectedTokenIsRemovedAndNextStartSendsNothing();
    void unreachableServiceKeepsTheTokenAndRetriesUntilItAnswers();
    void lateValidationAfterSignOutChangesNothing();
    void checkAnswerDecidesTheStoredToken_data();
    void checkAnswerDecidesTheStoredToken();
    void signOutFromTheLoadingView_data();
    void signOutFromTheLoadingView();
    void signOutRevokesTheSessionAndEmptiesTheForm();
    void replyAfterRootViewIsGoneIsDropped();

private:
    // `prepare` sees the session before the root view starts it.
    // Talks to the test's server unless given another origin.
    std::unique_ptr<Start> startProgram(const std::function<void(Start &)> &prepare = {},
                                        const QUrl &origin = {});
    void waitForView(Start &start, View view);
    void signUpThroughTheForm(Start &start, const QString &username, const QString &email);

    ServerProcess m_server;
    QString m_service;
    int m_counter = 0;
    std::unique_ptr<RequestLog> m_requests;
};

void AppRootTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void AppRootTest::init()
{
    // A collection of its own per test, so no test sees another's token.
    m_service = u"ZarimokTest-%1"_s.arg(++m_counter);
    m_requests = std::make_unique<RequestLog>();
}

void AppRootTest::cleanup()
{
    m_requests.reset();
}

std::unique_ptr<Start> AppRootTest::startProgram(const std::function<void(Start &)> &prepare,
                                                 const QUrl &origin)
{
    auto start = std::make_unique<Start>();
    start->api = std::make_unique<ApiClient>(origin.isValid() ? origin : m_server.origin());
    m_requests->watch(*start->api);
    start->store = std::make_unique<TokenStore>(m_service);
    start->harness = std::make_unique<QuickHarness>();
    // The session is handed in before the root view starts it.
    start->session =
        new SessionController(start->api.get(), start->store.get(), &start->harness->view());
    Start *raw = start.get();
    QObject::connect(start->session, &SessionController::viewChanged, start->session,
                     [raw] { raw->views.append(raw->session->view()); });
    if (prepare)
        prepare(*start);
    if (!start->harness->show(u"AppRoot.qml"_s,
                              {{u"session"_s, QVariant::fromValue(start->session)}}))
        return nullptr;
    return start;
}

void AppRootTest::waitForView(Start &start, View view)
{
    QTRY_COMPARE_WITH_TIMEOUT(start.session->view(), view, 10000);
}

void AppRootTest::signUpThroughTheForm(Start &start, const QString &username, const QString &email)
{
    QQuickItem *modeSwitch = start.harness->item(u"modeSwitch"_s);
    QVERIFY(modeSwitch);
    start.harness->click(modeSwitch);
    const QList<std::pair<QString, QString>> typed{{u"usernameField"_s, username},
                                                   {u"emailField"_s, email},
                                                   {u"passwordField"_s, u"deniz-parola"_s},
                                                   {u"passwordRepeatField"_s, u"deniz-parola"_s}};
    for (const auto &[name, text] : typed) {
        QQuickItem *input = start.harness->item(name);
        QVERIFY2(input, qPrintable(name));
        QuickHarness::type(input, text);
    }
    start.harness->click(start.harness->item(u"submitButton"_s));
}

void AppRootTest::registrationIsKeptAndValidatedOnNextStart()
{
    QString token;
    {
        std::unique_ptr<Start> first = startProgram();
        QVERIFY(first);
        waitForView(*first, View::SignIn);
        // Nothing was stored: the sign-in screen comes at once, without the loading view.
        QVERIFY(!first->views.contains(View::Loading));
        QVERIFY(first->harness->item(u"authScreen"_s));
        QCOMPARE(m_requests->count(), 0);

        QSignalSpy saved(first->store.get(), &TokenStore::saved);
        signUpThroughTheForm(*first, u"Deniz"_s, u"deniz@example.com"_s);
        waitForView(*first, View::Workspace);
        QVERIFY(first->harness->item(u"workspaceView"_s));
        QCOMPARE(first->session->userName(), u"Deniz"_s);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
        QCOMPARE(saved.at(0).at(0).toBool(), true);
        token = first->session->token();
        QVERIFY(!token.isEmpty());
    }
    QCOMPARE(storedToken(m_service), token);

    m_requests->reset();
    std::unique_ptr<Start> second = startProgram();
    QVERIFY(second);
    waitForView(*second, View::Workspace);
    QCOMPARE(second->views, (QList<View>{View::Loading, View::Workspace}));
    QCOMPARE(second->session->userName(), u"Deniz"_s);
    QCOMPARE(second->session->userEmail(), u"deniz@example.com"_s);
    QCOMPARE(m_requests->sent(), QList<QString>{u"GET /users/me"_s});
    QVERIFY(!second->harness->item(u"authScreen"_s));
}

void AppRootTest::rejectedTokenIsRemovedAndNextStartSendsNothing()
{
    QVERIFY(storeToken(m_service, u"revoked-or-forged-token"_s));

    {
        std::unique_ptr<Start> first = startProgram();
        QVERIFY(first);
        waitForView(*first, View::SignIn);
        QCOMPARE(first->views, (QList<View>{View::Loading, View::SignIn}));
        QCOMPARE(m_requests->sent(), QList<QString>{u"GET /users/me"_s});
        QVERIFY(first->session->token().isEmpty());
        QTRY_COMPARE(storedToken(m_service), QString());
    }

    m_requests->reset();
    std::unique_ptr<Start> second = startProgram();
    QVERIFY(second);
    waitForView(*second, View::SignIn);
    QCOMPARE(second->views, QList<View>{View::SignIn});
    QCOMPARE(m_requests->count(), 0);
}

void AppRootTest::unreachableServiceKeepsTheTokenAndRetriesUntilItAnswers()
{
    // A server of its own that comes back on the same port, as a service does after a blip.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    ServerProcess blip({u"--port"_s, QString::number(port)});
    QVERIFY2(blip.start(), qPrintable(blip.errorString()));
    const QUrl origin = blip.origin();
    QCOMPARE(origin.port(), int(port));
    const TestAccount account = registerUser(origin, u"Kemal"_s);
    QVERIFY(account.isValid());
    QVERIFY(storeToken(m_service, account.token));
    blip.stop();

    std::unique_ptr<Start> start = startProgram({}, origin);
    QVERIFY(start);
    // The check is repeated while the service is away; the token stays and so does the
    // loading view, with a line that says why.
    QTRY_VERIFY_WITH_TIMEOUT(m_requests->count() >= 2, 10000);
    QCOMPARE(start->session->checkProblem(), SessionController::CheckProblem::Unreachable);
    QCOMPARE(start->session->view(), View::Loading);
    QQuickItem *line = start->harness->item(u"checkProblemLine"_s);
    QVERIFY(line);
    QCOMPARE(line->property("text").toString(), u"Sunucuya ulaşılamıyor, yeniden deneniyor..."_s);
    QCOMPARE(storedToken(m_service), account.token);
    QCOMPARE(start->session->token(), account.token);

    QVERIFY2(blip.start(), qPrintable(blip.errorString()));
    QCOMPARE(blip.origin(), origin);
    // The retry delay never grows past 8 s.
    QTRY_COMPARE_WITH_TIMEOUT(start->session->view(), View::Workspace, 20000);
    QCOMPARE(start->session->userName(), account.username);
    QCOMPARE(start->session->checkProblem(), SessionController::CheckProblem::None);
    QCOMPARE(start->views, (QList<View>{View::Loading, View::Workspace}));
    QCOMPARE(storedToken(m_service), account.token);
}

void AppRootTest::lateValidationAfterSignOutChangesNothing()
{
    const TestAccount account = registerUser(m_server.origin(), u"Ece"_s);
    QVERIFY(account.isValid());
    std::unique_ptr<Start> start = startProgram();
    QVERIFY(start);
    waitForView(*start, View::SignIn);

    // A sign-in whose token the service will refuse, signed out of before the check answers,
    // then a good sign-in: the refusal that arrives late must not end the new session.
    // All in one go: no reply can arrive in between.
    QVERIFY(networkOf(*start->api));
    QSignalSpy answered(networkOf(*start->api), &QNetworkAccessManager::finished);
    QSignalSpy saved(start->store.get(), &TokenStore::saved);
    start->session->onAuthenticated(u"soon-refused-token"_s,
                                    User{u"ghost"_s, u"Hayalet"_s, u"ghost@example.com"_s});
    QCOMPARE(start->session->view(), View::Workspace);
    start->session->signOut();
    QCOMPARE(start->session->view(), View::SignIn);
    QCOMPARE(start->session->userName(), QString());
    start->session->onAuthenticated(account.token,
                                    User{account.userId, account.username, account.email});
    QCOMPARE(start->session->view(), View::Workspace);

    // Both checks and the sign-out's revocation answer; afterwards the session and the store
    // still hold the good token.
    QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 3, 10000);
    QCOMPARE(m_requests->count(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 10000);
    QTRY_COMPARE(storedToken(m_service), account.token);
    QCOMPARE(start->session->view(), View::Workspace);
    QCOMPARE(start->session->token(), account.token);
    QCOMPARE(start->session->userName(), account.username);
    QVERIFY(!start->views.contains(View::Loading));
}

void AppRootTest::checkAnswerDecidesTheStoredToken_data()
{
    QTest::addColumn<Answerer>("answerer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The loading view's line while the check is repeated; empty when the token is dropped.
    QTest::addColumn<QString>("retryLine");

    const QString unreachable = u"Sunucuya ulaşılamıyor, yeniden deneniyor..."_s;
    const QString serviceDown = u"Sunucu şu an yanıt vermiyor, yeniden deneniyor..."_s;
    const QString untrusted = u"Sunucunun sertifikası doğrulanamadı"_s;
    const QByteArray proxyPage = "<html><body>Bad Gateway</body></html>";

    QTest::newRow("no answer") << Answerer::Nobody << 0 << QByteArray() << unreachable;
    QTest::newRow("untrusted certificate")
        << Answerer::UntrustedTls << 0 << QByteArray() << untrusted;
    QTest::newRow("503 with an error")
        << Answerer::Scripted << 503 << QByteArray(R"({"error":"Bakımdayız"})") << serviceDown;
    QTest::newRow("500 without a body") << Answerer::Scripted << 500 << QByteArray() << serviceDown;
    QTest::newRow("502 page of a proxy") << Answerer::Scripted << 502 << proxyPage << serviceDown;
    QTest::newRow("429 of a busy service")
        << Answerer::Scripted << 429 << QByteArray(R"({"error":"Çok fazla istek"})") << serviceDown;
    QTest::newRow("408") << Answerer::Scripted << 408 << QByteArray() << serviceDown;
    QTest::newRow("401") << Answerer::Scripted << 401 << QByteArray(R"({"error":"x"})")
                         << QString();
    QTest::newRow("403") << Answerer::Scripted << 403 << QByteArray() << QString();
    QTest::newRow("404 with an error")
        << Answerer::Scripted << 404 << QByteArray(R"({"error":"Bulunamadı"})") << QString();
    QTest::newRow("400 page of a proxy") << Answerer::Scripted << 400 << proxyPage << QString();
    QTest::newRow("200 that is not JSON")
        << Answerer::Scripted << 200 << QByteArray("hoş geldin") << QString();
    QTest::newRow("200 that is not a user")
        << Answerer::Scripted << 200 << QByteArray(R"({"id":7})") << QString();
    QTest::newRow("200 without a body") << Answerer::Scripted << 200 << QByteArray() << QString();
}

void AppRootTest::checkAnswerDecidesTheStoredToken()
{
    QFETCH(Answerer, answerer);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, retryLine);

    RecordingHttpServer scripted;
    scripted.setReply({status, {{"Content-Type", "application/json"}}, body});
    UntrustedTlsServer untrusted;
    QUrl origin;
    switch (answerer) {
    case Answerer::Nobody:
        origin = QUrl(u"http://127.0.0.1:%1"_s.arg(closedPort()));
        break;
    case Answerer::Scripted:
        origin = scripted.origin();
        break;
    case Answerer::UntrustedTls:
        origin = untrusted.origin();
        break;
    }
    QVERIFY(origin.isValid() && origin.port() > 0);
    QVERIFY(storeToken(m_service, u"token-under-test"_s));

    std::unique_ptr<Start> start = startProgram({}, origin);
    QVERIFY(start);
    if (retryLine.isEmpty()) {
        // The service answered about the token, and not with the user: it is no good.
        waitForView(*start, View::SignIn);
        QCOMPARE(start->views, (QList<View>{View::Loading, View::SignIn}));
        QCOMPARE(m_requests->sent(), QList<QString>{u"GET /users/me"_s});
        QVERIFY(start->session->token().isEmpty());
        QTRY_COMPARE(storedToken(m_service), QString());
        QVERIFY(start->harness->item(u"authScreen"_s));
        return;
    }

    // Nothing was said about the token: it stays, and the check is repeated under a line
    // that says what stands in the way.
    QTRY_VERIFY_WITH_TIMEOUT(m_requests->count() >= 2, 10000);
    QCOMPARE(start->session->view(), View::Loading);
    QQuickItem *line = start->harness->item(u"checkProblemLine"_s);
    QVERIFY(line);
    QCOMPARE(line->property("text").toString(), retryLine);
    QCOMPARE(accessibleName(line), retryLine);
    QCOMPARE(accessibleName(start->harness->item(u"loadingLine"_s)), u"Yükleniyor..."_s);
    QCOMPARE(start->session->token(), u"token-under-test"_s);
    QCOMPARE(storedToken(m_service), u"token-under-test"_s);
    if (answerer == Answerer::Scripted)
        QVERIFY(scripted.requests().size() >= 2);
    // Every try met the certificate again; the client never went past it.
    if (answerer == Answerer::UntrustedTls)
        QVERIFY(untrusted.handshakes() >= 2);
}

void AppRootTest::signOutFromTheLoadingView_data()
{
    QTest::addColumn<Qt::Key>("key");
    // Whether the check is still on its way when the user leaves; otherwise it has failed and
    // waits for its next try.
    QTest::addColumn<bool>("checkPending");
    // The reply that arrives for the check after the user left.
    QTest::addColumn<int>("lateStatus");

    QTest::newRow("Space, pending check, late user") << Qt::Key_Space << true << 200;
    QTest::newRow("Enter, pending check, late server error") << Qt::Key_Return << true << 503;
    QTest::newRow("Enter, retrying after a server error") << Qt::Key_Return << false << 503;
}

void AppRootTest::signOutFromTheLoadingView()
{
    QFETCH(Qt::Key, key);
    QFETCH(bool, checkPending);
    QFETCH(int, lateStatus);

    RecordingHttpServer service;
    service.setReply({lateStatus,
                      {{"Content-Type", "application/json"}},
                      lateStatus == 200 ? userJson(u"u-late"_s, u"Geç"_s) : QByteArray("{}")});
    service.setHolding(checkPending);
    QVERIFY(storeToken(m_service, u"token-given-up-on"_s));

    std::unique_ptr<QSignalSpy> answered;
    std::unique_ptr<Start> start = startProgram(
        [&answered](Start &prepared) {
            answered = std::make_unique<QSignalSpy>(networkOf(*prepared.api),
                                                    &QNetworkAccessManager::finished);
        },
        service.origin());
    QVERIFY(start);
    QVERIFY(answered && answered->isValid());
    waitForView(*start, View::Loading);
    QTRY_COMPARE_WITH_TIMEOUT(service.requests().size(), 1, 10000);
    if (!checkPending) {
        QTRY_COMPARE_WITH_TIMEOUT(start->session->checkProblem(),
                                  SessionController::CheckProblem::ServiceDown, 10000);
    }

    // The way out, by keyboard: Tab reaches it, and it says what it does.
    QQuickItem *signOut = start->harness->item(u"loadingSignOutButton"_s);
    QVERIFY(signOut);
    QCOMPARE(accessibleName(signOut), u"Çıkış yap"_s);
    start->harness->view().requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&start->harness->view()));
    QTest::keyClick(&start->harness->view(), Qt::Key_Tab);
    QTRY_VERIFY(signOut->hasActiveFocus());
    QTest::keyClick(&start->harness->view(), key);

    QCOMPARE(start->session->view(), View::SignIn);
    QVERIFY(start->session->token().isEmpty());
    QCOMPARE(start->session->checkProblem(), SessionController::CheckProblem::None);
    QTRY_VERIFY(start->harness->item(u"authScreen"_s));
    QTRY_COMPARE(storedToken(m_service), QString());

    // The check and the revocation the sign-out asked for both answer now; neither brings
    // the session, a retry or a retry line back.
    const auto revocationArrived = [&service] {
        const QList<RecordingHttpServer::Request> &requests = service.requests();
        return std::any_of(requests.cbegin(), requests.cend(),
                           [](const auto &request) { return request.path == "/auth/logout"; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(revocationArrived(), 10000);
    service.releaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(answered->count(), service.requests().size(), 10000);
    QCOMPARE(start->session->view(), View::SignIn);
    QCOMPARE(start->session->userName(), QString());
    QCOMPARE(start->session->checkProblem(), SessionController::CheckProblem::None);
    QCOMPARE(start->views, (QList<View>{View::Loading, View::SignIn}));
    QCOMPARE(storedToken(m_service), QString());
}

void AppRootTest::signOutRevokesTheSessionAndEmptiesTheForm()
{
    std::unique_ptr<Start> start = startProgram();
    QVERIFY(start);
    waitForView(*start, View::SignIn);
    // User names are unique on the service, so this account has a name of its own.
    signUpThroughTheForm(*start, u"Çıkan"_s, u"cikis@example.com"_s);
    waitForView(*start, View::Workspace);
    QTRY_COMPARE(storedToken(m_service), start->session->token());
    const QString token = start->session->token();
    m_requests->reset();

    QQuickItem *signOut = start->harness->item(u"footerLogoutButton"_s);
    QVERIFY(signOut);
    start->harness->click(signOut);

    // The sign-out does not wait for the service's answer.
    QCOMPARE(start->session->view(), View::SignIn);
    QTRY_COMPARE(storedToken(m_service), QString());
    QTRY_COMPARE(m_requests->sent(), QList<QString>{u"POST /auth/logout"_s});
    // The service no longer takes the token it was asked to revoke.
    QCOMPARE(callRest(m_server.origin(), "GET", u"/users/me"_s, token).status, 401);
    AuthForm *form = start->session->authForm();
    QCOMPARE(form->mode(), u"login"_s);
    for (const QString &name : {u"emailField"_s, u"passwordField"_s}) {
        QQuickItem *input = start->harness->item(name);
        QVERIFY2(input, qPrintable(name));
        QCOMPARE(input->property("text").toString(), QString());
    }
    QCOMPARE(form->username(), QString());
    QCOMPARE(form->passwordRepeat(), QString());
    QVERIFY(!start->harness->item(u"formErrorLine"_s));
}

void AppRootTest::replyAfterRootViewIsGoneIsDropped()
{
    QVERIFY(storeToken(m_service, u"token-of-a-closed-window"_s));
    // The refusal is held until the window is gone, however quickly the window goes.
    RecordingHttpServer service;
    service.setReply({401, {{"Content-Type", "application/json"}}, R"({"error":"Oturum yok"})"});
    service.setHolding(true);
    QPointer<SessionController> session;
    std::unique_ptr<QSignalSpy> answered;
    std::unique_ptr<QSignalSpy> cleared;
    std::unique_ptr<Start> start = startProgram(
        [&](Start &prepared) {
            session = prepared.session;
            answered = std::make_unique<QSignalSpy>(networkOf(*prepared.api),
                                                    &QNetworkAccessManager::finished);
            cleared = std::make_unique<QSignalSpy>(prepared.store.get(), &TokenStore::cleared);
            // The window goes away right after the check is sent.
            QObject::connect(prepared.session, &SessionController::viewChanged, prepared.session,
                             [&prepared] {
                                 if (prepared.session->view() != View::Loading)
                                     return;
                                 prepared.harness->root()->deleteLater();
                                 prepared.session->deleteLater();
                             });
        },
        service.origin());
    QVERIFY(start);
    QVERIFY(answered && answered->isValid());

    QTRY_VERIFY_WITH_TIMEOUT(session.isNull(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(service.requests().size(), 1, 10000);
    // The refusal arrives for nobody and leaves the store alone.
    service.releaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(answered->count(), 1, 10000);
    QCOMPARE(m_requests->sent(), QList<QString>{u"GET /users/me"_s});
    QCOMPARE(cleared->count(), 0);
    QCOMPARE(storedToken(m_service), u"token-of-a-closed-window"_s);
}

QTEST_MAIN(AppRootTest)
#include "tst_approot.moc"
