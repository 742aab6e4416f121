// The sign-in screen driven through its QML, against a real zarimok-server.
#include "ApiClient.h"
#include "AuthForm.h"
#include "QuickHarness.h"
#include "RequestLog.h"
#include "RestCall.h"
#include "ServerProcess.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

// QTest calls init() and cleanup() around every test function and every data row, so each run gets
// its own client, form, window and request log. The server process is the exception: it is started
// once and serves them all.
class AuthScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstFailingFieldIsPointedAt_data();
    void firstFailingFieldIsPointedAt();
    void mismatchedPasswordsSendNothing();
    void shortLoginPasswordIsSent();
    void switchingModeClearsErrorAndKeepsValues();
    void failedSignInShowsServiceTextAndKeepsValues();
    void paddedEmailPassesChecksAndRegisters();
    void enterInAFieldSubmitsOnce();
    void backdropStandsStillWhileMinimized();

private:
    QQuickItem *field(const QString &name) const;
    QString errorLine() const;
    void fill(const QString &name, const QString &text);
    void clickSubmit();
    void switchMode();

    // Nothing resets the server between tests, so an account registered by one test can still
    // exist in the next. Tests that need an unknown or new address take a fresh number from
    // m_emailCounter.
    ServerProcess m_server;
    // The form holds a raw pointer to the client, and the QML screen one to the form. Members are
    // destroyed in reverse order of declaration, so this order keeps each pointer's target alive
    // longer than its user.
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<AuthForm> m_form;
    std::unique_ptr<QuickHarness> m_harness;
    std::unique_ptr<RequestLog> m_requests;
    // Incremented before use, so the first address of a run ends in 1 and no two tests share one.
    int m_emailCounter = 0;
};

