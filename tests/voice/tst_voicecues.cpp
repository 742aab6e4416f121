// Which cue each voice action plays, heard through the calls the workspace hands its voice
// session. REST goes to a real zarimok-server, the gateway is scripted (so that others' joins
// and memes can arrive) and the media rooms are the voice session's scripted rooms.
#include "FakeMedia.h"
#include "ScriptedVoiceWorkspace.h"
#include "SettledFrames.h"
#include "session/VoiceSession.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

// Every row of the single table gives a starting state, a list of textual steps and the cue list
// they must produce. The lists are compared whole, so an extra, missing or reordered cue fails the
// row.
class VoiceCuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void eachActionPlaysItsCue_data();
    void eachActionPlaysItsCue();

private:
    // Runs one step of a row and returns once its effect has been carried out.
    void run(const QString &step);
    // Only "oyun" is told apart; any other name gives the "ses" room, so a third room needs its
    // own branch here.
    QString roomId(const QString &name) const
    {
        return name == u"oyun" ? m_scripted.oyun : m_scripted.ses;
    }
    // Dereferences the workspace, so it must not be called once a "sign-out" step has reset it.
    VoiceSession &voice() const { return *m_scripted.workspace->voice(); }

    ServerProcess m_server;
    // Gives each row a user of its own (alice1, alice2 and so on), because one server process
    // serves all the rows.
    int m_counter = 0;
    ScriptedVoiceWorkspace m_scripted;
    // Shared with the workspace through its options, so that a "drop" step can reach the room made
    // last.
    std::shared_ptr<FakeRoomFactory> m_rooms;
    QStringList m_cues;
};

void VoiceCuesTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

// The account is prepared before the workspace opens, and the cue hooks go in with the options, so
// a cue played during opening would be recorded too.
void VoiceCuesTest::init()
{
    QVERIFY(m_scripted.prepare(m_server, u"alice%1"_s.arg(++m_counter)));
    m_rooms = std::make_shared<FakeRoomFactory>();
    m_cues.clear();
    WorkspaceController::Options options;
    options.mediaRooms = m_rooms;
    // Priming makes no sound of its own; it only must not reach the real output here.
    options.cues.primeAudioOutput = [] {};
    options.cues.playJoinCue = [this] { m_cues.append(u"join"_s); };
    options.cues.playLeaveCue = [this] { m_cues.append(u"leave"_s); };
    // The flag is kept in the recorded text, so a row can tell switching on from switching off,
    // not just count the cues.
    options.cues.playMicCue = [this](bool on) { m_cues.append(on ? u"mic on"_s : u"mic off"_s); };
    options.cues.playDeafenCue = [this](bool deafened) {
        m_cues.append(deafened ? u"deafened"_s : u"hearing"_s);
    };
    options.cues.playMemeClip = [this](const QString &clipId) {
        m_cues.append(u"meme "_s + clipId);
    };
    QVERIFY(m_scripted.open(std::move(options)));
}

void VoiceCuesTest::cleanup()
{
    m_scripted.close();
}

// The first word picks the action and the second, where there is one, is its argument: "join oyun"
// splits into "join" and "oyun". The check macros return only from this function, so the caller
// has to look for a failure after each call.
void VoiceCuesTest::run(const QString &step)
{
    const QStringList words = step.split(u' ');
    const QString &action = words.first();
    if (action == u"join") {
        m_scripted.workspace->joinVoiceRoom(roomId(words.at(1)));
        // Compares the room id as well, since during a switch the session of the old room could
        // already satisfy a bare null check.
        QTRY_VERIFY(voice().session() && voice().session()->roomId == roomId(words.at(1)));
    } else if (action == u"leave") {
        m_scripted.workspace->leaveVoiceRoom();
    } else if (action == u"mic") {
        // Read before toggling, so that the wait has a value to differ from. Without a session
        // there is no change to wait for.
        const bool before = voice().micOn();
        voice().toggleMic();
        if (voice().session())
            QTRY_COMPARE(voice().micOn(), !before);
    } else if (action == u"deafen") {
        const bool before = voice().deafened();
        voice().toggleDeafen();
        // The tiles are rebuilt once the room has heard of it, just after the cue.
        if (voice().session())
            QTRY_VERIFY(!voice().tiles().isEmpty() && voice().tiles().first().deafened == !before);
    } else if (action == u"others-join") {
        // The user is "bob", never one of the alice accounts, so the frame stands for somebody
        // else's arrival.
        QVERIFY(deliverAndSettle(*m_scripted.gateway, *m_scripted.workspace,
                                 {gatewayFrame({{u"op"_s, u"VOICE_JOIN"_s},
                                                {u"channelId"_s, roomId(words.at(1))},
                                                {u"userId"_s, u"bob"_s},
                                                {u"username"_s, u"bob"_s}})}));
    } else if (action == u"meme") {
        QVERIFY(deliverAndSettle(
            *m_scripted.gateway, *m_scripted.workspace,
            {gatewayFrame({{u"op"_s, u"VOICE_MEME"_s}, {u"content"_s, words.at(1)}})}));
    } else if (action == u"drop") {
        m_rooms->last()->dropFromServer();
        // Waits for the state and not for a cue, because the row expects the drop to be silent.
        QTRY_COMPARE(voice().state(), VoiceSession::State::Dropped);
    } else if (action == u"sign-out") {
        // The spy has to exist before the reset, or a disconnect during it could go unseen. The
        // workspace is null afterwards, so this must be the last step of a row that uses it.
        QSignalSpy ended(m_scripted.gateway->latest(), &QWebSocket::disconnected);
        m_scripted.workspace.reset();
        QVERIFY(ended.wait());
    } else {
        QFAIL(qPrintable(u"unknown step "_s + step));
    }
}

