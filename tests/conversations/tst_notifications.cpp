// Desktop notifications of direct messages and mentions, through a stand-in notification
// service on a private D-Bus session, for a user whose workspace runs against a real
// zarimok-server.
#include "ConversationSeat.h"
#include "DesktopNotifier.h"
#include "NotificationServiceStandIn.h"
#include "ServerProcess.h"
#include "WorkspaceNotifications.h"
#include "prefs/NotificationPrefs.h"
#include "prefs/VoicePrefs.h"

#include <QStandardPaths>
#include <QTest>
#include <QWindow>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

class NotificationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void directMessageNotifiesOnceAndClickOpensTheConversation();
    void mentionNotifiesWithTheRoomAndClickOpensIt();
    void bodyIsCutTo200Characters();
    void openConversationInTheActiveWindowIsNotNotified();
    void switchOffShowsNothingAndIsStored();
    void withoutServiceNothingFails();

private:
    TestAccount newAccount(const QString &name);

    ServerProcess m_server;
    QUrl m_origin;
    // Runs on through all tests, since the one server keeps the names already registered.
    int m_counter = 0;
    TestAccount m_veli;
    TestAccount m_ali;
    TestCommunity m_community;
    std::unique_ptr<NotificationServiceStandIn> m_service;
    std::unique_ptr<ConversationSeat> m_seat;
    // Never shown, so never active: every arrival is for a window not in front.
    std::unique_ptr<QWindow> m_window;
    // Holds plain pointers to the workspace and the window, so cleanup() must let go of it before
    // them.
    std::unique_ptr<WorkspaceNotifications> m_notifications;
};

void NotificationsTest::initTestCase()
{
    // A skip here skips every test in the class, so none of them runs on the user's own session
    // bus.
    if (qEnvironmentVariableIsEmpty("ZARIMOK_PRIVATE_BUS"))
        QSKIP("needs a private D-Bus session (run through with-private-bus.sh)");
    // Comes before the first use of the preferences, so that Qt's standard paths already lead to
    // its test directories.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    m_origin = m_server.origin();
}

void NotificationsTest::init()
{
    // The switch is stored and would outlast the test that sets it. Without the removal, later
    // tests would start from that value, and the check of the default would fail.
    preferencesStore().remove(kDesktopNotificationsKey.toString());
    m_service = std::make_unique<NotificationServiceStandIn>();
    QVERIFY(m_service->isRegistered());
    m_veli = newAccount(u"veli"_s);
    m_ali = newAccount(u"ali"_s);
    m_community =
        createCommunity(m_origin, m_veli, u"Mahalle"_s, {u"TEXT:genel"_s, u"TEXT:duyuru"_s});
    QVERIFY(m_community.isValid());
    QVERIFY(joinCommunity(m_origin, m_veli, m_ali, m_community.id));
    m_seat = std::make_unique<ConversationSeat>(m_origin, m_veli);
    // Waiting here means that messages posted by a test arrive live and are not part of the first
    // load.
    QVERIFY(m_seat->waitUntilReady());
    m_window = std::make_unique<QWindow>();
    m_notifications = std::make_unique<WorkspaceNotifications>();
    m_notifications->setWorkspace(m_seat->workspace.get());
    m_notifications->setWindow(m_window.get());
}

void NotificationsTest::cleanup()
{
    // The reverse order of init(): first the notifier, then the window and workspace it points to,
    // and the service last.
    m_notifications.reset();
    m_window.reset();
    m_seat.reset();
    m_service.reset();
}

TestAccount NotificationsTest::newAccount(const QString &name)
{
    const TestAccount account = registerUser(m_origin, u"%1%2"_s.arg(name).arg(++m_counter));
    // QVERIFY returns without a value and so needs a void function around it; the lambda is that
    // function.
    [&] { QVERIFY(account.isValid()); }();
    return account;
}

