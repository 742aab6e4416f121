#pragma once

// Extra PulseAudio devices for the voice tests, on the private daemon of
// with-pulseaudio.sh: a null sink per ear, and a microphone remapped from a sink that
// the test plays into, so each client captures and plays on devices of its own.

#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zarimok::test {

// The module index that pactl load-module printed, or -1.
inline int pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return -1;
    bool ok = false;
    const int index = process.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? index : 0;
}

inline bool unloadModule(int index)
{
    return pactl({QStringLiteral("unload-module"), QString::number(index)}) >= 0;
}

// A null sink named `name` (its monitor is `name`.monitor); answers the module index.
inline int addSink(const QString &name)
{
    return pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                  QStringLiteral("sink_name=") + name, QStringLiteral("rate=48000"),
                  QStringLiteral("channels=1"),
                  QStringLiteral("sink_properties=device.description=") + name});
}

// A capture device `name` that hears what plays on the sink `from`.
inline int addMicrophone(const QString &name, const QString &from)
{
    return pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                  QStringLiteral("source_name=") + name,
                  QStringLiteral("master=") + from + QStringLiteral(".monitor"),
                  QStringLiteral("channels=1"),
                  QStringLiteral("source_properties=device.description=") + name});
}

// Whether the program's own device lists hold the sink `speaker` and the source `mic` yet.
// It learns of new devices from the sound server a moment after they are made, and a
// session that looks for them before then plays and captures on the defaults.
inline bool devicesKnown(const QString &speaker, const QString &mic)
{
    const auto holds = [](const QList<QAudioDevice> &devices, const QString &id) {
        for (const QAudioDevice &device : devices) {
            if (QString::fromUtf8(device.id()) == id)
                return true;
        }
        return false;
    };
    return holds(QMediaDevices::audioOutputs(), speaker) &&
           holds(QMediaDevices::audioInputs(), mic);
}

// Plays 16-bit mono 48 kHz samples on a sink in real time until stopped.
class SinkPlayer
{
public:
    SinkPlayer(const QString &sink, const QByteArray &samples)
    {
        m_process.start(QStringLiteral("pacat"),
                        {QStringLiteral("--playback"), QStringLiteral("--device=") + sink,
                         QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
                         QStringLiteral("--channels=1"), QStringLiteral("--raw"),
                         QStringLiteral("--latency-msec=20")});
        m_process.waitForStarted(5000);
        m_process.write(samples);
    }
    ~SinkPlayer()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};

} // namespace zarimok::test
