#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QSettings>
#include <QString>
#include <optional>

namespace zarimok {

inline constexpr QStringView kVoicePrefsKey = u"zarimok.voice.prefs";

// The per-user settings store that holds the voice preferences and, under keys of their own,
// the program's other preferences.
QSettings preferencesStore();
inline constexpr double kDefaultMicSensitivity = 0.68;
inline constexpr double kMinMicSensitivity = 0.05;
inline constexpr double kMaxMicSensitivity = 1.0;
// A participant's playback level goes up to twice as loud as received.
inline constexpr double kMaxUserVolume = 2.0;

// How the microphone decides when to send: by the level it hears, or while a key is held.
enum class InputMode { VoiceActivity, PushToTalk };

// The voice settings that outlive a run, kept as JSON text under one key of
// the per-user settings store. There is no cache: read it when you need it.
struct VoicePrefs
{
    QString micId;     // empty: the system's default microphone
    QString speakerId; // empty: the system's default output
    // Playback level per participant identity ("screen:" + identity for the
    // shared screen's sound), 0 to 2; an absent key means 1. Members are kept
    // as stored, so a foreign value survives the next save unchanged.
    QJsonObject volumes;
    double micSensitivity = kDefaultMicSensitivity;
    bool noiseSuppression = true;
    InputMode inputMode = InputMode::VoiceActivity;
    // Keys in QKeySequence::PortableText; empty: none assigned.
    QString pushToTalkKey;
    // Volume keys silenced for this user only (a member true); absent means heard.
    QJsonObject muted;
    QString muteKey;   // toggles the microphone from anywhere
    QString deafenKey; // toggles deafening from anywhere

    friend bool operator==(const VoicePrefs &, const VoicePrefs &) = default;
};

// Any subset of the fields; what is absent keeps its stored value on save.
struct VoicePrefsPatch
{
    std::optional<QString> micId;
    std::optional<QString> speakerId;
    std::optional<QJsonObject> volumes; // replaces the stored map whole
    std::optional<double> micSensitivity;
    std::optional<bool> noiseSuppression;
    std::optional<InputMode> inputMode;
    std::optional<QString> pushToTalkKey;
    std::optional<QJsonObject> muted; // replaces the stored flags whole
    std::optional<QString> muteKey;
    std::optional<QString> deafenKey;
};

// The default for anything that is not a number (or NaN); otherwise the value
// limited to 0.05..1 (infinities give the nearer bound).
double clampSensitivity(const QJsonValue &value);
double clampSensitivity(double value);

// The stored record, with every field normalised; the store is not touched.
VoicePrefs loadVoicePrefs();

// Merges the patch over a fresh load, stores the whole record and answers it.
// Values are stored as given, unclamped.
VoicePrefs saveVoicePrefs(const VoicePrefsPatch &patch);

// The stored text: the members in their fixed order (the original five first),
// numbers in their shortest exact form.
QString voicePrefsJson(const VoicePrefs &prefs);

// The record that stored text stands for (defaults when it is not a JSON object).
VoicePrefs voicePrefsFromJson(const QString &text);

// A participant's stored level: the number under the key, 1 when absent or
// not a number.
double storedVolume(const VoicePrefs &prefs, const QString &key);

// Whether the volume key is silenced for this user: only a stored true says so.
bool isMutedFor(const QJsonObject &muted, const QString &key);

// The stored names of the input modes.
QString inputModeText(InputMode mode);

} // namespace zarimok
