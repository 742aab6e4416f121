/*
 * Checks the packaged logo and clips by three means: Qt's image reader, a small parser of ISO base
 * media boxes, and the ffprobe and ffmpeg programs. The parser helpers take the whole file as a
 * byte array, and a box found at one level gives the range to search at the next. For each clip
 * the test writes the packaged bytes to a temporary file for the two programs, while the box
 * checks read the same bytes straight from the asset table. Both programs must be on the search
 * path, or the clip rows fail.
 */
#include "AssetKeys.h"
#include "AssetTable.h"

#include <QBuffer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <optional>

using namespace zarimok;

namespace {

// One ISO base media box: its type and where its payload lies in the file.
struct Box
{
    QByteArray type;
    // Both offsets count from the start of the file, not of the parent box; end is one past the
    // last byte.
    qsizetype payload = 0;
    qsizetype end = 0;
};

// Lists the boxes that lie side by side in the range, stepping from header to header by their
// sizes. It does not descend; findPath and findDeep do that by calling it again on a payload.
QList<Box> childBoxes(const QByteArray &file, qsizetype begin, qsizetype end)
{
    QList<Box> boxes;
    qsizetype at = begin;
    while (at + 8 <= end) {
        quint64 size = qFromBigEndian<quint32>(file.constData() + at);
        qsizetype header = 8;
        // A 32-bit size of 1 says that the real size follows the type as 64 bits, which makes the
        // header 16 bytes long.
        if (size == 1 && at + 16 <= end) {
            size = qFromBigEndian<quint64>(file.constData() + at + 8);
            header = 16;
        } else if (size == 0) {
            // A size of 0 means that the box fills the rest of the range.
            size = quint64(end - at);
        }
        // The size counts the header as well. Without the first test a 64-bit size of 0 would keep
        // the loop at the same box for ever.
        if (size < quint64(header) || at + qsizetype(size) > end)
            break;
        // A box at 100 with a 32-bit size of 24 has its type at 104, its payload at 108 and its
        // end at 124.
        boxes.append({file.mid(at + 4, 4), at + header, at + qsizetype(size)});
        at += qsizetype(size);
    }
    return boxes;
}

// Follows the path level by level, narrowing the range to the matched box each time. It takes the
// first box of a type and never backs up to a later sibling, so of several trak boxes only the
// first is searched. An empty path finds nothing.
std::optional<Box> findPath(const QByteArray &file, const QList<QByteArray> &path)
{
    qsizetype begin = 0;
    qsizetype end = file.size();
    std::optional<Box> found;
    for (const QByteArray &type : path) {
        // Without the reset a missing type would leave the parent in found, and the parent would
        // pass for a match.
        found.reset();
        for (const Box &box : childBoxes(file, begin, end)) {
            if (box.type == type) {
                found = box;
                break;
            }
        }
        if (!found)
            return std::nullopt;
        begin = found->payload;
        end = found->end;
        if (type == "stsd")
            begin += 8; // version, flags and entry count precede the sample entries
    }
    return found;
}

// The result is in units of the header's own timescale, not in seconds. It is 0 both for a missing
// mvhd and for one that states 0.
quint64 movieDuration(const QByteArray &file)
{
    const std::optional<Box> mvhd = findPath(file, {"moov", "mvhd"});
    if (!mvhd)
        return 0;
    // The first 4 bytes are version and flags. The duration then lies at offset 24 in version 1
    // and at 16 otherwise.
    const char *p = file.constData() + mvhd->payload;
    // version 1 carries 64-bit times: creation, modification, timescale, duration
    return p[0] == 1 ? qFromBigEndian<quint64>(p + 4 + 8 + 8 + 4)
                     : qFromBigEndian<quint32>(p + 4 + 4 + 4 + 4);
}

// Searches the sample tables for a box of this type.
std::optional<Box> findDeep(const QByteArray &file, qsizetype begin, qsizetype end,
                            const QByteArray &type)
{
    // Only these boxes are entered, since the payload of another type may be plain data that does
    // not divide into boxes.
    static const QList<QByteArray> containers{"moov", "trak", "mdia", "minf", "stbl", "stsd"};
    for (const Box &box : childBoxes(file, begin, end)) {
        if (box.type == type)
            return box;
        if (containers.contains(box.type)) {
            const qsizetype skip = box.type == "stsd" ? 8 : 0;
            // An empty result moves on to the next sibling, so a video track without the wanted
            // box does not end the search before the audio track.
            if (auto found = findDeep(file, box.payload + skip, box.end, type))
                return found;
        }
    }
    return std::nullopt;
}

// The sample size field of the AAC sample entry.
int aacSampleSize(const QByteArray &file)
{
    const std::optional<Box> mp4a = findDeep(file, 0, file.size(), "mp4a");
    // The field ends 20 bytes into the payload: 6 + 2 + 8 + 2 bytes come before it, then its own
    // 2.
    if (!mp4a || mp4a->end - mp4a->payload < 20)
        return -1;
    // reserved (6), data reference (2), reserved (8), channels (2), sample size (2)
    return qFromBigEndian<quint16>(file.constData() + mp4a->payload + 18);
}

} // namespace

