#pragma once

#include <QDateTime>
#include <QString>

namespace zarimok {

// The time stamp of a message: "Bugün 09:05" for today, else "31.12.2025 23:59", in local
// time; empty when `createdAt` is no date-time. `now` decides what "today" is.
QString formatMessageTime(const QString &createdAt,
                          const QDateTime &now = QDateTime::currentDateTime());

} // namespace zarimok
