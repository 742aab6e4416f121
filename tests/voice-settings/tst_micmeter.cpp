// The microphone meter's level from the latest samples, and the device picker's entries.
#include "EntryValues.h"
#include "settings/DeviceEntries.h"
#include "settings/MicMeter.h"

#include <QTest>
#include <QtEndian>
#include <cmath>
#include <numbers>
#include <vector>

using namespace zarimok;
using namespace zarimok::test;
using namespace Qt::StringLiterals;

// Stands at global scope with the qualified name because the macro specializes a Qt template,
// which can't be done from inside the unnamed namespace below.
Q_DECLARE_METATYPE(zarimok::DeviceInfo)

namespace {

// 128 samples of a sine whose root mean square is `rms` (whole periods, so exact).
std::vector<float> sine(double rms)
{
    // Eight periods fill the window, so with 128 samples each period takes 16. The peak is rms
    // times the square root of two: 0.125 gives a peak of about 0.177.
    std::vector<float> samples(MicMeter::kWindow);
    for (int i = 0; i < MicMeter::kWindow; ++i)
        samples[i] = float(rms * std::numbers::sqrt2 *
                           std::sin(2 * std::numbers::pi * 8 * i / MicMeter::kWindow));
    return samples;
}

// Square wave: every sample at +-amplitude, so the RMS is the amplitude.
std::vector<float> square(float amplitude)
{
    std::vector<float> samples(MicMeter::kWindow);
    // The sign flips on each sample, so the mean is zero as long as the window length is even.
    for (int i = 0; i < MicMeter::kWindow; ++i)
        samples[i] = i % 2 ? amplitude : -amplitude;
    return samples;
}

// Interleaves the samples as left, right, left, right, with the same right value in each frame. A
// frame takes 4 bytes, so a 128-sample window becomes 512 bytes. Inputs must stay within -1 to 1,
// since a larger value times 32767 wouldn't fit in qint16.
QByteArray int16Stereo(const std::vector<float> &left, float right)
{
    QByteArray bytes;
    for (const float sample : left) {
        for (const float value : {sample, right}) {
            const qint16 pcm = qint16(std::lround(value * 32767));
            char raw[2];
            qToLittleEndian(pcm, raw);
            bytes.append(raw, 2);
        }
    }
    return bytes;
}

} // namespace

class TestMicMeter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected level is the RMS times four, capped at 1: 0.125 gives 0.5, 0.25 just reaches
    // 1.0, and the full-scale square would give 4 without the cap.
    void levelIsFourTimesRms_data()
    {
        QTest::addColumn<std::vector<float>>("samples");
        QTest::addColumn<double>("expected");
        QTest::newRow("silence") << std::vector<float>(MicMeter::kWindow, 0.0f) << 0.0;
        QTest::newRow("rms 0.125 half full") << square(0.125f) << 0.5;
        QTest::newRow("rms 0.25 full") << square(0.25f) << 1.0;
        QTest::newRow("sine rms 0.125 half full") << sine(0.125) << 0.5;
        QTest::newRow("sine rms 0.0625 quarter") << sine(0.0625) << 0.25;
        QTest::newRow("full scale stays full") << square(1.0f) << 1.0;
        // The mean isn't subtracted first, so a constant 0.1 has an RMS of 0.1 and reads 0.4, not
        // silence.
        QTest::newRow("dc offset counts like the analyser")
            << std::vector<float>(MicMeter::kWindow, 0.1f) << 0.4;
    }
    void levelIsFourTimesRms()
    {
        QFETCH(std::vector<float>, samples);
        QFETCH(double, expected);
        MicMeter meter;
        meter.push(samples);
        // A tolerance is needed because the samples are floats, and values such as 0.1 have no
        // exact binary form.
        QVERIFY2(std::abs(meter.level() - expected) < 1e-4,
                 qPrintable(u"level %1, expected %2"_s.arg(meter.level()).arg(expected)));
    }

    void onlyTheLatest128SamplesCount()
    {
        MicMeter meter;
        meter.push(square(0.25f));
        QCOMPARE(meter.level(), 1.0);
        // One zero short of a window, so a single 0.25 sample remains. Its level is 4 * 0.25 /
        // sqrt(128), about 0.09, which is why the check below asks only for more than zero. The
        // next single zero pushes that sample out, and the level must drop to 0.
        const std::vector<float> quiet(MicMeter::kWindow - 1, 0.0f);
        meter.push(quiet);
        QVERIFY(meter.level() > 0.0);
        meter.push(std::vector<float>(1, 0.0f));
        QCOMPARE(meter.level(), 0.0);
    }

    void capturedBytesMeterTheFirstChannel()
    {
        QAudioFormat format;
        format.setSampleRate(48000);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
        MicMeter meter;
        // A loud second channel must not move the meter of a quiet first one.
        const QByteArray bytes = int16Stereo(square(0.125f), 1.0f);
        // Delivered in two reads of whole frames.
        meter.push(bytes.constData(), 40, format);
        // The first read holds 10 frames and this one the other 118, so the expected level is
        // reached only if the meter keeps samples from one push to the next. The split must stay a
        // multiple of 4 bytes to fall between frames.
        meter.push(bytes.constData() + 40, bytes.size() - 40, format);
        QVERIFY2(std::abs(meter.level() - 0.5) < 1e-3, qPrintable(QString::number(meter.level())));
    }

    void pickerEntries_data()
    {
        QTest::addColumn<QList<DeviceInfo>>("devices");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("values");
        // The default entry comes first and carries an empty value, so the picker has one entry
        // even with no devices.
        QTest::newRow("no devices") << QList<DeviceInfo>{} << QStringList{u"Sistem varsayılanı"_s}
                                    << QStringList{QString()};
        // The number in a made-up label is the device's place in the whole list, counted from one:
        // b is the first without a label but second in the list, so it becomes 2.
        QTest::newRow("unlabelled counted by position")
            << QList<DeviceInfo>{{u"a"_s, u"USB Mic"_s}, {u"b"_s, QString()}, {u"c"_s, QString()}}
            << QStringList{u"Sistem varsayılanı"_s, u"USB Mic"_s, u"Aygıt 2"_s, u"Aygıt 3"_s}
            << QStringList{QString(), u"a"_s, u"b"_s, u"c"_s};
    }
    void pickerEntries()
    {
        QFETCH(QList<DeviceInfo>, devices);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, values);
        const QVariantList entries = devicePickerEntries(devices, u"Sistem varsayılanı"_s);
        QCOMPARE(entryValues(entries, u"text"_s), texts);
        QCOMPARE(entryValues(entries, u"value"_s), values);
    }

    // The default entry holds index 0, so a device's index is its list position plus one: b at
    // position 1 gives 2. An id that matches no device falls back to 0.
    void pickerSelection_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("expected");
        QTest::newRow("default") << QString() << 0;
        QTest::newRow("second device") << u"b"_s << 2;
        QTest::newRow("unlisted id shows the default") << u"gone"_s << 0;
    }
    void pickerSelection()
    {
        QFETCH(QString, id);
        QFETCH(int, expected);
        const QList<DeviceInfo> devices{{u"a"_s, u"One"_s}, {u"b"_s, u"Two"_s}};
        QCOMPARE(selectedEntryIndex(devices, id), expected);
    }
};

// Runs without creating an application object, so a case added here can't rely on one or on its
// event loop.
QTEST_APPLESS_MAIN(TestMicMeter)
#include "tst_micmeter.moc"
