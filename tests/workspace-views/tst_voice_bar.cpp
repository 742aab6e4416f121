// The voice bar and the stage through a media connection's life, from the user's double click
// and keys: joining shows at once and can be cancelled, a lost connection is said on both, and
// once lost for good the bar offers to join again. A scripted room stands in for the media
// server, with the session's timers fired by hand; the community service is the real one.
#include "CommunitySeed.h"
#include "FakeMedia.h"
#include "FakeRetryTimer.h"
#include "ServerProcess.h"
#include "WorkspaceScreen.h"
#include "session/VoiceSession.h"

#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;
using State = VoiceSession::State;

namespace {

// A missing item gives a marker instead of an empty string, so a failed comparison tells "not
// there" from "there but blank".
QString textOf(WorkspaceScreen &screen, const QString &objectName)
{
    QQuickItem *item = screen.item(objectName);
    return item ? item->property("text").toString() : u"(not shown)"_s;
}

} // namespace

// The server, account and community are made once and shared by all tests. The room factory and
// the screen are made anew for each, so no voice session carries over from one test to the next.
class VoiceBarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void doubleClickShowsJoiningAtOnceAndLeaveCancels();
    void lostConnectionIsSaidOnTheBarAndTheStage();
    void lostForGoodOffersToJoinAgainFromTheKeyboard();

private:
    // Double-clicks the voice room "Sohbet".
    void doubleClickVoiceRoom();
    // Presses Tab until `target` has the focus; false when it is never reached.
    bool focusByTab(QQuickItem *target);

    // Declared before the screen because members are destroyed in reverse order: the service
    // outlives its client.
    ServerProcess m_server;
    TestCommunity m_community;
    TestAccount m_user;
    // Shared with the controller through its options. The test keeps its own reference to reach
    // the rooms the session makes and to script them.
    std::shared_ptr<FakeRoomFactory> m_rooms;
    // Borrowed, not owned: the timer belongs to the VoiceTimers handed to the session and must not
    // be used after they are gone.
    FakeRetryTimer *m_giveUp = nullptr;
    std::unique_ptr<WorkspaceScreen> m_screen;
};

void VoiceBarTest::initTestCase()
{
    // Comes first so that paths looked up later point to Qt's test locations and not to the user's
    // own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_user = registerUser(m_server.origin(), u"konuşan"_s);
    QVERIFY(m_user.isValid());
    m_community =
        createCommunity(m_server.origin(), m_user, u"Ev"_s, {u"TEXT:genel"_s, u"VOICE:Sohbet"_s});
    QVERIFY(m_community.isValid());
}

void VoiceBarTest::init()
{
    m_rooms = std::make_shared<FakeRoomFactory>();
    // The default script: Ali is already in the room on connecting. A test may replace it after
    // init, as long as it does so before joining.
    m_rooms->prepare = [](FakeRoom &room) { room.presentOnConnect = {{u"ali"_s, u"Ali"_s}}; };
    WorkspaceController::Options options;
    options.mediaRooms = m_rooms;
    options.cues = {[] {}, [] {}, [] {}, [](bool) {}, [](bool) {}, [](const QString &) {}};
    options.voiceTimers = [this] {
        VoiceTimers timers{std::make_unique<FakeRetryTimer>(), std::make_unique<FakeRetryTimer>(),
                           std::make_unique<FakeRetryTimer>()};
        // The pointer is taken before the set is returned. Moving a unique_ptr leaves the timer at
        // the same address, so it stays good for firing later.
        m_giveUp = static_cast<FakeRetryTimer *>(timers.giveUp.get());
        return timers;
    };
    m_screen =
        std::make_unique<WorkspaceScreen>(m_server.origin(), m_user, QSize(1280, 800), options);
    QVERIFY(m_screen->show());
    // The rooms come from the real service, so the row appears only some time after the window.
    // Waiting here lets each test double-click straight away.
    QTRY_VERIFY(m_screen->roomRow(u"Sohbet"_s));
}

void VoiceBarTest::cleanup()
{
    m_screen.reset();
}

