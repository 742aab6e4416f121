#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace zarimok::test {

// A real zarimok-server ($ZARIMOK_SERVER_BIN) on a free loopback port with a temporary data
// folder. The process dies with this object.
class ServerProcess
{
public:
    explicit ServerProcess(QStringList extraArguments = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // Starts the server and waits for its "listening on" line. False with errorString() set.
    bool start();
    void stop();
    // Ends the server at once with SIGKILL, as a crash or an out-of-memory kill would.
    void kill();
    // Stops and starts again on the same data folder (on a new port).
    bool restart();
    bool isRunning() const;

    QUrl origin() const { return m_origin; } // http://127.0.0.1:PORT
    QUrl gatewayUrl() const;                 // ws://127.0.0.1:PORT/ws
    QString dataDir() const { return m_dataDir.path(); }
    // The server's process id while it runs, e.g. to read its memory from /proc.
    qint64 processId() const;
    // Sends the server's diagnostics to `path` instead of the test log; set before start().
    void setLogFile(const QString &path) { m_logFile = path; }
    QString errorString() const { return m_error; }

private:
    QStringList m_extraArguments;
    QTemporaryDir m_dataDir;
    std::unique_ptr<QProcess> m_process;
    QUrl m_origin;
    QString m_error;
    QString m_logFile;
};

} // namespace zarimok::test
