#pragma once

#include "GlobalKeySource.h"

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace zarimok {

// The user's keys for push-to-talk and for toggling the microphone and deafening, as the
// voice preferences assign them. They are heard wherever the keyboard is when the platform
// lets us (XInput2 on X11, the GlobalShortcuts portal on Wayland); otherwise, and until a
// portal has agreed, only while one of our windows has the keyboard.
class TalkKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The voice session owns its keys")
    // The keys work while another program has the keyboard.
    Q_PROPERTY(bool global READ isGlobal NOTIFY globalChanged)

public:
    // Makes the platform's source of global keys; null where there is none.
    using SourceFactory = std::function<std::unique_ptr<GlobalKeySource>()>;
    static std::unique_ptr<GlobalKeySource> platformSource();

    // The ids the keys are bound under.
    static inline const QString pushToTalkId = QStringLiteral("pushToTalk");
    static inline const QString muteId = QStringLiteral("mute");
    static inline const QString deafenId = QStringLiteral("deafen");

    explicit TalkKeys(QObject *parent = nullptr, SourceFactory makeSource = &platformSource);
    ~TalkKeys() override;

    // Reads the assigned keys from the voice preferences and binds them. The platform's
    // source is made at the first reload that finds a key, so nothing is opened for a user
    // who assigns none.
    void reload();
    bool isGlobal() const;
    bool talkKeyHeld() const { return m_talkHeld; }

Q_SIGNALS:
    void talkKeyHeldChanged(bool held);
    void muteToggled();
    void deafenToggled();
    void globalChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onPressed(const QString &id);
    void onReleased(const QString &id);
    void setTalkHeld(bool held);
    void followFocusedWindow();

    SourceFactory m_makeSource;
    std::unique_ptr<GlobalKeySource> m_source;
    bool m_sourceMade = false;
    bool m_filtering = false;
    QHash<QString, QString> m_keys; // id -> portable key text, assigned ones only
    bool m_talkHeld = false;
};

} // namespace zarimok
