// The community service restarts while people talk: the real zarimok-server is stopped and
// started again on the same port and data folder, under three users' workspaces (their media
// rooms scripted). The service keeps voice rosters only in memory, so they heal only if every
// client in voice says again where it is.
#include "ApiClient.h"
#include "FakeMedia.h"
#include "GatewayClient.h"
#include "GatewayStatus.h"
#include "ServerProcess.h"
#include "VoiceRosterModel.h"
#include "WorkspaceFixture.h"
#include "session/VoiceSession.h"

#include <QTcpServer>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// The longest wait between two attempts, plus room for a loaded machine.
constexpr int healWithinMs = int(GatewayClient::maxRetryDelay.count()) + 6000;

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

struct Seat
{
    TestAccount account;
    std::shared_ptr<FakeRoomFactory> rooms = std::make_shared<FakeRoomFactory>();
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<WorkspaceController> workspace;

    bool open(const QUrl &origin, const QString &communityId)
    {
        api = std::make_unique<ApiClient>(origin);
        WorkspaceController::Options options;
        options.mediaRooms = rooms;
        options.cues.playJoinCue = [] {};
        options.cues.playMemeClip = [](const QString &) {};
        workspace = std::make_unique<WorkspaceController>(userOf(account), account.token, api.get(),
                                                          std::move(options));
        return waitForCommunity(*workspace, communityId) &&
               QTest::qWaitFor([this] { return workspace->gatewayStatus()->presenceKnown(); });
    }
};

// A roster as sorted "name:mic" / "name:muted" entries; the order of joins after a restart is
// the order in which the clients happened to reconnect.
QStringList rosterOf(const WorkspaceController &workspace, const QString &roomId)
{
    const VoiceRosterModel *roster = workspace.rosterFor(roomId);
    QStringList entries;
    for (int row = 0; row < roster->rowCount(); ++row) {
        const QModelIndex index = roster->index(row);
        entries.append(
            index.data(VoiceRosterModel::UsernameRole).toString() +
            (index.data(VoiceRosterModel::MicOnRole).toBool() ? u":mic"_s : u":muted"_s));
    }
    entries.sort();
    return entries;
}

// The online members the member list shows as "Seste", sorted.
QStringList inVoiceOf(const WorkspaceController &workspace)
{
    const MemberListModel *members = workspace.onlineMembers();
    QStringList names;
    for (int row = 0; row < members->rowCount(); ++row) {
        const QModelIndex index = members->index(row);
        if (index.data(MemberListModel::InVoiceRole).toBool())
            names.append(index.data(MemberListModel::UsernameRole).toString());
    }
    names.sort();
    return names;
}

} // namespace

class WorkspaceRestartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rostersHealAfterServiceRestartMidCall();
};

void WorkspaceRestartTest::rostersHealAfterServiceRestartMidCall()
{
    const quint16 port = freeLoopbackPort();
    QVERIFY(port != 0);
    // The later --port wins, so every start binds the same port and clients find it again.
    ServerProcess server({u"--port"_s, QString::number(port)});
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QUrl origin = server.origin();

    Seat alice{registerUser(origin, u"alice"_s)};
    Seat bob{registerUser(origin, u"bob"_s)};
    Seat cem{registerUser(origin, u"cem"_s)};
    const TestCommunity team =
        createCommunity(origin, alice.account, u"Ekip"_s, {u"TEXT:genel"_s, u"VOICE:ses"_s});
    QVERIFY(team.isValid());
    QVERIFY(joinCommunity(origin, alice.account, bob.account, team.id));
    QVERIFY(joinCommunity(origin, alice.account, cem.account, team.id));
    const QString ses = team.roomIds.at(1);
    QList<Seat *> seats{&alice, &bob, &cem};
    for (Seat *seat : seats)
        QVERIFY2(seat->open(origin, team.id), qPrintable(seat->account.username));

    // Alice and Bob talk, Bob muted; Cem only watches.
    alice.workspace->joinVoiceRoom(ses);
    QTRY_COMPARE(alice.workspace->connectedVoiceRoomId(), ses);
    bob.workspace->joinVoiceRoom(ses);
    QTRY_COMPARE(bob.workspace->connectedVoiceRoomId(), ses);
    bob.workspace->voice()->toggleMic();
    const QStringList talking{u"alice:mic"_s, u"bob:muted"_s};
    const QStringList seste{u"alice"_s, u"bob"_s};
    for (Seat *seat : seats) {
        QTRY_COMPARE(rosterOf(*seat->workspace, ses), talking);
        QTRY_COMPARE(inVoiceOf(*seat->workspace), seste);
    }

    server.stop();
    for (Seat *seat : seats) {
        const GatewayStatus *status = seat->workspace->gatewayStatus();
        QTRY_VERIFY(status->connectionLost());
        QVERIFY(!status->presenceKnown());
    }

    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QCOMPARE(server.origin(), origin);
    for (Seat *seat : seats) {
        const WorkspaceController &workspace = *seat->workspace;
        QTRY_VERIFY_WITH_TIMEOUT(!workspace.gatewayStatus()->connectionLost(), healWithinMs);
        QTRY_COMPARE_WITH_TIMEOUT(rosterOf(workspace, ses), talking, healWithinMs);
        QTRY_COMPARE(inVoiceOf(workspace), seste);
        QVERIFY(workspace.gatewayStatus()->presenceKnown());
    }

    // The healed rosters are the service's own: a leave reaches everybody.
    bob.workspace->leaveVoiceRoom();
    for (Seat *seat : seats)
        QTRY_COMPARE(rosterOf(*seat->workspace, ses), QStringList{u"alice:mic"_s});
}

QTEST_MAIN(WorkspaceRestartTest)
#include "tst_workspace_restart.moc"
