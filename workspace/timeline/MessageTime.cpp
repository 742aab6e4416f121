#include "MessageTime.h"

#include <QLocale>

namespace zarimok {

namespace {

QDateTime readDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The service writes ISO 8601; a text without an offset is local time.
    QDateTime at = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    return at;
}

} // namespace

QString formatMessageTime(const QString &createdAt, const QDateTime &now)
{
    const QDateTime at = readDateTime(createdAt);
    if (!at.isValid())
        return {};
    const QDateTime local = at.toLocalTime();
    // Fixed patterns: the Turkish forms are two-digit, 24-hour and dotted whatever the
    // system's locale says.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const QString time = turkish.toString(local.time(), QStringLiteral("HH:mm"));
    if (local.date() == now.toLocalTime().date())
        return QStringLiteral("Bugün ") + time;
    return turkish.toString(local.date(), QStringLiteral("dd.MM.yyyy")) + u' ' + time;
}

} // namespace zarimok
