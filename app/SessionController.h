#pragma once

#include "Records.h"
#include "RetryTimer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

Q_MOC_INCLUDE("WorkspaceController.h")

namespace zarimok {

class ApiClient;
class ApiFailure;
class AuthForm;
class TokenStore;
class WorkspaceController;

// The session behind the root view: the stored token, the signed-in user and the choice
// between the loading view, the sign-in screen and the workspace. Every change of the token
// validates it with the service; a reply for an older token, or for a controller that is
// gone, changes nothing.
class SessionController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(View view READ view NOTIFY viewChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY viewChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY viewChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY userChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY userChanged)
    Q_PROPERTY(zarimok::AuthForm *authForm READ authForm CONSTANT)
    // The signed-in user's workspace; null outside the workspace view.
    Q_PROPERTY(zarimok::WorkspaceController *workspace READ workspace NOTIFY viewChanged)
    // Why the stored token could not be checked yet; the check is repeated until the service
    // gives an answer about the token.
    Q_PROPERTY(CheckProblem checkProblem READ checkProblem NOTIFY checkProblemChanged)
    // The line the loading view shows for checkProblem; empty for none.
    Q_PROPERTY(QString checkProblemText READ checkProblemText NOTIFY checkProblemChanged)

public:
    enum class View {
        Starting, // the stored token is still being read
        Loading,  // a stored token is being validated
        SignIn,
        Workspace,
    };
    Q_ENUM(View)

    // What stood between the stored token and an answer about it. Each of these keeps the
    // token: none says anything about it.
    enum class CheckProblem {
        None,
        Unreachable, // no answer at all: no connection, name or transfer
        ServiceDown, // the service answered with a server error (5xx), or is too busy (408, 429)
        CertificateRejected, // the service's certificate did not verify
    };
    Q_ENUM(CheckProblem)

    // Talks to the build-time service origin and the user's credential storage.
    explicit SessionController(QObject *parent = nullptr);
    // Uses the given service client and token store (not owned).
    SessionController(ApiClient *api, TokenStore *store, QObject *parent = nullptr);
    ~SessionController() override;

    View view() const;
    bool loading() const { return m_loading; }
    bool signedIn() const { return view() == View::Workspace; }
    QString userId() const { return m_user ? m_user->id : QString(); }
    QString userName() const { return m_user ? m_user->username : QString(); }
    QString userEmail() const { return m_user ? m_user->email : QString(); }
    AuthForm *authForm() const { return m_authForm; }
    WorkspaceController *workspace() const { return m_workspace; }
    CheckProblem checkProblem() const { return m_checkProblem; }
    QString checkProblemText() const { return textOf(m_checkProblem); }
    // The loading view's line for a problem; empty for none.
    static QString textOf(CheckProblem problem);

    // For the workspace: the session it runs under. The token is a secret: never log it.
    const QString &token() const { return m_token; }
    const std::optional<User> &user() const { return m_user; }
    ApiClient *api() const { return m_api; }

    // Reads the stored token once and validates it.
    Q_INVOKABLE void start();
    // Stores the token of a fresh sign-in and shows the workspace at once.
    void onAuthenticated(const QString &token, const User &user);
    // Forgets the session: the stored token goes, the sign-in screen returns empty. The
    // service is asked to revoke the token, without waiting for its answer. Also the way out
    // of a check that does not succeed: a reply to it arrives for a token no longer held.
    Q_INVOKABLE void signOut();

Q_SIGNALS:
    void viewChanged();
    void userChanged();
    void checkProblemChanged();

private:
    void onTokenLoaded(const QString &token);
    void setToken(const QString &token);
    void validateToken();
    void onValidationFailed(const ApiFailure &failure);
    void setCheckProblem(CheckProblem problem);
    void setUser(const std::optional<User> &user);
    void setLoading(bool loading);
    void updateView();
    void syncWorkspace();

    ApiClient *m_api = nullptr;
    TokenStore *m_store = nullptr;
    AuthForm *m_authForm = nullptr;
    WorkspaceController *m_workspace = nullptr;
    bool m_started = false;
    bool m_tokenRead = false;
    bool m_loading = false;
    QString m_token;
    std::optional<User> m_user;
    // The mark of the current token: bumped whenever it changes.
    quint64 m_tokenGeneration = 0;
    View m_shownView = View::Starting;
    CheckProblem m_checkProblem = CheckProblem::None;
    // The stored token is checked again on the gateway's schedule until the service answers
    // about it.
    std::unique_ptr<RetryTimer> m_retry;
    std::chrono::milliseconds m_retryDelay;
};

} // namespace zarimok
