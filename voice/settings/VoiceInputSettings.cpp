/*
 * Keeps the input mode and three shortcut keys in memory and in the stored preferences. Both
 * setters change the member, save a patch with that one field and only then emit changed() and
 * micPrefsChosen(), so whoever reloads the preferences on a signal gets the new value.
 */
#include "VoiceInputSettings.h"

#include "VoiceSettingsLogging.h"
#include "keys/KeyNames.h"
#include "media/GateRule.h"
#include "prefs/VoicePrefs.h"

namespace zarimok {

VoiceInputSettings::VoiceInputSettings(QObject *parent)
    : QObject(parent)
{
    const VoicePrefs prefs = loadVoicePrefs();
    // Any stored mode other than push-to-talk reads as off.
    m_pushToTalk = prefs.inputMode == InputMode::PushToTalk;
    m_pushToTalkKey = prefs.pushToTalkKey;
    m_muteKey = prefs.muteKey;
    m_deafenKey = prefs.deafenKey;
}

int VoiceInputSettings::releaseDelayMs() const
{
    return int(kTalkReleaseTime.count());
}

void VoiceInputSettings::setPushToTalk(bool on)
{
    if (m_pushToTalk == on)
        return;
    m_pushToTalk = on;
    saveVoicePrefs({.inputMode = on ? InputMode::PushToTalk : InputMode::VoiceActivity});
    Q_EMIT changed();
    Q_EMIT micPrefsChosen();
}

void VoiceInputSettings::assignKey(const QString &which, const QString &key)
{
    // Only the field of the matching key is filled in. An unknown name returns before anything is
    // saved or signalled.
    VoicePrefsPatch patch;
    if (which == QLatin1String("pushToTalk")) {
        m_pushToTalkKey = key;
        patch.pushToTalkKey = key;
    } else if (which == QLatin1String("mute")) {
        m_muteKey = key;
        patch.muteKey = key;
    } else if (which == QLatin1String("deafen")) {
        m_deafenKey = key;
        patch.deafenKey = key;
    } else {
        qCWarning(lcVoiceSettings) << "no such key to assign:" << which;
        return;
    }
    saveVoicePrefs(patch);
    Q_EMIT changed();
    Q_EMIT micPrefsChosen();
}

QString VoiceInputSettings::keyTextOf(int key, int modifiers)
{
    // The keypad flag is dropped, so Ctrl with 5 on the keypad gives the same combination as Ctrl
    // with 5 on the number row.
    const auto held = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    return keyText(QKeyCombination(held, Qt::Key(key)));
}

QString VoiceInputSettings::keyName(const QString &key)
{
    return key.isEmpty() ? QStringLiteral("Atanmadı") : keyDisplayName(key);
}

} // namespace zarimok
