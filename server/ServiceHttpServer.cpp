#include "ServiceHttpServer.h"

#include "ErrorTexts.h"
#include "ServerLog.h"
#include "Sql.h"
#include "Validation.h"

#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

bool isWebSocketUpgrade(const QHttpServerRequest &request)
{
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

} // namespace

ServiceHttpServer::ServiceHttpServer(const Router &router, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_router(router)
{
}

bool ServiceHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QStringList segments = pathSegments(request.url().path(QUrl::FullyEncoded).toUtf8());
    const bool gatewayPath = segments == QStringList{u"ws"_s};
    if (isWebSocketUpgrade(request)) {
        // Qt hands the socket to its WebSocket server only when we claim the request and
        // write nothing; anything else is answered by missingHandler.
        return gatewayPath;
    }
    if (gatewayPath) {
        send(request, socket, HttpReply::error(426, errors::invalidBody()));
        return true;
    }
    // The whole body is in memory by now; refuse to act on more than the limit.
    if (request.body().size() > limits::bodyMax) {
        send(request, socket, HttpReply::error(413, errors::bodyTooLarge()));
        return true;
    }
    HttpReply reply;
    try {
        reply = m_router.dispatch(request.method(), segments, request.value("authorization"),
                                  request.body());
    } catch (const StoreError &error) {
        qCCritical(lcHttp) << "request failed:" << request.method() << request.url().path()
                           << error.what();
        reply = HttpReply::error(500, errors::serverFault());
    }
    qCDebug(lcHttp) << request.method() << request.url().path() << reply.status;
    send(request, socket, reply);
    return true;
}

void ServiceHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    send(request, socket, HttpReply::error(404, errors::notFound()));
}

void ServiceHttpServer::send(const QHttpServerRequest &request, QTcpSocket *socket,
                             const HttpReply &reply)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto status = QHttpServerResponder::StatusCode(reply.status);
    if (reply.body.isUndefined()) {
        responder.write(status);
        return;
    }
    const QByteArray body =
        reply.body.isArray() ? QJsonDocument(reply.body.toArray()).toJson(QJsonDocument::Compact)
                             : QJsonDocument(reply.body.toObject()).toJson(QJsonDocument::Compact);
    responder.write(body, "application/json", status);
}

} // namespace zarimok::server
