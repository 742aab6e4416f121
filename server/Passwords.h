#pragma once

#include <QByteArray>
#include <QString>

namespace zarimok::server {

// argon2id through libsodium; the stored text carries its own salt and cost.
bool initPasswordHashing();
QByteArray hashPassword(const QString &password); // empty on failure (out of memory)
bool verifyPassword(const QString &password, const QByteArray &storedHash);

} // namespace zarimok::server
