#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace zarimok {

// One user's presence in a voice room.
struct VoiceState
{
    QString channelId;
    // Equal to the user's participant identity on the media server.
    QString userId;
    QString username;
    // True unless the wire value is exactly false.
    bool micOn = true;
    // True only when the wire value is exactly true.
    bool deafened = false;

    // `channelId`, `userId` and `username` are needed.
    static std::optional<VoiceState> fromJson(const QJsonValue &value, QString *error = nullptr);
    // An entry of a roster snapshot: only an object is needed; missing or mistyped text reads
    // as empty.
    static std::optional<VoiceState> fromSnapshotJson(const QJsonValue &value,
                                                      QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const VoiceState &, const VoiceState &) = default;
};

// Admission to one voice room on the media server. The token is a secret: never log it.
struct MediaGrant
{
    QString url;
    QString token;

    static std::optional<MediaGrant> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const MediaGrant &, const MediaGrant &) = default;
};

} // namespace zarimok
