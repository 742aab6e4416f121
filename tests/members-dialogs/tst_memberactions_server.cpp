// The member popover's actions on the workspace screen against a real zarimok-server: a message
// opens the conversation with that member, and granting or taking back admin rights reaches
// the service and shows in the member list once it has answered.
#include "ApiClient.h"
#include "MemberListItems.h"
#include "QuickHarness.h"
#include "ServerProcess.h"
#include "WorkspaceFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Clicks through the workspace view as the owner, against a running server process, and compares
// the controller's state, the drawn row and the service's own answer. One server serves the whole
// run, while init builds new accounts, a community, a client, a controller and a view before each
// test. The controller is given a raw pointer to the client and the view one to the controller, so
// they are created in that order and cleanup destroys them in reverse.
Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

class TestMemberActionsServer : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    // Never reset, because the accounts stay on the shared server between tests: the first init
    // registers ayse1 and bora2, the next ayse3 and bora4.
    int m_counter = 0;
    TestAccount m_owner;
    TestAccount m_member;
    TestCommunity m_team;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<WorkspaceController> m_workspace;
    std::unique_ptr<QuickHarness> m_harness;

    TestAccount newAccount(const QString &name)
    {
        return registerUser(m_server.origin(), u"%1%2"_s.arg(name).arg(++m_counter));
    }

    // The member's role as the service keeps it.
    QString storedRole(const QString &userId)
    {
        // Asks over REST with the owner's token, bypassing the controller, so a role changed only
        // in the client cannot pass for a stored one.
        const RestResult detail =
            callRest(m_server.origin(), "GET", u"/channels/"_s + m_team.id, m_owner.token);
        for (const QJsonValue &member : detail.json.toObject().value("members"_L1).toArray()) {
            if (member.toObject().value("id"_L1).toString() == userId)
                return member.toObject().value("role"_L1).toString();
        }
        // A visible marker instead of an empty string, so a failed comparison tells a missing
        // member from a blank role.
        return u"<not a member>"_s;
    }

    // Looked up anew on each call, so a retrying check sees the row as it is now drawn. It is null
    // while the member is not listed.
    QQuickItem *rowOfMember() { return memberRow(*m_harness, m_member.username); }
    // The role the member's row is drawn for.
    QString shownRole() { return rowOfMember()->parentItem()->property("role").toString(); }

    bool openPopoverOfMember()
    {
        QQuickItem *row = rowOfMember();
        if (!row)
            return false;
        m_harness->click(row);
        return QTest::qWaitFor([this] { return visibleItem(*m_harness, u"memberPopover"_s); });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    // The owner's workspace on screen, with a plain member who joined by invite.
    void init()
    {
        m_owner = newAccount(u"ayse"_s);
        m_member = newAccount(u"bora"_s);
        QVERIFY(m_owner.isValid() && m_member.isValid());
        m_team = createCommunity(m_server.origin(), m_owner, u"Ekip"_s, {u"TEXT:genel"_s});
        QVERIFY(m_team.isValid());
        QVERIFY(joinCommunity(m_server.origin(), m_owner, m_member, m_team.id));

        m_api = std::make_unique<ApiClient>(m_server.origin());
        m_workspace =
            std::make_unique<WorkspaceController>(userOf(m_owner), m_owner.token, m_api.get());
        m_harness = std::make_unique<QuickHarness>();
        QVERIFY(
            m_harness->showModuleFile(u"Workspace"_s, u"views/WorkspaceView.qml"_s,
                                      {{u"workspace"_s, QVariant::fromValue(m_workspace.get())}}));
        QVERIFY(waitForCommunity(*m_workspace, m_team.id));
        // The controller having the community does not mean the rows are drawn yet, and the tests
        // click on this row.
        QTRY_VERIFY(rowOfMember());
    }

    void cleanup()
    {
        m_harness.reset();
        m_workspace.reset();
        m_api.reset();
    }

    void messageOpensTheConversationWithThatMember()
    {
        QVERIFY(openPopoverOfMember());
        QCOMPARE(visiblePopoverEntries(*m_harness),
                 (QStringList{u"Mesaj gönder"_s, u"Admin yap"_s, u"Üyeyi çıkar"_s}));

        m_harness->click(visibleItem(*m_harness, u"popoverEntry_dm"_s));
        QTRY_VERIFY(m_workspace->hasActiveDm());
        QCOMPARE(m_workspace->activeDmPeerId(), m_member.userId);
        QCOMPARE(m_workspace->memberMenuId(), QString());
        QCOMPARE(visibleItem(*m_harness, u"memberPopover"_s), nullptr);
    }

    void adminRightsAreGrantedAndTakenBack()
    {
        QVERIFY(openPopoverOfMember());
        m_harness->click(visibleItem(*m_harness, u"popoverEntry_grant"_s));
        QTRY_COMPARE(shownRole(), u"admin"_s);
        // Compared without a retry: once the row shows the new role, the service must already have
        // stored it.
        QCOMPARE(storedRole(m_member.userId), u"admin"_s);
        // The popover has to be gone before the next opening, since openPopoverOfMember accepts
        // any visible popover and would take a leftover for a new one.
        QTRY_COMPARE(visibleItem(*m_harness, u"memberPopover"_s), nullptr);

        QVERIFY(openPopoverOfMember());
        QCOMPARE(visiblePopoverEntries(*m_harness),
                 (QStringList{u"Mesaj gönder"_s, u"Adminliği al"_s, u"Üyeyi çıkar"_s}));
        m_harness->click(visibleItem(*m_harness, u"popoverEntry_revoke"_s));
        QTRY_COMPARE(shownRole(), u"member"_s);
        QCOMPARE(storedRole(m_member.userId), u"member"_s);
        QTRY_COMPARE(visibleItem(*m_harness, u"memberPopover"_s), nullptr);
    }
};

QTEST_MAIN(TestMemberActionsServer)
#include "tst_memberactions_server.moc"
