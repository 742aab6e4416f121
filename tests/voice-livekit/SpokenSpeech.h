#pragma once

// Speech made at test time by espeak-ng, as mono 16-bit samples at 48 kHz: real syllables,
// pauses and pitch, which tones are not (noise suppression learns a steady tone away).

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cstring>

namespace zarimok::test {

// `text` in Turkish at `pitch` (0..99) and `wordsPerMinute`, padded with silence to a whole
// number of `padToMs`; empty when espeak-ng cannot speak.
inline QByteArray spokenSpeech(const QString &text, int pitch, int wordsPerMinute,
                               int padToMs = 500)
{
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("tr"), QStringLiteral("-p"),
                  QString::number(pitch), QStringLiteral("-s"), QString::number(wordsPerMinute),
                  QStringLiteral("--stdout"), text});
    if (!espeak.waitForFinished(30000) || espeak.exitCode() != 0)
        return {};
    const QByteArray wav = espeak.readAllStandardOutput();
    // A RIFF file: the format chunk names the rate, the data chunk holds 16-bit mono.
    int rate = 0;
    QByteArray data;
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        auto size = qsizetype(qFromLittleEndian<quint32>(wav.constData() + at + 4));
        if (id == "fmt " && at + 16 <= wav.size())
            rate = int(qFromLittleEndian<quint32>(wav.constData() + at + 12));
        if (id == "data") {
            // Written to a pipe, the length is unknown: the rest is the data.
            data = wav.mid(at + 8, std::min(size, wav.size() - at - 8));
            break;
        }
        at += 8 + size + (size & 1);
    }
    if (rate <= 0 || data.size() < 2)
        return {};
    const auto *in = reinterpret_cast<const qint16 *>(data.constData());
    const qsizetype inCount = data.size() / 2;
    constexpr int kRate = 48000;
    const qsizetype step = qsizetype(kRate) * padToMs / 1000;
    qsizetype outCount = inCount * kRate / rate;
    outCount = (outCount + step - 1) / step * step;
    QByteArray out(outCount * 2, '\0');
    auto *samples = reinterpret_cast<qint16 *>(out.data());
    for (qsizetype i = 0; i < outCount; ++i) {
        const double position = double(i) * rate / kRate;
        const auto k = qsizetype(position);
        if (k + 1 >= inCount)
            break;
        const double f = position - double(k);
        samples[i] = qint16((1 - f) * in[k] + f * in[k + 1]);
    }
    return out;
}

} // namespace zarimok::test
