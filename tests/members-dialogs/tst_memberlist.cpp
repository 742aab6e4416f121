// The member list drawn offscreen: the groups, the looks of each row and the popover.
#include "MemberListItems.h"
#include "MemberListModel.h"
#include "QuickHarness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Loads the member list alone, without a workspace or a server, and feeds it two hand-filled
// models and a map of properties. Each test takes the map from fixture, changes what it needs,
// calls show, and then reads the drawn items or spies on the signals of the root item. The tests
// play the surrounding screen themselves: they set openMemberId and mutedForMe on the root and
// watch what the list asks for in return. The view holds plain pointers to the models, so it must
// be destroyed before they are.
Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// The models as the workspace fills them: "u2" is in a voice room, "u4" is offline.
struct Members
{
    MemberListModel online;
    MemberListModel offline;

    Members()
    {
        // Each row is a member (id, name, role) followed by the flag for being in a voice room.
        online.replaceAll({{{u"u1"_s, u"Ayşe"_s, u"owner"_s}, false},
                           {{u"u2"_s, u"Bora"_s, u"admin"_s}, true},
                           {{u"u3"_s, u"Cem"_s, u"member"_s}, false}});
        // An owner too, like Ayşe, so the tests can show that being offline outweighs the owner's
        // colour.
        offline.replaceAll({{{u"u4"_s, u"Deniz"_s, u"owner"_s}, false}});
    }
};

// The signed-in user is "u3", a plain member.
QVariantMap fixture(Members &members)
{
    return {
        {u"onlineMembers"_s, QVariant::fromValue(&members.online)},
        {u"offlineMembers"_s, QVariant::fromValue(&members.offline)},
        {u"userId"_s, u"u3"_s},
        {u"openMemberId"_s, QString()},
        {u"canManage"_s, false},
    };
}

QString childText(QQuickItem *item, const QString &objectName)
{
    QQuickItem *child = itemNamed(item, objectName);
    // The marker keeps a child that was not found apart from one whose text is empty.
    return child ? child->property("text").toString() : u"<missing>"_s;
}

} // namespace

class TestMemberList : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuickHarness> m_harness;
    std::unique_ptr<Members> m_members;

    bool show(const QVariantMap &properties)
    {
        m_harness = std::make_unique<QuickHarness>();
        return m_harness->showModuleFile(u"Workspace"_s, u"members/MemberList.qml"_s, properties);
    }

