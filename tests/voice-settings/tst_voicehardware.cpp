// The settings' hardware state on a real sound server: the device lists, their changes,
// the microphone test's own capture and the stored choices.
#include "EntryValues.h"
#include "PulseTools.h"
#include "prefs/VoicePrefs.h"
#include "settings/VoiceHardware.h"

#include <QMediaDevices>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

namespace {

// VoiceHardware is tested directly, without the dialog: its entries against what QMediaDevices
// lists, its choices against the stored preferences, and its microphone test against the captures
// the sound server reports. A choice goes from the setter into the stored preferences and out
// through a signal, and a new microphone chosen during a running test also moves the capture.
// Device changes and captures arrive with a delay, so those checks poll, while the object's own
// state is compared right after the call. The server must already offer Zarimok-Mic and
// Zarimok-Null.
QStringList entryTexts(const QVariantList &entries)
{
    return entryValues(entries, u"text"_s);
}

// Builds the expected entry texts: the system default first, then the devices in the platform's
// order. Two devices give three texts, so the device at position 0 is entry 1.
QStringList descriptions(const QList<QAudioDevice> &devices)
{
    QStringList texts{u"Sistem varsayılanı"_s};
    for (const QAudioDevice &device : devices)
        texts.append(device.description());
    return texts;
}

// The first device with the description wins. With no match the result is an empty string, which
// chooseInput() takes as the system default, so a device has to be listed before its id is asked
// for.
QString deviceId(const QList<QAudioDevice> &devices, const QString &description)
{
    for (const QAudioDevice &device : devices) {
        if (device.description() == description)
            return QString::fromUtf8(device.id());
    }
    return {};
}

void clearStoredPrefs()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, u"Zarimok"_s, u"Zarimok"_s);
    store.remove(kVoicePrefsKey.toString());
    // Writes the removal out at once, so a VoiceHardware built next starts from the defaults.
    store.sync();
}

} // namespace

