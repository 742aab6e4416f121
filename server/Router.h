#pragma once

#include "HttpReply.h"
#include "RestRequest.h"

#include <QFuture>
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
    // For work that leaves the event loop (password hashing): the reply comes later.
    using DeferredContextHandler = QFuture<HttpReply> (*)(ServiceContext &context,
                                                          const RestRequest &request);
    // Takes the digest of the bearer token.
    using Authenticator = std::function<std::optional<User>(const QByteArray &tokenDigest)>;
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
    void add(QHttpServerRequest::Method method, QStringView pattern, Access access,
             ServiceContext &context, DeferredContextHandler handler);

    struct Call
    {
        QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
        QStringList segments;     // the request path's decoded segments
        QByteArray authorization; // the header's value
        QByteArray body;
        QHostAddress peer;
        QUrlQuery query; // the target's query, still encoded
    };
    // The reply, finished at once unless the route defers it.
    QFuture<HttpReply> dispatch(const Call &call) const;

private:
    using AnyHandler = std::function<QFuture<HttpReply>(const RestRequest &)>;
    struct Route
    {
        QHttpServerRequest::Method method;
        QStringList pattern;
        Access access;
        AnyHandler handler;
    };

    static bool matches(const QStringList &pattern, const QStringList &segments,
                        QStringList *params);

    Authenticator m_authenticator;
    std::vector<Route> m_routes;
};

// Splits an encoded path into percent-decoded segments, so an encoded "/" stays inside one.
QStringList pathSegments(const QByteArray &encodedPath);

} // namespace zarimok::server
