// "Direkt Mesajlar" from the user's click or key through to the server: the logo's badge, the
// list's entries and their names, opening one, and a mention's look in the room list.
#include "RestCall.h"
#include "ServerProcess.h"
#include "WorkspaceFixture.h"
#include "WorkspaceScreen.h"
#include "prefs/NotificationPrefs.h"

#include <QAccessible>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

// The tests share one server process and leave their accounts and rooms behind on it, so they are
// kept apart by registering fresh users. Each screen is signed in as veli, while what the others
// do reaches the server through REST helpers.
class ConversationViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void logoBadgeOpensTheListAndAClickReadsTheConversation();
    void keyboardReachesTheLogoAndTheEntries();
    void mentionedRoomShowsAnAtInItsBadge();
    void composerCompletesAMemberNameFromTheKeyboard();
    void notificationSwitchIsClickedOffAndStored();

private:
    TestAccount newAccount(const QString &name);

    ServerProcess m_server;
    QUrl m_origin;
    // Appended to every name registered here, so "veli" can be asked for again by the next test
    // without clashing on the shared server.
    int m_counter = 0;
};

void ConversationViewsTest::initTestCase()
{
    // Points the writable standard locations at test directories. It comes first so that nothing
    // run later works on the user's own files.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_origin = m_server.origin();
}

TestAccount ConversationViewsTest::newAccount(const QString &name)
{
    const TestAccount account = registerUser(m_origin, u"%1%2"_s.arg(name).arg(++m_counter));
    // QVERIFY leaves its function with a bare return, which does not compile where a TestAccount
    // must be returned; the lambda gives it a void function to leave. A failure is therefore
    // recorded, but the caller still receives the account and goes on.
    [&] { QVERIFY(account.isValid()); }();
    return account;
}

namespace {

// Asks the server rather than the client's model, so a count the client cleared only on its own
// side would be noticed. A conversation that is not listed, or a count that is not a number, gives
// -1 and cannot pass for 0.
int unreadAtService(const QUrl &origin, const TestAccount &user, const QString &conversationId)
{
    const RestResult list = callRest(origin, "GET", u"/dms"_s, user.token);
    for (const QJsonValue &entry : list.json.toArray()) {
        if (entry[u"id"_s].toString() == conversationId)
            return entry[u"unreadCount"_s].toInt(-1);
    }
    return -1;
}

QString accessibleName(QQuickItem *item)
{
    return QuickHarness::accessibleName(item);
}

} // namespace

// Both messages are posted before veli's screen exists, so the badge's 2 has to come from what the
// server already holds and not from messages arriving while he watches.
void ConversationViewsTest::logoBadgeOpensTheListAndAClickReadsTheConversation()
{
    const TestAccount veli = newAccount(u"veli"_s);
    const TestAccount ali = newAccount(u"ali"_s);
    const TestCommunity community =
        createCommunity(m_origin, veli, u"Mahalle"_s, {u"TEXT:genel"_s});
    QVERIFY(joinCommunity(m_origin, veli, ali, community.id));
    const QString conversation = openConversation(m_origin, ali, veli.userId);
    QVERIFY(!postDirectMessage(m_origin, ali, conversation, u"bir"_s).isEmpty());
    QVERIFY(!postDirectMessage(m_origin, ali, conversation, u"iki"_s).isEmpty());

    WorkspaceScreen screen(m_origin, veli);
    QVERIFY(screen.showLoaded());
    QTRY_VERIFY(screen.item(u"logoBadge"_s));
    QCOMPARE(screen.descendant(screen.item(u"logoBadge"_s), u"unreadCount"_s)
                 ->property("text")
                 .toString(),
             u"2"_s);
    QCOMPARE(accessibleName(screen.item(u"logoButton"_s)), u"Direkt Mesajlar, 2 okunmamış mesaj"_s);
    QVERIFY(!screen.item(u"conversationSidebar"_s));

    screen.click(screen.item(u"logoButton"_s));
    QTRY_VERIFY(screen.item(u"conversationSidebar"_s));
    // The two sidebars take each other's place, so each switch is checked from both sides: the new
    // one is found and the old one is not.
    QVERIFY(!screen.item(u"roomSidebar"_s));
    QTRY_VERIFY(screen.item(u"conversationEntry"_s));
    QQuickItem *entry = screen.item(u"conversationEntry"_s);
    QCOMPARE(accessibleName(entry), ali.username + u", 2 okunmamış mesaj"_s);
    QVERIFY(screen.descendant(entry, u"conversationBadge"_s)->isVisible());

    screen.click(entry);
    QTRY_COMPARE(screen.workspace().activeDmId(), conversation);
    // Opening a conversation also has to mark it read on the server, which happens some time after
    // the click. The comparison is retried, with a new request each time, until 2 has become 0.
    QTRY_COMPARE(unreadAtService(m_origin, veli, conversation), 0);
    QTRY_VERIFY(!screen.item(u"logoBadge"_s));
    // With nothing unread the name loses its ", 2 okunmamış mesaj" ending and is the bare user
    // name again.
    QCOMPARE(accessibleName(screen.item(u"conversationEntry"_s)), ali.username);

    // A community's button brings its rooms back.
    screen.click(screen.item(u"railEntryButton"_s));
    QTRY_VERIFY(screen.item(u"roomSidebar"_s));
    QVERIFY(!screen.item(u"conversationSidebar"_s));
}