class TestVoiceHardware : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("ZARIMOK_PULSE_SKIP"))
            QSKIP(qPrintable(u"no sound server: "_s + qEnvironmentVariable("ZARIMOK_PULSE_SKIP")));
        QStandardPaths::setTestModeEnabled(true);
        // The platform's list may fill only after the program has started; waiting here lets the
        // tests compare lists straight away.
        QTRY_VERIFY(descriptions(QMediaDevices::audioInputs()).contains(u"Zarimok-Mic"_s));
    }
    void init() { clearStoredPrefs(); }

    void listsDevicesInPlatformOrder()
    {
        VoiceHardware hardware;
        // Comparing whole lists checks the order and the leading default entry along with the
        // names.
        QCOMPARE(entryTexts(hardware.inputEntries()), descriptions(QMediaDevices::audioInputs()));
        QCOMPARE(entryTexts(hardware.outputEntries()), descriptions(QMediaDevices::audioOutputs()));
        QVERIFY(entryTexts(hardware.inputEntries()).contains(u"Zarimok-Mic"_s));
        QVERIFY(entryTexts(hardware.outputEntries()).contains(u"Zarimok-Null"_s));
        QCOMPARE(hardware.error(), QString());
        // The permission probe leaves no capture open.
        QTRY_COMPARE(captureSources(), QStringList());
    }

    void deviceAddedWhileShownAppears()
    {
        VoiceHardware hardware;
        // Connected before the sink is loaded, so that no change is missed.
        QSignalSpy devicesChanged(&hardware, &VoiceHardware::devicesChanged);
        // pactl answers load-module with the new module's number, which is needed to unload it
        // again.
        const QString module =
            pactl({u"load-module"_s, u"module-null-sink"_s, u"sink_name=zarimok_extra"_s,
                   u"sink_properties=device.description=Zarimok-Extra"_s});
        QVERIFY(!module.isEmpty());
        // Unloads the sink even when a check below returns early; otherwise it would stay listed
        // for the tests that follow.
        const auto unload = qScopeGuard([&] { pactl({u"unload-module"_s, module}); });
        QTRY_VERIFY2_WITH_TIMEOUT(
            entryTexts(hardware.outputEntries()).contains(u"Zarimok-Extra"_s),
            qPrintable(descriptions(QMediaDevices::audioOutputs()).join(u", "_s)), 10000);
        // One new sink may be reported in several steps, so no exact count is asked for.
        QVERIFY(devicesChanged.count() > 0);
    }

    void unlistedStoredIdShowsDefaultAndStaysStored()
    {
        saveVoicePrefs({.micId = u"unplugged-mic"_s});
        VoiceHardware hardware;
        // Index 0 is the system default entry. It is only shown in place of the unlisted id:
        // neither micId() nor the stored value changes.
        QCOMPARE(hardware.inputIndex(), 0);
        QCOMPARE(hardware.micId(), u"unplugged-mic"_s);
        QCOMPARE(loadVoicePrefs().micId, u"unplugged-mic"_s);
    }

    void choicesAreStoredAndReported()
    {
        VoiceHardware hardware;
        QSignalSpy devices(&hardware, &VoiceHardware::deviceChosen);
        QSignalSpy micPrefs(&hardware, &VoiceHardware::micPrefsChosen);
        const QString speaker = deviceId(QMediaDevices::audioOutputs(), u"Zarimok-Null"_s);

        hardware.chooseOutput(speaker);
        QCOMPARE(loadVoicePrefs().speakerId, speaker);
        // The report carries the kind of device and then the chosen id.
        QCOMPARE(devices.takeFirst(), (QVariantList{u"audiooutput"_s, speaker}));
        // Reads the choice back through index and entry, which also checks that the index counts
        // the default entry at 0.
        QCOMPARE(hardware.outputEntries().at(hardware.outputIndex()).toMap().value(u"text"_s),
                 u"Zarimok-Null"_s);

        // The percentage is stored as a fraction and converted back: 5 becomes 0.05 and reads as 5
        // again.
        hardware.setSensitivityPercent(5);
        QCOMPARE(loadVoicePrefs().micSensitivity, 0.05);
        QCOMPARE(hardware.sensitivityPercent(), 5);
        hardware.setNoiseSuppression(false);
        QCOMPARE(loadVoicePrefs().noiseSuppression, false);
        // One report each for sensitivity and noise suppression; the speaker chosen earlier adds
        // none, though this spy was already connected.
        QCOMPARE(micPrefs.count(), 2);
        // Neither change opened the microphone.
        QTRY_COMPARE(captureSources(), QStringList());
    }

    void micTestMetersTheChosenMicrophone()
    {
        VoiceHardware hardware;
        hardware.startMicTest();
        QVERIFY(hardware.micTesting());
        QTRY_COMPARE(captureSources(), QStringList{u"zarimok_mic"_s});

        // The null sink's sound reaches the remapped microphone: a quarter of full scale
        // fills the meter.
        TonePlayer tone(u"zarimok_null"_s, 0.25);
        // The comma expression updates the level before reading it, so each try measures afresh
        // until the tone has come through.
        QTRY_VERIFY_WITH_TIMEOUT((hardware.updateMicLevel(), hardware.micLevel() > 0.8), 10000);

        hardware.stopMicTest();
        QVERIFY(!hardware.micTesting());
        // The level stood above 0.8 a moment ago, so the stop itself must reset it.
        QCOMPARE(hardware.micLevel(), 0.0);
        QTRY_COMPARE(captureSources(), QStringList());
    }

    void choosingAnotherMicrophoneRestartsTheTest()
    {
        // A second microphone fed by the same null sink but with a source name of its own, so the
        // capture list tells the two apart.
        const QString module =
            pactl({u"load-module"_s, u"module-remap-source"_s, u"source_name=zarimok_mic2"_s,
                   u"master=zarimok_null.monitor"_s, u"channels=1"_s,
                   u"source_properties=device.description=Zarimok-Mic-2"_s});
        QVERIFY(!module.isEmpty());
        // Declared before the hardware and therefore run after its destructor: the capture is
        // closed before its source is unloaded.
        const auto unload = qScopeGuard([&] { pactl({u"unload-module"_s, module}); });
        VoiceHardware hardware;
        QTRY_VERIFY(entryTexts(hardware.inputEntries()).contains(u"Zarimok-Mic-2"_s));
        hardware.startMicTest();
        QTRY_COMPARE(captureSources(), QStringList{u"zarimok_mic"_s});

        hardware.chooseInput(deviceId(QMediaDevices::audioInputs(), u"Zarimok-Mic-2"_s));
        QVERIFY(hardware.micTesting());
        // The list must hold the new source alone, which shows that the old capture was closed and
        // not left beside it.
        QTRY_COMPARE(captureSources(), QStringList{u"zarimok_mic2"_s});
    }

    void missingMicrophoneFailsTheTestWithItsLine()
    {
        saveVoicePrefs({.micId = u"unplugged-mic"_s});
        VoiceHardware hardware;
        hardware.startMicTest();
        // The failure is known as soon as startMicTest() returns. The test does not fall back to
        // the default microphone, although the list shows that entry for an unlisted id.
        QVERIFY(!hardware.micTesting());
        QCOMPARE(hardware.error(), u"Mikrofon açılamadı. İzin verildiğinden emin ol."_s);
        QTRY_COMPARE(captureSources(), QStringList());
        // A refresh keeps the line; the next start clears it.
        hardware.refreshDevices();
        QCOMPARE(hardware.error(), u"Mikrofon açılamadı. İzin verildiğinden emin ol."_s);
        // An empty id chooses the system default, so the next start has a microphone to open.
        hardware.chooseInput(QString());
        hardware.startMicTest();
        QCOMPARE(hardware.error(), QString());
        QVERIFY(hardware.micTesting());
    }

    void goingAwayFreesTheMicrophone()
    {
        auto hardware = std::make_unique<VoiceHardware>();
        hardware->startMicTest();
        QTRY_COMPARE(captureSources().size(), 1);
        // The test is still running here, so destruction alone has to close the capture.
        hardware.reset();
        QTRY_COMPARE(captureSources(), QStringList());
    }
};

QTEST_MAIN(TestVoiceHardware)
#include "tst_voicehardware.moc"
