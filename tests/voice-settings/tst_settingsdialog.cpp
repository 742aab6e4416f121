// The settings dialog drawn offscreen next to a real sound server: its tabs, what closes it,
// the microphone freed when the voice tab goes, the sensitivity's left end and the account tab.
#include "PulseTools.h"
#include "QuickHarness.h"
#include "prefs/VoicePrefs.h"

#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Each test loads a fresh dialog, drives it with synthetic mouse and key events, and reads the
// outcome from item texts found by object name, from the signals of the root item, from the sound
// server's list of open captures and from the stored voice preferences. Preferences are removed
// before a test and the harness is dropped after it, so no test inherits another's choices or open
// microphone. Texts are mostly compared right after a click, while captures are polled, because
// the server reports a stream's start or end some time after the click that caused it.
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// The defaults describe the owner of a named community; only the delete button test passes other
// values.
QVariantMap inputs(const QString &channelName = u"Oyun Gecesi"_s, bool canDelete = true)
{
    return {
        {u"user"_s, QVariantMap{{u"username"_s, u"Ayşe"_s}, {u"email"_s, u"ayse@example.com"_s}}},
        {u"channelName"_s, channelName},
        {u"canDeleteChannel"_s, canDelete}};
}

// An item that is not found gives "<missing>", so a comparison fails with readable text instead of
// dereferencing null, and a test can expect absence by comparing with that word.
QString textOf(QuickHarness &harness, const QString &objectName)
{
    QQuickItem *item = harness.item(objectName);
    return item ? item->property("text").toString() : u"<missing>"_s;
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuickHarness> m_harness;

    bool show(const QVariantMap &properties = inputs())
    {
        m_harness = std::make_unique<QuickHarness>();
        return m_harness->showModuleFile(u"Voice"_s, u"settings/SettingsDialog.qml"_s, properties);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip raised here skips all test functions of the class; the variable's text is printed
        // as the reason.
        if (qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP"))
            QSKIP(qPrintable(u"no sound server: "_s + qEnvironmentVariable("ZARIMOK_PULSE_SKIP")));
        QStandardPaths::setTestModeEnabled(true);
    }
    void init()
    {
        // The temporary store writes the removal out when it is destroyed at the end of the
        // statement, before the test loads its dialog. This runs before each data row too.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Zarimok"_s, u"Zarimok"_s)
            .remove(kVoicePrefsKey.toString());
    }
    // Runs after a failed check as well, so a microphone test left running by an early return goes
    // away with its dialog.
    void cleanup() { m_harness.reset(); }

    void leavingVoiceTabFreesTheMicrophone()
    {
        QVERIFY(show());
        QCOMPARE(textOf(*m_harness, u"settingsTitle"_s), u"Ses & Donanım"_s);
        m_harness->click(m_harness->item(u"micTestButton"_s));
        QCOMPARE(textOf(*m_harness, u"micTestState"_s), u"Dinleniyor..."_s);
        QCOMPARE(textOf(*m_harness, u"micTestButton"_s), u"Testi durdur"_s);
        QTRY_COMPARE(captureSources(), QStringList{u"zarimok_mic"_s});

        m_harness->click(m_harness->item(u"accountTab"_s));
        QCOMPARE(textOf(*m_harness, u"settingsTitle"_s), u"Hesabım"_s);
        QTRY_COMPARE(captureSources(), QStringList());

        // Coming back must show the test switched off: leaving the tab ended it and did not merely
        // pause it.
        m_harness->click(m_harness->item(u"voiceTab"_s));
        QCOMPARE(textOf(*m_harness, u"micTestState"_s), u"Kapalı"_s);
        QCOMPARE(textOf(*m_harness, u"micTestButton"_s), u"Mikrofonu test et"_s);
    }

    void closingTheDialogFreesTheMicrophoneAndReopensOnVoice()
    {
        QVERIFY(show());
        m_harness->click(m_harness->item(u"micTestButton"_s));
        QTRY_COMPARE(captureSources().size(), 1);
        // Hiding stands for closing here. The root item lives on, so the microphone has to be
        // freed by the change of visibility and not by destruction.
        m_harness->root()->setVisible(false);
        QTRY_COMPARE(captureSources(), QStringList());

        m_harness->root()->setVisible(true);
        m_harness->click(m_harness->item(u"accountTab"_s));
        QCOMPARE(textOf(*m_harness, u"settingsTitle"_s), u"Hesabım"_s);
        // Hidden while the account tab shows: a dialog that simply kept its state would come back
        // with "Hesabım".
        m_harness->root()->setVisible(false);
        m_harness->root()->setVisible(true);
        QTRY_COMPARE(textOf(*m_harness, u"settingsTitle"_s), u"Ses & Donanım"_s);
    }

    void darkLayerCloseButtonAndEscapeClose()
    {
        QVERIFY(show());
        // The signal is looked up by name at run time, as it is declared in QML. Nothing here
        // answers it by hiding the dialog, so one spy can count all the ways of closing: 0, 1, 2,
        // 3.
        QSignalSpy closes(m_harness->root(), SIGNAL(close()));
        QQuickItem *panel = m_harness->item(u"settingsPanel"_s);
        // A point inside the panel, 40 from its right edge and 10 from its bottom: a click there
        // must not fall through to the dark layer behind.
        QTest::mouseClick(
            &m_harness->view(), Qt::LeftButton, Qt::NoModifier,
            panel->mapToScene(QPointF(panel->width() - 40, panel->height() - 10)).toPoint());
        QCOMPARE(closes.count(), 0);
        // The view's corner lies outside the panel, so this click lands on the dark layer.
        QTest::mouseClick(&m_harness->view(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(closes.count(), 1);
        m_harness->click(m_harness->item(u"settingsCloseButton"_s));
        QCOMPARE(closes.count(), 2);
        QTest::keyClick(&m_harness->view(), Qt::Key_Escape);
        QCOMPARE(closes.count(), 3);
    }

    void closeButtonClosesByKey_data()
    {
        QTest::addColumn<int>("key");
        // Return and the keypad's Enter are different keys in Qt, so each has a row.
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void closeButtonClosesByKey()
    {
        QFETCH(int, key);
        QVERIFY(show());
        QSignalSpy closes(m_harness->root(), SIGNAL(close()));
        QQuickItem *closeButton = m_harness->item(u"settingsCloseButton"_s);
        closeButton->forceActiveFocus(Qt::TabFocusReason);
        // Without focus on the button the key would go elsewhere, and the count below would say
        // nothing about the button.
        QVERIFY(closeButton->hasActiveFocus());
        QTest::keyClick(&m_harness->view(), Qt::Key(key));
        QCOMPARE(closes.count(), 1);
    }

    void escapeClosesAnOpenDropDownBeforeTheDialog()
    {
        QVERIFY(show());
        QSignalSpy closes(m_harness->root(), SIGNAL(close()));
        QQuickItem *picker = m_harness->item(u"inputPicker"_s);
        QVERIFY(picker);
        // Searched below the input picker and not in the whole dialog, so the list opened is the
        // input devices' one.
        QQuickItem *combo = picker->findChild<QQuickItem *>(u"deviceCombo"_s);
        QVERIFY(combo);
        m_harness->click(combo);
        // "opened" turns true only when the enter transition is over, hence the polling; "visible"
        // below likewise stays true until the exit transition ends.
        QTRY_VERIFY(combo->property("popup").value<QObject *>()->property("opened").toBool());

        QTest::keyClick(&m_harness->view(), Qt::Key_Escape);
        QTRY_VERIFY(!combo->property("popup").value<QObject *>()->property("visible").toBool());
        QCOMPARE(closes.count(), 0);
        // The next Escape reaches the dialog: the first one was the list's alone.
        QTest::keyClick(&m_harness->view(), Qt::Key_Escape);
        QCOMPARE(closes.count(), 1);
    }

    void sensitivityLeftEndStoresFivePercent()
    {
        QVERIFY(show());
        QSignalSpy changes(m_harness->root(), SIGNAL(voicePrefsChange()));
        // The value shown when nothing is stored, which relies on init() having removed the
        // preferences.
        QCOMPARE(textOf(*m_harness, u"sensitivityValue"_s), u"68%"_s);
        QQuickItem *slider = m_harness->item(u"sensitivitySlider"_s);
        // One pixel from the left edge at half height, which sets the slider to its lowest value:
        // shown as 5%, stored as the fraction 0.05.
        QTest::mouseClick(&m_harness->view(), Qt::LeftButton, Qt::NoModifier,
                          slider->mapToScene(QPointF(1, slider->height() / 2)).toPoint());
        QCOMPARE(textOf(*m_harness, u"sensitivityValue"_s), u"5%"_s);
        QCOMPARE(loadVoicePrefs().micSensitivity, 0.05);
        // One click makes one report, although it consists of a press and a release.
        QCOMPARE(changes.count(), 1);
    }

    void deleteButtonOnlyForTheOwnerOfANamedCommunity_data()
    {
        QTest::addColumn<QString>("channelName");
        QTest::addColumn<bool>("canDelete");
        QTest::addColumn<QString>("expected");
        QTest::newRow("owner") << u"Oyun Gecesi"_s << true << u"Oyun Gecesi kanalını sil"_s;
        QTest::newRow("not the owner") << u"Oyun Gecesi"_s << false << u"<missing>"_s;
        // The right to delete is given here, so the missing name alone has to keep the button
        // away.
        QTest::newRow("no community") << QString() << true << u"<missing>"_s;
    }
    void deleteButtonOnlyForTheOwnerOfANamedCommunity()
    {
        QFETCH(QString, channelName);
        QFETCH(bool, canDelete);
        QFETCH(QString, expected);
        QVERIFY(show(inputs(channelName, canDelete)));
        m_harness->click(m_harness->item(u"accountTab"_s));
        QCOMPARE(textOf(*m_harness, u"deleteChannelButton"_s), expected);
        // Shows that the account tab did open, so a "<missing>" above cannot come from a tab that
        // never appeared.
        QCOMPARE(textOf(*m_harness, u"logoutButton"_s), u"Çıkış yap"_s);
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
