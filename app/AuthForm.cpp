/*
 * Keeps the sign-in screen's state and turns a submit into one registration or login request.
 * submit() checks the fields, then sendRequest() calls the service and hands its reply to
 * finishRequest(), which either clears the form and emits authenticated() or shows the error line.
 * Each request carries the generation it was sent under, so a reply that arrives after reset() is
 * dropped. The setters emit only on a real change, and editing a field takes away the notice that
 * points at it.
 */
#include "AuthForm.h"

#include "ApiClient.h"
#include "AppLogging.h"
#include "EmailAddress.h"

namespace zarimok {

namespace {

// Counted in characters as the user sees them, not UTF-16 units.
qsizetype characterCount(const QString &text)
{
    // A character outside the Basic Multilingual Plane is two UTF-16 units but counts as one here.
    return text.toUcs4().size();
}

QString requiredMessage()
{
    return QStringLiteral("Lütfen bu alanı doldurun.");
}

QString invalidEmailMessage()
{
    return QStringLiteral("Lütfen geçerli bir e-posta adresi girin.");
}

QString tooShortMessage(qsizetype length)
{
    // Chained arg() calls fill the lowest marker first: five characters typed gives %1 = 8 and %2
    // = 5.
    return QStringLiteral("Lütfen bu metni en az %1 karakter olacak şekilde uzatın "
                          "(şu anda %2 karakter kullanıyorsunuz).")
        .arg(AuthForm::minimumNewPasswordLength)
        .arg(length);
}

} // namespace

AuthForm::AuthForm(ApiClient *api, QObject *parent)
    : QObject(parent)
    , m_api(api)
{
}

QString AuthForm::mode() const
{
    return m_registering ? QStringLiteral("register") : QStringLiteral("login");
}

void AuthForm::setUsername(const QString &text)
{
    // Writing back the same text returns before the notice is cleared, so a binding's echo does
    // not hide a problem.
    if (text == m_username)
        return;
    m_username = text;
    clearFieldProblem(usernameField);
    Q_EMIT usernameChanged();
}

void AuthForm::setEmail(const QString &text)
{
    if (text == m_email)
        return;
    m_email = text;
    clearFieldProblem(emailField);
    Q_EMIT emailChanged();
}

void AuthForm::setPassword(const QString &text)
{
    if (text == m_password)
        return;
    m_password = text;
    clearFieldProblem(passwordField);
    Q_EMIT passwordChanged();
}

void AuthForm::setPasswordRepeat(const QString &text)
{
    if (text == m_passwordRepeat)
        return;
    m_passwordRepeat = text;
    clearFieldProblem(passwordRepeatField);
    Q_EMIT passwordRepeatChanged();
}

std::optional<AuthForm::FieldProblem> AuthForm::firstFieldProblem() const
{
    // In the order the fields stand on the screen; hidden fields are not checked.
    if (m_registering && m_username.isEmpty())
        return FieldProblem{usernameField, requiredMessage()};

    // Checked in the form in which it is sent, so an address of blanks alone counts as empty
    // rather than invalid.
    const QString email = normalizedEmail(m_email);
    if (email.isEmpty())
        return FieldProblem{emailField, requiredMessage()};
    if (!isValidEmailAddress(email))
        return FieldProblem{emailField, invalidEmailMessage()};

    if (m_password.isEmpty())
        return FieldProblem{passwordField, requiredMessage()};
    // Only a new password has a minimum: 7 characters are refused at registration but pass this
    // check when signing in.
    if (m_registering && characterCount(m_password) < minimumNewPasswordLength)
        return FieldProblem{passwordField, tooShortMessage(characterCount(m_password))};

    if (m_registering) {
        if (m_passwordRepeat.isEmpty())
            return FieldProblem{passwordRepeatField, requiredMessage()};
        if (characterCount(m_passwordRepeat) < minimumNewPasswordLength)
            return FieldProblem{passwordRepeatField,
                                tooShortMessage(characterCount(m_passwordRepeat))};
    }
    return std::nullopt;
}

void AuthForm::showFieldProblem(const FieldProblem &problem)
{
    // Both texts are set before either signal, so a handler of one reads a matching pair.
    m_invalidField = problem.field;
    m_validationMessage = problem.message;
    Q_EMIT validationChanged();
    Q_EMIT validationFailed(m_invalidField, m_validationMessage);
}

void AuthForm::clearFieldProblem(QLatin1StringView editedField)
{
    // The notice belongs to the field it points at and goes once that field is edited.
    if (m_invalidField.isEmpty() || (!editedField.isEmpty() && m_invalidField != editedField))
        return;
    m_invalidField.clear();
    m_validationMessage.clear();
    Q_EMIT validationChanged();
}

void AuthForm::setFormError(const QString &text)
{
    if (text == m_formError)
        return;
    m_formError = text;
    Q_EMIT formErrorChanged();
}

void AuthForm::setSubmitting(bool submitting)
{
    if (submitting == m_submitting)
        return;
    m_submitting = submitting;
    Q_EMIT submittingChanged();
}

void AuthForm::submit()
{
    if (m_submitting)
        return;

    clearFieldProblem({});
    if (const std::optional<FieldProblem> problem = firstFieldProblem()) {
        showFieldProblem(*problem);
        return;
    }

    setFormError(QString());
    // Compared only once both passwords have passed their own checks; a mismatch goes to the
    // form's error line, not to a field notice.
    if (m_registering && m_password != m_passwordRepeat) {
        setFormError(QStringLiteral("Şifreler eşleşmiyor"));
        return;
    }

    // Raised before the request goes out, so a second submit() returns at the top until
    // finishRequest() or reset() lowers it.
    setSubmitting(true);
    sendRequest();
}

void AuthForm::sendRequest()
{
    const quint64 generation = m_generation;
    auto done = [this, generation](const ApiResult<AuthResult> &reply) {
        if (reply)
            finishRequest(generation, reply.value(), QString());
        else
            finishRequest(generation, std::nullopt, errorText(reply.failure()));
    };
    // The user name and the password go exactly as typed.
    if (m_registering)
        m_api->registerAccount({m_username, normalizedEmail(m_email), m_password}, this, done);
    else
        m_api->login({normalizedEmail(m_email), m_password}, this, done);
}

void AuthForm::finishRequest(quint64 generation, const std::optional<AuthResult> &result,
                             const QString &errorLine)
{
    // The submitting flag is left alone: reset() has already lowered it, and a newer request may
    // have raised it again.
    if (generation != m_generation) {
        qCDebug(lcAuth) << "Dropped a sign-in reply for a form that was reset.";
        return;
    }
    if (result) {
        // Logged before reset(), which sets m_registering to false and would make a registration
        // read as a sign-in.
        qCInfo(lcAuth) << (m_registering ? "Registered" : "Signed in") << "as user"
                       << result->user.id;
        // The form forgets what was typed, the password above all, before the workspace
        // takes over: the sign-in screen never comes back filled in.
        const AuthResult signedIn = *result;
        reset();
        Q_EMIT authenticated(signedIn);
        return;
    }
    qCInfo(lcAuth) << "Sign-in failed:" << errorLine;
    setFormError(errorLine);
    setSubmitting(false);
}

void AuthForm::switchMode()
{
    m_registering = !m_registering;
    setFormError(QString());
    clearFieldProblem({});
    Q_EMIT modeChanged();
}

void AuthForm::reset()
{
    ++m_generation;
    const bool wasRegistering = m_registering;
    m_registering = false;
    if (wasRegistering)
        Q_EMIT modeChanged();
    setUsername(QString());
    setEmail(QString());
    setPassword(QString());
    setPasswordRepeat(QString());
    setFormError(QString());
    // The setters above return early on texts that were already empty, so a notice on such a field
    // is still standing here.
    clearFieldProblem({});
    setSubmitting(false);
}

} // namespace zarimok
