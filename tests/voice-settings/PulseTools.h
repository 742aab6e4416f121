#pragma once

// Small views of the private PulseAudio daemon that tests/support/with-pulseaudio.sh
// starts: its capture streams and a tone played into its null sink.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cmath>
#include <numbers>
#include <vector>

namespace zarimok::test {

inline QString pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The names of the sources that programs' capture streams record from, one per open
// capture; the daemon's own streams (the remapped microphone's) are left out.
inline QStringList captureSources()
{
    QStringList sourceNames;
    const QString sources =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
    const QString outputs =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    for (const QString &output : outputs.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList outputFields = output.split(u'\t');
        if (outputFields.value(2) == QStringLiteral("-"))
            continue;
        const QString sourceIndex = outputFields.value(1);
        for (const QString &source : sources.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = source.split(u'\t');
            if (fields.value(0) == sourceIndex)
                sourceNames.append(fields.value(1));
        }
    }
    return sourceNames;
}

// Plays a 440 Hz sine of this root-mean-square amplitude into the sink for as long as
// the object lives.
class TonePlayer
{
public:
    TonePlayer(const QString &sink, double rms)
    {
        m_process.start(QStringLiteral("pacat"),
                        {QStringLiteral("--playback"), QStringLiteral("--device=") + sink,
                         QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                         QStringLiteral("--channels=1"), QStringLiteral("--raw")});
        m_process.waitForStarted(5000);
        // Ten seconds, more than any test waits.
        std::vector<float> samples(48000 * 10);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(rms * std::numbers::sqrt2 *
                               std::sin(2 * std::numbers::pi * 440 * double(i) / 48000));
        m_process.write(reinterpret_cast<const char *>(samples.data()),
                        qint64(samples.size() * sizeof(float)));
    }
    ~TonePlayer()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};

} // namespace zarimok::test
