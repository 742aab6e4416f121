/*
 * Decides which view the app shows from the stored token, its validation and the signed-in user.
 * start() loads the token, validateToken() asks the service whose it is, and the reply sets the
 * user, ends the session or starts a retry. The view is computed from these fields by view();
 * updateView() compares it with the one last shown, makes or removes the workspace and then emits
 * viewChanged(). Each new token raises the generation, so a reply for an earlier token is ignored.
 */
#include "SessionController.h"

#include "ApiClient.h"
#include "AppLogging.h"
#include "AuthForm.h"
#include "GatewayClient.h"
#include "TokenStore.h"
#include "WorkspaceController.h"

namespace zarimok {

SessionController::SessionController(QObject *parent)
    : SessionController(nullptr, nullptr, parent)
{
}

SessionController::SessionController(ApiClient *api, TokenStore *store, QObject *parent)
    : QObject(parent)
    , m_api(api ? api : new ApiClient(this))
    , m_store(store ? store : new TokenStore(this))
    , m_authForm(new AuthForm(m_api, this))
    , m_retry(makeRetryTimer())
    , m_retryDelay(GatewayClient::firstRetryDelay)
{
    connect(m_authForm, &AuthForm::authenticated, this,
            [this](const AuthResult &result) { onAuthenticated(result.token, result.user); });
}

SessionController::~SessionController()
{
    // Done here, ahead of ~QObject, so the workspace is gone before the other children are.
    delete m_workspace;
}

SessionController::View SessionController::view() const
{
    if (!m_tokenRead)
        return View::Starting;
    if (m_loading)
        return View::Loading;
    if (m_token.isEmpty() || !m_user)
        return View::SignIn;
    return View::Workspace;
}

void SessionController::start()
{
    if (m_started)
        return;
    m_started = true;
    // Connected before load(), so the signal is caught even if it comes during the call.
    connect(m_store, &TokenStore::loaded, this, &SessionController::onTokenLoaded,
            Qt::SingleShotConnection);
    m_store->load();
}

void SessionController::onTokenLoaded(const QString &token)
{
    m_tokenRead = true;
    // The loading view stands only while a stored token is being validated.
    m_loading = !token.isEmpty();
    if (token.isEmpty())
        qCInfo(lcSession) << "No stored session; showing the sign-in screen.";
    else
        qCInfo(lcSession) << "Validating the stored session.";
    // Not through setToken(), which returns early on an unchanged token: an empty stored one would
    // then leave the Starting view standing.
    m_token = token;
    ++m_tokenGeneration;
    validateToken();
    updateView();
}

void SessionController::setToken(const QString &token)
{
    if (token == m_token)
        return;
    m_token = token;
    ++m_tokenGeneration;
    validateToken();
    updateView();
}

void SessionController::validateToken()
{
    // A retry still waiting would otherwise validate the new token a second time.
    m_retry->stop();
    if (m_token.isEmpty()) {
        m_retryDelay = GatewayClient::firstRetryDelay;
        setServiceUnreachable(false);
        setUser(std::nullopt);
        setLoading(false);
        return;
    }
    const quint64 generation = m_tokenGeneration;
    m_api->me(m_token, this, [this, generation](const ApiResult<User> &reply) {
        if (generation != m_tokenGeneration) {
            qCDebug(lcSession) << "Dropped the validation of a token that is no longer current.";
            return;
        }
        if (reply) {
            qCInfo(lcSession) << "The session of user" << reply.value().id << "is valid.";
            m_retryDelay = GatewayClient::firstRetryDelay;
            setServiceUnreachable(false);
            // The user comes before the end of loading: the other way round, a token without a
            // user would briefly show the sign-in view.
            setUser(reply.value());
            setLoading(false);
            return;
        }
        onValidationFailed(reply.failure());
    });
}

void SessionController::onValidationFailed(const ApiFailure &failure)
{
    const std::optional<ApiError> &answer = failure.apiError();
    if (answer && (answer->status == 401 || answer->status == 403)) {
        qCInfo(lcSession).noquote() << u"The service refused the session (" + failure.detail() +
                                           u"); the stored token is removed.";
        m_store->clear();
        setToken(QString());
        setLoading(false);
        return;
    }
    // Only the service's own refusal ends a session: a network blip, a restarting or
    // overloaded service must not sign the user out.
    if (m_user) {
        qCInfo(lcSession).noquote()
            << u"The session could not be checked (" + failure.detail() + u"); it is kept.";
        return;
    }
    qCInfo(lcSession).noquote() << u"The session could not be checked (" + failure.detail() +
                                       u"); trying again in" << m_retryDelay.count() << "ms.";
    setServiceUnreachable(true);
    // Taken before the doubling, so the waits run d, 2d, 4d and so on up to maxRetryDelay, and
    // match the logged figure.
    const std::chrono::milliseconds delay = m_retryDelay;
    m_retryDelay = std::min(m_retryDelay * 2, GatewayClient::maxRetryDelay);
    m_retry->start(delay, [this] { validateToken(); });
}

void SessionController::setServiceUnreachable(bool unreachable)
{
    if (unreachable == m_serviceUnreachable)
        return;
    m_serviceUnreachable = unreachable;
    Q_EMIT serviceUnreachableChanged();
}

void SessionController::onAuthenticated(const QString &token, const User &user)
{
    m_store->save(token);
    // With the user already set, a failed check of the new token other than a refusal keeps the
    // session instead of going into retries.
    setUser(user);
    setToken(token);
}

void SessionController::signOut()
{
    qCInfo(lcSession) << "Signing out.";
    // Best effort: the service forgets the token if it can; the user never waits on it, and a
    // service without the call, or one out of reach, changes nothing here.
    if (!m_token.isEmpty()) {
        // Sent while m_token still holds the token; setToken() below empties it.
        m_api->logout(m_token, m_api, [](const ApiResult<Ack> &reply) {
            if (!reply)
                qCInfo(lcSession).noquote()
                    << u"The service did not revoke the session: " + reply.failure().detail();
        });
    }
    m_store->clear();
    // Cleared before setToken() brings back the sign-in view, so that view opens with empty
    // fields.
    m_authForm->reset();
    setToken(QString());
}

void SessionController::setUser(const std::optional<User> &user)
{
    if (user == m_user)
        return;
    m_user = user;
    Q_EMIT userChanged();
    updateView();
}

void SessionController::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    updateView();
}

