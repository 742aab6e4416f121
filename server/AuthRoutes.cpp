#include "ErrorTexts.h"
#include "Passwords.h"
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

HttpReply signedIn(ServiceContext &context, const User &user, int status)
{
    const QByteArray token = newSessionToken();
    context.users.addSession(sessionTokenDigest(token), user.id);
    return HttpReply::json(AuthResult{QString::fromLatin1(token), user}.toJson(), status);
}

// Verifying against a real hash when the e-mail is unknown keeps both failures equally slow.
const QByteArray &decoyHash()
{
    static const QByteArray hash = hashPassword(u"decoy-password-never-matches"_s);
    return hash;
}

HttpReply registerUser(ServiceContext &context, const RestRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    const std::optional<QString> username = body ? textField(*body, "username"_L1) : std::nullopt;
    const std::optional<QString> email = body ? textField(*body, "email"_L1) : std::nullopt;
    const std::optional<QString> password = body ? textField(*body, "password"_L1) : std::nullopt;
    if (!username || !email || !password)
        return HttpReply::error(400, errors::invalidBody());
    const QString name = username->trimmed();
    if (!isValidName(name))
        return HttpReply::error(400, errors::invalidUsername());
    const QString address = email->trimmed();
    if (!isValidEmail(address))
        return HttpReply::error(400, errors::invalidEmail());
    if (!isValidPassword(*password))
        return HttpReply::error(400, errors::invalidPassword());
    if (context.users.findByEmail(address))
        return HttpReply::error(409, errors::emailTaken());

    const QByteArray hash = hashPassword(*password);
    if (hash.isEmpty()) {
        qCCritical(lcServer) << "password hashing failed";
        return HttpReply::error(500, errors::serverFault());
    }
    const std::optional<User> user = context.users.createUser(name, address, hash);
    if (!user)
        return HttpReply::error(409, errors::emailTaken());
    return signedIn(context, *user, 201);
}

HttpReply login(ServiceContext &context, const RestRequest &request)
{
    const std::optional<QJsonObject> body = request.jsonObject();
    const std::optional<QString> email = body ? textField(*body, "email"_L1) : std::nullopt;
    const std::optional<QString> password = body ? textField(*body, "password"_L1) : std::nullopt;
    if (!email || !password)
        return HttpReply::error(400, errors::invalidBody());
    // No stored password is longer than the limit, so nothing longer is worth hashing.
    const bool plausible = characterCount(*password) <= limits::passwordMax;
    const std::optional<UserStore::Credentials> credentials =
        context.users.findByEmail(email->trimmed());
    const bool matches =
        plausible &&
        verifyPassword(*password, credentials ? credentials->passwordHash : decoyHash());
    if (!credentials || !matches)
        return HttpReply::error(401, errors::badCredentials());
    return signedIn(context, credentials->user, 200);
}

} // namespace

void addAuthRoutes(Router &router, ServiceContext &context)
{
    router.add(Method::Post, u"/auth/register", Router::Access::Public, context, registerUser);
    router.add(Method::Post, u"/auth/login", Router::Access::Public, context, login);
    router.add(Method::Get, u"/users/me", Router::Access::Session,
               [](const RestRequest &request) { return HttpReply::json(request.user.toJson()); });
}

} // namespace zarimok::server
