#pragma once

#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace zarimok::test {

// Debian's nginx in front of several zarimok-server instances, on a free loopback port: one
// upstream block with all of them and the WebSocket upgrade passed through, as the README
// sets it up. The process dies with this object.
class NginxProxy
{
public:
    NginxProxy() = default;
    ~NginxProxy();
    NginxProxy(const NginxProxy &) = delete;
    NginxProxy &operator=(const NginxProxy &) = delete;

    // Starts in front of `upstreams` (http://127.0.0.1:PORT origins) and waits until it takes
    // connections. False with errorString() set.
    bool start(const QList<QUrl> &upstreams);
    QUrl origin() const { return m_origin; }
    QUrl gatewayUrl() const;
    QString errorString() const { return m_error; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QUrl m_origin;
    QString m_error;
};

} // namespace zarimok::test
