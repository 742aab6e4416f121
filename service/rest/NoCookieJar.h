#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace zarimok {

// A cookie jar that keeps nothing and offers nothing: the service authenticates by bearer
// token alone, and a stored cookie would outlive sign-out.
class NoCookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    bool insertCookie(const QNetworkCookie &) override { return false; }
    bool updateCookie(const QNetworkCookie &) override { return false; }
};

} // namespace zarimok