void ConversationViewsTest::keyboardReachesTheLogoAndTheEntries()
{
    const TestAccount veli = newAccount(u"veli"_s);
    const TestAccount ali = newAccount(u"ali"_s);
    const TestCommunity community =
        createCommunity(m_origin, veli, u"Mahalle"_s, {u"TEXT:genel"_s});
    QVERIFY(joinCommunity(m_origin, veli, ali, community.id));
    const QString conversation = openConversation(m_origin, veli, ali.userId);
    QVERIFY(!postDirectMessage(m_origin, ali, conversation, u"klavye"_s).isEmpty());

    WorkspaceScreen screen(m_origin, veli);
    QVERIFY(screen.showLoaded());
    QQuickItem *logo = screen.item(u"logoButton"_s);
    // Focus is set directly instead of pressing Tab until it arrives, so the test does not depend
    // on how many stops lie in between. This check is what shows that Tab can reach the button at
    // all.
    QVERIFY(logo->activeFocusOnTab());
    logo->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(screen.window(), Qt::Key_Return);
    QTRY_VERIFY(screen.item(u"conversationEntry"_s));
    QQuickItem *entry = screen.item(u"conversationEntry"_s);
    QVERIFY(entry->activeFocusOnTab());
    entry->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(screen.window(), Qt::Key_Return);
    QTRY_COMPARE(screen.workspace().activeDmId(), conversation);
}

void ConversationViewsTest::mentionedRoomShowsAnAtInItsBadge()
{
    const TestAccount veli = newAccount(u"veli"_s);
    const TestAccount ali = newAccount(u"ali"_s);
    const TestCommunity community =
        createCommunity(m_origin, veli, u"Mahalle"_s, {u"TEXT:genel"_s, u"TEXT:duyuru"_s});
    QVERIFY(joinCommunity(m_origin, veli, ali, community.id));
    WorkspaceScreen screen(m_origin, veli);
    // The first presence change is the READY snapshot: from then on his events arrive.
    QSignalSpy ready(&screen.workspace(), &WorkspaceController::presenceChanged);
    QVERIFY(screen.showLoaded());
    // The first room has to be the open one, because the messages below go to the second and must
    // find it unopened to add to its unread count.
    QTRY_COMPARE(screen.workspace().selectedRoomId(), community.roomIds.at(0));
    QTRY_VERIFY(!ready.isEmpty());

    QVERIFY(!postMessage(m_origin, ali, community.roomIds.at(1), u"duyuru var"_s).isEmpty());
    QTRY_COMPARE(unreadOf(screen.workspace(), community.roomIds.at(1)), 1);
    QQuickItem *row = screen.roomRow(u"duyuru"_s);
    QCOMPARE(screen.descendant(row, u"unreadCount"_s)->property("text").toString(), u"1"_s);
    QVERIFY(!postMessage(m_origin, ali, community.roomIds.at(1), u"@%1 bak"_s.arg(veli.username))
                 .isEmpty());
    // The number counts all unread messages, not just mentions: the plain message made it "1", and
    // the one naming veli turns it into "@2".
    QTRY_COMPARE(screen.descendant(row, u"unreadCount"_s)->property("text").toString(), u"@2"_s);
    QAccessibleInterface *button =
        QAccessible::queryAccessibleInterface(screen.descendant(row, u"roomButton"_s));
    QVERIFY(button);
    // A screen reader gets the mention in words, since "@2" alone would not explain itself. It is
    // in the button's description, not its name.
    QCOMPARE(button->text(QAccessible::Description), u"2 okunmamış, senden bahsedildi"_s);

    screen.click(screen.descendant(row, u"roomButton"_s));
    QTRY_COMPARE(screen.workspace().messages()->rowCount(), 2);
    QTRY_VERIFY(screen.item(u"mentionBar"_s));
    // Two messages are shown but only the second names veli, so exactly one may carry the bar. The
    // retried check above waits for the bar to appear before they are counted.
    QCOMPARE(screen.items(u"mentionBar"_s).size(), 1);
}

