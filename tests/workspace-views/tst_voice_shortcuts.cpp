// The voice room's window keys from the user's keyboard: Ctrl+Shift+M the microphone,
// Ctrl+Shift+D deafening, Ctrl+Shift+E leaving, each with its cue, and none of them before a
// room is joined. A scripted room stands in for the media server; the service is the real one.
#include "CommunitySeed.h"
#include "FakeMedia.h"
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

// The server, the account and the community are made once and shared, while the screen, the
// scripted rooms and the list of cues are new for each test. A mute or a join in one test
// therefore does not carry over in the screen of the next.
class VoiceShortcutsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode redirects the standard paths and so keeps the run away from the real user's
        // settings. It has to be on before anything asks for a path.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_user = registerUser(m_server.origin(), u"kısayol"_s);
        QVERIFY(m_user.isValid());
        // A room is written as its kind, a colon and its name. "VOICE:Sohbet" is the row that
        // init() waits for and joinVoiceRoom() looks up.
        m_community = createCommunity(m_server.origin(), m_user, u"Ev"_s,
                                      {u"TEXT:genel"_s, u"VOICE:Sohbet"_s});
        QVERIFY(m_community.isValid());
    }
    void init()
    {
        m_cues.clear();
        m_rooms = std::make_shared<FakeRoomFactory>();
        WorkspaceController::Options options;
        options.mediaRooms = m_rooms;
        // The cues become words in m_cues, in the order they are played. The first and the last
        // callback do nothing, so those two leave no trace in the list.
        options.cues = {[] {},
                        [this] { m_cues.append(u"join"_s); },
                        [this] { m_cues.append(u"leave"_s); },
                        [this](bool on) { m_cues.append(on ? u"mic on"_s : u"mic off"_s); },
                        [this](bool off) { m_cues.append(off ? u"deafened"_s : u"hearing"_s); },
                        [](const QString &) {}};
        m_screen =
            std::make_unique<WorkspaceScreen>(m_server.origin(), m_user, QSize(1280, 800), options);
        QVERIFY(m_screen->show());
        // The rooms arrive after the window is shown. joinVoiceRoom() looks for the row without
        // waiting, so it has to exist by the end of init().
        QTRY_VERIFY(m_screen->roomRow(u"Sohbet"_s));
    }
    // The cue callbacks write to m_cues, which is declared after m_screen and would be destroyed
    // before it. Dropping the screen here means the list outlives the callbacks.
    void cleanup() { m_screen.reset(); }

    void keysActInTheVoiceRoom_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("micOn");
        QTest::addColumn<bool>("deafened");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("cue");
        QTest::newRow("Ctrl+Shift+M mutes")
            << int(Qt::Key_M) << false << false << State::Connected << u"mic off"_s;
        QTest::newRow("Ctrl+Shift+D deafens")
            << int(Qt::Key_D) << true << true << State::Connected << u"deafened"_s;
        QTest::newRow("Ctrl+Shift+E leaves")
            << int(Qt::Key_E) << true << false << State::Idle << u"leave"_s;
    }
    void keysActInTheVoiceRoom()
    {
        QFETCH(int, key);
        QFETCH(bool, micOn);
        QFETCH(bool, deafened);
        QFETCH(State, state);
        QFETCH(QString, cue);
        VoiceSession *voice = m_screen->workspace().voice();
        joinVoiceRoom();
        QTRY_COMPARE(voice->state(), State::Connected);
        // Joining has played its own cue; without this the comparison below would see "join" in
        // front of the key's cue.
        m_cues.clear();

        QTest::keyClick(m_screen->window(), Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);

        // Comparing the whole list also catches a cue played twice or a second one beside it.
        QTRY_COMPARE(m_cues, QStringList{cue});
        QCOMPARE(voice->micOn(), micOn);
        QCOMPARE(voice->deafened(), deafened);
        // Leaving may take a moment to reach Idle, so the state is waited for, while the flags are
        // settled once the cue has sounded.
        QTRY_COMPARE(voice->state(), state);
    }

    void keysDoNothingOutsideARoom()
    {
        VoiceSession *voice = m_screen->workspace().voice();
        // Had this key been taken, the microphone would be off after the join and the check of
        // micOn() below would fail. The next key does the same for deafened().
        QTest::keyClick(m_screen->window(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(m_screen->window(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        // The join that follows finds the flags as they were and plays only its own cue.
        joinVoiceRoom();
        QTRY_COMPARE(voice->state(), State::Connected);
        QCOMPARE(m_cues, QStringList{u"join"_s});
        QVERIFY(voice->micOn());
        QVERIFY(!voice->deafened());
    }

private:
    // Joins with a double click in the middle of the row, given in scene coordinates: a row 200 by
    // 40 at (70, 300) is clicked at (170, 320). It returns before the room is connected, so
    // callers wait for State::Connected.
    void joinVoiceRoom()
    {
        QQuickItem *row = m_screen->roomRow(u"Sohbet"_s);
        QVERIFY(row);
        const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        QTest::mouseDClick(m_screen->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Members are destroyed in reverse order, so the server declared first outlasts the screen
    // that talks to it.
    ServerProcess m_server;
    TestCommunity m_community;
    TestAccount m_user;
    std::shared_ptr<FakeRoomFactory> m_rooms;
    std::unique_ptr<WorkspaceScreen> m_screen;
    QStringList m_cues;
};

QTEST_MAIN(VoiceShortcutsTest)
#include "tst_voice_shortcuts.moc"
