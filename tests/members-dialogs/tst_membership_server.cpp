// Live membership across three users' workspaces on a real zarimok-server: a removal clicked in
// the member popover, a leave clicked in the community menu, a join, a role change and a
// deleted community each reach the other users' member lists, rights and rails at once, and
// the user who is no longer a member loses the community and its voice room.
#include "ApiClient.h"
#include "FakeMedia.h"
#include "MemberListItems.h"
#include "QuickHarness.h"
#include "ServerProcess.h"
#include "WorkspaceFixture.h"
#include "session/VoiceSession.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

const QString goneLine = u"Bu üst kanal artık yok"_s;

// One user's open workspace.
struct Seat
{
    TestAccount account;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<WorkspaceController> workspace;
};

// Every member the workspace lists, online or not, in list order.
QStringList listedMembers(const WorkspaceController &workspace)
{
    return userIdsOf(workspace.onlineMembers()) + userIdsOf(workspace.offlineMembers());
}

// The role a member list shows for the member; empty when he is not listed.
QString listedRole(const WorkspaceController &workspace, const QString &userId)
{
    for (const MemberListModel *model : {workspace.onlineMembers(), workspace.offlineMembers()}) {
        for (const MemberRow &row : model->rows()) {
            if (row.member.id == userId)
                return row.member.role;
        }
    }
    return {};
}

QStringList railIds(const WorkspaceController &workspace)
{
    QStringList ids;
    for (const ChannelSummary &channel : workspace.railEntries()->rows())
        ids.append(channel.id);
    return ids;
}

} // namespace

