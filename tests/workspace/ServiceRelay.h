#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace zarimok::test {

// A loopback origin in front of the real server for the workspace tests. It passes every
// connection through byte for byte, sends gateway connections ("/ws") to a gateway of the
// test's choice, and can hold back or refuse the answer to one request, so that a test decides
// in which order replies reach the client.
class ServiceRelay : public QObject
{
    Q_OBJECT

public:
    // REST goes to `service`; the gateway to `gateway` when given, else to `service`.
    explicit ServiceRelay(const QUrl &service, const QUrl &gateway = {}, QObject *parent = nullptr);
    ~ServiceRelay() override;

    bool listen();
    // Later connections go to these (a restarted server listens on a new port).
    void setUpstream(const QUrl &service, const QUrl &gateway);
    QUrl origin() const;

    // The answer to the next request whose request line ("GET /channels/…") contains `text`
    // is kept until release().
    void holdNext(const QString &text);
    // The number of answers held back right now (a held request is counted once it was sent).
    int heldCount() const;
    // Hands every held answer on, in the order the requests were held.
    void release();
    // The next request whose request line contains `text` gets an answer with this status
    // and error text instead of reaching the server.
    void failNext(const QString &text, const QString &error, int status = 500);
    // The number of requests so far whose request line contains `text`.
    int requestCount(const QString &text) const;
    // From now on, requests whose request line contains `text` reach the server without their
    // query: a service that ignores the paging parameters.
    void dropQueries(const QString &text);

private:
    struct Link;

    void accept();
    void fromClient(Link *link);
    void fromUpstream(Link *link);
    void drop(Link *link);

    QUrl m_service;
    QUrl m_gateway;
    QTcpServer m_server;
    QList<Link *> m_links;
    QList<QString> m_holds;
    struct Failure
    {
        QString error;
        int status = 500;
    };
    QHash<QString, Failure> m_failures;
    QStringList m_requestLines;
    QStringList m_queriesDropped;
};

} // namespace zarimok::test
