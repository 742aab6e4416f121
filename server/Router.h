#pragma once

#include "HttpReply.h"
#include "RestRequest.h"

#include <QHttpServerRequest>
#include <functional>
#include <vector>

namespace zarimok::server {

struct ServiceContext;

// Matches a method and a path like "/channels/{}/members/{}/role" to its handler; `{}` takes
// one path segment. Routes that need a session get the caller resolved from the bearer token.
class Router
{
public:
    using Handler = std::function<HttpReply(const RestRequest &)>;
    using ContextHandler = HttpReply (*)(ServiceContext &context, const RestRequest &request);
    using Authenticator = std::function<std::optional<User>(const QByteArray &token)>;
    enum class Access { Public, Session };

    explicit Router(Authenticator authenticator)
        : m_authenticator(std::move(authenticator))
    {
    }

    void add(QHttpServerRequest::Method method, QStringView pattern, Access access,
             Handler handler);
    // For the route groups' handlers, which all take the service context first.
    void add(QHttpServerRequest::Method method, QStringView pattern, Access access,
             ServiceContext &context, ContextHandler handler);
    // `segments` are the request path's decoded segments; `authorization` the header's value.
    HttpReply dispatch(QHttpServerRequest::Method method, const QStringList &segments,
                       const QByteArray &authorization, const QByteArray &body) const;

private:
    struct Route
    {
        QHttpServerRequest::Method method;
        QStringList pattern;
        Access access;
        Handler handler;
    };
    static bool matches(const QStringList &pattern, const QStringList &segments,
                        QStringList *params);

    Authenticator m_authenticator;
    std::vector<Route> m_routes;
};

// Splits an encoded path into percent-decoded segments, so an encoded "/" stays inside one.
QStringList pathSegments(const QByteArray &encodedPath);

} // namespace zarimok::server
