#pragma once

#include "RestCall.h"

#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

namespace zarimok::test {

// One of the other talkers of the speech tests: a Node client on the SDK
// (speech-talker.js) that publishes recorded speech as its microphone, silent until told
// to talk, and, as the listener, measures how loud one participant arrives.
class SpeechTalker
{
public:
    // `speech`: mono 48 kHz s16le. With `listenTo`, each measure() records `windowMs` of
    // that participant's voice.
    bool start(const QUrl &origin, const TestAccount &account, const QString &roomId,
               const QByteArray &speech, const QString &listenTo = {}, int windowMs = 0);
    ~SpeechTalker();

    void talk(bool on) { send(on ? "talk" : "hush"); }
    void measure() { send("measure"); }

    bool joined() const { return m_joined; }
    bool listening() const { return m_listening; }
    // The measurements so far, RMS 0..1.
    const QList<double> &measured() const { return m_measured; }
    QByteArray describe() const;

private:
    void send(const char *command);

    QProcess m_process;
    QTemporaryFile m_speech;
    bool m_joined = false;
    bool m_listening = false;
    QList<double> m_measured;
    QJsonObject m_last;
};

} // namespace zarimok::test
