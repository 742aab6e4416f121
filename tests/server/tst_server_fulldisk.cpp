// Writes that take several steps on a disk that runs out of room: the server answers 500 and
// keeps nothing of what failed, so the same request succeeds once there is room again. The data
// folder sits on a small tmpfs of the test's own; mounting one needs root, as in CI.
#include "RestCall.h"
#include "ServerScenario.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

constexpr qint64 pageBytes = 4096;
// How many pages may be freed before the write must have found room.
constexpr int attemptsMax = 200;

// A tmpfs mounted on a temporary folder for as long as this lives, and a file that fills it.
class SmallDisk
{
public:
    ~SmallDisk()
    {
        if (m_filler >= 0)
            ::close(m_filler);
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }

    // Empty when mounted, or why not.
    QString mount(const QString &size)
    {
        if (!m_mountPoint.isValid())
            return u"no temporary folder"_s;
        const QByteArray options = "size=" + size.toLatin1() + ",mode=0700";
        if (::mount("tmpfs", QFile::encodeName(m_mountPoint.path()).constData(), "tmpfs", 0,
                    options.constData()) != 0)
            return QString::fromLocal8Bit(::strerror(errno));
        m_mounted = true;
        return {};
    }
    QString path() const { return m_mountPoint.path(); }
    QString dataDir() const { return m_mountPoint.filePath(u"data"_s); }

    // Writes until the disk takes no more.
    bool fill()
    {
        if (m_filler < 0)
            m_filler = ::open(QFile::encodeName(m_mountPoint.filePath(u"filler"_s)).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (m_filler < 0)
            return false;
        const QByteArray chunk(pageBytes, 'f');
        ::lseek(m_filler, 0, SEEK_END);
        while (::write(m_filler, chunk.constData(), size_t(chunk.size())) > 0) {
        }
        return errno == ENOSPC;
    }
    // Gives one page back.
    bool freePage()
    {
        const off_t size = ::lseek(m_filler, 0, SEEK_END);
        return size >= pageBytes && ::ftruncate(m_filler, size - pageBytes) == 0;
    }
    bool empty() { return ::ftruncate(m_filler, 0) == 0; }

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    int m_filler = -1;
};

struct Attempts
{
    int refused = 0;      // answered 500 for want of room
    int succeededAt = -1; // the attempt that went through, or -1
    QString unexpected;   // any other answer
};

// Runs `attempt(i)` on a full disk, giving a page back after every refusal, until one succeeds.
// Freed a page at a time, some attempt finds room for part of its writes and not the rest.
Attempts untilThereIsRoom(SmallDisk &disk, int successStatus,
                          const std::function<RestResult(int)> &attempt)
{
    Attempts result;
    if (!disk.fill()) {
        result.unexpected = u"the disk did not fill"_s;
        return result;
    }
    for (int i = 0; i < attemptsMax; ++i) {
        const RestResult answer = attempt(i);
        if (answer.status == successStatus) {
            result.succeededAt = i;
            break;
        }
        if (answer.status != 500 || answer.error() != u"Sunucu hatası, lütfen tekrar dene") {
            result.unexpected = u"attempt %1 answered %2 %3"_s.arg(i)
                                    .arg(answer.status)
                                    .arg(QString::fromUtf8(answer.body));
            break;
        }
        ++result.refused;
        if (!disk.freePage()) {
            result.unexpected = u"nothing left to free"_s;
            break;
        }
    }
    disk.empty();
    return result;
}

} // namespace

class ServerFullDiskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void registrationLeavesNoHalfAccount();
    void communityCreationAndDeletionAreWhole();

private:
    SmallDisk m_disk;
    std::unique_ptr<ServerProcess> m_server;
};

void ServerFullDiskTest::initTestCase()
{
    if (const QString why = m_disk.mount(u"4m"_s); !why.isEmpty())
        QSKIP(qPrintable(u"cannot mount a tmpfs (root is needed): "_s + why));
    m_server = std::make_unique<ServerProcess>(QStringList{u"--data"_s, m_disk.dataDir()});
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
}

