#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// The "Giriş modu" and shortcut part of the voice tab: the input mode and the keys for
// push-to-talk, the microphone and deafening, read from the voice preferences when made
// and stored at each change.
class VoiceInputSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pushToTalk READ pushToTalk WRITE setPushToTalk NOTIFY changed)
    // The assigned keys in QKeySequence::PortableText, empty when none.
    Q_PROPERTY(QString pushToTalkKey READ pushToTalkKey NOTIFY changed)
    Q_PROPERTY(QString muteKey READ muteKey NOTIFY changed)
    Q_PROPERTY(QString deafenKey READ deafenKey NOTIFY changed)
    // How long the microphone stays open after the talk key is let go.
    Q_PROPERTY(int releaseDelayMs READ releaseDelayMs CONSTANT)

public:
    explicit VoiceInputSettings(QObject *parent = nullptr);

    bool pushToTalk() const { return m_pushToTalk; }
    void setPushToTalk(bool on);
    QString pushToTalkKey() const { return m_pushToTalkKey; }
    QString muteKey() const { return m_muteKey; }
    QString deafenKey() const { return m_deafenKey; }
    int releaseDelayMs() const;

    // `which` is "pushToTalk", "mute" or "deafen"; an empty key clears it.
    Q_INVOKABLE void assignKey(const QString &which, const QString &key);
    // The portable text of a key press as the recorder sees it (a Qt::Key and the
    // modifiers); empty for a modifier on its own.
    Q_INVOKABLE static QString keyTextOf(int key, int modifiers);
    // How a key is shown: its name in the platform's words, "Atanmadı" when none.
    Q_INVOKABLE static QString keyName(const QString &key);

Q_SIGNALS:
    void changed();
    // For the voice session: the stored preferences changed.
    void micPrefsChosen();

private:
    bool m_pushToTalk = false;
    QString m_pushToTalkKey;
    QString m_muteKey;
    QString m_deafenKey;
};

} // namespace zarimok
