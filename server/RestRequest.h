#pragma once

#include "HttpReply.h"
#include "Records.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QStringList>
#include <QUrlQuery>
#include <optional>
#include <variant>

namespace zarimok::server {

// One REST call as a handler sees it.
struct RestRequest
{
    // The {…} segments of the route's path, percent-decoded, in order.
    QStringList params;
    QByteArray body;
    // The caller, for routes that need a session, and the digest of the token it came with.
    User user;
    QByteArray sessionDigest;
    // Where the call came from, for per-address limits.
    QHostAddress peer;
    // The target's query (`?before=…&limit=…`), still encoded.
    QUrlQuery query;

    // The body as a JSON object, or no value when it is anything else.
    std::optional<QJsonObject> jsonObject() const;
};

// A field that must be a JSON string; no value when it is missing or of another type.
std::optional<QString> textField(const QJsonObject &object, QLatin1StringView name);

// The body's "content" when it is text, or the refusal of a body without it.
Allowed<QString> messageContent(const RestRequest &request);

} // namespace zarimok::server