void AuthScreenTest::initTestCase()
{
    // A failure here makes QTest skip all the test functions, since none can work without the
    // server.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void AuthScreenTest::init()
{
    m_api = std::make_unique<ApiClient>(m_server.origin());
    m_form = std::make_unique<AuthForm>(m_api.get());
    m_harness = std::make_unique<QuickHarness>();
    QVERIFY(m_harness->show(u"AuthScreen.qml"_s, {{u"form"_s, QVariant::fromValue(m_form.get())}}));
    m_requests = std::make_unique<RequestLog>();
    // Watching starts before a test touches the screen. Only traffic through this client is
    // logged: callRest() and registerUser() are given the server's origin instead, so tests can
    // prepare accounts or check results without changing the count.
    m_requests->watch(*m_api);
}

void AuthScreenTest::cleanup()
{
    // The reverse of init(): the log watches the client, the screen uses the form and the form
    // uses the client, so each goes before the object it depends on.
    m_requests.reset();
    m_harness.reset();
    m_form.reset();
    m_api.reset();
}

// Takes the short name, so "email" finds the item "emailField". The result is null for a field the
// current mode hides, which the mode test relies on.
QQuickItem *AuthScreenTest::field(const QString &name) const
{
    return m_harness->item(name + u"Field"_s);
}

// A missing line and an empty one both read as an empty string. A test that must know the line is
// gone asks the harness for the item itself.
QString AuthScreenTest::errorLine() const
{
    QQuickItem *line = m_harness->item(u"formErrorLine"_s);
    return line ? line->property("text").toString() : QString();
}

// A failing check in a helper returns from the helper only: the failure is recorded, but the
// calling test carries on. The last comparison covers the field's whole text, so lost or altered
// characters show up here and not later as a puzzling form result.
void AuthScreenTest::fill(const QString &name, const QString &text)
{
    QQuickItem *input = field(name);
    QVERIFY2(input, qPrintable(u"no visible field "_s + name));
    QuickHarness::type(input, text);
    QCOMPARE(input->property("text").toString(), text);
}

void AuthScreenTest::clickSubmit()
{
    QQuickItem *submit = m_harness->item(u"submitButton"_s);
    QVERIFY(submit);
    m_harness->click(submit);
}

// A toggle, not a setter. Each test starts in login mode, so one call leads to registration and a
// second leads back.
void AuthScreenTest::switchMode()
{
    QQuickItem *modeSwitch = m_harness->item(u"modeSwitch"_s);
    QVERIFY(modeSwitch);
    m_harness->click(modeSwitch);
}

void AuthScreenTest::firstFailingFieldIsPointedAt_data()
{
    QTest::addColumn<bool>("registering");
    QTest::addColumn<QStringList>("values"); // username, email, password, repeat
    QTest::addColumn<QString>("pointedAt");

    // All four values are empty, so only the order of the checks decides which field is named.
    QTest::newRow("register: empty user name comes first")
        << true << QStringList{u""_s, u""_s, u""_s, u""_s} << u"username"_s;
    QTest::newRow("login: the hidden user name is not checked")
        << false << QStringList{u""_s, u""_s, u"x"_s, u""_s} << u"email"_s;
    QTest::newRow("malformed e-mail")
        << false << QStringList{u""_s, u"ayse@-host.com"_s, u"x"_s, u""_s} << u"email"_s;
    QTest::newRow("login: empty password")
        << false << QStringList{u""_s, u"ayse@example.com"_s, u""_s, u""_s} << u"password"_s;
    // The repeat is long enough but different. Naming the password field therefore shows that the
    // length check ends the validation before the two are compared.
    QTest::newRow("register: 7-character password, before the repeat is compared")
        << true << QStringList{u"ayse"_s, u"ayse@example.com"_s, u"1234567"_s, u"different!"_s}
        << u"password"_s;
    // The password has the required 8 characters and the repeat has 7. They also differ, yet the
    // notice belongs to the repeat field and not to the mismatch line.
    QTest::newRow("register: 7-character repeat")
        << true << QStringList{u"ayse"_s, u"ayse@example.com"_s, u"12345678"_s, u"1234567"_s}
        << u"passwordRepeat"_s;
    QTest::newRow("register: empty repeat")
        << true << QStringList{u"ayse"_s, u"ayse@example.com"_s, u"12345678"_s, u""_s}
        << u"passwordRepeat"_s;
}

void AuthScreenTest::firstFailingFieldIsPointedAt()
{
    QFETCH(bool, registering);
    QFETCH(QStringList, values);
    QFETCH(QString, pointedAt);

    if (registering)
        switchMode();
    QCOMPARE(m_form->registering(), registering);
    const QStringList names{u"username"_s, u"email"_s, u"password"_s, u"passwordRepeat"_s};
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Fields with empty values are left untouched. Login rows need this, because fill() would
        // fail on the user name and repeat fields that are hidden there.
        if (!values.at(i).isEmpty())
            fill(names.at(i), values.at(i));
    }
    QSignalSpy submitting(m_form.get(), &AuthForm::submittingChanged);

    clickSubmit();

    QCOMPARE(m_form->invalidField(), pointedAt);
    QVERIFY(!m_form->validationMessage().isEmpty());
    // The form names the field as soon as the click is handled, but focus may arrive later, so
    // only the focus is polled.
    QTRY_VERIFY(field(pointedAt)->hasActiveFocus());
    QCOMPARE(errorLine(), QString());
    QCOMPARE(submitting.count(), 0);
    QCOMPARE(m_requests->count(), 0);

    // Editing the field takes the notice away.
    QuickHarness::type(field(pointedAt), u"a"_s);
    // The edit itself clears the notice, not a new validation: in the empty e-mail row the field
    // now holds just "a", which is still no valid address.
    QCOMPARE(m_form->invalidField(), QString());
}

