/*
 * Wraps libsodium's password functions for Qt strings; initPasswordHashing() must succeed before
 * the others are used.
 */
#include "Passwords.h"

#include <sodium.h>

namespace zarimok::server {

bool initPasswordHashing()
{
    return sodium_init() >= 0;
}

QByteArray hashPassword(const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(crypto_pwhash_STRBYTES, '\0');
    if (crypto_pwhash_str(out.data(), utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // The buffer has a fixed size and is padded with nulls, so only the text before the first null
    // is kept.
    out.truncate(int(qstrnlen(out.constData(), out.size())));
    return out;
}

bool verifyPassword(const QString &password, const QByteArray &storedHash)
{
    const QByteArray utf8 = password.toUtf8();
    // libsodium reads the hash as null-terminated text, hence the explicit terminator.
    const QByteArray terminated = storedHash + '\0';
    return crypto_pwhash_str_verify(terminated.constData(), utf8.constData(),
                                    quint64(utf8.size())) == 0;
}

} // namespace zarimok::server
