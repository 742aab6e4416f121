/*
 * Hands links and files over to the desktop. A link must match a short list of prefixes and pass
 * strict parsing before the system is asked to open it. An item must exist before the platform's
 * file manager is asked to select it, and opening its parent folder is the fallback. The platform
 * branch is chosen at compile time.
 */
#include "LinkOpener.h"

#include "HostLogging.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <algorithm>
#include <array>

#ifdef ZARIMOK_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace zarimok {

namespace {

// The slashes are part of the web prefixes, so "https:example.com" is refused.
constexpr std::array<QStringView, 4> kOpenablePrefixes{u"http://", u"https://", u"mailto:",
                                                       u"tel:"};

void openFolder(const QString &folder)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        qCWarning(lcHostLinks) << "could not open the folder of a revealed item";
}

} // namespace

bool isOpenableLink(QStringView url)
{
    const bool allowedPrefix =
        std::any_of(kOpenablePrefixes.begin(), kOpenablePrefixes.end(), [url](QStringView prefix) {
            return url.startsWith(prefix, Qt::CaseInsensitive);
        });
    if (!allowedPrefix)
        return false;
    // Strict parsing refuses spaces, control characters and broken escapes.
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme();
    if (scheme == u"http" || scheme == u"https")
        return !parsed.host().isEmpty();
    return true;
}

bool LinkOpener::openLink(const QString &url)
{
    if (!isOpenableLink(url)) {
        // Only the scheme: the rest of a link may carry private data.
        qCWarning(lcHostLinks) << "refused to open a link with scheme"
                               << QUrl(url).scheme().left(32);
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode))) {
        qCWarning(lcHostLinks) << "the system could not open a link";
        return false;
    }
    return true;
}

// True means the item exists and a request was made, not that a file manager has shown it; a
// failure to open the fallback folder is only logged.
bool LinkOpener::revealItem(const QString &path)
{
    const QString localPath =
        path.startsWith(u"file:", Qt::CaseInsensitive) ? QUrl(path).toLocalFile() : path;
    const QFileInfo item(localPath);
    if (localPath.isEmpty() || !item.exists()) {
        qCWarning(lcHostLinks) << "no item to reveal at" << localPath;
        return false;
    }
    // The file manager is another process with its own working directory, so a relative path would
    // not do.
    const QString absolute = item.absoluteFilePath();

#if defined(Q_OS_WIN)
    QProcess explorer;
    explorer.setProgram(QStringLiteral("explorer.exe"));
    // Explorer reads its command line in its own way and wants quotes around the path alone.
    // QProcess's usual quoting would enclose the whole argument once the path held a space.
    explorer.setNativeArguments(
        QStringLiteral("/select,\"%1\"").arg(QDir::toNativeSeparators(absolute)));
    if (!explorer.startDetached())
        openFolder(item.absolutePath());
#elif defined(Q_OS_MACOS)
    if (!QProcess::startDetached(QStringLiteral("open"), {QStringLiteral("-R"), absolute}))
        openFolder(item.absolutePath());
#elif defined(ZARIMOK_HAVE_DBUS)
    // The freedesktop file manager interface selects the item; without a
    // file manager that offers it, the parent folder opens instead.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes URIs rather than paths, followed by a startup id.
    call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(item.absolutePath());
        return true;
    }
    // The call is asynchronous so that the caller does not wait for a file manager that may first
    // have to start.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    const QString folder = item.absolutePath();
    // With this object as context and as the watcher's parent, destroying it before the reply
    // arrives also drops the fallback. The folder is captured by value because revealItem has
    // returned by then.
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [folder](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            if (w->isError()) {
                qCDebug(lcHostLinks) << "file manager did not take the item:" << w->error().name();
                openFolder(folder);
            }
        });
#else
    openFolder(item.absolutePath());
#endif
    return true;
}

} // namespace zarimok