void ServerFullDiskTest::registrationLeavesNoHalfAccount()
{
    const QUrl origin = m_server->origin();
    const auto email = [](int i) { return u"dolu%1@example.com"_s.arg(i); };
    const auto registration = [&](int i) {
        return callRest(origin, "POST", u"/auth/register"_s, {},
                        QJsonObject{{u"username"_s, u"Dolu %1"_s.arg(i)},
                                    {u"email"_s, email(i)},
                                    {u"password"_s, u"parola-12345"_s}});
    };
    const Attempts attempts = untilThereIsRoom(m_disk, 201, registration);
    QVERIFY2(attempts.unexpected.isEmpty(), qPrintable(attempts.unexpected));
    QVERIFY2(attempts.refused > 0, "the disk never ran out");
    QVERIFY(attempts.succeededAt >= 0);
    qInfo("%d registrations refused before one found room", attempts.refused);

    // With room again, every address that was refused registers as new.
    for (int i = 0; i < attempts.refused; ++i) {
        const RestResult again = registration(i);
        QVERIFY2(again.status == 201,
                 qPrintable(email(i) + u": "_s + QString::fromUtf8(again.body)));
    }
}

void ServerFullDiskTest::communityCreationAndDeletionAreWhole()
{
    const QUrl origin = m_server->origin();
    Scenario scenario{origin};
    const TestAccount owner = registerUser(origin, u"Kurucu"_s);
    QVERIFY(owner.isValid());

    const auto creation = [&](int i) {
        return callRest(origin, "POST", u"/channels"_s, owner.token,
                        QJsonObject{{u"name"_s, u"Sıkışık %1"_s.arg(i)}});
    };
    const Attempts created = untilThereIsRoom(m_disk, 201, creation);
    QVERIFY2(created.unexpected.isEmpty(), qPrintable(created.unexpected));
    QVERIFY2(created.refused > 0, "the disk never ran out");
    qInfo("%d creations refused before one found room", created.refused);
    // One community and its owner: nothing of the refused ones, not even in the owner's count.
    const QJsonArray channels = callRest(origin, "GET", u"/channels"_s, owner.token).json.toArray();
    QCOMPARE(channels.size(), 1);
    const QString channel = channels.first()[u"id"_s].toString();
    QCOMPARE(scenario.channelDetail(owner, channel)[u"members"_s].toArray().size(), 1);
    const QString second = scenario.createChannel(owner, u"İkinci"_s);
    QVERIFY(!second.isEmpty());

    const QString room = scenario.createRoom(owner, second, u"genel"_s, u"TEXT"_s);
    for (int i = 0; i < 20; ++i)
        scenario.sendMessage(owner, room, u"ileti %1"_s.arg(i));
    const QJsonObject detail = scenario.channelDetail(owner, second);
    const auto deletion = [&](int i) {
        const RestResult answer =
            callRest(origin, "DELETE", u"/channels/%1"_s.arg(second), owner.token);
        // A refused deletion leaves the community as it was, rooms and messages included.
        if (answer.status == 500 && scenario.channelDetail(owner, second) != detail)
            return RestResult{-1, {}, "attempt " + QByteArray::number(i) + " left a part", {}};
        return answer;
    };
    const Attempts deleted = untilThereIsRoom(m_disk, 204, deletion);
    QVERIFY2(deleted.unexpected.isEmpty(), qPrintable(deleted.unexpected));
    QVERIFY(deleted.succeededAt >= 0);
    qInfo("%d deletions refused before one found room", deleted.refused);
    QCOMPARE(callRest(origin, "GET", u"/channels/%1"_s.arg(second), owner.token).status, 404);
    QCOMPARE(callRest(origin, "GET", u"/channels/%1/messages"_s.arg(room), owner.token).status,
             404);
}

QTEST_GUILESS_MAIN(ServerFullDiskTest)
#include "tst_server_fulldisk.moc"