void ConversationViewsTest::composerCompletesAMemberNameFromTheKeyboard()
{
    const TestAccount veli = newAccount(u"veli"_s);
    // Alper registers and joins before Ali, yet Ali is expected first in the offer below, so the
    // order cannot simply be that of joining.
    const TestAccount alper = registerUser(m_origin, u"Alper%1"_s.arg(++m_counter));
    const TestAccount ali = registerUser(m_origin, u"Ali%1"_s.arg(++m_counter));
    const TestCommunity community =
        createCommunity(m_origin, veli, u"Mahalle"_s, {u"TEXT:genel"_s});
    QVERIFY(joinCommunity(m_origin, veli, alper, community.id));
    QVERIFY(joinCommunity(m_origin, veli, ali, community.id));
    WorkspaceScreen screen(m_origin, veli);
    // The first presence change is the READY snapshot: from then on his events arrive.
    QSignalSpy ready(&screen.workspace(), &WorkspaceController::presenceChanged);
    QVERIFY(screen.showLoaded());
    QTRY_COMPARE(screen.workspace().selectedRoomId(), community.roomIds.at(0));
    QTRY_VERIFY(!ready.isEmpty());

    QQuickItem *input = screen.item(u"composerInput"_s);
    screen.click(input);
    QTRY_VERIFY(input->hasActiveFocus());
    QuickHarness::type(input, u"selam @al"_s);
    QTRY_COMPARE(screen.items(u"mentionCandidate"_s).size(), 2);
    // The names in order, the first one highlighted; Down moves on to the second.
    QCOMPARE(accessibleName(screen.items(u"mentionCandidate"_s).at(0)), ali.username);
    QTest::keyClick(screen.window(), Qt::Key_Down);
    QTest::keyClick(screen.window(), Qt::Key_Tab);
    // Tab replaces the typed "@al" with the whole name and a space, and leaves "selam " before it
    // alone.
    QTRY_COMPARE(screen.workspace().draft(), u"selam @%1 "_s.arg(alper.username));
    QVERIFY(input->hasActiveFocus());
    // The cursor must end up behind the added space, because the "bak" typed next has to continue
    // the message there.
    QCOMPARE(input->property("cursorPosition").toInt(), screen.workspace().draft().size());
    QVERIFY(!screen.item(u"mentionCandidate"_s));

    // With nothing offered, Enter sends as ever.
    QuickHarness::type(input, u"bak"_s);
    QTest::keyClick(screen.window(), Qt::Key_Return);
    QTRY_COMPARE(contentsOf(screen.workspace().messages()),
                 QStringList{u"selam @%1 bak"_s.arg(alper.username)});

    // Enter takes the highlighted name instead of sending; Escape closes the offer.
    QuickHarness::type(input, u"@al"_s);
    QTRY_VERIFY(screen.item(u"mentionCandidate"_s));
    QTest::keyClick(screen.window(), Qt::Key_Return);
    // The highlight starts at the first name again, so Enter gives Ali although Alper was taken
    // last time.
    QTRY_COMPARE(screen.workspace().draft(), u"@%1 "_s.arg(ali.username));
    QCOMPARE(input->property("text").toString(), screen.workspace().draft());
    QuickHarness::type(input, u"@alp"_s);
    QTRY_VERIFY(screen.item(u"mentionCandidate"_s));
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    QTRY_VERIFY(!screen.item(u"mentionCandidate"_s));
    // Escape drops only the offer: the unfinished "@alp" stays in the draft as typed.
    QCOMPARE(screen.workspace().draft(), u"@%1 @alp"_s.arg(ali.username));
    // Still only the message sent earlier, which proves that the Enter that took a name sent
    // nothing.
    QCOMPARE(screen.workspace().messages()->rowCount(), 1);
}

void ConversationViewsTest::notificationSwitchIsClickedOffAndStored()
{
    const TestAccount veli = newAccount(u"veli"_s);
    WorkspaceScreen screen(m_origin, veli);
    QVERIFY(screen.showLoaded());
    screen.workspace().openDialog(WorkspaceController::Dialog::Settings);
    QTRY_VERIFY(screen.harness().item(u"accountTab"_s));
    screen.click(screen.harness().item(u"accountTab"_s));
    QTRY_VERIFY(screen.harness().item(u"desktopNotificationsSwitch"_s));
    QQuickItem *toggle = screen.harness().item(u"desktopNotificationsSwitch"_s);
    QCOMPARE(accessibleName(toggle), u"Masaüstü bildirimleri"_s);
    // The test expects the switch to start on and turns it on again at the end, so the stored
    // setting finishes as it began.
    QVERIFY(toggle->property("checked").toBool());

    screen.click(toggle);
    QTRY_VERIFY(!toggle->property("checked").toBool());
    // Reads the setting back from where it is stored; the switch's own state would not show that
    // the click was saved.
    QVERIFY(!loadDesktopNotifications());
    // Space on the focused switch turns them on again.
    toggle->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(screen.window(), Qt::Key_Space);
    QTRY_VERIFY(toggle->property("checked").toBool());
    QVERIFY(loadDesktopNotifications());
}

// The Quick window and its key events need a GUI application, which QTEST_MAIN creates when the
// test is built with Qt Gui.
QTEST_MAIN(ConversationViewsTest)
#include "tst_conversation_views.moc"
