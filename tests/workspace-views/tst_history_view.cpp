// The room timeline's history from the reader's side: older pages put in above without moving
// what he sees, the loading row, the new-message pill and Escape. The real screen against the
// real server, through a relay that holds replies back when the test needs a moment.
#include "CommunitySeed.h"
#include "RoomHistory.h"
#include "ServerProcess.h"
#include "ServiceRelay.h"
#include "WorkspaceScreen.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

class HistoryViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void olderPageLeavesTheVisibleMessageInPlace();
    void pillAndEscapeBringTheReaderToTheNewest();

private:
    qreal distanceFromBottom() const { return m_timeline->property("distanceFromBottom").toReal(); }
    // The reader scrolls: the list is laid out before the next step, as on a screen.
    void scrollTo(qreal contentY);

    ServerProcess m_server;
    int m_counter = 0;
    TestAccount m_reader;
    QList<TestAccount> m_writers;
    QString m_roomId;
    std::unique_ptr<ServiceRelay> m_relay;
    std::unique_ptr<WorkspaceScreen> m_screen;
    QQuickItem *m_timeline = nullptr;
};

void HistoryViewTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void HistoryViewTest::init()
{
    ++m_counter;
    const QUrl origin = m_server.origin();
    m_reader = registerUser(origin, u"okur%1"_s.arg(m_counter));
    const TestCommunity home = createCommunity(origin, m_reader, u"Ev"_s, {u"TEXT:genel"_s});
    QVERIFY(home.isValid());
    m_roomId = home.roomIds.at(0);
    m_writers.clear();
    for (int i = 0; i < 3; ++i) {
        m_writers.append(registerUser(origin, u"yazar%1-%2"_s.arg(m_counter).arg(i)));
        QVERIFY(joinCommunity(origin, m_reader, m_writers.last(), home.id));
    }
    // The reader has read up to "m324": the last five are new to him.
    for (int i = 0; i < 330; ++i) {
        QVERIFY(!postMessage(origin, m_writers.at(i % 3), m_roomId, u"m%1"_s.arg(i)).isEmpty());
        if (i == 324)
            QCOMPARE(callRest(origin, "POST", u"/channels/%1/read"_s.arg(m_roomId), m_reader.token)
                         .status,
                     204);
    }
    m_relay = std::make_unique<ServiceRelay>(origin);
    QVERIFY(m_relay->listen());
    WorkspaceController::Options options;
    options.windowActive = [] { return true; };
    m_screen = std::make_unique<WorkspaceScreen>(m_relay->origin(), m_reader, QSize{1000, 700},
                                                 std::move(options));
    QVERIFY(m_screen->show());
    QTRY_COMPARE(m_screen->workspace().messages()->rowCount(), 200);
    m_screen->parkPointer();
    m_timeline = m_screen->item(u"roomTimeline"_s);
    QVERIFY(m_timeline);
    QTRY_VERIFY(qAbs(distanceFromBottom()) < 1);
}

void HistoryViewTest::cleanup()
{
    m_screen.reset();
    m_relay.reset();
}

// With ZARIMOK_PICTURES_DIR set (tools/render.sh history), the states are saved as PNGs.
void savePicture(WorkspaceScreen &screen, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZARIMOK_PICTURES_DIR");
    if (folder.isEmpty())
        return;
    QVERIFY(QQuickTest::qWaitForPolish(screen.window()));
    const QString path = folder + u'/' + name + u".png"_s;
    QVERIFY2(screen.window()->grabWindow().save(path), qPrintable(path));
    qInfo().noquote() << path;
}

void HistoryViewTest::scrollTo(qreal contentY)
{
    // A move while the list follows its own change would count as the list's.
    QTRY_VERIFY(!m_timeline->property("contentChanging").toBool());
    m_timeline->setProperty("contentY", contentY);
    QVERIFY(QQuickTest::qWaitForPolish(m_screen->window()));
}

