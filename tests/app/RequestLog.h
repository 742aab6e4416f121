#pragma once

#include <QList>
#include <QString>

namespace zarimok::test {

// Counts the REST requests the client sends, by the line the REST client writes to its
// diagnostic category the moment a request leaves. One log at a time.
class RequestLog
{
public:
    RequestLog();
    ~RequestLog();
    RequestLog(const RequestLog &) = delete;
    RequestLog &operator=(const RequestLog &) = delete;

    // "POST /auth/login", in the order they were sent.
    QList<QString> sent() const;
    qsizetype count() const { return sent().size(); }
    void reset();
};

} // namespace zarimok::test
