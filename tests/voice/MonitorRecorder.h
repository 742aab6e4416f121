/*
 * Runs parec as a child process and gathers its raw output in one byte array, which the readers
 * view as whole floats. The bytes are appended from a QProcess signal, so the recording grows only
 * while its thread handles events.
 */
#pragma once

// Records what a PulseAudio sink plays, through its monitor source, as mono
// float samples at 48 kHz.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstring>
#include <span>
#include <vector>

class MonitorRecorder
{
public:
    // Has to match the --rate passed to parec, or seconds() would be wrong.
    static constexpr int kRate = 48000;

    explicit MonitorRecorder(const QString &sink)
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { m_bytes += m_process.readAllStandardOutput(); });
        m_process.start(QStringLiteral("parec"),
                        {QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                         QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                         QStringLiteral("--channels=1"), QStringLiteral("--raw"),
                         QStringLiteral("--latency-msec=5")});
    }
    ~MonitorRecorder()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
    }

    bool started() { return m_process.waitForStarted(5000); }
    // Rounds down, so a sample whose bytes have only partly arrived is left out.
    qsizetype frames() const { return m_bytes.size() / qsizetype(sizeof(float)); }
    double seconds() const { return double(frames()) / kRate; }
    std::vector<float> samples(qsizetype fromFrame = 0) const
    {
        // Clamped at zero: a fromFrame past the end gives an empty vector.
        std::vector<float> out(size_t(std::max<qsizetype>(0, frames() - fromFrame)));
        if (!out.empty())
            std::memcpy(out.data(), m_bytes.constData() + fromFrame * sizeof(float),
                        out.size() * sizeof(float));
        return out;
    }

private:
    QProcess m_process;
    QByteArray m_bytes;
};
