/*
 * Runs a private nginx for a test: it picks a port, writes a configuration into a temporary
 * folder, starts the process and polls until a connection succeeds. Only then is the origin set,
 * from which the gateway address is derived, so both are of use only after a successful start. The
 * destructor stops the process before the folder is removed.
 */
#include "NginxProxy.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

namespace {

constexpr int startTimeoutMs = 10'000;

// Port 0 lets the system choose a free one. The probing socket closes on return, which frees the
// port for nginx; 0 means that listening failed.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

QString configuration(const QString &dir, quint16 port, const QList<QUrl> &upstreams)
{
    QString servers;
    for (const QUrl &upstream : upstreams)
        servers +=
            u"    server 127.0.0.1:%1 max_fails=1 fail_timeout=30s;\n"_s.arg(upstream.port());
    // Under root the workers would otherwise drop to "nobody", who cannot enter the folder.
    const QString user = ::geteuid() == 0 ? u"user root root;\n"_s : QString();
    // Log, pid and temp paths all lie in the test's folder, so no system directory is written. The
    // map sends "Connection: upgrade" only when the client asked for an upgrade, and the long read
    // timeout keeps quiet WebSockets open.
    return user + uR"(worker_processes 1;
error_log %1/error.log;
pid %1/nginx.pid;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path %1/body;
  proxy_temp_path %1/proxy;
  fastcgi_temp_path %1/fastcgi;
  uwsgi_temp_path %1/uwsgi;
  scgi_temp_path %1/scgi;
  map $http_upgrade $connection_upgrade {
    default upgrade;
    '' close;
  }
  upstream zarimok {
%2  }
  server {
    listen 127.0.0.1:%3;
    location / {
      proxy_pass http://zarimok;
      proxy_http_version 1.1;
      proxy_set_header Upgrade $http_upgrade;
      proxy_set_header Connection $connection_upgrade;
      proxy_set_header Host $host;
      proxy_read_timeout 1h;
    }
  }
}
)"_s.arg(dir, servers, QString::number(port));
}

} // namespace

NginxProxy::~NginxProxy()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(startTimeoutMs))
            m_process->kill();
        // Collects the process after kill(); it returns at once if terminate() was enough.
        m_process->waitForFinished(startTimeoutMs);
    }
}

bool NginxProxy::start(const QList<QUrl> &upstreams)
{
    const quint16 port = freeLoopbackPort();
    QFile conf(m_dir.filePath(u"nginx.conf"_s));
    if (port == 0 || !m_dir.isValid() || !conf.open(QIODevice::WriteOnly)) {
        m_error = u"cannot prepare nginx's folder"_s;
        return false;
    }
    conf.write(configuration(m_dir.path(), port, upstreams).toUtf8());
    conf.close();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs in the child before nginx is executed: the kernel then kills nginx if the thread that
    // started it ends, even when the destructor never ran.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // "daemon off" keeps nginx in the foreground; otherwise the process QProcess watches would
    // exit at once.
    m_process->start(u"/usr/sbin/nginx"_s,
                     {u"-p"_s, m_dir.path(), u"-c"_s, conf.fileName(), u"-e"_s,
                      m_dir.filePath(u"error.log"_s), u"-g"_s, u"daemon off;"_s});
    if (!m_process->waitForStarted(startTimeoutMs)) {
        m_error = u"cannot start nginx: "_s + m_process->errorString();
        return false;
    }
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200)) {
            m_origin = QUrl(u"http://127.0.0.1:%1"_s.arg(port));
            return true;
        }
        QThread::msleep(20);
    }
    QFile log(m_dir.filePath(u"error.log"_s));
    log.open(QIODevice::ReadOnly);
    m_error = u"nginx did not start: "_s + QString::fromUtf8(log.readAll());
    return false;
}

QUrl NginxProxy::gatewayUrl() const
{
    QUrl url = m_origin;
    url.setScheme(u"ws"_s);
    url.setPath(u"/ws"_s);
    return url;
}

} // namespace zarimok::test
