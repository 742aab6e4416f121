#pragma once

#include "DeviceEntries.h"
#include "MicTest.h"

#include <QMediaDevices>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>

namespace zarimok {

// The state behind the "Ses & Donanım" tab. It lives exactly as long as the tab is shown:
// made, it reads the voice preferences, lists the devices and follows their changes;
// destroyed, it stops the microphone test and frees the microphone.
class VoiceHardware : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Device picker entries (maps with "text" and "value") and the selected one's index.
    Q_PROPERTY(QVariantList inputEntries READ inputEntries NOTIFY devicesChanged)
    Q_PROPERTY(QVariantList outputEntries READ outputEntries NOTIFY devicesChanged)
    Q_PROPERTY(int inputIndex READ inputIndex NOTIFY selectionChanged)
    Q_PROPERTY(int outputIndex READ outputIndex NOTIFY selectionChanged)
    Q_PROPERTY(QString micId READ micId NOTIFY selectionChanged)
    Q_PROPERTY(QString speakerId READ speakerId NOTIFY selectionChanged)
    // The sensitivity as the slider shows it, 5 to 100.
    Q_PROPERTY(int sensitivityPercent READ sensitivityPercent NOTIFY sensitivityChanged)
    Q_PROPERTY(bool noiseSuppression READ noiseSuppression NOTIFY noiseSuppressionChanged)
    Q_PROPERTY(bool micTesting READ micTesting NOTIFY micTestingChanged)
    Q_PROPERTY(double micLevel READ micLevel NOTIFY micLevelChanged)
    // Where the voice gate's threshold for the sensitivity falls on the meter, 0 to 1.
    Q_PROPERTY(double gateMark READ gateMark NOTIFY sensitivityChanged)
    // The microphone under test is loud enough for the gate to let it through (or was in
    // the gate's last 300 ms).
    Q_PROPERTY(bool gateOpen READ gateOpen NOTIFY micLevelChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit VoiceHardware(QObject *parent = nullptr);
    ~VoiceHardware() override;

    QVariantList inputEntries() const;
    QVariantList outputEntries() const;
    int inputIndex() const;
    int outputIndex() const;
    QString micId() const { return m_micId; }
    QString speakerId() const { return m_speakerId; }
    int sensitivityPercent() const;
    bool noiseSuppression() const { return m_noiseSuppression; }
    bool micTesting() const { return m_micTest.isRunning(); }
    double micLevel() const { return m_micLevel; }
    double gateMark() const;
    bool gateOpen() const { return m_gateOpen; }
    QString error() const { return m_error; }

    Q_INVOKABLE void refreshDevices();
    // Id empty: the system default.
    Q_INVOKABLE void chooseInput(const QString &id);
    Q_INVOKABLE void chooseOutput(const QString &id);
    Q_INVOKABLE void setSensitivityPercent(int percent);
    Q_INVOKABLE void setNoiseSuppression(bool on);
    Q_INVOKABLE void startMicTest();
    Q_INVOKABLE void stopMicTest();
    Q_INVOKABLE void testSpeaker();
    // Reads the meter; the view calls it once per displayed frame while the test runs.
    Q_INVOKABLE void updateMicLevel();

Q_SIGNALS:
    // For the voice session: a device was chosen ("audioinput" or "audiooutput").
    void deviceChosen(const QString &kind, const QString &id);
    // For the voice session: the stored microphone preferences changed.
    void micPrefsChosen();

    void devicesChanged();
    void selectionChanged();
    void sensitivityChanged();
    void noiseSuppressionChanged();
    void micTestingChanged();
    void micLevelChanged();
    void errorChanged();

private:
    void setError(const QString &error);
    void setMicLevel(double level);
    void endMicTest();
    void refreshWhenDevicesDiffer();

    QMediaDevices m_mediaDevices;
    QTimer m_devicePoll;
    QList<DeviceInfo> m_inputs;
    QList<DeviceInfo> m_outputs;
    QString m_micId;
    QString m_speakerId;
    double m_micSensitivity = 0;
    bool m_noiseSuppression = true;
    MicTest m_micTest;
    double m_micLevel = 0;
    bool m_gateOpen = false;
    std::chrono::steady_clock::time_point m_gateHeardAt;
    QString m_error;
};

} // namespace zarimok
