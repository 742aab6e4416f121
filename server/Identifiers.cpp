/*
 * Generates random identifiers and invite codes and formats the current time, with no state kept
 * between calls.
 */
#include "Identifiers.h"

#include <QDateTime>
#include <QUuid>
#include <sodium.h>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

QString newIdentifier()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString newInviteCode()
{
    static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // The minus one leaves out the terminating null, so randombytes_uniform(32) yields an index
    // from 0 to 31.
    constexpr quint32 alphabetSize = sizeof(alphabet) - 1;
    QString code;
    code.reserve(8);
    for (int i = 0; i < 8; ++i)
        code.append(QLatin1Char(alphabet[randombytes_uniform(alphabetSize)]));
    return code;
}

QString nowIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace zarimok::server