void AuthScreenTest::mismatchedPasswordsSendNothing()
{
    const QString email = u"mismatch-%1@example.com"_s.arg(++m_emailCounter);
    switchMode();
    fill(u"username"_s, u"ayse"_s);
    fill(u"email"_s, email);
    // Both passwords have 8 characters, so they pass the length checks and only the comparison can
    // stop the form.
    fill(u"password"_s, u"parola-1"_s);
    fill(u"passwordRepeat"_s, u"parola-2"_s);
    QSignalSpy submitting(m_form.get(), &AuthForm::submittingChanged);

    clickSubmit();

    QCOMPARE(errorLine(), u"Şifreler eşleşmiyor"_s);
    QCOMPARE(m_form->invalidField(), QString());
    QCOMPARE(submitting.count(), 0);
    // The login below uses the password typed first. Had a registration slipped through, it would
    // answer 200 instead of 401.
    QCOMPARE(m_requests->count(), 0);
    // The service never heard of this address.
    QCOMPARE(callRest(m_server.origin(), "POST", u"/auth/login"_s, {},
                      QJsonObject{{u"email"_s, email}, {u"password"_s, u"parola-1"_s}})
                 .status,
             401);
}

void AuthScreenTest::shortLoginPasswordIsSent()
{
    // The account exists, but its password is longer than the one typed, so the refusal comes from
    // the service. Three characters would fail the length check when registering; login leaves
    // that judgement to the server.
    const TestAccount account =
        registerUser(m_server.origin(), u"kisa"_s, u"kisa@example.com"_s, u"abc-parola"_s);
    fill(u"email"_s, account.email);
    fill(u"password"_s, u"abc"_s);

    clickSubmit();

    QTRY_VERIFY(!m_form->submitting());
    QCOMPARE(m_requests->sent(), QList<QString>{u"POST /auth/login"_s});
    QVERIFY(!errorLine().isEmpty());
}

void AuthScreenTest::switchingModeClearsErrorAndKeepsValues()
{
    switchMode();
    fill(u"username"_s, u"Ayşe Yılmaz"_s);
    fill(u"email"_s, u"ayse@example.com"_s);
    fill(u"password"_s, u"parola-1"_s);
    fill(u"passwordRepeat"_s, u"parola-2"_s);
    // Mismatched passwords are a way to raise the error line without any request, which keeps the
    // final count at zero.
    clickSubmit();
    QCOMPARE(errorLine(), u"Şifreler eşleşmiyor"_s);

    switchMode();
    QCOMPARE(m_form->mode(), u"login"_s);
    QVERIFY(!m_harness->item(u"formErrorLine"_s));
    QVERIFY(!field(u"username"_s));
    QVERIFY(!field(u"passwordRepeat"_s));
    QCOMPARE(field(u"email"_s)->property("text").toString(), u"ayse@example.com"_s);
    QCOMPARE(field(u"password"_s)->property("text").toString(), u"parola-1"_s);

    switchMode();
    QCOMPARE(m_form->mode(), u"register"_s);
    // The user name and the repeat were hidden in login mode, so finding them again shows that
    // hiding a field does not drop its text.
    QCOMPARE(field(u"username"_s)->property("text").toString(), u"Ayşe Yılmaz"_s);
    QCOMPARE(field(u"email"_s)->property("text").toString(), u"ayse@example.com"_s);
    QCOMPARE(field(u"password"_s)->property("text").toString(), u"parola-1"_s);
    QCOMPARE(field(u"passwordRepeat"_s)->property("text").toString(), u"parola-2"_s);
    QCOMPARE(m_requests->count(), 0);
}

void AuthScreenTest::failedSignInShowsServiceTextAndKeepsValues()
{
    const QString email = u"nobody-%1@example.com"_s.arg(++m_emailCounter);
    // The same failing login is sent directly first, so the screen is compared with the service's
    // own wording and not with a copy of it kept here.
    const RestResult expected =
        callRest(m_server.origin(), "POST", u"/auth/login"_s, {},
                 QJsonObject{{u"email"_s, email}, {u"password"_s, u"yanlis"_s}});
    QVERIFY(!expected.error().isEmpty());
    fill(u"email"_s, email);
    fill(u"password"_s, u"yanlis"_s);
    QSignalSpy authenticated(m_form.get(), &AuthForm::authenticated);

    clickSubmit();
    // While the request is out, the button says so and takes no clicks.
    QVERIFY(m_form->submitting());
    QQuickItem *submit = m_harness->item(u"submitButton"_s);
    QCOMPARE(submit->property("text").toString(), u"Gönderiliyor..."_s);
    QVERIFY(!submit->isEnabled());

    QTRY_COMPARE(errorLine(), expected.error());
    // Waiting for the error text is enough: by the time it shows, the form must already have left
    // its submitting state, so these checks do not poll.
    QVERIFY(!m_form->submitting());
    QVERIFY(submit->isEnabled());
    QCOMPARE(submit->property("text").toString(), u"Giriş Yap"_s);
    QCOMPARE(field(u"email"_s)->property("text").toString(), email);
    QCOMPARE(field(u"password"_s)->property("text").toString(), u"yanlis"_s);
    QCOMPARE(authenticated.count(), 0);
}

