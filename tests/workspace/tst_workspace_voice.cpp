// The workspace's side of voice: what it announces on the gateway around the voice session,
// the join cue and the meme clips. REST goes to a real zarimok-server, the gateway is scripted
// and the media rooms are the voice session's scripted rooms.
#include "FakeMedia.h"
#include "GatewayClient.h"
#include "ScriptedVoiceWorkspace.h"
#include "SettledFrames.h"
#include "session/VoiceSession.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

using MainArea = WorkspaceController::MainArea;

// Builds the frame the gateway sends when a user enters a voice room. The user id doubles as the
// username, because the cue cases tell users apart by id alone.
QString voiceJoinFrame(const QString &roomId, const QString &userId)
{
    return gatewayFrame({{u"op"_s, u"VOICE_JOIN"_s},
                         {u"channelId"_s, roomId},
                         {u"userId"_s, userId},
                         {u"username"_s, userId}});
}

} // namespace

// Qt Test runs init and cleanup around every data row, so each row has its own account, gateway,
// rooms and workspace; only the server process and the account counter last for the whole run.
class WorkspaceVoiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void joinAnnouncesRoomThenFlags();
    void leaveAnnouncesOnceAndDisconnects();
    void sessionEndingOtherwiseLeavesRoster_data();
    void sessionEndingOtherwiseLeavesRoster();
    void failedJoinShowsErrorAndAnnouncesNothing();
    void joinCueOnlyForOthersInConnectedRoom_data();
    void joinCueOnlyForOthersInConnectedRoom();
    void memeClipOnlyWhileConnectedAndHearing_data();
    void memeClipOnlyWhileConnectedAndHearing();
    void signOutAnnouncesNoLeave();

private:
    void openAlice();
    // Joins a voice room and waits until the join has been announced.
    void joinAndAnnounce(const QString &roomId);
    // With an empty list it delivers no frame and only settles, which the tests do before claiming
    // that something was not sent.
    bool sendAndSettle(const QStringList &frames);
    // Read afresh on each call, so the QTRY macros can poll it. The list keeps the sending order
    // and holds entries such as "VOICE_JOIN <room id>", "VOICE_STATE mic hearing" and
    // "VOICE_LEAVE".
    QStringList voiceSent() const { return voiceFramesIn(m_gateway->latestReceived()); }

    ServerProcess m_server;
    // Never reset: the rows share one server, so each needs a new name (alice1, alice2 and so on).
    int m_counter = 0;
    ScriptedVoiceWorkspace m_scripted;
    // Copied from m_scripted, which owns the gateway and the workspace.
    TestAccount m_alice;
    // Rooms: genel (text), ses and oyun (voice).
    TestCommunity m_team;
    QString m_ses;
    QString m_oyun;
    ScriptedGatewayServer *m_gateway = nullptr;
    // Shared with the workspace through its options, so a test can set createError ahead of a join
    // or reach the room that a join has created.
    std::shared_ptr<FakeRoomFactory> m_rooms;
    // Set by openAlice and valid only as long as m_scripted holds the workspace; after
    // signOutAnnouncesNoLeave resets it, this must not be used until the next init.
    WorkspaceController *m_workspace = nullptr;
    int m_joinCues = 0;
    QStringList m_memes;
};

void WorkspaceVoiceTest::initTestCase()
{
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
}

void WorkspaceVoiceTest::init()
{
    QVERIFY(m_scripted.prepare(m_server, u"alice%1"_s.arg(++m_counter)));
    m_alice = m_scripted.user;
    m_team = m_scripted.team;
    m_ses = m_scripted.ses;
    m_oyun = m_scripted.oyun;
    m_gateway = m_scripted.gateway.get();
    // A new factory for every row also drops a createError that the row before may have set.
    m_rooms = std::make_shared<FakeRoomFactory>();
    m_joinCues = 0;
    m_memes.clear();
    openAlice();
}

void WorkspaceVoiceTest::cleanup()
{
    m_scripted.close();
}

// Replaces both sounds with recorders, a counter and a list of clip ids, so the tests can check
// what would have been played. A failing QVERIFY returns only from this helper, so it stays the
// last step of init.
void WorkspaceVoiceTest::openAlice()
{
    WorkspaceController::Options options;
    options.mediaRooms = m_rooms;
    options.cues.playJoinCue = [this] { ++m_joinCues; };
    options.cues.playMemeClip = [this](const QString &clipId) { m_memes.append(clipId); };
    QVERIFY(m_scripted.open(std::move(options)));
    m_workspace = m_scripted.workspace.get();
}

