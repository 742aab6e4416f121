/*
 * Writes the microphone and deafen flags as JSON text and reads the deafen flag back. Both readers
 * share one parsing helper that refuses anything but a JSON object, and then differ in strictness:
 * a data message must carry a real boolean, while metadata is judged by truthiness.
 */
#include "session/VoiceStatus.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zarimok {

namespace {

QLatin1StringView jsonBool(bool value)
{
    return value ? QLatin1StringView("true") : QLatin1StringView("false");
}

std::optional<QJsonObject> jsonObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Null and a missing member, which QJsonValue reports as undefined, land in the default and count
// as false. An empty array or object still counts as true.
bool truthy(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray voiceStatusMessage(bool micOn, bool deafened)
{
    // Joined by hand because QJsonObject writes its members sorted by key, which would put `t`
    // last. Microphone on and not deafened gives {"t":"voice","micOn":true,"deafened":false}.
    const QString text = QLatin1StringView(R"({"t":"voice","micOn":)") + jsonBool(micOn) +
                         QLatin1StringView(R"(,"deafened":)") + jsonBool(deafened) +
                         QLatin1Char('}');
    return text.toUtf8();
}

QString voiceStatusMetadata(bool micOn, bool deafened)
{
    return QLatin1StringView(R"({"deafened":)") + jsonBool(deafened) +
           QLatin1StringView(R"(,"micOn":)") + jsonBool(micOn) + QLatin1Char('}');
}

std::optional<bool> deafenedFromVoiceStatus(const QByteArray &payload)
{
    const auto object = jsonObject(payload);
    // A message without `t` yields an undefined value, which does not equal the string, so it is
    // refused here as well.
    if (!object || object->value(QLatin1StringView("t")) != QJsonValue(QStringLiteral("voice")))
        return std::nullopt;
    const QJsonValue deafened = object->value(QLatin1StringView("deafened"));
    if (!deafened.isBool())
        return std::nullopt;
    return deafened.toBool();
}

bool metadataDeafened(const QString &metadata)
{
    if (metadata.isEmpty())
        return false;
    const auto object = jsonObject(metadata.toUtf8());
    return object && truthy(object->value(QLatin1StringView("deafened")));
}

} // namespace zarimok
