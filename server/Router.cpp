/*
 * Matches a call's method and path segments against the added routes, authenticates the caller
 * where the route needs a session, and runs the handler. Handlers that answer at once are wrapped
 * in a finished future, so dispatch treats them like deferred ones. Routes are tried in the order
 * they were added, and the first that fits both path and method answers.
 */
#include "Router.h"

#include "ErrorTexts.h"
#include "SessionTokens.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

void Router::add(QHttpServerRequest::Method method, QStringView pattern, Access access,
                 Handler handler)
{
    // The pattern is split by the same function that splits a raw request path, so slashes at the
    // ends are dealt with alike.
    m_routes.push_back({method, pathSegments(pattern.toUtf8()), access,
                        [handler = std::move(handler)](const RestRequest &request) {
                            return QtFuture::makeReadyFuture(handler(request));
                        }});
}

void Router::add(QHttpServerRequest::Method method, QStringView pattern, Access access,
                 ServiceContext &context, ContextHandler handler)
{
    add(method, pattern, access,
        [&context, handler](const RestRequest &request) { return handler(context, request); });
}

void Router::add(QHttpServerRequest::Method method, QStringView pattern, Access access,
                 ServiceContext &context, DeferredContextHandler handler)
{
    m_routes.push_back(
        {method, pathSegments(pattern.toUtf8()), access,
         [&context, handler](const RestRequest &request) { return handler(context, request); }});
}

// Parameters are collected while comparing, so a mismatch late in the path can leave some behind;
// they count only when the result is true.
bool Router::matches(const QStringList &pattern, const QStringList &segments, QStringList *params)
{
    if (pattern.size() != segments.size())
        return false;
    params->clear();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == u"{}") {
            // An empty segment, as in the middle of "/channels//messages", can't stand for an id.
            if (segments.at(i).isEmpty())
                return false;
            params->append(segments.at(i));
        } else if (pattern.at(i) != segments.at(i)) {
            return false;
        }
    }
    return true;
}

QFuture<HttpReply> Router::dispatch(const Call &call) const
{
    const auto refuse = [](int status, const QString &text) {
        return QtFuture::makeReadyFuture(HttpReply::error(status, text));
    };
    bool pathKnown = false;
    for (const Route &route : m_routes) {
        // A fresh request for each route keeps the parameters of a failed match out of the next
        // one.
        RestRequest request;
        if (!matches(route.pattern, call.segments, &request.params))
            continue;
        pathKnown = true;
        // The search goes on, because the same path may be added again for another method.
        if (route.method != call.method)
            continue;
        if (route.access == Access::Session) {
            // The scheme name is case-insensitive (RFC 9110).
            static const QByteArray scheme = "bearer ";
            const QByteArray &authorization = call.authorization;
            // Only the scheme is lowercased for the comparison; the token keeps its case. "Bearer
            // abc" matches on its first 7 characters and leaves "abc".
            const QByteArray token = authorization.left(scheme.size()).toLower() == scheme
                                         ? authorization.mid(scheme.size()).trimmed()
                                         : QByteArray();
            if (token.isEmpty())
                return refuse(401, errors::unauthenticated());
            request.sessionDigest = sessionTokenDigest(token);
            std::optional<User> user = m_authenticator(request.sessionDigest);
            if (!user)
                return refuse(401, errors::unauthenticated());
            request.user = *user;
        }
        request.body = call.body;
        request.peer = call.peer;
        request.query = call.query;
        return route.handler(request);
    }
    // A path that matched under another method gets 405, one that matched nowhere 404. Neither
    // needs a token, since the session check comes after the match.
    return pathKnown ? refuse(405, errors::methodNotAllowed()) : refuse(404, errors::notFound());
}

QStringList pathSegments(const QByteArray &encodedPath)
{
    QStringList segments;
    // Splitting comes before decoding, so an encoded slash stays inside its segment:
    // "/channels/a%2Fb" gives "channels" and "a/b".
    const QList<QByteArray> parts = encodedPath.split('/');
    for (const QByteArray &part : parts)
        segments.append(QUrl::fromPercentEncoding(part));
    // "/a/b" splits into "", "a", "b"; a trailing slash names the same resource.
    if (!segments.isEmpty() && segments.constFirst().isEmpty())
        segments.removeFirst();
    // The path "/" splits into two empty parts and ends up as an empty list, hence the second
    // emptiness test.
    if (!segments.isEmpty() && segments.constLast().isEmpty())
        segments.removeLast();
    return segments;
}

} // namespace zarimok::server
