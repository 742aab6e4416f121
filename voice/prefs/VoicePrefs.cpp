/*
 * Loads and saves the voice preferences as one JSON text under a single settings key. Loading
 * checks field by field and falls back to a default where a value is missing or has the wrong
 * type, so one bad field does not cost the others. Saving reads the stored record again, lays the
 * patch over it and writes the whole record back; nothing is cached between calls.
 */
#include "VoicePrefs.h"

#include "JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSettings>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcVoicePrefs, "zarimok.voice.prefs", QtInfoMsg)

namespace zarimok {
namespace {

// The per-user store, named explicitly so it does not depend on how the
// application names itself.
QSettings prefsStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zarimok"),
                     QStringLiteral("Zarimok"));
}

// Device ids are text; any other stored type cannot name a device.
QString deviceIdFrom(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

QString keyFrom(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// Text other than the push-to-talk word, and values that are not text, read as voice activity.
InputMode inputModeFrom(const QJsonValue &value)
{
    return value.toString() == inputModeText(InputMode::PushToTalk) ? InputMode::PushToTalk
                                                                    : InputMode::VoiceActivity;
}

QJsonObject volumesFrom(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject();
    if (value.isArray()) {
        // A list is looked up by position, as its members' indexes.
        QJsonObject byIndex;
        const QJsonArray array = value.toArray();
        // The list [0.5, 1.2] becomes {"0": 0.5, "1": 1.2}.
        for (qsizetype i = 0; i < array.size(); ++i)
            byIndex.insert(QString::number(i), array.at(i));
        return byIndex;
    }
    return {};
}

} // namespace

double clampSensitivity(double value)
{
    // NaN compares false with both bounds, so std::clamp would hand it through unchanged.
    if (std::isnan(value))
        return kDefaultMicSensitivity;
    return std::clamp(value, kMinMicSensitivity, kMaxMicSensitivity);
}

double clampSensitivity(const QJsonValue &value)
{
    // Text such as "0.5" is not converted; it gives the default.
    if (!value.isDouble())
        return kDefaultMicSensitivity;
    return clampSensitivity(value.toDouble());
}

VoicePrefs voicePrefsFromJson(const QString &text)
{
    if (text.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCInfo(lcVoicePrefs) << "stored voice preferences are not JSON, using defaults:"
                             << error.errorString();
        return {};
    }
    // A top-level array parses without error but has no named fields.
    if (!document.isObject())
        return {};
    const QJsonObject stored = document.object();
    VoicePrefs prefs;
    prefs.micId = deviceIdFrom(stored.value(u"micId"));
    prefs.speakerId = deviceIdFrom(stored.value(u"speakerId"));
    prefs.volumes = volumesFrom(stored.value(u"volumes"));
    prefs.micSensitivity = clampSensitivity(stored.value(u"micSensitivity"));
    const QJsonValue noise = stored.value(u"noiseSuppression");
    // Only a stored false turns suppression off; a missing field, null, 0 or the text "false"
    // leaves it on.
    prefs.noiseSuppression = !(noise.isBool() && !noise.toBool());
    prefs.inputMode = inputModeFrom(stored.value(u"inputMode"));
    prefs.pushToTalkKey = keyFrom(stored.value(u"pushToTalkKey"));
    const QJsonValue muted = stored.value(u"muted");
    // Unlike the volumes, a list is not converted here but gives an empty map.
    prefs.muted = muted.isObject() ? muted.toObject() : QJsonObject();
    prefs.muteKey = keyFrom(stored.value(u"muteKey"));
    prefs.deafenKey = keyFrom(stored.value(u"deafenKey"));
    return prefs;
}

QString voicePrefsJson(const VoicePrefs &prefs)
{
    // Joined by hand because QJsonObject would sort the members by key. Each text goes through
    // jsonStringText, so a quote in a device id cannot end its string early.
    return QStringLiteral("{\"micId\":") + jsonStringText(prefs.micId) +
           QStringLiteral(",\"speakerId\":") + jsonStringText(prefs.speakerId) +
           QStringLiteral(",\"volumes\":") + jsonValueText(prefs.volumes) +
           QStringLiteral(",\"micSensitivity\":") + jsonNumberText(prefs.micSensitivity) +
           QStringLiteral(",\"noiseSuppression\":") +
           (prefs.noiseSuppression ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(",\"inputMode\":") + jsonStringText(inputModeText(prefs.inputMode)) +
           QStringLiteral(",\"pushToTalkKey\":") + jsonStringText(prefs.pushToTalkKey) +
           QStringLiteral(",\"muted\":") + jsonValueText(prefs.muted) +
           QStringLiteral(",\"muteKey\":") + jsonStringText(prefs.muteKey) +
           QStringLiteral(",\"deafenKey\":") + jsonStringText(prefs.deafenKey) + u'}';
}

QSettings preferencesStore()
{
    return prefsStore();
}

VoicePrefs loadVoicePrefs()
{
    const QSettings store = prefsStore();
    const QVariant stored = store.value(kVoicePrefsKey.toString());
    if (!stored.isValid())
        return {};
    return voicePrefsFromJson(stored.toString());
}

namespace {

// A patch changes only the fields it names.
template <typename T> void takeIfGiven(T &field, const std::optional<T> &given)
{
    // An empty text or a false counts as given and overwrites the field; only an absent optional
    // keeps the stored value.
    if (given)
        field = *given;
}

} // namespace

VoicePrefs saveVoicePrefs(const VoicePrefsPatch &patch)
{
    // Starting from the store keeps fields that another caller has saved in the meantime.
    VoicePrefs prefs = loadVoicePrefs();
    takeIfGiven(prefs.micId, patch.micId);
    takeIfGiven(prefs.speakerId, patch.speakerId);
    // The map is replaced whole, not merged: a patch naming one level drops the others, so callers
    // pass the complete map. The same holds for `muted`.
    takeIfGiven(prefs.volumes, patch.volumes);
    takeIfGiven(prefs.micSensitivity, patch.micSensitivity);
    takeIfGiven(prefs.noiseSuppression, patch.noiseSuppression);
    takeIfGiven(prefs.inputMode, patch.inputMode);
    takeIfGiven(prefs.pushToTalkKey, patch.pushToTalkKey);
    takeIfGiven(prefs.muted, patch.muted);
    takeIfGiven(prefs.muteKey, patch.muteKey);
    takeIfGiven(prefs.deafenKey, patch.deafenKey);

    QSettings store = prefsStore();
    store.setValue(kVoicePrefsKey.toString(), voicePrefsJson(prefs));
    store.sync();
    if (store.status() != QSettings::NoError)
        qCWarning(lcVoicePrefs) << "voice preferences could not be stored:" << store.status();
    // The merged record is returned even when storing it failed.
    return prefs;
}

double storedVolume(const VoicePrefs &prefs, const QString &key)
{
    const QJsonValue level = prefs.volumes.value(key);
    // A stored 0 is a number and stays 0; only a missing or non-numeric level becomes 1.0.
    return level.isDouble() ? level.toDouble() : 1.0;
}

bool isMutedFor(const QJsonObject &muted, const QString &key)
{
    // Only a JSON true mutes; 1 or the text "true" falls back to false.
    return muted.value(key).toBool(false);
}

QString inputModeText(InputMode mode)
{
    // inputModeFrom compares stored text with the first word, so changing it would turn saved
    // push-to-talk records into voice activity.
    return mode == InputMode::PushToTalk ? QStringLiteral("pushToTalk")
                                         : QStringLiteral("voiceActivity");
}

} // namespace zarimok
