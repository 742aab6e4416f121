/*
 * Serves registration, login, logout and the caller's own profile. Registration and login check
 * the body first, give the password work to context.passwords and finish in a continuation, so
 * they return futures; replies known at once are wrapped by ready(). Both end with a new session
 * token: the client receives the token itself, the user store only its digest. Logout works from
 * the digest that came with the request.
 */
#include "ErrorTexts.h"
#include "RouteGroups.h"
#include "Router.h"
#include "ServerLog.h"
#include "ServiceContext.h"
#include "SessionTokens.h"
#include "Validation.h"

using namespace Qt::Literals::StringLiterals;
using Method = QHttpServerRequest::Method;

namespace zarimok::server {

namespace {

HttpReply authResult(const QByteArray &token, const User &user, int status)
{
    return HttpReply::json(AuthResult{QString::fromLatin1(token), user}.toJson(), status);
}

HttpReply signedIn(ServiceContext &context, const User &user)
{
    const QByteArray token = newSessionToken();
    context.users.addSession(sessionTokenDigest(token), user.id);
    return authResult(token, user, 200);
}

HttpReply conflictReply(UserStore::Conflict conflict)
{
    return HttpReply::error(409, conflict == UserStore::Conflict::UsernameTaken
                                     ? errors::usernameTaken()
                                     : errors::emailTaken());
}

QFuture<HttpReply> ready(HttpReply reply)
{
    return QtFuture::makeReadyFuture(std::move(reply));
}

QFuture<HttpReply> registerUser(ServiceContext &context, const RestRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    const std::optional<QString> username = body ? textField(*body, "username"_L1) : std::nullopt;
    const std::optional<QString> email = body ? textField(*body, "email"_L1) : std::nullopt;
    const std::optional<QString> password = body ? textField(*body, "password"_L1) : std::nullopt;
    if (!username || !email || !password)
        return ready(HttpReply::error(400, errors::invalidBody()));
    // Name and address are trimmed before they are checked and stored. The password is taken as
    // typed, so spaces in it count.
    const QString name = username->trimmed();
    if (const auto refusal = nameRefusal(name, errors::invalidUsername()))
        return ready(HttpReply::error(400, *refusal));
    const QString address = email->trimmed();
    if (!isValidEmail(address))
        return ready(HttpReply::error(400, errors::invalidEmail()));
    if (!isValidPassword(*password))
        return ready(HttpReply::error(400, errors::invalidPassword()));
    // An early answer for names and addresses already taken, which spares the hashing. It is not
    // the final word: createUser reports conflicts again below.
    if (const auto conflict = context.users.conflictFor(name, address);
        conflict != UserStore::Conflict::None)
        return ready(conflictReply(conflict));

    // An empty optional means that the work was not accepted, and the client gets 503 instead of
    // waiting.
    std::optional<QFuture<QByteArray>> hashing = context.passwords->hash(*password);
    if (!hashing)
        return ready(HttpReply::error(503, errors::serverBusy()));
    // The continuation runs in the thread of context.events, after this function has returned.
    // Name and address are therefore copied, while context is held by reference and must outlive
    // the hashing.
    return hashing->then(context.events, [&context, name, address](const QByteArray &hash) {
        if (hash.isEmpty()) {
            qCCritical(lcServer) << "password hashing failed";
            return HttpReply::error(500, errors::serverFault());
        }
        // The address or the name may have been taken while the hash was computed.
        const QByteArray token = newSessionToken();
        // The account and its first session are created in one call, so a new user is signed in
        // without a separate login.
        const UserStore::NewAccount account =
            context.users.createUser(name, address, hash, sessionTokenDigest(token));
        if (!account.user)
            return conflictReply(account.conflict);
        return authResult(token, *account.user, 201);
    });
}

QFuture<HttpReply> login(ServiceContext &context, const RestRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    const std::optional<QString> email = body ? textField(*body, "email"_L1) : std::nullopt;
    const std::optional<QString> password = body ? textField(*body, "password"_L1) : std::nullopt;
    if (!email || !password)
        return ready(HttpReply::error(400, errors::invalidBody()));
    const QString address = request.peer.toString();
    const QString account = emailKey(email->trimmed());
    // Both counters are only asked here; they are charged in refuse(). Malformed bodies, busy
    // replies and successful logins therefore use up no attempts.
    if (!context.loginFailuresByAddress.allows(address) ||
        !context.loginFailuresByEmail.allows(account))
        return ready(HttpReply::error(429, errors::tooManyLoginAttempts()));
    // One reply serves an overlong password, an unknown address and a wrong password, so the
    // client cannot tell them apart by status or text. The captured copies keep the lambda valid
    // inside the later continuation.
    const auto refuse = [&context, address, account] {
        context.loginFailuresByAddress.take(address);
        context.loginFailuresByEmail.take(account);
        return HttpReply::error(401, errors::badCredentials());
    };
    // No stored password is longer than the limit, so nothing longer is worth hashing.
    if (characterCount(*password) > limits::passwordMax)
        return ready(refuse());

    const std::optional<UserStore::Credentials> credentials =
        context.users.findByEmail(email->trimmed());
    // An unknown address is still sent through verify, with an empty hash, and is refused only in
    // the continuation.
    std::optional<QFuture<bool>> checking = context.passwords->verify(
        *password, credentials ? credentials->passwordHash : QByteArray());
    if (!checking)
        return ready(HttpReply::error(503, errors::serverBusy()));
    return checking->then(context.events, [&context, credentials, refuse](bool matches) {
        // The test for credentials must stay even if verify reports a match, because the next step
        // reads the user from them.
        if (!credentials || !matches)
            return refuse();
        return signedIn(context, credentials->user);
    });
}

// Revokes the session the call came with; gateway connections opened with it close too.
HttpReply logout(ServiceContext &context, const RestRequest &request)
{
    // The session is removed before the signal goes out, so a listener that looks it up no longer
    // finds it.
    context.users.removeSession(request.sessionDigest);
    Q_EMIT context.events->sessionRevoked(request.sessionDigest);
    return HttpReply::noContent();
}

} // namespace

void addAuthRoutes(Router &router, ServiceContext &context)
{
    router.add(Method::Post, u"/auth/register", Router::Access::Public, context, registerUser);
    router.add(Method::Post, u"/auth/login", Router::Access::Public, context, login);
    router.add(Method::Post, u"/auth/logout", Router::Access::Session, context, logout);
    router.add(Method::Get, u"/users/me", Router::Access::Session,
               [](const RestRequest &request) { return HttpReply::json(request.user.toJson()); });
}

} // namespace zarimok::server
