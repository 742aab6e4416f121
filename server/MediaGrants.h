#pragma once

#include "ServerOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace zarimok::server {

// A LiveKit access token admitting `userId` (the participant identity) to `roomId` for six hours.
QByteArray makeLiveKitToken(const LiveKitSettings &settings, const QString &userId,
                            const QString &username, const QString &roomId,
                            const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace zarimok::server