void NotificationsTest::directMessageNotifiesOnceAndClickOpensTheConversation()
{
    const QString conversation = openConversation(m_origin, m_ali, m_veli.userId);
    QVERIFY(!postDirectMessage(m_origin, m_ali, conversation, u"selam"_s).isEmpty());
    QTRY_COMPARE(m_service->calls().size(), 1);
    // A copy, since more calls are recorded while its id is still needed.
    const NotificationServiceStandIn::Call first = m_service->calls().at(0);
    QCOMPARE(first.appName, u"Zarimok"_s);
    QCOMPARE(first.summary, m_ali.username);
    QCOMPARE(first.body, u"selam"_s);
    // In the desktop notification protocol 0 asks for a new notification, and any other number
    // names the one to replace.
    QCOMPARE(first.replacesId, 0u);
    QVERIFY(!first.appIcon.isEmpty());
    // The protocol's "default" action is the one sent when the notification itself is clicked.
    QVERIFY(first.actions.contains(u"default"_s));

    // While it stays unread, the next one replaces it.
    QVERIFY(!postDirectMessage(m_origin, m_ali, conversation, u"orada mısın?"_s).isEmpty());
    QTRY_COMPARE(m_service->calls().size(), 2);
    QCOMPARE(m_service->calls().at(1).replacesId, first.id);
    QCOMPARE(m_service->calls().at(1).body, u"orada mısın?"_s);

    // The second notification took the place of the first, so the click comes in under the first
    // id.
    m_service->click(first.id);
    QTRY_COMPARE(m_seat->workspace->activeDmId(), conversation);
    QCOMPARE(contentsOf(m_seat->workspace->dmMessages()),
             (QStringList{u"selam"_s, u"orada mısın?"_s}));
    QCOMPARE(unreadIn(m_seat->list(), conversation), 0);
    // init() never shows the window, so only the click can have made it visible.
    QVERIFY(m_window->isVisible());

    // Read now: with the window in the background again, the next message is a
    // notification of its own.
    QWindow elsewhere;
    // The click has brought the workspace window up with this conversation open, and a message
    // seen there isn't notified. Another window has to be active first.
    elsewhere.show();
    elsewhere.requestActivate();
    QTRY_VERIFY(elsewhere.isActive());
    QVERIFY(!m_window->isActive());
    QVERIFY(!postDirectMessage(m_origin, m_ali, conversation, u"yeni"_s).isEmpty());
    QTRY_COMPARE(m_service->calls().size(), 3);
    // 0 again: once the messages are read, there is no notification left to replace.
    QCOMPARE(m_service->calls().at(2).replacesId, 0u);
}

void NotificationsTest::mentionNotifiesWithTheRoomAndClickOpensIt()
{
    const QString duyuru = m_community.roomIds.at(1);
    QVERIFY(!postMessage(m_origin, m_ali, duyuru, u"@%1 toplantı var"_s.arg(m_veli.username))
                 .isEmpty());
    QTRY_COMPARE(m_service->calls().size(), 1);
    const NotificationServiceStandIn::Call call = m_service->calls().at(0);
    // For a user "ali2" this is "ali2 #duyuru"; a direct message has the name alone.
    QCOMPARE(call.summary, m_ali.username + u" #duyuru"_s);
    QCOMPARE(call.body, u"@%1 toplantı var"_s.arg(m_veli.username));

    // With the conversations in view, the click has to leave them as well as select the room.
    m_seat->workspace->conversations()->show();
    m_service->click(call.id);
    QTRY_COMPARE(m_seat->workspace->selectedRoomId(), duyuru);
    QVERIFY(!m_seat->workspace->conversations()->shown());
    QCOMPARE(m_seat->workspace->windowTitle(), u"Zarimok"_s);
}

void NotificationsTest::bodyIsCutTo200Characters()
{
    const QString conversation = openConversation(m_origin, m_ali, m_veli.userId);
    // 199 letters of one code unit each, then an emoji of two, units 200 and 201. A plain cut at
    // 200 would keep half of it, so the body ends at 199.
    const QString text = QString(199, u'ş') + u"😀" + u"sonrası";
    QVERIFY(!postDirectMessage(m_origin, m_ali, conversation, text).isEmpty());
    QTRY_COMPARE(m_service->calls().size(), 1);
    // 200 code units would end inside the emoji: it is left out whole.
    QCOMPARE(m_service->calls().at(0).body, QString(199, u'ş'));

    // 207 letters with no pair at the border, so the full 200 are kept.
    const QString exact = QString(200, u'a') + u"fazlası";
    QVERIFY(!postDirectMessage(m_origin, m_ali, conversation, exact).isEmpty());
    QTRY_COMPARE(m_service->calls().size(), 2);
    QCOMPARE(m_service->calls().at(1).body, QString(200, u'a'));
}

