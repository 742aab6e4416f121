#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

namespace zarimok {
class ApiClient;
}

namespace zarimok::test {

// Counts the REST requests a client made, at its network layer: every request is listed
// once its reply is complete, answered or failed, before the caller hears of it.
class RequestLog
{
public:
    RequestLog() = default;
    ~RequestLog();
    RequestLog(const RequestLog &) = delete;
    RequestLog &operator=(const RequestLog &) = delete;

    // Lists the requests of this client from now on.
    void watch(ApiClient &api);

    // "POST /auth/login", in the order they completed.
    QList<QString> sent() const { return m_sent; }
    qsizetype count() const { return m_sent.size(); }
    void reset() { m_sent.clear(); }

private:
    QList<QString> m_sent;
    QList<QMetaObject::Connection> m_watched;
};

} // namespace zarimok::test