void AuthScreenTest::paddedEmailPassesChecksAndRegisters()
{
    const QString email = u"yeni-%1@example.com"_s.arg(++m_emailCounter);
    switchMode();
    fill(u"username"_s, u"Yeni Kullanıcı"_s);
    // Two spaces before and one after. fill() confirms that the field keeps them, while the
    // account returned below must carry the bare address.
    fill(u"email"_s, u"  "_s + email + u" "_s);
    fill(u"password"_s, u"guclu parola"_s);
    fill(u"passwordRepeat"_s, u"guclu parola"_s);
    QSignalSpy authenticated(m_form.get(), &AuthForm::authenticated);

    clickSubmit();

    QTRY_COMPARE(authenticated.count(), 1);
    const auto result = authenticated.at(0).at(0).value<AuthResult>();
    QVERIFY(!result.token.isEmpty());
    QCOMPARE(result.user.email, email);
    QCOMPARE(result.user.username, u"Yeni Kullanıcı"_s);
    QCOMPARE(m_requests->sent(), QList<QString>{u"POST /auth/register"_s});
    QVERIFY(!m_form->submitting());
    // Nothing typed outlives the sign-in, the password above all.
    QCOMPARE(m_form->mode(), u"login"_s);
    for (const QString &typed :
         {m_form->username(), m_form->email(), m_form->password(), m_form->passwordRepeat()})
        QCOMPARE(typed, QString());
    // The form's values were checked above; this checks that the visible input followed them.
    QCOMPARE(field(u"password"_s)->property("text").toString(), QString());
    // The service accepts the typed password for the trimmed address.
    QCOMPARE(callRest(m_server.origin(), "POST", u"/auth/login"_s, {},
                      QJsonObject{{u"email"_s, email}, {u"password"_s, u"guclu parola"_s}})
                 .status,
             200);
}

void AuthScreenTest::enterInAFieldSubmitsOnce()
{
    fill(u"email"_s, u"enter-%1@example.com"_s.arg(++m_emailCounter));
    fill(u"password"_s, u"bir-parola"_s);
    QSignalSpy submitting(m_form.get(), &AuthForm::submittingChanged);

    // The key goes to the window, not to a given item, so it reaches whatever holds the focus
    // after the last fill().
    QTest::keyClick(&m_harness->view(), Qt::Key_Return);
    // A second Enter while the first is out does nothing.
    QTest::keyClick(&m_harness->view(), Qt::Key_Return);

    // One submission changes the state twice, on and then off. Waiting for the second change means
    // the request has finished before the log is read; a second submission would add another entry
    // there.
    QTRY_COMPARE(submitting.count(), 2);
    QCOMPARE(m_requests->sent(), QList<QString>{u"POST /auth/login"_s});
}

void AuthScreenTest::backdropStandsStillWhileMinimized()
{
    QQuickItem *screen = m_harness->root();
    QVERIFY(screen);
    // The animation must be seen running first, or the stop below would prove nothing. Each state
    // is polled because the window system applies minimizing and restoring in its own time.
    QTRY_VERIFY(screen->property("animating").toBool());
    m_harness->view().showMinimized();
    QTRY_VERIFY(!screen->property("animating").toBool());
    m_harness->view().showNormal();
    QTRY_VERIFY(screen->property("animating").toBool());
}

QTEST_MAIN(AuthScreenTest)
#include "tst_authscreen.moc"