void VoiceCuesTest::eachActionPlaysItsCue_data()
{
    QTest::addColumn<bool>("connected"); // joined "ses" before the steps, its cue not counted
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("cues");

    QTest::newRow("joining a room")
        << false << QStringList{u"join ses"_s} << QStringList{u"join"_s};
    // The cue for "ses" is cleared before the steps, so the one "join" expected here belongs to
    // "oyun"; a leave cue for "ses" would show up as an extra entry.
    QTest::newRow("joining another room replaces the first without a leave cue")
        << true << QStringList{u"join oyun"_s} << QStringList{u"join"_s};
    QTest::newRow("someone else joins the room")
        << true << QStringList{u"others-join ses"_s} << QStringList{u"join"_s};
    QTest::newRow("someone else joins another room")
        << true << QStringList{u"others-join oyun"_s} << QStringList{};
    QTest::newRow("someone joins while the user is in no room")
        << false << QStringList{u"others-join ses"_s} << QStringList{};
    QTest::newRow("leaving") << true << QStringList{u"leave"_s} << QStringList{u"leave"_s};
    // Leaving sounds even with no room to leave, unlike the microphone and deafen rows, which
    // expect silence there.
    QTest::newRow("leaving without a room")
        << false << QStringList{u"leave"_s} << QStringList{u"leave"_s};
    QTest::newRow("microphone off, then on")
        << true << QStringList{u"mic"_s, u"mic"_s} << QStringList{u"mic off"_s, u"mic on"_s};
    QTest::newRow("microphone without a room") << false << QStringList{u"mic"_s} << QStringList{};
    QTest::newRow("deafening, then hearing again") << true << QStringList{u"deafen"_s, u"deafen"_s}
                                                   << QStringList{u"deafened"_s, u"hearing"_s};
    QTest::newRow("deafening without a room") << false << QStringList{u"deafen"_s} << QStringList{};
    QTest::newRow("a meme in the room")
        << true << QStringList{u"meme karakopek"_s} << QStringList{u"meme karakopek"_s};
    // The clip must not reach the hook at all: only the cue of the deafen step itself remains.
    QTest::newRow("a meme while deafened")
        << true << QStringList{u"deafen"_s, u"meme saat2"_s} << QStringList{u"deafened"_s};
    QTest::newRow("a meme in no room") << false << QStringList{u"meme zirvedek"_s} << QStringList{};
    QTest::newRow("the media server ends the room")
        << true << QStringList{u"drop"_s} << QStringList{};
    QTest::newRow("signing out ends the room without a leave cue")
        << true << QStringList{u"sign-out"_s} << QStringList{};
}

void VoiceCuesTest::eachActionPlaysItsCue()
{
    QFETCH(bool, connected);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, cues);

    if (connected) {
        run(u"join ses"_s);
        // Checks the starting state before clearing it, so a broken join fails here and not as a
        // puzzling difference in the row's own cues.
        QCOMPARE(m_cues, QStringList{u"join"_s});
        m_cues.clear();
    }
    for (const QString &step : std::as_const(steps)) {
        run(step);
        // Stops at the first failed step, as later ones would run from a state the row did not
        // intend.
        if (QTest::currentTestFailed())
            return;
    }
    // Each step has waited for its own effect; what the gateway still holds is handled
    // before this marker.
    if (m_scripted.workspace)
        QVERIFY(deliverAndSettle(*m_scripted.gateway, *m_scripted.workspace, {}));
    // After a sign-out there is no workspace left to settle, and the list is compared as it
    // stands.
    QCOMPARE(m_cues, cues);
}

QTEST_MAIN(VoiceCuesTest)
#include "tst_voicecues.moc"
