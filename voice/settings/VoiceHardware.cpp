/*
 * Holds the choices, device lists and microphone test that the settings view binds to. Each setter
 * updates its member, saves a patch naming that one preference and then signals, so a receiver
 * that reloads the preferences finds the new value. Device lists are refreshed on Qt's signals or
 * when a timed comparison finds a difference. A microphone test gets its level only through
 * updateMicLevel(), and it ends in endMicTest() whether it was stopped or broke down.
 */
#include "VoiceHardware.h"

#include "VoiceSettingsLogging.h"
#include "cues/SharedAudioOutput.h"
#include "cues/SpeakerTest.h"
#include "media/GateRule.h"
#include "prefs/VoicePrefs.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace zarimok {
namespace {

const QString kFallbackEntry = u"Sistem varsayılanı"_s;
constexpr int kDevicePollMs = 1000;

} // namespace

VoiceHardware::VoiceHardware(QObject *parent)
    : QObject(parent)
{
    const VoicePrefs prefs = loadVoicePrefs();
    m_micId = prefs.micId;
    m_speakerId = prefs.speakerId;
    m_micSensitivity = prefs.micSensitivity;
    m_noiseSuppression = prefs.noiseSuppression;

    connect(&m_mediaDevices, &QMediaDevices::audioInputsChanged, this,
            &VoiceHardware::refreshDevices);
    connect(&m_mediaDevices, &QMediaDevices::audioOutputsChanged, this,
            &VoiceHardware::refreshDevices);
    // Qt 6.4's PulseAudio backend keeps its lists current but never emits the two signals
    // above: compare for ourselves while the tab is shown (reading the lists takes well
    // under a millisecond and asks the sound server nothing).
    m_devicePoll.setInterval(kDevicePollMs);
    connect(&m_devicePoll, &QTimer::timeout, this, &VoiceHardware::refreshWhenDevicesDiffer);
    m_devicePoll.start();
    // The test has already stopped itself by now, so stopMicTest() would return early and leave
    // the level and the gate as they were; endMicTest() is called directly.
    connect(&m_micTest, &MicTest::failed, this, [this] {
        setError(u"Mikrofon açılamadı. İzin verildiğinden emin ol."_s);
        endMicTest();
    });
    // Comes after the ids are loaded, so the first selectionChanged already refers to the stored
    // choices.
    refreshDevices();
}

VoiceHardware::~VoiceHardware() = default;

QVariantList VoiceHardware::inputEntries() const
{
    return devicePickerEntries(m_inputs, kFallbackEntry);
}

QVariantList VoiceHardware::outputEntries() const
{
    return devicePickerEntries(m_outputs, kFallbackEntry);
}

int VoiceHardware::inputIndex() const
{
    return selectedEntryIndex(m_inputs, m_micId);
}

int VoiceHardware::outputIndex() const
{
    return selectedEntryIndex(m_outputs, m_speakerId);
}

int VoiceHardware::sensitivityPercent() const
{
    // Rounded because the stored fraction may not be exact: 0.29 * 100 comes out just below 29,
    // and a plain cast would show 28.
    return int(std::lround(m_micSensitivity * 100));
}

void VoiceHardware::refreshDevices()
{
    // Never clears the error line: only a new microphone test does.
    if (!probeMicrophone())
        setError(u"Mikrofon izni gerekli"_s);
    m_inputs = deviceInfos(QMediaDevices::audioInputs());
    m_outputs = deviceInfos(QMediaDevices::audioOutputs());
    qCDebug(lcVoiceSettings) << "devices:" << m_inputs.size() << "inputs," << m_outputs.size()
                             << "outputs";
    // The selected index depends on the lists as well as on the id, so it is announced too: the
    // same microphone can move to another row, or fall back to row 0 when it is unplugged.
    Q_EMIT devicesChanged();
    Q_EMIT selectionChanged();
}

void VoiceHardware::refreshWhenDevicesDiffer()
{
    // Compares ids, labels and order. Unchanged lists end here, which spares the microphone probe
    // and the signals on every tick.
    if (deviceInfos(QMediaDevices::audioInputs()) != m_inputs ||
        deviceInfos(QMediaDevices::audioOutputs()) != m_outputs)
        refreshDevices();
}