class TestMembershipServer : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    int m_counter = 0;
    // Ayşe owns Ekip (genel, ses); Bora and Cem are plain members.
    Seat m_ayse, m_bora, m_cem;
    TestCommunity m_team;
    std::shared_ptr<FakeRoomFactory> m_rooms;
    std::unique_ptr<QuickHarness> m_harness;

    TestAccount newAccount(const QString &name)
    {
        return registerUser(m_server.origin(), u"%1%2"_s.arg(name).arg(++m_counter));
    }

    bool open(Seat &seat)
    {
        seat.api = std::make_unique<ApiClient>(m_server.origin());
        WorkspaceController::Options options;
        options.mediaRooms = m_rooms;
        seat.workspace = std::make_unique<WorkspaceController>(
            userOf(seat.account), seat.account.token, seat.api.get(), std::move(options));
        return waitForGateway(*seat.workspace) && waitForCommunity(*seat.workspace, m_team.id);
    }

    bool showOnScreen(Seat &seat)
    {
        m_harness = std::make_unique<QuickHarness>();
        return m_harness->showModuleFile(
            u"Workspace"_s, u"views/WorkspaceView.qml"_s,
            {{u"workspace"_s, QVariant::fromValue(seat.workspace.get())}});
    }

    bool openPopoverOf(const TestAccount &member)
    {
        // The list may still move its rows (presence arriving puts a member in another group),
        // so a click that landed between rows is tried again on the row where it now is.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!QTest::qWaitFor([&] { return memberRow(*m_harness, member.username); }))
                return false;
            m_harness->click(memberRow(*m_harness, member.username));
            if (QTest::qWaitFor([this] { return visibleItem(*m_harness, u"memberPopover"_s); },
                                2000))
                return true;
        }
        return false;
    }

    // Creates a community through the workspace, which then lists and selects it; its id.
    static QString createOwnCommunity(WorkspaceController &workspace, const QString &name)
    {
        const qsizetype before = workspace.railEntries()->rowCount();
        workspace.openDialog(WorkspaceController::Dialog::CreateChannel);
        workspace.setNameDraft(name);
        workspace.submitCreateChannel();
        if (!QTest::qWaitFor([&] {
                return workspace.railEntries()->rowCount() == before + 1 && !workspace.busy() &&
                       workspace.channelName() == name;
            }))
            return {};
        return workspace.channelDetailId();
    }

    // A visible item of a popup: popups are drawn in the window's overlay, outside the view.
    QQuickItem *menuEntry(const QString &objectName)
    {
        for (QQuickItem *item : itemsNamed(m_harness->view().contentItem(), objectName)) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        m_rooms = std::make_shared<FakeRoomFactory>();
        m_ayse.account = newAccount(u"ayse"_s);
        m_bora.account = newAccount(u"bora"_s);
        m_cem.account = newAccount(u"cem"_s);
        m_team = createCommunity(m_server.origin(), m_ayse.account, u"Ekip"_s,
                                 {u"TEXT:genel"_s, u"VOICE:ses"_s});
        QVERIFY(m_team.isValid());
        QVERIFY(joinCommunity(m_server.origin(), m_ayse.account, m_bora.account, m_team.id));
        QVERIFY(joinCommunity(m_server.origin(), m_ayse.account, m_cem.account, m_team.id));
        for (Seat *seat : {&m_ayse, &m_bora, &m_cem})
            QVERIFY(open(*seat));
    }

    void cleanup()
    {
        m_harness.reset();
        for (Seat *seat : {&m_ayse, &m_bora, &m_cem}) {
            seat->workspace.reset();
            seat->api.reset();
        }
    }

    void removalFromThePopoverReachesEveryClient()
    {
        const QString ses = m_team.roomIds.at(1);
        m_bora.workspace->joinVoiceRoom(ses);
        QTRY_COMPARE(userIdsOf(m_cem.workspace->rosterFor(ses)),
                     QStringList{m_bora.account.userId});
        QVERIFY(showOnScreen(m_ayse));

        // Cem has Bora's popover open meanwhile; it must not stay open on a member who is gone.
        m_cem.workspace->toggleMemberMenu(m_bora.account.userId);
        QCOMPARE(m_cem.workspace->memberMenuId(), m_bora.account.userId);
        QVERIFY(openPopoverOf(m_bora.account));
        m_harness->click(visibleItem(*m_harness, u"popoverEntry_remove"_s));

        // The remover and the third user see him gone...
        QTRY_VERIFY(!listedMembers(*m_ayse.workspace).contains(m_bora.account.userId));
        QTRY_VERIFY(!listedMembers(*m_cem.workspace).contains(m_bora.account.userId));
        QCOMPARE(m_cem.workspace->memberMenuId(), QString());
        QCOMPARE(visibleItem(*m_harness, u"memberPopover"_s), nullptr);
        QVERIFY(m_ayse.workspace->errorLine().isEmpty());
        // ...and he loses the community, its voice room with it, and is told why.
        QTRY_VERIFY(railIds(*m_bora.workspace).isEmpty());
        QCOMPARE(m_bora.workspace->errorLine(), goneLine);
        QTRY_COMPARE(m_bora.workspace->connectedVoiceRoomId(), QString());
        QCOMPARE(m_bora.workspace->mainArea(), WorkspaceController::MainArea::Welcome);
        QTRY_VERIFY(userIdsOf(m_cem.workspace->rosterFor(ses)).isEmpty());
    }

    void leavingFromTheCommunityMenuReachesEveryClient()
    {
        // Bora keeps a community of his own, which he lands in.
        const QString own = createOwnCommunity(*m_bora.workspace, u"Boralar"_s);
        QVERIFY(!own.isEmpty());
        m_bora.workspace->selectChannel(m_team.id);
        QVERIFY(waitForCommunity(*m_bora.workspace, m_team.id));
        QVERIFY(showOnScreen(m_bora));
        QQuickItem *menuButton = visibleItem(*m_harness, u"communityMenuButton"_s);
        QVERIFY(menuButton);
        QTRY_VERIFY(menuButton->isEnabled());

        m_harness->click(menuButton);
        QTRY_VERIFY(menuEntry(u"popoverEntry_leave"_s));
        QCOMPARE(QuickHarness::accessibleName(menuEntry(u"popoverEntry_leave"_s)),
                 u"Üst kanaldan ayrıl"_s);
        m_harness->click(menuEntry(u"popoverEntry_leave"_s));

        QTRY_VERIFY(!listedMembers(*m_ayse.workspace).contains(m_bora.account.userId));
        QTRY_VERIFY(!listedMembers(*m_cem.workspace).contains(m_bora.account.userId));
        QTRY_COMPARE(railIds(*m_bora.workspace), QStringList{own});
        QTRY_COMPARE(m_bora.workspace->channelDetailId(), own);
        // He left by his own hand: nothing to tell him.
        QVERIFY(m_bora.workspace->errorLine().isEmpty());
        QCOMPARE(menuEntry(u"popoverEntry_leave"_s), nullptr);
    }

    void ownerIsNotOfferedToLeave()
    {
        QVERIFY(showOnScreen(m_ayse));
        QQuickItem *menuButton = visibleItem(*m_harness, u"communityMenuButton"_s);
        QVERIFY(menuButton);
        QVERIFY(!menuButton->isEnabled());
        m_harness->click(menuButton);
        // The popover of a member opened afterwards proves the click was taken and did nothing.
        QVERIFY(openPopoverOf(m_bora.account));
        QCOMPARE(menuEntry(u"popoverEntry_leave"_s), nullptr);
    }

    void joinAndRoleChangesShowAtOnce()
    {
        QVERIFY(showOnScreen(m_ayse));
        const TestAccount deniz = newAccount(u"deniz"_s);
        QVERIFY(joinCommunity(m_server.origin(), m_ayse.account, deniz, m_team.id));
        for (Seat *seat : {&m_ayse, &m_bora, &m_cem})
            QTRY_COMPARE(listedRole(*seat->workspace, deniz.userId), u"member"_s);
        QTRY_VERIFY(memberRow(*m_harness, deniz.username));

        QVERIFY(!m_bora.workspace->canManage());
        QVERIFY(openPopoverOf(m_bora.account));
        m_harness->click(visibleItem(*m_harness, u"popoverEntry_grant"_s));
        // The promoted user gains his rights, and the third user sees the new role.
        QTRY_VERIFY(m_bora.workspace->canManage());
        QCOMPARE(m_bora.workspace->myRole(), u"admin"_s);
        QTRY_COMPARE(listedRole(*m_cem.workspace, m_bora.account.userId), u"admin"_s);

        QVERIFY(openPopoverOf(m_bora.account));
        m_harness->click(visibleItem(*m_harness, u"popoverEntry_revoke"_s));
        QTRY_VERIFY(!m_bora.workspace->canManage());
        QTRY_COMPARE(listedRole(*m_cem.workspace, m_bora.account.userId), u"member"_s);
    }

    void demotedAdminsOpenPopoverLosesItsActions()
    {
        QVERIFY(callRest(m_server.origin(), "POST",
                         u"/channels/%1/members/%2/role"_s.arg(m_team.id, m_bora.account.userId),
                         m_ayse.account.token, QJsonObject{{u"role"_s, u"admin"_s}})
                    .status == 200);
        QTRY_VERIFY(m_bora.workspace->canManage());
        QVERIFY(showOnScreen(m_bora));
        QVERIFY(openPopoverOf(m_cem.account));
        QCOMPARE(visiblePopoverEntries(*m_harness),
                 (QStringList{u"Mesaj gönder"_s, u"Admin yap"_s, u"Üyeyi çıkar"_s}));

        QVERIFY(callRest(m_server.origin(), "POST",
                         u"/channels/%1/members/%2/role"_s.arg(m_team.id, m_bora.account.userId),
                         m_ayse.account.token, QJsonObject{{u"role"_s, u"member"_s}})
                    .status == 200);
        QTRY_VERIFY(!m_bora.workspace->canManage());
        QTRY_COMPARE(visiblePopoverEntries(*m_harness), QStringList{u"Mesaj gönder"_s});
    }

    void communityMenuWorksFromTheKeyboard()
    {
        QVERIFY(showOnScreen(m_bora));
        QQuickItem *menuButton = visibleItem(*m_harness, u"communityMenuButton"_s);
        QVERIFY(menuButton);
        QTRY_VERIFY(menuButton->isEnabled());
        QVERIFY(QuickHarness::accessibleName(menuButton).contains(u"Ekip"_s));
        menuButton->forceActiveFocus(Qt::TabFocusReason);

        QTest::keyClick(&m_harness->view(), Qt::Key_Return);
        QTRY_VERIFY(menuEntry(u"popoverEntry_leave"_s));
        QTRY_VERIFY(menuEntry(u"popoverEntry_leave"_s)->hasActiveFocus());
        QTest::keyClick(&m_harness->view(), Qt::Key_Escape);
        QTRY_COMPARE(menuEntry(u"popoverEntry_leave"_s), nullptr);
        // Escape left him a member.
        QVERIFY(railIds(*m_bora.workspace).contains(m_team.id));

        menuButton->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&m_harness->view(), Qt::Key_Return);
        QTRY_VERIFY(menuEntry(u"popoverEntry_leave"_s) &&
                    menuEntry(u"popoverEntry_leave"_s)->hasActiveFocus());
        QTest::keyClick(&m_harness->view(), Qt::Key_Return);
        QTRY_VERIFY(railIds(*m_bora.workspace).isEmpty());
        QTRY_VERIFY(!listedMembers(*m_ayse.workspace).contains(m_bora.account.userId));
    }

    void deletedCommunityDisappearsForEveryMember()
    {
        // Cem looks at a community of his own meanwhile; Bora at the one that goes.
        WorkspaceController &cem = *m_cem.workspace;
        const QString own = createOwnCommunity(cem, u"Cemler"_s);
        QVERIFY(!own.isEmpty());

        QCOMPARE(
            callRest(m_server.origin(), "DELETE", u"/channels/"_s + m_team.id, m_ayse.account.token)
                .status,
            204);

        QTRY_VERIFY(railIds(*m_bora.workspace).isEmpty());
        QCOMPARE(m_bora.workspace->errorLine(), goneLine);
        QVERIFY(!m_bora.workspace->hasChannelDetail());
        QTRY_COMPARE(railIds(cem), QStringList{own});
        QCOMPARE(cem.channelDetailId(), own);
        QVERIFY(cem.errorLine().isEmpty());
        // The owner who deleted it is not told it is gone.
        QTRY_VERIFY(railIds(*m_ayse.workspace).isEmpty());
        QVERIFY(m_ayse.workspace->errorLine().isEmpty());
    }
};

QTEST_MAIN(TestMembershipServer)
#include "tst_membership_server.moc"
