/*
 * Makes session tokens with libsodium's random generator and digests them with SHA-256, which
 * cannot be reversed to recover the token.
 */
#include "SessionTokens.h"

#include <QCryptographicHash>
#include <sodium.h>

namespace zarimok::server {

QByteArray newSessionToken()
{
    QByteArray raw(32, '\0');
    randombytes_buf(raw.data(), size_t(raw.size()));
    // 32 bytes become 43 characters without padding.
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray sessionTokenDigest(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

} // namespace zarimok::server
