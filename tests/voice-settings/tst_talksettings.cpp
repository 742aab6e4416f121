// The voice tab's talking parts from the keyboard: the input mode stored and sent to the
// voice session, the key recorder ("Bir tuşa bas...", Escape cancels, a modifier alone
// waits for its key) and the note where keys work in our window only.
#include "QuickHarness.h"
#include "prefs/VoicePrefs.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// These tests work the dialog through key events alone and compare what its controls show with
// what loadVoicePrefs() returns. A test that needs a certain mode or key saves it before show(),
// so that the dialog starts with it; init() has removed whatever was stored earlier. Key events go
// to the window and from there to the focused item, so a control is given focus before Space is
// sent.
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

QVariantMap inputs(bool globalKeys)
{
    return {
        {u"user"_s, QVariantMap{{u"username"_s, u"Ayşe"_s}, {u"email"_s, u"ayse@example.com"_s}}},
        {u"channelName"_s, u"Oyun Gecesi"_s},
        {u"canDeleteChannel"_s, true},
        {u"globalKeys"_s, globalKeys}};
}

// A null parent gives null, so callers can chain lookups and check only the final result.
QQuickItem *childNamed(QQuickItem *parent, const QString &objectName)
{
    return parent ? parent->findChild<QQuickItem *>(objectName) : nullptr;
}

} // namespace

class TestTalkSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuickHarness> m_harness;

    bool show(bool globalKeys = true)
    {
        m_harness = std::make_unique<QuickHarness>();
        return m_harness->showModuleFile(u"Voice"_s, u"settings/SettingsDialog.qml"_s,
                                         inputs(globalKeys));
    }
    // Focuses a control as Tab would and presses Space on it.
    void pressFromKeyboard(QQuickItem *control)
    {
        // Fails the test here when a lookup found nothing, before the pointer is used.
        QVERIFY(control);
        control->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&m_harness->view(), Qt::Key_Space);
    }
    // Looks the button up anew on each call and gives null while the recorder is not shown. The
    // mode test relies on that null, so it must call this again after a switch and not keep an
    // earlier pointer.
    QQuickItem *talkKeyButton()
    {
        return childNamed(m_harness->item(u"pushToTalkKeyRecorder"_s), u"keyRecordButton"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips the whole class, with the variable's text as the reason.
        if (qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP"))
            QSKIP(qPrintable(u"no sound server: "_s + qEnvironmentVariable("ZARIMOK_PULSE_SKIP")));
        QStandardPaths::setTestModeEnabled(true);
    }
    void init()
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Zarimok"_s, u"Zarimok"_s)
            .remove(kVoicePrefsKey.toString());
    }
    void cleanup() { m_harness.reset(); }

    void modeIsStoredAndReachesTheSession()
    {
        QVERIFY(show());
        QObject *dialog = m_harness->root();
        QSignalSpy prefsChanged(dialog, SIGNAL(voicePrefsChange()));
        QVERIFY(!talkKeyButton()); // shown only for push-to-talk
        pressFromKeyboard(m_harness->item(u"pushToTalkMode"_s));
        QCOMPARE(loadVoicePrefs().inputMode, InputMode::PushToTalk);
        QCOMPARE(prefsChanged.count(), 1);
        QVERIFY(talkKeyButton());
        QVERIFY(m_harness->item(u"releaseDelay"_s));
        // The dialog did not start in push-to-talk, so the way back is tested after the way there:
        // each switch must be stored and reported once, giving counts of 1 and then 2.
        pressFromKeyboard(m_harness->item(u"voiceActivityMode"_s));
        QCOMPARE(loadVoicePrefs().inputMode, InputMode::VoiceActivity);
        QCOMPARE(prefsChanged.count(), 2);
    }

    void recorderTakesTheNextKey()
    {
        // Saved before show() so the recorder is there from the start; the fields not named keep
        // their defaults, which leaves the key unassigned.
        saveVoicePrefs({.inputMode = InputMode::PushToTalk});
        QVERIFY(show());
        QQuickItem *button = talkKeyButton();
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), u"Atanmadı"_s);
        pressFromKeyboard(button);
        QCOMPARE(button->property("text").toString(), u"Bir tuşa bas..."_s);
        // A modifier alone is not a key: the recorder waits for the one it goes with.
        QTest::keyPress(button->window(), Qt::Key_Control, Qt::ControlModifier);
        // keyPress() sends no release, so Ctrl counts as held when F8 follows. The prompt still
        // showing means recording goes on.
        QCOMPARE(button->property("text").toString(), u"Bir tuşa bas..."_s);
        QTest::keyClick(button->window(), Qt::Key_F8, Qt::ControlModifier);
        // The modifier and the key are joined into one text, and the same form is stored and shown
        // on the button.
        QCOMPARE(loadVoicePrefs().pushToTalkKey, u"Ctrl+F8"_s);
        QCOMPARE(button->property("text").toString(), u"Ctrl+F8"_s);
    }

    void escapeCancelsRecording()
    {
        // A key is stored first so that cancelling has something to keep; starting from none, a
        // cancel and a clear would look alike.
        saveVoicePrefs({.inputMode = InputMode::PushToTalk, .pushToTalkKey = u"F9"_s});
        QVERIFY(show());
        QQuickItem *button = talkKeyButton();
        QVERIFY(button);
        pressFromKeyboard(button);
        QTest::keyClick(button->window(), Qt::Key_Escape);
        QCOMPARE(button->property("text").toString(), u"F9"_s);
        QCOMPARE(loadVoicePrefs().pushToTalkKey, u"F9"_s);
        // "Kaldır" clears it.
        pressFromKeyboard(
            childNamed(m_harness->item(u"pushToTalkKeyRecorder"_s), u"keyClearButton"_s));
        // QString() compares equal to an empty string, so either form passes.
        QCOMPARE(loadVoicePrefs().pushToTalkKey, QString());
        QCOMPARE(button->property("text").toString(), u"Atanmadı"_s);
    }

    void windowOnlyKeysAreSaid_data()
    {
        QTest::addColumn<bool>("globalKeys");
        QTest::newRow("keys heard everywhere") << true;
        QTest::newRow("keys heard in our window only") << false;
    }
    void windowOnlyKeysAreSaid()
    {
        QFETCH(bool, globalKeys);
        QVERIFY(show(globalKeys));
        // The note has to be the reverse of the input: with true item() finds none, with false it
        // finds one.
        QCOMPARE(m_harness->item(u"focusOnlyNote"_s) != nullptr, !globalKeys);
    }
};

QTEST_MAIN(TestTalkSettings)
#include "tst_talksettings.moc"