private Q_SLOTS:
    void init()
    {
        // The old view goes first, because replacing the models destroys the ones it points to.
        m_harness.reset();
        m_members = std::make_unique<Members>();
    }
    void cleanup() { m_harness.reset(); }

    void groupsAreHeadedWithTheirCounts()
    {
        QVERIFY(show(fixture(*m_members)));
        QCOMPARE(m_harness->item(u"onlineHeading"_s)->property("text").toString(),
                 u"ÇEVRİMİÇİ — 3"_s);
        QCOMPARE(m_harness->item(u"offlineHeading"_s)->property("text").toString(),
                 u"ÇEVRİMDIŞI — 1"_s);

        // Emptied while the view is live: the heading must disappear with its last row, not stay
        // behind with a count of 0.
        m_members->offline.clear();
        QTRY_COMPARE(m_harness->item(u"offlineHeading"_s), nullptr);
        QCOMPARE(memberRow(*m_harness, u"Deniz"_s), nullptr);
    }

    void rowsShowRoleColourAndPresence_data()
    {
        // The rows below must stream their values in this column order and with these exact types,
        // as Qt Test aborts on a mismatch; hence 1.0 and not 1 for the opacity.
        QTest::addColumn<QString>("username");
        QTest::addColumn<QColor>("nameColor");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("opacity");
        QTest::newRow("owner") << u"Ayşe"_s << QColor(u"#da373c"_s) << u"Çevrimiçi"_s << 1.0;
        QTest::newRow("admin in voice") << u"Bora"_s << QColor(u"#f0b232"_s) << u"Seste"_s << 1.0;
        // Cem is the signed-in user of the fixture, which gives a plain member's name its own
        // colour.
        QTest::newRow("self") << u"Cem"_s << QColor(u"#5865f2"_s) << u"Çevrimiçi"_s << 1.0;
        QTest::newRow("offline owner is faded and muted")
            << u"Deniz"_s << QColor(u"#949ba4"_s) << u"Çevrimdışı"_s << 0.6;
    }
    void rowsShowRoleColourAndPresence()
    {
        QFETCH(QString, username);
        QFETCH(QColor, nameColor);
        QFETCH(QString, status);
        QFETCH(double, opacity);
        QVERIFY(show(fixture(*m_members)));
        QQuickItem *shown = memberRow(*m_harness, username);
        QVERIFY(shown);
        QCOMPARE(itemNamed(shown, u"memberName"_s)->property("color").value<QColor>(), nameColor);
        QCOMPARE(childText(shown, u"memberStatus"_s), status);
        // Read from the row itself, not from the name, so the fading covers everything in it.
        // QCOMPARE allows for rounding in doubles.
        QCOMPARE(shown->opacity(), opacity);
    }

    void popoverFollowsOpenMember()
    {
        QVariantMap properties = fixture(*m_members);
        // The viewer becomes Ayşe, the owner, so that one view can show both the managing entries
        // and the line for her own row.
        properties[u"canManage"_s] = true;
        properties[u"userId"_s] = u"u1"_s;
        QVERIFY(show(properties));
        QCOMPARE(visibleItem(*m_harness, u"memberPopover"_s), nullptr);

        m_harness->root()->setProperty("openMemberId", u"u2"_s);
        QCOMPARE(visiblePopoverEntries(*m_harness),
                 (QStringList{u"Mesaj gönder"_s, u"Adminliği al"_s, u"Üyeyi çıkar"_s}));
        // Moving straight from u2 to u1 without clearing the id must replace the entries: u1 is
        // now the viewer, so only the self line is left.
        m_harness->root()->setProperty("openMemberId", u"u1"_s);
        QCOMPARE(visiblePopoverEntries(*m_harness), QStringList{u"Bu sensin"_s});
    }

    void popoverClicksReachTheirActionOnly()
    {
        QVariantMap properties = fixture(*m_members);
        properties[u"openMemberId"_s] = u"u1"_s;
        QVERIFY(show(properties));
        // The string form of SIGNAL is needed because the root is only known as a QQuickItem, with
        // no C++ signal to point to.
        QSignalSpy message(m_harness->root(), SIGNAL(messageRequested(QString)));
        QSignalSpy emptySpace(m_harness->root(), SIGNAL(emptySpaceClicked()));
        QSignalSpy memberClicked(m_harness->root(), SIGNAL(memberClicked(QString)));

        m_harness->click(visibleItem(*m_harness, u"popoverEntry_dm"_s));
        QCOMPARE(message.count(), 1);
        QCOMPARE(message.first().first().toString(), u"u1"_s);
        QCOMPARE(emptySpace.count(), 0);

        // The next row lies under the open popover; a row further down takes the click.
        m_harness->click(memberRow(*m_harness, u"Deniz"_s));
        // This spy has been running since before the click on the entry, so a count of 1 also
        // proves that the earlier click did not reach a row below the popover.
        QCOMPARE(memberClicked.count(), 1);
        QCOMPARE(memberClicked.first().first().toString(), u"u4"_s);
        QCOMPARE(emptySpace.count(), 0);
    }

    // "Benim için sustur" is offered on everyone but the user, and says "Sesi aç" once silenced.
    void muteForMeEntryOnOthersOnly()
    {
        QVariantMap properties = fixture(*m_members);
        properties[u"userId"_s] = u"u1"_s;
        properties[u"openMemberId"_s] = u"u2"_s;
        QVERIFY(show(properties));
        QSignalSpy toggled(m_harness->root(), SIGNAL(mutedForMeToggled(QString, bool)));

        QQuickItem *entry = visibleItem(*m_harness, u"popoverEntry_muteForMe"_s);
        QVERIFY(entry);
        QCOMPARE(entry->property("text").toString(), u"Benim için sustur"_s);
        m_harness->click(entry);
        QCOMPARE(toggled.count(), 1);
        // The second argument is the state asked for, not the current one: true for a member who
        // is not silenced yet, false after u2 is in mutedForMe.
        QCOMPARE(toggled.first(), (QVariantList{u"u2"_s, true}));

        // The test supplies the new list itself, and the entry found earlier must change its text
        // in place.
        m_harness->root()->setProperty("mutedForMe", QStringList{u"u2"_s});
        QCOMPARE(entry->property("text").toString(), u"Sesi aç"_s);
        m_harness->click(entry);
        QCOMPARE(toggled.last(), (QVariantList{u"u2"_s, false}));

        m_harness->root()->setProperty("openMemberId", u"u1"_s);
        QCOMPARE(visibleItem(*m_harness, u"popoverEntry_muteForMe"_s), nullptr);
    }

    void clickOnEmptySpaceClosesThePopover()
    {
        QVariantMap properties = fixture(*m_members);
        properties[u"openMemberId"_s] = u"u3"_s;
        QVERIFY(show(properties));
        QSignalSpy emptySpace(m_harness->root(), SIGNAL(emptySpaceClicked()));

        // The plain "Bu sensin" line is part of the popover, not empty space.
        m_harness->click(visibleItem(*m_harness, u"popoverEntry_self"_s));
        QCOMPARE(emptySpace.count(), 0);

        // The middle of the list, 10 pixels above its bottom edge, lies below the four rows. No
        // item is there to aim at, so the click goes to the window by position.
        const QPointF belowRows(m_harness->root()->width() / 2, m_harness->root()->height() - 10);
        QTest::mouseClick(&m_harness->view(), Qt::LeftButton, Qt::NoModifier, belowRows.toPoint());
        QCOMPARE(emptySpace.count(), 1);
    }
};

QTEST_MAIN(TestMemberList)
#include "tst_memberlist.moc"
