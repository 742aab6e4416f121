#include "RequestLog.h"

#include "ApiClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace zarimok::test {

namespace {

QString verbOf(const QNetworkReply &reply)
{
    switch (reply.operation()) {
    case QNetworkAccessManager::GetOperation:
        return QStringLiteral("GET");
    case QNetworkAccessManager::PostOperation:
        return QStringLiteral("POST");
    case QNetworkAccessManager::PutOperation:
        return QStringLiteral("PUT");
    case QNetworkAccessManager::DeleteOperation:
        return QStringLiteral("DELETE");
    case QNetworkAccessManager::HeadOperation:
        return QStringLiteral("HEAD");
    // sendCustomRequest() keeps its verb, such as PATCH, in this attribute.
    default:
        return QString::fromLatin1(
            reply.request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray());
    }
}

} // namespace

RequestLog::~RequestLog()
{
    // The network manager is the connection's context, so a client that outlives this log would
    // otherwise call a handler holding a dangling this.
    for (const QMetaObject::Connection &connection : std::as_const(m_watched))
        QObject::disconnect(connection);
}

void RequestLog::watch(ApiClient &api)
{
    auto *network = api.findChild<QNetworkAccessManager *>();
    Q_ASSERT(network);
    m_watched.append(QObject::connect(
        network, &QNetworkAccessManager::finished, network, [this](QNetworkReply *reply) {
            m_sent.append(verbOf(*reply) + u' ' + reply->url().path());
        }));
}

} // namespace zarimok::test