void HistoryViewTest::olderPageLeavesTheVisibleMessageInPlace()
{
    RoomHistory *history = m_screen->workspace().roomHistory();
    QVERIFY(!m_screen->item(u"welcomeHeading"_s));
    m_relay->holdNext(u"before="_s);
    // Up through the room until within a screen of the top, where the older page is asked for.
    while (m_relay->heldCount() == 0 && !history->loadingOlder()) {
        const qreal top = m_timeline->property("originY").toReal();
        const qreal y = m_timeline->property("contentY").toReal();
        scrollTo(std::max(top, y - 400));
    }
    QTRY_COMPARE(m_relay->heldCount(), 1);
    QVERIFY(m_screen->item(u"historyLoading"_s));
    savePicture(*m_screen, u"history-loading"_s);

    QQuickItem *seen = m_screen->itemWhere(u"messageContent"_s, "text", u"m140"_s);
    QVERIFY(seen);
    const qreal before = seen->mapToItem(m_timeline, QPointF()).y();
    m_relay->release();
    QTRY_COMPARE(m_screen->workspace().messages()->rowCount(), 300);
    QVERIFY(QQuickTest::qWaitForPolish(m_screen->window()));
    QVERIFY(!m_screen->item(u"historyLoading"_s));
    QCOMPARE(seen->mapToItem(m_timeline, QPointF()).y(), before);

    // A page that fails says so where it would have gone; the next scroll tries again.
    m_relay->failNext(u"before="_s, u"Sunucu hatası, lütfen tekrar dene"_s);
    scrollTo(m_timeline->property("originY").toReal());
    QTRY_VERIFY(m_screen->item(u"historyError"_s));
    savePicture(*m_screen, u"history-error"_s);
    // The line stays with its message, far below.
    QVERIFY(!m_screen->item(u"unreadLine"_s));
    // At the top a scroll cannot move the list, so the error offers to ask again.
    m_screen->click(m_screen->item(u"historyRetryButton"_s));
    QTRY_VERIFY(!history->loadingOlder() && !m_screen->item(u"historyError"_s));

    // Up again to the first message: the room's welcome stands above it.
    while (!history->startReached()) {
        scrollTo(m_timeline->property("originY").toReal());
        QTRY_VERIFY(!history->loadingOlder());
    }
    scrollTo(m_timeline->property("originY").toReal());
    QTRY_VERIFY(m_screen->item(u"welcomeHeading"_s));
    QVERIFY(!m_screen->item(u"historyError"_s));
    savePicture(*m_screen, u"history-start"_s);
}

void HistoryViewTest::pillAndEscapeBringTheReaderToTheNewest()
{
    // The line stands right above the first message that was new when the room opened.
    QQuickItem *line = m_screen->item(u"unreadLine"_s);
    QVERIFY(line);
    QAccessibleInterface *lineAnnounced = QAccessible::queryAccessibleInterface(line);
    QVERIFY(lineAnnounced);
    QCOMPARE(lineAnnounced->text(QAccessible::Name), u"Yeni mesajlar"_s);
    QQuickItem *firstNew = m_screen->itemWhere(u"messageContent"_s, "text", u"m325"_s);
    QQuickItem *lastRead = m_screen->itemWhere(u"messageContent"_s, "text", u"m324"_s);
    QVERIFY(firstNew && lastRead);
    const qreal lineY = line->mapToItem(m_timeline, QPointF()).y();
    QVERIFY(lineY > lastRead->mapToItem(m_timeline, QPointF()).y());
    QVERIFY(lineY < firstNew->mapToItem(m_timeline, QPointF()).y());
    savePicture(*m_screen, u"history-unread-line"_s);

    const qreal bottom = m_timeline->property("contentY").toReal();
    scrollTo(bottom - 1500);
    QVERIFY(distanceFromBottom() > 1000);
    QVERIFY(!m_screen->item(u"newMessagesPill"_s));
    QVERIFY(!postMessage(m_server.origin(), m_writers.at(0), m_roomId, u"yeni"_s).isEmpty());
    QTRY_COMPARE(m_screen->workspace().messages()->rowCount(), 201);
    QTRY_VERIFY(m_screen->item(u"newMessagesPill"_s));
    savePicture(*m_screen, u"history-pill"_s);
    QQuickItem *jump = m_screen->item(u"jumpToNewMessages"_s);
    QVERIFY(jump);
    QAccessibleInterface *announced = QAccessible::queryAccessibleInterface(jump);
    QVERIFY(announced);
    QCOMPARE(announced->text(QAccessible::Name), u"Yeni mesajlara atla, 1 yeni mesaj"_s);
    m_screen->click(jump);
    QTRY_VERIFY(qAbs(distanceFromBottom()) < 1);
    QTRY_VERIFY(!m_screen->item(u"newMessagesPill"_s));

    // Escape from the composer: the room is marked read and the reader is at the newest.
    scrollTo(m_timeline->property("contentY").toReal() - 1500);
    QVERIFY(distanceFromBottom() > 1000);
    const QString marks = u"/channels/%1/read"_s.arg(m_roomId);
    const int marked = m_relay->requestCount(marks);
    QQuickItem *composer = m_screen->item(u"composerInput"_s);
    QVERIFY(composer);
    composer->forceActiveFocus();
    QTRY_VERIFY(composer->hasActiveFocus());
    QTest::keyClick(m_screen->window(), Qt::Key_Escape);
    QTRY_VERIFY(qAbs(distanceFromBottom()) < 1);
    QTRY_COMPARE(m_relay->requestCount(marks), marked + 1);
}

QTEST_MAIN(HistoryViewTest)
#include "tst_history_view.moc"
