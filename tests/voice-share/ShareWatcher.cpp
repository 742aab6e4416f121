/*
 * Runs a Node script as a child process and keeps the latest JSON line it prints. The settings
 * travel in environment variables and are fixed once the child is launched; describe() and
 * showsQuarters() look only at the last report. Reports come in through the process's signal, so
 * the caller has to keep its event loop running while it waits for one.
 */
#include "ShareWatcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace zarimok::test {

namespace {

// The points the watcher reads, at the centre of each quarter of the picture.
const char *const kPoints = "0.25,0.25;0.75,0.25;0.25,0.75;0.75,0.75";

bool near(const QJsonArray &rgb, const QColor &colour)
{
    // VP8 at a modest bitrate shifts flat colours a little.
    constexpr int kTolerance = 40;
    // Anything but three components fails, as does the empty array that a missing entry turns
    // into. A red of 220 accepts 180 and above.
    return rgb.size() == 3 && std::abs(rgb[0].toInt() - colour.red()) <= kTolerance &&
           std::abs(rgb[1].toInt() - colour.green()) <= kTolerance &&
           std::abs(rgb[2].toInt() - colour.blue()) <= kTolerance;
}

} // namespace

bool ShareWatcher::start(const QUrl &origin, const TestAccount &account, const QString &roomId,
                         const QString &sharer, const QList<double> &tones, double speak,
                         double shareTone)
{
    // Built on this process's own environment, so the child keeps variables such as PATH.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList toneList;
    for (double tone : tones)
        toneList << QString::number(tone);
    env.insert(QStringLiteral("WATCH_TONES"), toneList.join(u','));
    if (speak > 0)
        env.insert(QStringLiteral("WATCH_SPEAK"), QString::number(speak));
    if (shareTone > 0)
        env.insert(QStringLiteral("WATCH_SHARE_TONE"), QString::number(shareTone));
    env.insert(QStringLiteral("ZARIMOK_SERVER_ORIGIN"), origin.toString());
    env.insert(QStringLiteral("WATCH_TOKEN"), account.token);
    env.insert(QStringLiteral("WATCH_ROOM"), roomId);
    env.insert(QStringLiteral("WATCH_IDENTITY"), sharer);
    env.insert(QStringLiteral("WATCH_POINTS"), QString::fromLatin1(kPoints));
    m_process.setProcessEnvironment(env);
    // The child's errors go straight to the test's own error output, leaving standard output to
    // the reports.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
        // A half-received line waits for its newline. When several are ready the last one stays,
        // and a line that is no JSON object leaves an empty report.
        while (m_process.canReadLine())
            m_last = QJsonDocument::fromJson(m_process.readLine()).object();
    });
    m_process.start(qEnvironmentVariable("ZARIMOK_NODE", QStringLiteral("node")),
                    {qEnvironmentVariable("ZARIMOK_SOURCE_DIR") +
                     QStringLiteral("/tests/voice-share/share-watcher.js")});
    // True means only that the process runs; whether it has joined the room shows later in last().
    return m_process.waitForStarted();
}

ShareWatcher::~ShareWatcher()
{
    // Closing its input lets the child end by itself; after 10 seconds it is killed. The last wait
    // sees it gone before m_process is destroyed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished();
}

QByteArray ShareWatcher::describe() const
{
    return QJsonDocument(m_last).toJson(QJsonDocument::Compact);
}

bool ShareWatcher::showsQuarters(QSize size, std::span<const QColor> colours) const
{
    const QJsonArray seen = m_last.value(QLatin1String("colours")).toArray();
    // Missing keys read as 0, so before the first report no real picture size matches.
    if (m_last.value(QLatin1String("width")).toInt() != size.width() ||
        m_last.value(QLatin1String("height")).toInt() != size.height() ||
        seen.size() != qsizetype(colours.size()))
        return false;
    for (qsizetype i = 0; i < seen.size(); ++i) {
        if (!near(seen[i].toArray(), colours[size_t(i)]))
            return false;
    }
    return true;
}

} // namespace zarimok::test
