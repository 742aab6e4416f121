#include "Router.h"

#include "ErrorTexts.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

void Router::add(QHttpServerRequest::Method method, QStringView pattern, Access access,
                 Handler handler)
{
    m_routes.push_back({method, pathSegments(pattern.toUtf8()), access, std::move(handler)});
}

void Router::add(QHttpServerRequest::Method method, QStringView pattern, Access access,
                 ServiceContext &context, ContextHandler handler)
{
    add(method, pattern, access,
        [&context, handler](const RestRequest &request) { return handler(context, request); });
}

bool Router::matches(const QStringList &pattern, const QStringList &segments, QStringList *params)
{
    if (pattern.size() != segments.size())
        return false;
    params->clear();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == u"{}") {
            if (segments.at(i).isEmpty())
                return false;
            params->append(segments.at(i));
        } else if (pattern.at(i) != segments.at(i)) {
            return false;
        }
    }
    return true;
}

HttpReply Router::dispatch(QHttpServerRequest::Method method, const QStringList &segments,
                           const QByteArray &authorization, const QByteArray &body) const
{
    bool pathKnown = false;
    for (const Route &route : m_routes) {
        RestRequest request;
        if (!matches(route.pattern, segments, &request.params))
            continue;
        pathKnown = true;
        if (route.method != method)
            continue;
        if (route.access == Access::Session) {
            // The scheme name is case-insensitive (RFC 9110).
            static const QByteArray scheme = "bearer ";
            const QByteArray token = authorization.left(scheme.size()).toLower() == scheme
                                         ? authorization.mid(scheme.size()).trimmed()
                                         : QByteArray();
            std::optional<User> user = token.isEmpty() ? std::nullopt : m_authenticator(token);
            if (!user)
                return HttpReply::error(401, errors::unauthenticated());
            request.user = *user;
        }
        request.body = body;
        return route.handler(request);
    }
    return pathKnown ? HttpReply::error(405, errors::methodNotAllowed())
                     : HttpReply::error(404, errors::notFound());
}

QStringList pathSegments(const QByteArray &encodedPath)
{
    QStringList segments;
    const QList<QByteArray> parts = encodedPath.split('/');
    for (const QByteArray &part : parts)
        segments.append(QUrl::fromPercentEncoding(part));
    // "/a/b" splits into "", "a", "b"; a trailing slash names the same resource.
    if (!segments.isEmpty() && segments.constFirst().isEmpty())
        segments.removeFirst();
    if (!segments.isEmpty() && segments.constLast().isEmpty())
        segments.removeLast();
    return segments;
}

} // namespace zarimok::server