void WorkspaceVoiceTest::joinAndAnnounce(const QString &roomId)
{
    // Counting first makes a repeated join of the same room work: with one VOICE_JOIN already
    // sent, the wait below ends at two instead of passing at once. It does not wait for the
    // VOICE_STATE that follows, so callers that count frames wait for that themselves.
    const qsizetype joinsBefore = voiceSent().count(u"VOICE_JOIN %1"_s.arg(roomId));
    m_workspace->joinVoiceRoom(roomId);
    QTRY_COMPARE(voiceSent().count(u"VOICE_JOIN %1"_s.arg(roomId)), joinsBefore + 1);
}

bool WorkspaceVoiceTest::sendAndSettle(const QStringList &frames)
{
    return deliverAndSettle(*m_gateway, *m_workspace, frames);
}

void WorkspaceVoiceTest::joinAnnouncesRoomThenFlags()
{
    // An open direct message first, so that the checks below show the join closing it.
    m_workspace->openDmWith(m_alice.userId);
    QTRY_VERIFY(m_workspace->hasActiveDm());

    joinAndAnnounce(m_ses);
    QTRY_COMPARE(voiceSent(),
                 (QStringList{u"VOICE_JOIN "_s + m_ses, u"VOICE_STATE mic hearing"_s}));
    QCOMPARE(m_workspace->selectedRoomId(), m_ses);
    QVERIFY(!m_workspace->hasActiveDm());
    QCOMPARE(m_workspace->connectedVoiceRoomId(), m_ses);
    QCOMPARE(m_workspace->mainArea(), MainArea::VoiceStage);

    // Every later toggle sends one state; a text room keeps the session running.
    m_workspace->voice()->toggleMic();
    // Waiting for frame three before the next toggle ties one frame to each toggle.
    QTRY_COMPARE(voiceSent().size(), 3);
    m_workspace->voice()->toggleDeafen();
    QTRY_COMPARE(voiceSent().size(), 4);
    // Skips the join and the first state. Deafening leaves the microphone muted, hence "muted
    // deaf".
    QCOMPARE(voiceSent().mid(2),
             (QStringList{u"VOICE_STATE muted hearing"_s, u"VOICE_STATE muted deaf"_s}));
    m_workspace->selectRoom(m_team.roomIds.at(0));
    QCOMPARE(m_workspace->mainArea(), MainArea::TextRoom);
    m_workspace->selectRoom(m_ses);
    QCOMPARE(m_workspace->mainArea(), MainArea::VoiceStage);
}

void WorkspaceVoiceTest::leaveAnnouncesOnceAndDisconnects()
{
    joinAndAnnounce(m_ses);
    FakeRoom *room = m_rooms->last();
    QVERIFY(room);
    m_workspace->leaveVoiceRoom();
    // Checked without waiting: the room must be disconnected by the time leaveVoiceRoom returns.
    QVERIFY(room->log.contains(u"disconnect"_s));
    QTRY_COMPARE(voiceSent().last(), u"VOICE_LEAVE"_s);
    QTRY_COMPARE(m_workspace->connectedVoiceRoomId(), QString());
    // The wait above passes at the first VOICE_LEAVE; settling gives a second one time to show up
    // before the count.
    QVERIFY(sendAndSettle({}));
    QCOMPARE(voiceSent().count(u"VOICE_LEAVE"_s), 1);
    QCOMPARE(m_workspace->mainArea(), MainArea::VoiceHint);
}

void WorkspaceVoiceTest::sessionEndingOtherwiseLeavesRoster_data()
{
    // The expected frames are those after the first join and its state. Room ids exist only once
    // init has run, which is after this function, so %ses and %oyun stand in for them.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("afterFirstJoin");

    QTest::newRow("the media server drops the session")
        << u"drop"_s << QStringList{u"VOICE_LEAVE"_s};
    QTest::newRow("a join of another room replaces it")
        << u"join-other"_s
        << QStringList{u"VOICE_LEAVE"_s, u"VOICE_JOIN %oyun"_s, u"VOICE_STATE mic hearing"_s};
    QTest::newRow("a join of the same room replaces it")
        << u"join-same"_s
        << QStringList{u"VOICE_LEAVE"_s, u"VOICE_JOIN %ses"_s, u"VOICE_STATE mic hearing"_s};
    QTest::newRow("a join that fails replaces it")
        << u"join-failing"_s << QStringList{u"VOICE_LEAVE"_s};
}

