/*
 * Builds a fresh QUrl from the ZARIMOK_SERVICE_URL macro on each call.
 */
#include "ServiceOrigin.h"

namespace zarimok {

QUrl serviceOrigin()
{
    return QUrl(QStringLiteral(ZARIMOK_SERVICE_URL));
}

} // namespace zarimok
