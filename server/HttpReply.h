#pragma once

#include "Refusal.h"

#include <QJsonValue>
#include <QString>

namespace zarimok::server {

// What a REST handler answers: a status and a JSON body, or no body at all.
struct HttpReply
{
    int status = 200;
    QJsonValue body = QJsonValue::Undefined;

    static HttpReply json(const QJsonValue &body, int status = 200) { return {status, body}; }
    static HttpReply noContent() { return {204, QJsonValue::Undefined}; }
    // Every failure carries one Turkish line in `error`.
    static HttpReply error(int status, const QString &text);
    static HttpReply refused(const Refusal &refusal) { return error(refusal.status, refusal.text); }
};

} // namespace zarimok::server