void SessionController::updateView()
{
    const View current = view();
    if (current == m_shownView)
        return;
    // Recorded first, so a nested updateView() for the same view finds nothing to do; the
    // workspace is settled before viewChanged(), whose handlers may read it.
    m_shownView = current;
    syncWorkspace();
    Q_EMIT viewChanged();
}

// The workspace lives exactly as long as the workspace view: made for the signed-in user,
// destroyed at sign-out.
void SessionController::syncWorkspace()
{
    if (m_shownView == View::Workspace && !m_workspace) {
        // A service client of its own, so that the workspace's requests end with it.
        auto *api = new ApiClient(m_api->origin());
        m_workspace = new WorkspaceController(*m_user, m_token, api, this);
        // The client has to exist before the workspace that takes it, so its parent is set
        // afterwards.
        api->setParent(m_workspace);
        // Queued: the workspace is destroyed by the sign-out it asks for.
        connect(m_workspace, &WorkspaceController::logoutRequested, this,
                &SessionController::signOut, Qt::QueuedConnection);
    } else if (m_shownView != View::Workspace && m_workspace) {
        // The pointer is emptied at once, so a new sign-in can build a fresh workspace while the
        // old one waits for the event loop to delete it.
        std::exchange(m_workspace, nullptr)->deleteLater();
    }
}

} // namespace zarimok
