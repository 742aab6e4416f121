#pragma once

#include <QDBusConnection>
#include <QString>

namespace zarimok {

// The object path on which a desktop portal answers the request made with `token`: the
// caller's unique bus name without ':' and with '_' for '.', then the token. The caller
// listens there for Response before it makes the call, so no answer can come first.
inline QString portalRequestPath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace zarimok
