#include "DatabaseUrl.h"

#include <QUrl>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

bool DatabaseUrl::isPostgresql(const QString &text)
{
    return text.startsWith(u"postgresql://"_s) || text.startsWith(u"postgres://"_s);
}

std::optional<DatabaseUrl> DatabaseUrl::parse(const QString &text)
{
    if (!isPostgresql(text))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    DatabaseUrl parsed;
    parsed.host = url.host();
    parsed.port = url.port();
    parsed.user = url.userName(QUrl::FullyDecoded);
    parsed.password = url.password(QUrl::FullyDecoded);
    parsed.name = url.path(QUrl::FullyDecoded).mid(1);
    QStringList options;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == u"host"_s)
            parsed.host = value;
        else if (key == u"port"_s)
            parsed.port = value.toInt();
        else if (key == u"user"_s)
            parsed.user = value;
        else if (key == u"password"_s)
            parsed.password = value;
        else
            options.append(key + u'=' + value);
    }
    if (parsed.name.isEmpty() || parsed.name.contains(u'/'))
        return std::nullopt;
    parsed.connectOptions = options.join(u';');
    return parsed;
}

void DatabaseUrl::applyTo(QSqlDatabase &db) const
{
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(name);
    db.setConnectOptions(connectOptions);
}

} // namespace zarimok::server
