// Talk keys through the desktop portal's GlobalShortcuts, against a scripted portal on a
// private session bus: the keys bound as preferred triggers, Activated and Deactivated as
// the talk key held and let go, and the window's own keys where the portal refuses.
#include "ShortcutsPortalStandIn.h"
#include "keys/PortalShortcuts.h"
#include "keys/TalkKeys.h"
#include "prefs/VoicePrefs.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::Literals::StringLiterals;

namespace {

std::unique_ptr<TalkKeys> keysOnPortal()
{
    return std::make_unique<TalkKeys>(
        nullptr, [] { return std::make_unique<PortalShortcuts>(QDBusConnection::sessionBus()); });
}

} // namespace

class TestPortalTalkKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("ZARIMOK_PRIVATE_BUS"))
            QSKIP("needs a private session bus (with-private-bus.sh)");
        QStandardPaths::setTestModeEnabled(true);
    }
    void init()
    {
        saveVoicePrefs({.inputMode = InputMode::PushToTalk,
                        .pushToTalkKey = u"Ctrl+Shift+F12"_s,
                        .muteKey = u"F9"_s,
                        .deafenKey = QString()});
    }

    // A user who assigns no key opens no portal session; the first key assigned opens one.
    void sessionWaitsForTheFirstAssignedKey()
    {
        saveVoicePrefs({.pushToTalkKey = QString(), .muteKey = QString()});
        ShortcutsPortalStandIn portal({});
        QVERIFY(portal.isRegistered());
        auto keys = keysOnPortal();
        QVERIFY(!keys->isGlobal());
        saveVoicePrefs({.deafenKey = u"F7"_s});
        keys->reload();
        QTRY_VERIFY(keys->isGlobal());
        QCOMPARE(portal.bindCount(), 1);
        QCOMPARE(portal.boundShortcuts().keys(), QStringList{u"deafen"_s});
    }

    void boundKeysBecomeHeldAndToggles()
    {
        ShortcutsPortalStandIn portal({});
        QVERIFY(portal.isRegistered());
        auto keys = keysOnPortal();
        QTRY_VERIFY(keys->isGlobal());
        // Only assigned keys are bound, each with its key as the desktop's trigger.
        const auto bound = portal.boundShortcuts();
        QCOMPARE(bound.keys(), (QStringList{u"mute"_s, u"pushToTalk"_s}));
        QCOMPARE(bound.value(u"pushToTalk"_s).value(u"preferred_trigger"_s).toString(),
                 u"CTRL+SHIFT+F12"_s);
        QCOMPARE(bound.value(u"mute"_s).value(u"preferred_trigger"_s).toString(), u"F9"_s);
        QCOMPARE(bound.value(u"pushToTalk"_s).value(u"description"_s).toString(), u"Bas-konuş"_s);

        QSignalSpy held(keys.get(), &TalkKeys::talkKeyHeldChanged);
        QSignalSpy muted(keys.get(), &TalkKeys::muteToggled);
        portal.activate(u"pushToTalk"_s, portal.sessionPath());
        QTRY_COMPARE(held.count(), 1);
        QCOMPARE(held.at(0).at(0).toBool(), true);
        QVERIFY(keys->talkKeyHeld());
        portal.deactivate(u"pushToTalk"_s, portal.sessionPath());
        QTRY_COMPARE(held.count(), 2);
        QCOMPARE(held.at(1).at(0).toBool(), false);
        portal.activate(u"mute"_s, portal.sessionPath());
        QTRY_COMPARE(muted.count(), 1);
    }

    // Another program's session, or an id we never bound, is not ours to hear.
    void foreignActivationsAreIgnored()
    {
        ShortcutsPortalStandIn portal({});
        auto keys = keysOnPortal();
        QTRY_VERIFY(keys->isGlobal());
        QSignalSpy held(keys.get(), &TalkKeys::talkKeyHeldChanged);
        QSignalSpy muted(keys.get(), &TalkKeys::muteToggled);
        portal.activate(u"pushToTalk"_s, u"/org/freedesktop/portal/desktop/session/x/other"_s);
        portal.activate(u"deafen"_s, portal.sessionPath());
        // The mute that follows proves the two before it were heard and dropped.
        portal.activate(u"mute"_s, portal.sessionPath());
        QTRY_COMPARE(muted.count(), 1);
        QCOMPARE(held.count(), 0);
    }

    void newKeysAreBoundAgain()
    {
        ShortcutsPortalStandIn portal({});
        auto keys = keysOnPortal();
        QTRY_VERIFY(keys->isGlobal());
        QCOMPARE(portal.bindCount(), 1);
        saveVoicePrefs({.pushToTalkKey = u"F8"_s, .muteKey = QString()});
        keys->reload();
        QTRY_COMPARE(portal.bindCount(), 2);
        QCOMPARE(portal.boundShortcuts().keys(), QStringList{u"pushToTalk"_s});
        QCOMPARE(
            portal.boundShortcuts().value(u"pushToTalk"_s).value(u"preferred_trigger"_s).toString(),
            u"F8"_s);
    }

    // A desktop that refuses leaves the keys to our window, and the settings say so.
    void refusedBindingFallsBackToTheWindow()
    {
        ShortcutsPortalStandIn portal({.refuseBind = true});
        auto keys = keysOnPortal();
        QTRY_COMPARE(portal.bindCount(), 1);
        QTRY_VERIFY(!keys->isGlobal());

        QWindow window;
        window.show();
        QSignalSpy held(keys.get(), &TalkKeys::talkKeyHeldChanged);
        QTest::keyPress(&window, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(held.count(), 1);
        QTest::keyRelease(&window, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(held.count(), 2);
        QVERIFY(!keys->talkKeyHeld());
        // Without its modifiers the key is another key.
        QTest::keyPress(&window, Qt::Key_F12);
        QCOMPARE(held.count(), 2);
    }

    void noPortalLeavesTheWindow()
    {
        auto keys = keysOnPortal();
        QTRY_VERIFY(!keys->isGlobal());
        QWindow window;
        window.show();
        QSignalSpy muted(keys.get(), &TalkKeys::muteToggled);
        QTest::keyClick(&window, Qt::Key_F9);
        QCOMPARE(muted.count(), 1);
    }
};

QTEST_MAIN(TestPortalTalkKeys)
#include "tst_portaltalkkeys.moc"
