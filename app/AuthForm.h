#pragma once

#include "Records.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

class ApiClient;

// The state and the submit logic of the sign-in screen: the mode, the four typed texts, the
// field checks, the red error line and the submitting flag. The view binds to it.
class AuthForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AuthForm belongs to the session")

    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool registering READ registering NOTIFY modeChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString passwordRepeat READ passwordRepeat WRITE setPasswordRepeat NOTIFY
                   passwordRepeatChanged)
    Q_PROPERTY(QString formError READ formError NOTIFY formErrorChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString invalidField READ invalidField NOTIFY validationChanged)
    Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY validationChanged)

public:
    // The names the view uses for its fields.
    static constexpr QLatin1StringView usernameField{"username"};
    static constexpr QLatin1StringView emailField{"email"};
    static constexpr QLatin1StringView passwordField{"password"};
    static constexpr QLatin1StringView passwordRepeatField{"passwordRepeat"};
    static constexpr int minimumNewPasswordLength = 8;

    explicit AuthForm(ApiClient *api, QObject *parent = nullptr);

    QString mode() const;
    bool registering() const { return m_registering; }
    QString username() const { return m_username; }
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    QString passwordRepeat() const { return m_passwordRepeat; }
    QString formError() const { return m_formError; }
    bool submitting() const { return m_submitting; }
    QString invalidField() const { return m_invalidField; }
    QString validationMessage() const { return m_validationMessage; }

    void setUsername(const QString &text);
    void setEmail(const QString &text);
    void setPassword(const QString &text);
    void setPasswordRepeat(const QString &text);

    // Checks the visible fields and, when they pass, registers or signs in.
    Q_INVOKABLE void submit();
    // Flips between "login" and "register"; typed texts stay.
    Q_INVOKABLE void switchMode();
    // Back to the initial state: "login", empty fields, no error. A reply still on its way
    // is dropped.
    void reset();

Q_SIGNALS:
    void modeChanged();
    void usernameChanged();
    void emailChanged();
    void passwordChanged();
    void passwordRepeatChanged();
    void formErrorChanged();
    void submittingChanged();
    void validationChanged();
    // A field check failed: the view focuses `field` and shows `message` beside it.
    void validationFailed(const QString &field, const QString &message);
    void authenticated(const zarimok::AuthResult &result);

private:
    struct FieldProblem
    {
        QLatin1StringView field;
        QString message;
    };
    std::optional<FieldProblem> firstFieldProblem() const;
    void showFieldProblem(const FieldProblem &problem);
    void clearFieldProblem(QLatin1StringView editedField);
    void setFormError(const QString &text);
    void setSubmitting(bool submitting);
    void sendRequest();
    void finishRequest(quint64 generation, const std::optional<AuthResult> &result,
                       const QString &errorLine);

    ApiClient *m_api = nullptr;
    bool m_registering = false;
    QString m_username;
    QString m_email;
    QString m_password;
    QString m_passwordRepeat;
    QString m_formError;
    bool m_submitting = false;
    QString m_invalidField;
    QString m_validationMessage;
    // Bumped by reset(): a reply for an older generation changes nothing.
    quint64 m_generation = 0;
};

} // namespace zarimok
