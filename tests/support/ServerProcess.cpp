/*
 * Runs a server binary as a child process for a test and learns its address from what it prints.
 * start() passes port 0 and reads standard output until the listening line gives the origin, which
 * gatewayUrl() then rewrites. The other methods turn on m_process: null means there is no server,
 * and stop() and kill() both reset it. The data folder belongs to the object rather than to the
 * process, so a stop followed by a start finds the same data.
 */
#include "ServerProcess.h"

#include "TestPostgres.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

namespace {

constexpr int startTimeoutMs = 20'000;
constexpr int stopTimeoutMs = 5'000;

} // namespace

ServerProcess::ServerProcess(QStringList extraArguments)
    : m_extraArguments(std::move(extraArguments))
{
}

ServerProcess::~ServerProcess()
{
    stop();
}

bool ServerProcess::start()
{
    // Ends a server left from an earlier start(), so that two never work on one data folder.
    stop();
    const QString binary = qEnvironmentVariable("ZARIMOK_SERVER_BIN");
    if (binary.isEmpty()) {
        m_error = u"ZARIMOK_SERVER_BIN is not set"_s;
        return false;
    }
    if (!m_dataDir.isValid()) {
        m_error = u"cannot create a temporary data folder"_s;
        return false;
    }
    m_process = std::make_unique<QProcess>();
    // The server's diagnostics end up in the test log, next to the failure they explain.
    if (m_logFile.isEmpty()) {
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        // Append keeps the diagnostics from before a restart() in the same file.
        m_process->setStandardErrorFile(m_logFile, QIODevice::Append);
    }
#ifdef Q_OS_LINUX
    // A test that crashes must not leave its server behind, holding the test's output open.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    QStringList arguments{u"--port"_s,    u"0"_s,      u"--bind"_s,
                          u"127.0.0.1"_s, u"--data"_s, m_dataDir.path()};
    // On the PostgreSQL run each data folder stands for a database of the test's cluster.
    if (TestPostgres::selected() && !m_extraArguments.contains(u"--database"_s)) {
        arguments << u"--database"_s
                  << TestPostgres::cluster().databaseUrlForFolder(m_dataDir.path());
    }
    // The caller's arguments come last; a --database among them has already kept the test
    // cluster's address out above.
    m_process->start(binary, arguments + m_extraArguments);
    if (!m_process->waitForStarted(startTimeoutMs)) {
        m_error = u"cannot start "_s + binary + u": "_s + m_process->errorString();
        return false;
    }
    static const QRegularExpression listening(
        u"^zarimok-server listening on (http://127\\.0\\.0\\.1:\\d+)\\s*$"_s);
    // A fresh deadline: waiting for the process and waiting for its line may each take the full 20
    // seconds.
    const QDeadlineTimer deadline(startTimeoutMs);
    QByteArray seen;
    while (!deadline.hasExpired()) {
        // Lines already buffered are taken first, because waiting for new output would stall when
        // the server has nothing more to print.
        if (!m_process->canReadLine() &&
            !m_process->waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (m_process->canReadLine()) {
            const QString line = QString::fromUtf8(m_process->readLine());
            // Keeps the lines that do not match for the error message.
            seen += line.toUtf8();
            const QRegularExpressionMatch match = listening.match(line);
            if (match.hasMatch()) {
                m_origin = QUrl(match.captured(1));
                return true;
            }
        }
        // A server that exited early ends the wait now instead of at the deadline.
        if (m_process->state() != QProcess::Running)
            break;
    }
    m_error = u"zarimok-server did not report its port; it printed: "_s + QString::fromUtf8(seen);
    stop();
    return false;
}

void ServerProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // Asks politely first, and kills only when the server is still there after five seconds.
        m_process->terminate();
        if (!m_process->waitForFinished(stopTimeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(stopTimeoutMs);
        }
    }
    m_process.reset();
}

void ServerProcess::kill()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(stopTimeoutMs);
    m_process.reset();
}

bool ServerProcess::restart()
{
    stop();
    return start();
}

bool ServerProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QUrl ServerProcess::gatewayUrl() const
{
    // Works on a copy, so m_origin stays http; host and port carry over, and only scheme and path
    // change.
    QUrl url = m_origin;
    url.setScheme(u"ws"_s);
    url.setPath(u"/ws"_s);
    return url;
}

qint64 ServerProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

} // namespace zarimok::test
