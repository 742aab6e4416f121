// Reading a 10,000-message room from the newest message back to the first through the paging:
// the frame time while scrolling up (pages asked for and put in on the way) against a bare
// window of the same size in the same run, and the most messages the model held at once.
// Run under Xvfb (tools/bench.sh does), so that frames are really drawn.
#include "FrameTimes.h"
#include "MessageListModel.h"
#include "QuickHarness.h"
#include "RoomHistory.h"
#include "ServerProcess.h"
#include "WorkspaceFixture.h"
#include "WorkspaceScreen.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using namespace zarimok;
using namespace zarimok::bench;
using namespace zarimok::test;

namespace {

constexpr int messageCount = 10'000;
constexpr int scrollStep = 45; // px per frame, a brisk wheel scroll
constexpr int maxFrames = 40'000;
const QSize windowSize{1280, 800};

// Written straight into the stopped server's database: posting 10,000 messages through the
// service would take its posting limits minutes.
bool seedRoom(const QString &dataDir, const TestAccount &author, const QString &roomId)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"seed"_s);
    db.setDatabaseName(QDir(dataDir).filePath(u"zarimok.sqlite"_s));
    if (!db.open())
        return false;
    bool ok = db.transaction();
    QSqlQuery insert(db);
    ok &= insert.prepare(u"INSERT INTO messages (id, room_id, author_id, content, created_at)"
                         " VALUES (?, ?, ?, ?, ?)"_s);
    const QDateTime start(QDate(2026, 3, 14), QTime(8, 0), Qt::UTC);
    for (int i = 0; ok && i < messageCount; ++i) {
        QString content = u"Mesaj %1: bugün akşam toplantı var mı?"_s.arg(i);
        if (i % 7 == 0)
            content += u"\nİkinci satır, biraz daha uzun bir açıklama ile birlikte gelir."_s;
        insert.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
        insert.addBindValue(roomId);
        insert.addBindValue(author.userId);
        insert.addBindValue(content);
        insert.addBindValue(start.addSecs(i * 30).toString(Qt::ISODateWithMs));
        ok &= insert.exec();
    }
    ok &= db.commit();
    if (!ok)
        qWarning().noquote() << "seeding failed:" << insert.lastError().text();
    insert = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"seed"_s);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);

    ServerProcess server;
    if (!server.start()) {
        qWarning().noquote() << "the server did not start:" << server.errorString();
        return 1;
    }
    const TestAccount user = registerUser(server.origin(), u"Okur"_s);
    const TestCommunity home =
        createCommunity(server.origin(), user, u"Arşiv"_s, {u"TEXT:genel"_s});
    server.stop();
    if (!home.isValid() || !seedRoom(server.dataDir(), user, home.roomIds.at(0)) ||
        !server.start()) {
        qWarning() << "the room could not be seeded";
        return 1;
    }

    QuickHarness bare;
    bare.view().resize(windowSize);
    bare.showModuleFile(u"Bench"_s, u"BareWindow.qml"_s);
    QQuickItem *moving = bare.item(u"moving"_s);
    const Percentiles bareFrames = percentiles(frameTimes(&bare.view(), moving, "y", -1, 600));

    WorkspaceScreen screen(server.origin(), user, windowSize);
    screen.show();
    WorkspaceController &workspace = screen.workspace();
    if (!QTest::qWaitFor([&] { return workspace.messages()->rowCount() > 0; }, 10'000)) {
        qWarning() << "the room did not open";
        return 1;
    }
    QQuickItem *timeline = screen.item(u"roomTimeline"_s);
    RoomHistory *history = workspace.roomHistory();
    QTest::qWait(500); // the list settles at the bottom

    QList<double> frames;
    QElapsedTimer reading;
    reading.start();
    const auto atTop = [&] {
        return timeline->property("contentY").toReal() <= timeline->property("originY").toReal();
    };
    while (frames.size() < maxFrames && !(history->startReached() && atTop())) {
        const double ms = timedFrame(screen.window(), [&] {
            const qreal top = timeline->property("originY").toReal();
            const qreal y = timeline->property("contentY").toReal();
            timeline->setProperty("contentY", std::max(top, y - scrollStep));
        });
        if (ms < 0) {
            qWarning() << "no frame drawn after" << frames.size() << "frames";
            break;
        }
        frames.append(ms);
    }
    const bool reachedFirst = history->startReached() && atTop();

    qInfo("== workspace: reading a room of %d messages from the newest to the first", messageCount);
    printFrames("scroll frames through the paging", frames, bareFrames);
    qInfo("%-34s %s in %.1f s; model peak %lld messages (bound %d), %d held at the end", "reading",
          reachedFirst ? "first message reached" : "first message NOT reached",
          reading.elapsed() / 1000.0, qlonglong(history->peakHeld()), HistoryBounds{}.maxHeld,
          workspace.messages()->rowCount());
    return reachedFirst ? 0 : 1;
}
