/*
 * Builds a throwaway PostgreSQL cluster for the test process and hands out addresses of databases
 * in it. cluster() creates the single instance on first use: start() finds the binaries, makes a
 * temporary folder, runs initdb there, then forks postgres and polls until it is ready. The folder
 * in m_root holds the data, the log and the socket, so the addresses handed out depend on it. An
 * exit handler deletes the instance, which stops postgres before it removes the folder.
 */
#include "TestPostgres.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

namespace {

constexpr int startTimeoutMs = 30'000;
constexpr int stopTimeoutMs = 10'000;
const QString superuser = u"zarimok"_s;

TestPostgres *processCluster = nullptr;

QString postgresBinDir()
{
    // Debian keeps one folder per major version; the newest installed one serves.
    QStringList versions =
        QDir(u"/usr/lib/postgresql"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compares as numbers, since as text "9" would sort after "15". A name that is not a number
    // counts as 0 and comes first.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    // An empty result tells start() that nothing is installed.
    return versions.isEmpty() ? QString() : u"/usr/lib/postgresql/"_s + versions.last() + u"/bin"_s;
}

// The server takes connections once its pid file's status line says so.
bool postmasterReady(const QString &dataDir)
{
    QFile pidFile(dataDir + u"/postmaster.pid"_s);
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = pidFile.readAll().split('\n');
    // The status is the eighth line. The size check covers a file that is still being written, and
    // trimmed() drops the padding after the word.
    return lines.size() > 7 && lines.at(7).trimmed() == "ready";
}

// Polls every 20 ms, because waitpid has no timeout of its own. True means the child has been
// reaped, so its pid must not be signalled or waited for again.
bool waitedOut(pid_t pid, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

bool TestPostgres::selected()
{
    // An unset variable reads as an empty string and so means no.
    return qEnvironmentVariable("ZARIMOK_TEST_DATABASE") == u"postgresql"_s;
}

TestPostgres &TestPostgres::cluster()
{
    if (!processCluster) {
        processCluster = new TestPostgres;
        QString error;
        if (!processCluster->start(&error)) {
            std::fprintf(stderr, "test PostgreSQL cluster: %s\n", qPrintable(error));
            // The exit handler is not registered yet at this point, so the failed cluster is
            // deleted by hand to remove its folder.
            delete processCluster;
            std::exit(1);
        }
        // After the test's own objects (and the servers they hold) are gone.
        std::atexit([] { delete processCluster; });
    }
    return *processCluster;
}

TestPostgres::~TestPostgres()
{
    // Zero means no child to stop. The check matters, as kill() with pid 0 would signal the test's
    // whole process group.
    if (m_postmaster > 0) {
        ::kill(pid_t(m_postmaster), SIGINT); // "fast" shutdown: sessions end, no checkpoint wait
        if (!waitedOut(pid_t(m_postmaster), stopTimeoutMs)) {
            ::kill(pid_t(m_postmaster), SIGKILL);
            ::waitpid(pid_t(m_postmaster), nullptr, 0);
        }
    }
    // The root stays empty when start() failed before making the folder. An empty QDir path means
    // the current directory, which must not be removed.
    if (!m_root.isEmpty())
        QDir(m_root).removeRecursively();
}

// Runs a command to its end, under root as the owner looked up in start(), with m_root as working
// directory. Standard error is merged into the output so that a failure message holds both.
bool TestPostgres::runAsOwner(const QStringList &command, QString *output) const
{
    QStringList line = command;
    if (::geteuid() == 0) {
        // initdb and postgres refuse to run as root.
        line = QStringList{u"setpriv"_s, u"--reuid=%1"_s.arg(m_ownerUid),
                           u"--regid=%1"_s.arg(m_ownerGid), u"--clear-groups"_s} +
               command;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_root);
    process.start(line.constFirst(), line.mid(1));
    const bool finished = process.waitForFinished(startTimeoutMs);
    if (output)
        *output = QString::fromUtf8(process.readAll());
    // A timeout, a crash and a non-zero exit code all count as failure.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool TestPostgres::start(QString *error)
{
    m_binDir = postgresBinDir();
    if (m_binDir.isEmpty()) {
        *error = u"no PostgreSQL under /usr/lib/postgresql (tools/install-deps.sh installs it)"_s;
        return false;
    }
    if (::geteuid() == 0) {
        const passwd *owner = ::getpwnam("postgres");
        if (!owner) {
            *error = u"running as root, and there is no \"postgres\" user to run PostgreSQL"_s;
            return false;
        }
        // Filled in only under root; otherwise both stay 0 and unused, as each use checks
        // geteuid() first.
        m_ownerUid = owner->pw_uid;
        m_ownerGid = owner->pw_gid;
    }
    // mkdtemp replaces the six X in this buffer, so afterwards the pattern holds the real path.
    QByteArray pattern = QDir::tempPath().toUtf8() + "/zarimok-pg-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        *error = u"cannot create a temporary folder"_s;
        return false;
    }
    // Set before the steps that can still fail, so that the destructor removes the folder after
    // them too.
    m_root = QString::fromUtf8(pattern);
    // mkdtemp gives access to the creating user alone; without the change of owner, initdb could
    // not write here.
    if (::geteuid() == 0 && ::chown(pattern.constData(), m_ownerUid, m_ownerGid) != 0) {
        *error = u"cannot hand the temporary folder to the postgres user"_s;
        return false;
    }
    const QString dataDir = m_root + u"/data"_s;
    QString output;
    if (!runAsOwner({m_binDir + u"/initdb"_s, u"--pgdata="_s + dataDir,
                     u"--username="_s + superuser, u"--auth=trust"_s, u"--encoding=UTF8"_s,
                     u"--no-locale"_s, u"--no-sync"_s},
                    &output)) {
        *error = u"initdb failed: "_s + output;
        return false;
    }

    // The empty listen_addresses turns TCP off and -k puts the socket in the cluster's own folder,
    // so clusters running side by side do not compete for a port. The three "off" settings give up
    // surviving a power loss for speed, which costs nothing for data deleted at the end.
    QStringList command{m_binDir + u"/postgres"_s,
                        u"-D"_s,
                        dataDir,
                        u"-k"_s,
                        m_root,
                        u"-c"_s,
                        u"listen_addresses="_s,
                        u"-c"_s,
                        u"fsync=off"_s,
                        u"-c"_s,
                        u"synchronous_commit=off"_s,
                        u"-c"_s,
                        u"full_page_writes=off"_s,
                        u"-c"_s,
                        u"max_connections=300"_s};
    // setpriv replaces itself with postgres instead of starting a child, so the pid from fork()
    // stays the postmaster's. The owner is switched only under root, the death signal is set in
    // both cases.
    if (::geteuid() == 0) {
        command = QStringList{u"setpriv"_s, u"--reuid=%1"_s.arg(m_ownerUid),
                              u"--regid=%1"_s.arg(m_ownerGid), u"--clear-groups"_s,
                              u"--pdeathsig=KILL"_s} +
                  command;
    } else {
        command.prepend(u"--pdeathsig=KILL"_s);
        command.prepend(u"setpriv"_s);
    }
    // Everything the child needs is converted before fork(), which leaves it no strings to build
    // before execvp.
    QList<QByteArray> arguments;
    for (const QString &part : command)
        arguments.append(part.toLocal8Bit());
    // These pointers lead into the byte arrays of the list above, which must stay alive and
    // unchanged until execvp has run.
    QList<char *> argv;
    for (QByteArray &argument : arguments)
        argv.append(argument.data());
    // execvp finds the end of the list by this null pointer.
    argv.append(nullptr);
    const QByteArray logPath = (m_root + u"/postgres.log"_s).toLocal8Bit();
    const pid_t pid = ::fork();
    // When execvp fails, _exit ends the copy without running the parent's exit handlers or
    // flushing its buffers a second time. The loop below then sees the child gone.
    if (pid == 0) {
        // The server's log stays in its folder; the test's output is for the test.
        std::freopen(logPath.constData(), "a", stdout);
        std::freopen(logPath.constData(), "a", stderr);
        ::execvp(argv.constFirst(), argv.data());
        ::_exit(127);
    }
    if (pid < 0) {
        *error = u"cannot start postgres"_s;
        return false;
    }
    m_postmaster = pid;
    const QDeadlineTimer deadline(startTimeoutMs);
    // Ends early when postgres has exited, so a bad setting shows its log at once instead of after
    // 30 seconds.
    while (!postmasterReady(dataDir)) {
        if (deadline.hasExpired() || ::waitpid(pid, nullptr, WNOHANG) == pid) {
            QFile log(QString::fromLocal8Bit(logPath));
            log.open(QIODevice::ReadOnly);
            *error = u"postgres did not start: "_s + QString::fromUtf8(log.readAll());
            m_postmaster = 0;
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

QString TestPostgres::databaseUrl(const QString &name)
{
    // Connects to the "postgres" database, which initdb creates. -X ignores a user's psqlrc, and
    // -q with -tA leaves the bare value, so the answer can be compared with "1".
    const QStringList client{u"-h"_s, m_root,   u"-U"_s, superuser,    u"-X"_s,
                             u"-q"_s, u"-tA"_s, u"-d"_s, u"postgres"_s};
    QProcess psql;
    psql.setProcessChannelMode(QProcess::MergedChannels);
    // The name is our own: letters and digits.
    psql.start(m_binDir + u"/psql"_s,
               client + QStringList{u"-c"_s,
                                    u"SELECT 1 FROM pg_database WHERE datname = '%1'"_s.arg(name)});
    psql.waitForFinished(startTimeoutMs);
    // CREATE DATABASE has no "if not exists" form, hence the query first. No row prints nothing,
    // and the database is then created.
    if (psql.readAll().trimmed() != "1") {
        psql.start(m_binDir + u"/psql"_s,
                   client + QStringList{u"-c"_s, u"CREATE DATABASE %1"_s.arg(name)});
        psql.waitForFinished(startTimeoutMs);
        if (psql.exitCode() != 0)
            std::fprintf(stderr, "CREATE DATABASE %s: %s\n", qPrintable(name),
                         psql.readAll().constData());
    }
    return u"postgresql:///%1?host=%2&user=%3"_s.arg(name, m_root, superuser);
}

QString TestPostgres::databaseUrlForFolder(const QString &dataDir)
{
    // A path holds slashes and may be long, so its hash names the database: "f" and 24 hex digits,
    // 25 characters against PostgreSQL's limit of 63. The leading letter is needed because an
    // unquoted name cannot start with a digit.
    const QByteArray digest = QCryptographicHash::hash(dataDir.toUtf8(), QCryptographicHash::Sha1);
    return databaseUrl(u"f"_s + QString::fromLatin1(digest.toHex().left(24)));
}

QString TestPostgres::newDatabaseUrl()
{
    // Random hex digits make the name new on each call, and the "z" keeps it apart from the names
    // made from folders.
    return databaseUrl(u"z"_s + QUuid::createUuid().toString(QUuid::Id128).left(20));
}

} // namespace zarimok::test