void WorkspaceVoiceTest::sessionEndingOtherwiseLeavesRoster()
{
    QFETCH(QString, how);
    QFETCH(QStringList, afterFirstJoin);
    afterFirstJoin.replaceInStrings(u"%oyun"_s, m_oyun).replaceInStrings(u"%ses"_s, m_ses);

    joinAndAnnounce(m_ses);
    // Both frames of the first join must be in before the session ends, or mid(2) below would cut
    // at the wrong place.
    QTRY_COMPARE(voiceSent().size(), 2);
    if (how == u"drop") {
        m_rooms->last()->dropFromServer();
        QTRY_COMPARE(m_workspace->connectedVoiceRoomId(), QString());
    } else if (how == u"join-failing") {
        // Set only now, so the first join succeeds and just the replacing one fails.
        m_rooms->createError = u"Sese bağlanılamadı"_s;
        m_workspace->joinVoiceRoom(m_oyun);
        QTRY_COMPARE(m_workspace->errorLine(), u"Sese bağlanılamadı"_s);
    } else {
        joinAndAnnounce(how == u"join-same" ? m_ses : m_oyun);
    }
    QVERIFY(sendAndSettle({}));
    // Comparing the whole rest also catches a doubled leave, or a join announced for the room that
    // failed.
    QTRY_COMPARE(voiceSent().mid(2), afterFirstJoin);
}

void WorkspaceVoiceTest::failedJoinShowsErrorAndAnnouncesNothing()
{
    m_rooms->createError = u"Oda kurulamadı"_s;
    m_workspace->joinVoiceRoom(m_ses);
    QTRY_COMPARE(m_workspace->error(), u"Oda kurulamadı"_s);
    QCOMPARE(m_workspace->errorLine(), u"Oda kurulamadı"_s);
    // The room stays selected although the join failed, so the main area shows the hint and not
    // the stage.
    QCOMPARE(m_workspace->selectedRoomId(), m_ses);
    QCOMPARE(m_workspace->mainArea(), MainArea::VoiceHint);
    QVERIFY(sendAndSettle({}));
    QCOMPARE(voiceSent(), QStringList());
}

void WorkspaceVoiceTest::joinCueOnlyForOthersInConnectedRoom_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("room");
    QTest::addColumn<int>("cues");

    QTest::newRow("another user joins the connected room") << u"bob"_s << u"ses"_s << 1;
    QTest::newRow("the user's own join echo") << u"%me"_s << u"ses"_s << 0;
    QTest::newRow("another user joins another room") << u"bob"_s << u"oyun"_s << 0;
}

void WorkspaceVoiceTest::joinCueOnlyForOthersInConnectedRoom()
{
    QFETCH(QString, userId);
    QFETCH(QString, room);
    QFETCH(int, cues);

    joinAndAnnounce(m_ses);
    // The user's own join played its cue; only the cues after it count here.
    m_joinCues = 0;
    const QString roomId = room == u"ses" ? m_ses : m_oyun;
    // The frame is scripted, so bob needs no account; %me becomes the id that init obtained for
    // this row.
    QVERIFY(sendAndSettle({voiceJoinFrame(roomId, userId == u"%me" ? m_alice.userId : userId)}));
    QCOMPARE(m_joinCues, cues);
}

void WorkspaceVoiceTest::memeClipOnlyWhileConnectedAndHearing_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("played");

    QTest::newRow("not connected") << u"idle"_s << QStringList{};
    QTest::newRow("connected") << u"connected"_s << QStringList{u"karakopek"_s};
    QTest::newRow("connected and deafened") << u"deafened"_s << QStringList{};
}

void WorkspaceVoiceTest::memeClipOnlyWhileConnectedAndHearing()
{
    QFETCH(QString, state);
    QFETCH(QStringList, played);

    if (state != u"idle")
        joinAndAnnounce(m_ses);
    if (state == u"deafened") {
        m_workspace->voice()->toggleDeafen();
        QTRY_VERIFY(m_workspace->voice()->deafened());
    }
    // Asking for a meme plays nothing here: the clip plays when the service sends it back.
    m_workspace->sendVoiceMeme(u"karakopek"_s);
    // The request goes out in all three states, even when idle; only the playing depends on being
    // connected and hearing.
    QTRY_VERIFY(voiceSent().contains(u"VOICE_MEME karakopek"_s));
    QCOMPARE(m_memes, QStringList());
    QVERIFY(sendAndSettle(
        {gatewayFrame({{u"op"_s, u"VOICE_MEME"_s}, {u"content"_s, u"karakopek"_s}})}));
    QCOMPARE(m_memes, played);
}

void WorkspaceVoiceTest::signOutAnnouncesNoLeave()
{
    joinAndAnnounce(m_ses);
    QTRY_COMPARE(voiceSent().size(), 2);
    QWebSocket *connection = m_gateway->latest();
    // Created before the workspace goes away, so the disconnect cannot be missed.
    QSignalSpy ended(connection, &QWebSocket::disconnected);
    m_scripted.workspace.reset();
    QVERIFY(ended.wait());
    // With the connection closed no more frames can arrive on it, so the count is final: still the
    // join and its state.
    QCOMPARE(voiceSent().size(), 2);
}

QTEST_MAIN(WorkspaceVoiceTest)
#include "tst_workspace_voice.moc"
