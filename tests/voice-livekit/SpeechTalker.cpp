/*
 * Runs speech-talker.js as a second voice client and follows it through its standard streams.
 * start() hands over account, room and speech file in the environment; after that, commands go in
 * by send() and JSON lines come back, one object each, to update the members. Those lines are read
 * only while events are processed.
 */
#include "SpeechTalker.h"

#include <QJsonDocument>
#include <QProcessEnvironment>

namespace zarimok::test {

bool SpeechTalker::start(const QUrl &origin, const TestAccount &account, const QString &roomId,
                         const QByteArray &speech, const QString &listenTo, int windowMs)
{
    // Flushed because the other process opens the file by name and would miss bytes still in this
    // one's buffer.
    if (!m_speech.open() || m_speech.write(speech) != speech.size() || !m_speech.flush())
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZARIMOK_SERVER_ORIGIN"), origin.toString());
    env.insert(QStringLiteral("TALK_TOKEN"), account.token);
    env.insert(QStringLiteral("TALK_ROOM"), roomId);
    env.insert(QStringLiteral("TALK_SPEECH"), m_speech.fileName());
    // Without someone to listen to, windowMs is ignored.
    if (!listenTo.isEmpty()) {
        env.insert(QStringLiteral("LISTEN_TO"), listenTo);
        env.insert(QStringLiteral("LISTEN_MS"), QString::number(windowMs));
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Connected before start() so that no early line is missed.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
        while (m_process.canReadLine()) {
            m_last = QJsonDocument::fromJson(m_process.readLine()).object();
            // Flags latch while m_last is replaced: {"joined":true} followed by {"measured":0.5}
            // leaves m_joined true and appends 0.5.
            m_joined = m_joined || m_last.value(QLatin1String("joined")).toBool();
            m_listening = m_listening || m_last.value(QLatin1String("listening")).toBool();
            if (m_last.contains(QLatin1String("measured")))
                m_measured.append(m_last.value(QLatin1String("measured")).toDouble());
        }
    });
    m_process.start(qEnvironmentVariable("ZARIMOK_NODE", QStringLiteral("node")),
                    {qEnvironmentVariable("ZARIMOK_SOURCE_DIR") +
                     QStringLiteral("/tests/voice-livekit/speech-talker.js")});
    // True means only that the process launched; joining the room shows later, in m_joined.
    return m_process.waitForStarted();
}

SpeechTalker::~SpeechTalker()
{
    // Closing the input lets the script end by itself; kill() is for one still running after ten
    // seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished();
}

void SpeechTalker::send(const char *command)
{
    // The newline ends the command, so `command` must not contain one.
    m_process.write(QByteArray(command) + '\n');
}

QByteArray SpeechTalker::describe() const
{
    // Shows the latest line only, which helps to explain a failed wait.
    return QJsonDocument(m_last).toJson(QJsonDocument::Compact);
}

} // namespace zarimok::test
