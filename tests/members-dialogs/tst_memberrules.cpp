// The member list's rules: who sees which popover entries, the name colours, the status
// line and the group headings.
#include "EntryValues.h"
#include "members/MemberRules.h"

#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the canManage flag that the rules take instead of the viewer's role: "owner" and
// "admin" give true, "member" and any other text false.
bool canManageAs(const QString &viewerRole)
{
    return viewerRole == u"owner"_s || viewerRole == u"admin"_s;
}

} // namespace

// Checks the rules as plain functions, without a view or a model. Most tests are pairs: the _data
// function fills a table, and Qt Test runs the function of the same name once per row. Where
// several rules could apply, the rows are chosen so that only the right order of precedence
// passes.
class TestMemberRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void popoverOffersOnlyAllowedEntries_data()
    {
        QTest::addColumn<QString>("viewerRole");
        QTest::addColumn<QString>("memberRole");
        QTest::addColumn<bool>("self");
        QTest::addColumn<QStringList>("expected");

        // The lists are compared as a whole, so the order of the entries counts as well as their
        // presence.
        const QStringList dmOnly{u"Mesaj gönder"_s};
        const QStringList ownRow{u"Bu sensin"_s};
        const QStringList grant{u"Mesaj gönder"_s, u"Admin yap"_s, u"Üyeyi çıkar"_s};
        // Differs from grant only in the middle entry, which depends on the role of the member
        // being viewed.
        const QStringList revoke{u"Mesaj gönder"_s, u"Adminliği al"_s, u"Üyeyi çıkar"_s};

        QTest::newRow("owner views owner row (own)") << u"owner"_s << u"owner"_s << true << ownRow;
        QTest::newRow("owner views admin") << u"owner"_s << u"admin"_s << false << revoke;
        QTest::newRow("owner views member") << u"owner"_s << u"member"_s << false << grant;
        // The viewer may manage, yet the owner's row offers only the message: an owner can be
        // neither demoted nor removed from here.
        QTest::newRow("admin views owner") << u"admin"_s << u"owner"_s << false << dmOnly;
        QTest::newRow("admin views other admin") << u"admin"_s << u"admin"_s << false << revoke;
        QTest::newRow("admin views own row") << u"admin"_s << u"admin"_s << true << ownRow;
        QTest::newRow("admin views member") << u"admin"_s << u"member"_s << false << grant;
        QTest::newRow("member views owner") << u"member"_s << u"owner"_s << false << dmOnly;
        QTest::newRow("member views admin") << u"member"_s << u"admin"_s << false << dmOnly;
        QTest::newRow("member views member") << u"member"_s << u"member"_s << false << dmOnly;
        QTest::newRow("member views own row") << u"member"_s << u"member"_s << true << ownRow;
        // A role the client does not know gets no role action, nor a removal.
        QTest::newRow("owner views unknown role") << u"owner"_s << u"guest"_s << false << dmOnly;
    }
    void popoverOffersOnlyAllowedEntries()
    {
        QFETCH(QString, viewerRole);
        QFETCH(QString, memberRole);
        QFETCH(bool, self);
        QFETCH(QStringList, expected);

        // The two rules are chained as one decision. For an admin viewing an owner, canManageAs
        // gives true, canAdmin must still give false because of the member's role, and
        // popoverEntries then returns only the message entry.
        const bool canAdmin = MemberRules::canAdmin(canManageAs(viewerRole), memberRole, self);
        QCOMPARE(entryValues(MemberRules::popoverEntries(self, canAdmin, memberRole), u"text"_s),
                 expected);
    }

    void popoverEntriesCarryTheirAction()
    {
        // Passes the right to manage directly, without canAdmin, to check the action names alone.
        // The screen tests find the entries under these same names, as in popoverEntry_revoke.
        const QVariantList entries = MemberRules::popoverEntries(false, true, u"admin"_s);
        QCOMPARE(entryValues(entries, u"action"_s),
                 (QStringList{u"dm"_s, u"revoke"_s, u"remove"_s}));
    }

    void nameColourTakesFirstRuleThatApplies_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("self");
        QTest::addColumn<MemberRules::NameTone>("expected");

        // Being offline is tested against the owner role here and against the viewer's own row
        // next; it must win over both.
        QTest::newRow("offline owner is muted")
            << false << u"owner"_s << false << MemberRules::NameTone::Muted;
        QTest::newRow("offline self is muted")
            << false << u"member"_s << true << MemberRules::NameTone::Muted;
        QTest::newRow("owner") << true << u"owner"_s << false << MemberRules::NameTone::Owner;
        // The role comes before self, so an owner or admin keeps the role's colour on their own
        // row, and the Self tone is left to a plain member.
        QTest::newRow("owner viewing himself stays owner")
            << true << u"owner"_s << true << MemberRules::NameTone::Owner;
        QTest::newRow("admin") << true << u"admin"_s << false << MemberRules::NameTone::Admin;
        QTest::newRow("admin viewing himself stays admin")
            << true << u"admin"_s << true << MemberRules::NameTone::Admin;
        QTest::newRow("plain member viewing himself")
            << true << u"member"_s << true << MemberRules::NameTone::Self;
        QTest::newRow("plain member")
            << true << u"member"_s << false << MemberRules::NameTone::Online;
    }
    void nameColourTakesFirstRuleThatApplies()
    {
        QFETCH(bool, online);
        QFETCH(QString, role);
        QFETCH(bool, self);
        QFETCH(MemberRules::NameTone, expected);
        QCOMPARE(MemberRules::nameTone(online, role, self), expected);
    }

    void statusLine_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("inVoice");
        QTest::addColumn<QString>("expected");
        // Both flags are true here, so the voice room must win over plain presence.
        QTest::newRow("in voice") << true << true << u"Seste"_s;
        QTest::newRow("online") << true << false << u"Çevrimiçi"_s;
        QTest::newRow("offline") << false << false << u"Çevrimdışı"_s;
    }
    void statusLine()
    {
        QFETCH(bool, online);
        QFETCH(bool, inVoice);
        QFETCH(QString, expected);
        QCOMPARE(MemberRules::statusText(online, inVoice), expected);
    }

    void groupHeadingUsesTurkishCapitals_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("online dotted i") << u"Çevrimiçi"_s << 3 << u"ÇEVRİMİÇİ — 3"_s;
        QTest::newRow("offline dotless ı") << u"Çevrimdışı"_s << 12 << u"ÇEVRİMDIŞI — 12"_s;
    }
    void groupHeadingUsesTurkishCapitals()
    {
        QFETCH(QString, title);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(MemberRules::groupHeading(title, count), expected);
    }
};

// Needs no application object, since the rules only take and return values and no test waits for
// events.
QTEST_APPLESS_MAIN(TestMemberRules)
#include "tst_memberrules.moc"