void VoiceHardware::chooseInput(const QString &id)
{
    m_micId = id;
    saveVoicePrefs({.micId = id});
    Q_EMIT selectionChanged();
    Q_EMIT deviceChosen(u"audioinput"_s, id);
    // A running test moves to the new device. startMicTest() reads m_micId, so this must follow
    // the assignment above.
    if (m_micTest.isRunning())
        startMicTest();
}

void VoiceHardware::chooseOutput(const QString &id)
{
    m_speakerId = id;
    saveVoicePrefs({.speakerId = id});
    Q_EMIT selectionChanged();
    Q_EMIT deviceChosen(u"audiooutput"_s, id);
}

void VoiceHardware::setSensitivityPercent(int percent)
{
    m_micSensitivity = percent / 100.0;
    saveVoicePrefs({.micSensitivity = m_micSensitivity});
    Q_EMIT sensitivityChanged();
    Q_EMIT micPrefsChosen();
}

void VoiceHardware::setNoiseSuppression(bool on)
{
    m_noiseSuppression = on;
    saveVoicePrefs({.noiseSuppression = on});
    Q_EMIT noiseSuppressionChanged();
    Q_EMIT micPrefsChosen();
}

void VoiceHardware::startMicTest()
{
    primeAudioOutput();
    // Ends a running test with its signals before the new one opens. If opening then fails, the
    // view has already been told that no test runs.
    stopMicTest();
    setError(QString());
    if (!m_micTest.start(m_micId.toUtf8())) {
        setError(u"Mikrofon açılamadı. İzin verildiğinden emin ol."_s);
        return;
    }
    Q_EMIT micTestingChanged();
}

void VoiceHardware::stopMicTest()
{
    if (!m_micTest.isRunning())
        return;
    m_micTest.stop();
    endMicTest();
}

void VoiceHardware::endMicTest()
{
    m_gateOpen = false;
    setMicLevel(0);
    Q_EMIT micTestingChanged();
}

void VoiceHardware::testSpeaker()
{
    primeAudioOutput();
    playSpeakerTest(m_speakerId.toUtf8());
}

void VoiceHardware::updateMicLevel()
{
    const double level = m_micTest.level();
    // The meter shows 4 x RMS; the gate compares the RMS itself with its threshold.
    const auto now = std::chrono::steady_clock::now();
    // Dividing by 4 undoes the meter's factor: a level of 0.4 is an RMS of 0.1, or -20 dBFS.
    // Silence is kept out because zero has no finite value in decibels.
    if (level > 0 && levelDbfs(level / 4) > gateThresholdDbfs(m_micSensitivity))
        m_gateHeardAt = now;
    // Each loud reading renews the time, so the gate stays open across short pauses and closes
    // once kVoiceHoldTime has passed without one.
    const bool gateOpen = m_micTest.isRunning() && now - m_gateHeardAt < kVoiceHoldTime;
    // gateOpen is notified through micLevelChanged. When the level changed as well, setMicLevel()
    // below sends that signal, so it is sent here only for an unchanged level, and one call never
    // signals twice.
    if (std::exchange(m_gateOpen, gateOpen) != gateOpen && level == m_micLevel)
        Q_EMIT micLevelChanged();
    setMicLevel(level);
}

double VoiceHardware::gateMark() const
{
    // The threshold turned from decibels into RMS and then onto the meter's scale: -40 dBFS is an
    // RMS of 0.01 and gives a mark at 0.04.
    return std::min(1.0, 4 * std::pow(10.0, gateThresholdDbfs(m_micSensitivity) / 20));
}

void VoiceHardware::setError(const QString &error)
{
    // Setting the same text again stays silent, so repeated failing probes do not signal each
    // time.
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void VoiceHardware::setMicLevel(double level)
{
    if (m_micLevel == level)
        return;
    m_micLevel = level;
    Q_EMIT micLevelChanged();
}

} // namespace zarimok