void NotificationsTest::openConversationInTheActiveWindowIsNotNotified()
{
    m_window->show();
    m_window->requestActivate();
    // Being visible isn't enough: the open conversation stays silent only while its window is
    // active.
    QTRY_VERIFY(m_window->isActive());
    m_seat->workspace->openDmWith(m_ali.userId);
    QTRY_VERIFY(m_seat->workspace->hasActiveDm());
    const QString open = m_seat->workspace->activeDmId();
    const TestAccount ayse = newAccount(u"ayse"_s);
    QVERIFY(joinCommunity(m_origin, m_veli, ayse, m_community.id));
    const QString other = openConversation(m_origin, ayse, m_veli.userId);

    // Ali's message goes first and is seen to arrive. If it were notified, it would be the first
    // call and the summary below would be his name.
    QVERIFY(!postDirectMessage(m_origin, m_ali, open, u"görüyorsun zaten"_s).isEmpty());
    QTRY_COMPARE(contentsOf(m_seat->workspace->dmMessages()), QStringList{u"görüyorsun zaten"_s});
    QVERIFY(!postDirectMessage(m_origin, ayse, other, u"bunu görmüyorsun"_s).isEmpty());
    QTRY_COMPARE(m_service->calls().size(), 1);
    QCOMPARE(m_service->calls().at(0).summary, ayse.username);
}

void NotificationsTest::switchOffShowsNothingAndIsStored()
{
    NotificationSettings settings;
    QVERIFY(settings.desktopNotifications()); // on by default
    settings.setDesktopNotifications(false);
    // A new object reads the value afresh, which shows that it was stored and not just kept in the
    // first one.
    QCOMPARE(NotificationSettings().desktopNotifications(), false);
    QCOMPARE(preferencesStore().value(kDesktopNotificationsKey.toString()).toString(), u"false"_s);

    const QString conversation = openConversation(m_origin, m_ali, m_veli.userId);
    QVERIFY(!postDirectMessage(m_origin, m_ali, conversation, u"sessiz"_s).isEmpty());
    // The silent message must be handled before the switch goes back on, or it could still be
    // notified then.
    QTRY_COMPARE(unreadIn(m_seat->list(), conversation), 1);
    // Set through an object of the test's own, so the notifier made in init() has to follow
    // changes made elsewhere.
    settings.setDesktopNotifications(true);
    QVERIFY(!postDirectMessage(m_origin, m_ali, conversation, u"sesli"_s).isEmpty());
    QTRY_COMPARE(m_service->calls().size(), 1);
    QCOMPARE(m_service->calls().at(0).body, u"sesli"_s);
}

void NotificationsTest::withoutServiceNothingFails()
{
    // The service goes away only after the notifier was set up, as when a desktop's service stops
    // during a session.
    m_service->leave();
    const QString conversation = openConversation(m_origin, m_ali, m_veli.userId);
    QVERIFY(!postDirectMessage(m_origin, m_ali, conversation, u"kimse duymaz"_s).isEmpty());
    QTRY_COMPARE(unreadIn(m_seat->list(), conversation), 1);
    // A second message shows that the first attempt without a service hasn't stopped the handling
    // of later ones.
    QVERIFY(!postDirectMessage(m_origin, m_ali, conversation, u"yine de gelir"_s).isEmpty());
    QTRY_COMPARE(unreadIn(m_seat->list(), conversation), 2);
    QVERIFY(m_seat->workspace->error().isEmpty());
    QVERIFY(m_service->calls().isEmpty());
}

QTEST_MAIN(NotificationsTest)
#include "tst_notifications.moc"
