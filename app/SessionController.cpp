#include "SessionController.h"

#include "ApiClient.h"
#include "AppLogging.h"
#include "AuthForm.h"
#include "GatewayClient.h"
#include "TokenStore.h"
#include "WorkspaceController.h"

namespace zarimok {

using namespace Qt::StringLiterals;

namespace {

using CheckProblem = SessionController::CheckProblem;

// What a failed check of the token says. No value: the service answered, and not with the
// user, so the token is no good, whatever the reason (a refusal, a 404 of a service that
// lost the account, a reply that is not a user). A server error, no answer or an untrusted
// certificate say nothing about the token, and neither do "too many requests" and "request
// timeout": a busy service must not sign the user out.
std::optional<CheckProblem> problemBehind(const ApiFailure &failure)
{
    switch (failure.kind()) {
    case ApiFailure::Kind::Network:
        return CheckProblem::Unreachable;
    case ApiFailure::Kind::Certificate:
        return CheckProblem::CertificateRejected;
    case ApiFailure::Kind::Service:
    case ApiFailure::Kind::BadReply:
        // A proxy in front of a service that is down answers 5xx with a page of its own.
        if ((failure.status() >= 500 && failure.status() <= 599) || failure.status() == 408 ||
            failure.status() == 429)
            return CheckProblem::ServiceDown;
        return std::nullopt;
    case ApiFailure::Kind::BadRequest:
        // A token that cannot even be sent.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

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
    m_retry->stop();
    if (m_token.isEmpty()) {
        m_retryDelay = GatewayClient::firstRetryDelay;
        setCheckProblem(CheckProblem::None);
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
            setCheckProblem(CheckProblem::None);
            setUser(reply.value());
            setLoading(false);
            return;
        }
        onValidationFailed(reply.failure());
    });
}

void SessionController::onValidationFailed(const ApiFailure &failure)
{
    const std::optional<CheckProblem> problem = problemBehind(failure);
    if (!problem) {
        qCInfo(lcSession).noquote() << u"The service did not take the session (" +
                                           failure.detail() + u"); the stored token is removed.";
        m_store->clear();
        setToken(QString());
        setLoading(false);
        return;
    }
    // Only an answer about the token ends a session: a network blip, a restarting or
    // overloaded service must not sign the user out.
    if (m_user) {
        qCInfo(lcSession).noquote()
            << u"The session could not be checked (" + failure.detail() + u"); it is kept.";
        return;
    }
    qCInfo(lcSession).noquote() << u"The session could not be checked (" + failure.detail() +
                                       u"); trying again in"
                                << m_retryDelay.count() << "ms.";
    setCheckProblem(*problem);
    const std::chrono::milliseconds delay = m_retryDelay;
    m_retryDelay = std::min(m_retryDelay * 2, GatewayClient::maxRetryDelay);
    m_retry->start(delay, [this] { validateToken(); });
}

void SessionController::setCheckProblem(CheckProblem problem)
{
    if (problem == m_checkProblem)
        return;
    m_checkProblem = problem;
    Q_EMIT checkProblemChanged();
}

QString SessionController::textOf(CheckProblem problem)
{
    switch (problem) {
    case CheckProblem::None:
        break;
    case CheckProblem::Unreachable:
        return u"Sunucuya ulaşılamıyor, yeniden deneniyor..."_s;
    case CheckProblem::ServiceDown:
        return u"Sunucu şu an yanıt vermiyor, yeniden deneniyor..."_s;
    case CheckProblem::CertificateRejected:
        return u"Sunucunun sertifikası doğrulanamadı"_s;
    }
    return QString();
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
