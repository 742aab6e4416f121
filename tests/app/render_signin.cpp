// Renders the sign-in screen and the loading view to PNG files for a look by eye.
// Run through tools/render.sh signin, which gives it an X display so effects draw.
#include "ApiClient.h"
#include "AuthForm.h"
#include "QuickHarness.h"
#include "SavePicture.h"
#include "SessionController.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// Long enough for the bars of the wave to be spread over their cycle.
constexpr int settleMs = 1500;

bool save(QuickHarness &harness, const QString &folder, const QString &name)
{
    return savePicture(harness.view(), folder, name, settleMs);
}

void type(QuickHarness &harness, const QString &field, const QString &text)
{
    if (QQuickItem *input = harness.item(field + u"Field"_s))
        QuickHarness::type(input, text);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString folder = arguments.size() > 1 ? arguments.at(1) : u"pictures"_s;
    QDir().mkpath(folder);
    bool ok = true;

    // Nothing listens on port 1: a sign-in fails the way an unreachable service does.
    ApiClient unreachable(QUrl(u"http://127.0.0.1:1"_s));

    for (const QSize size : {QSize(1280, 800), QSize(900, 600)}) {
        const QString suffix = size == QSize(1280, 800) ? QString() : u"-small"_s;

        AuthForm login(&unreachable);
        QuickHarness loginScreen;
        loginScreen.view().resize(size);
        loginScreen.show(u"AuthScreen.qml"_s, {{u"form"_s, QVariant::fromValue(&login)}});
        ok &= save(loginScreen, folder, u"signin-login"_s + suffix);
        type(loginScreen, u"email"_s, u"ayse@example.com"_s);
        type(loginScreen, u"password"_s, u"abc"_s);
        login.submit();
        ok &= QTest::qWaitFor([&login] { return !login.submitting(); }, 10000);
        ok &= save(loginScreen, folder, u"signin-login-error"_s + suffix);

        AuthForm registration(&unreachable);
        registration.switchMode();
        QuickHarness registerScreen;
        registerScreen.view().resize(size);
        registerScreen.show(u"AuthScreen.qml"_s, {{u"form"_s, QVariant::fromValue(&registration)}});
        ok &= save(registerScreen, folder, u"signin-register"_s + suffix);
        type(registerScreen, u"username"_s, u"Ayşe"_s);
        type(registerScreen, u"email"_s, u"ayse@example.com"_s);
        type(registerScreen, u"password"_s, u"parola-1"_s);
        type(registerScreen, u"passwordRepeat"_s, u"parola-2"_s);
        registration.submit();
        ok &= save(registerScreen, folder, u"signin-register-error"_s + suffix);
        // On a short window, keyboard focus on the submit button scrolls the card to it.
        if (QQuickItem *submit = registerScreen.item(u"submitButton"_s))
            submit->forceActiveFocus(Qt::TabFocusReason);
        ok &= save(registerScreen, folder, u"signin-register-focus-submit"_s + suffix);
    }

    using CheckProblem = SessionController::CheckProblem;
    const QList<std::pair<CheckProblem, QString>> checks{
        {CheckProblem::None, u"loading"_s},
        {CheckProblem::Unreachable, u"loading-unreachable"_s},
        {CheckProblem::ServiceDown, u"loading-service-down"_s},
        {CheckProblem::CertificateRejected, u"loading-certificate"_s}};
    for (const auto &[problem, name] : checks) {
        QuickHarness loading;
        loading.show(u"AppLoadingView.qml"_s,
                     {{u"problemText"_s, SessionController::textOf(problem)}});
        ok &= save(loading, folder, name);
        // A keyboard user's first Tab lands on the way out.
        if (problem == CheckProblem::ServiceDown) {
            QTest::keyClick(&loading.view(), Qt::Key_Tab);
            ok &= save(loading, folder, name + u"-focus-sign-out"_s);
        }
    }

    return ok ? 0 : 1;
}