void VoiceBarTest::doubleClickVoiceRoom()
{
    QQuickItem *row = m_screen->roomRow(u"Sohbet"_s);
    QVERIFY(row);
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseDClick(m_screen->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Tab is pressed before the first check, so a target that already has the focus counts only once
// the focus comes round to it again. The bound of 40 ends the search when the target is not in the
// tab order.
bool VoiceBarTest::focusByTab(QQuickItem *target)
{
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(m_screen->window(), Qt::Key_Tab);
        if (m_screen->window()->activeFocusItem() == target)
            return true;
    }
    return false;
}

void VoiceBarTest::doubleClickShowsJoiningAtOnceAndLeaveCancels()
{
    // Keeps the connection pending, so the joining state lasts until the test cancels it instead
    // of passing too quickly to be seen.
    m_rooms->prepare = [](FakeRoom &room) { room.holdConnect = true; };
    QVERIFY(!m_screen->item(u"voiceBar"_s));

    doubleClickVoiceRoom();

    // No event-loop turn has passed: the next frame draws the bar.
    QVERIFY(m_screen->item(u"voiceBar"_s));
    QCOMPARE(textOf(*m_screen, u"voiceBarStatus"_s), u"Bağlanıyor..."_s);
    QCOMPARE(textOf(*m_screen, u"voiceBarPlace"_s), u"Sohbet / Ev"_s);
    QQuickItem *leave = m_screen->item(u"voiceBarLeaveButton"_s);
    QVERIFY(leave);
    QCOMPARE(leave->property("title").toString(), u"Ayrıl"_s);
    // Leaving must cancel a connection already under way, so the test waits for the room to exist
    // and its connect to be pending.
    QTRY_VERIFY(m_rooms->last() && m_rooms->last()->connectPending());

    // From the keyboard: Tab reaches it, Space presses it.
    QVERIFY(focusByTab(leave));
    QTest::keyClick(m_screen->window(), Qt::Key_Space);

    QTRY_VERIFY(!m_screen->item(u"voiceBar"_s));
    VoiceSession *voice = m_screen->workspace().voice();
    QCOMPARE(voice->state(), State::Idle);
    // Cancelling has to reach the media room too. Without the disconnect the bar would vanish
    // while the connection went on in the background.
    QCOMPARE(m_rooms->last()->log.last(), u"disconnect"_s);
    // Leaving on purpose is not a failure, so no error may be shown for it.
    QVERIFY(m_screen->workspace().error().isEmpty());
}

void VoiceBarTest::lostConnectionIsSaidOnTheBarAndTheStage()
{
    doubleClickVoiceRoom();
    VoiceSession *voice = m_screen->workspace().voice();
    QTRY_COMPARE(voice->state(), State::Connected);
    QTRY_COMPARE(textOf(*m_screen, u"voiceBarStatus"_s), u"Voice Connected"_s);
    QTRY_VERIFY(m_screen->item(u"tile-ali"_s));
    QVERIFY(!m_screen->item(u"stageStatus"_s));

    // The checks that follow do not wait: bar and stage must have changed by the time this call
    // returns.
    m_rooms->last()->loseConnection();

    QCOMPARE(textOf(*m_screen, u"voiceBarStatus"_s), u"Yeniden bağlanılıyor..."_s);
    QVERIFY(m_screen->item(u"stageStatus"_s));
    QQuickItem *ali = m_screen->item(u"tile-ali"_s);
    QVERIFY(ali);
    // During the outage Ali's tile stays in place and is only marked stale, so the stage does not
    // empty while the session reconnects.
    QVERIFY(ali->property("stale").toBool());
    QCOMPARE(m_screen->item(u"voiceBarSignal"_s)->property("lit").toInt(), 0);

    // Ali is announced again before the connection returns. His tile must then lose its stale
    // mark, and the signal go from 0 lit back to 4.
    m_rooms->last()->addRemote(u"ali"_s, u"Ali"_s);
    m_rooms->last()->regainConnection();

    QCOMPARE(textOf(*m_screen, u"voiceBarStatus"_s), u"Voice Connected"_s);
    QTRY_VERIFY(!m_screen->item(u"stageStatus"_s));
    QTRY_VERIFY(m_screen->item(u"tile-ali"_s) &&
                !m_screen->item(u"tile-ali"_s)->property("stale").toBool());
    QCOMPARE(m_screen->item(u"voiceBarSignal"_s)->property("lit").toInt(), 4);
}

void VoiceBarTest::lostForGoodOffersToJoinAgainFromTheKeyboard()
{
    doubleClickVoiceRoom();
    VoiceSession *voice = m_screen->workspace().voice();
    QTRY_COMPARE(voice->state(), State::Connected);
    m_rooms->last()->loseConnection();
    // Even a drop by the server does not end the session at once: while the give-up timer is
    // pending, the bar offers no button to rejoin.
    m_rooms->last()->dropFromServer(DisconnectReason::ConnectionLost);
    QVERIFY(m_giveUp && m_giveUp->isPending());
    QVERIFY(!m_screen->item(u"voiceBarRejoinButton"_s));

    // Stands for the time limit running out, without the test having to wait for it.
    m_giveUp->fire();

    QTRY_COMPARE(textOf(*m_screen, u"voiceBarStatus"_s), u"Ses bağlantısı koptu"_s);
    QVERIFY(!m_screen->item(u"stageGrid"_s));
    QQuickItem *rejoin = m_screen->item(u"voiceBarRejoinButton"_s);
    QVERIFY(rejoin);
    // Counted just before rejoining, so the later check proves that exactly one new room was made
    // and the dropped one was not used again.
    const size_t roomsBefore = m_rooms->rooms.size();
    QVERIFY(focusByTab(rejoin));
    QCOMPARE(rejoin->property("text").toString(), u"Yeniden bağlan"_s);
    QTest::keyClick(m_screen->window(), Qt::Key_Space);

    QTRY_COMPARE(voice->state(), State::Connected);
    QCOMPARE(m_rooms->rooms.size(), roomsBefore + 1);
    QTRY_COMPARE(textOf(*m_screen, u"voiceBarStatus"_s), u"Voice Connected"_s);
    QTRY_VERIFY(m_screen->item(u"stageGrid"_s));
}

QTEST_MAIN(VoiceBarTest)
#include "tst_voice_bar.moc"