// The logo and the clips packaged into the program have the layout and the
// lengths the cues and views rely on.
class PackagedMediaTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The file is named after the last part of the key, so /assets/a.mp4 becomes a.mp4 in the
    // temporary folder. The key must be in the table, as the result of read is dereferenced at
    // once. A failed open or write gives an empty path.
    QString writeAsset(QStringView key)
    {
        const QString path = m_dir.filePath(key.mid(key.lastIndexOf(u'/') + 1).toString());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*AssetTable::read(key)) < 0)
            return {};
        // The file closes on leaving this scope, which flushes the bytes before another program
        // opens the path.
        return path;
    }

    // A failed start gives empty output, while a bad exit only logs a warning and returns what was
    // printed. Callers notice a failure by the content.
    static QByteArray run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForStarted()) {
            qWarning("%s could not start", qPrintable(program));
            return {};
        }
        process.waitForFinished(60000);
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qWarning("%s: %s", qPrintable(program), process.readAllStandardError().constData());
        return process.readAllStandardOutput();
    }

private Q_SLOTS:
    void logoIsA1024SquareJpeg()
    {
        QByteArray bytes = *AssetTable::read(kLogoAsset);
        // The buffer has no file name, so format() has only the bytes to go by.
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), QSize(1024, 1024));
    }

    void clipHasStatedLayout_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QSize>("picture");
        // Samples per channel at 44,100 Hz: 154350 is 3.5 seconds and 540225 is 12.25.
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<qint64>("tolerance"); // samples
        QTest::addColumn<bool>("fragmented");

        // The join clip carries an edit list, so its sound decodes exactly. The
        // fragmented clips have none: their sound is whole AAC frames of 1,024
        // samples, within half a frame of the stated length.
        QTest::newRow("join") << kJoinClipAsset.toString() << QSize(640, 360) << qint64(33792)
                              << qint64(0) << false;
        // The nearest whole number of frames is 151, or 154624 samples, which is 274 away and
        // within the 512.
        QTest::newRow("karakopek") << kKarakopekClipAsset.toString() << QSize(1280, 676)
                                   << qint64(154350) << qint64(512) << true;
        QTest::newRow("zirvedek") << kZirvedekClipAsset.toString() << QSize(1280, 676)
                                  << qint64(276948) << qint64(512) << true;
        QTest::newRow("saat2") << kSaat2ClipAsset.toString() << QSize(1280, 720) << qint64(540225)
                               << qint64(512) << true;
    }

    void clipHasStatedLayout()
    {
        QFETCH(QString, key);
        QFETCH(QSize, picture);
        QFETCH(qint64, samples);
        QFETCH(qint64, tolerance);
        QFETCH(bool, fragmented);

        QVERIFY(m_dir.isValid());
        const QString path = writeAsset(key);
        QVERIFY(!path.isEmpty());

        const QJsonObject probe =
            QJsonDocument::fromJson(
                run(QStringLiteral("ffprobe"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                     QStringLiteral("-of"), QStringLiteral("json"), path}))
                .object();
        const QJsonArray streams = probe.value(u"streams").toArray();
        // A failure of ffprobe ends here: empty output parses to a null document without streams.
        QCOMPARE(streams.size(), 2);
        int video = 0;
        int audio = 0;
        for (const QJsonValue &value : streams) {
            const QJsonObject stream = value.toObject();
            if (stream.value(u"codec_type").toString() == u"video") {
                ++video;
                QCOMPARE(stream.value(u"codec_name").toString(), u"h264");
                QCOMPARE(QSize(stream.value(u"width").toInt(), stream.value(u"height").toInt()),
                         picture);
            } else if (stream.value(u"codec_type").toString() == u"audio") {
                ++audio;
                QCOMPARE(stream.value(u"codec_name").toString(), u"aac");
                QCOMPARE(stream.value(u"sample_rate").toString(), u"44100");
                QCOMPARE(stream.value(u"channels").toInt(), 2);
            }
        }
        // The total of 2 would also fit two video streams, so each kind is counted.
        QCOMPARE(video, 1);
        QCOMPARE(audio, 1);

        const QByteArray file = *AssetTable::read(key);
        QCOMPARE(aacSampleSize(file), 16);
        if (fragmented) {
            QVERIFY2(findPath(file, {"moof"}), "expected movie fragments");
            QVERIFY2(findPath(file, {"moov", "mvex"}), "expected a fragmented movie header");
            QCOMPARE(movieDuration(file), quint64(0)); // the header gives no length
        } else {
            QVERIFY2(!findPath(file, {"moof"}), "expected a plain MP4");
            QVERIFY(movieDuration(file) > 0);
        }

        const QByteArray pcm =
            run(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                 QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-f"),
                 QStringLiteral("s16le"), QStringLiteral("-ac"), QStringLiteral("2"),
                 QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-")});
        // One sample of both channels takes 2 x 2 bytes, so 135168 bytes are 33792 samples.
        const qint64 decoded = pcm.size() / 4;
        QVERIFY2(qAbs(decoded - samples) <= tolerance,
                 qPrintable(
                     QStringLiteral("decoded %1 samples, expected %2").arg(decoded).arg(samples)));
    }
};

QTEST_GUILESS_MAIN(PackagedMediaTest)
#include "tst_packaged_media.moc"
