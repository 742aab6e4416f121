#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace zarimok::server {

// A compact JWS with the HS256 algorithm over `claims`.
QByteArray signJwtHs256(const QJsonObject &claims, const QByteArray &secret);

} // namespace zarimok::server
