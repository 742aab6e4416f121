#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace zarimok {

// One community in the user's list.
struct ChannelSummary
{
    QString id;
    QString name;
    QString ownerId;

    static std::optional<ChannelSummary> fromJson(const QJsonValue &value,
                                                  QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const ChannelSummary &, const ChannelSummary &) = default;
};

// A text or voice room of a community.
struct Room
{
    QString id;
    QString name;
    // "TEXT" or "VOICE"; anything but "VOICE" is a text room.
    QString kind;
    // Optional on the wire: missing, mistyped or negative reads as 0.
    int unreadCount = 0;

    bool isVoice() const { return kind == u"VOICE"; }

    static std::optional<Room> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const Room &, const Room &) = default;
};

// One member of a community.
struct Member
{
    QString id;
    QString username;
    // "owner", "admin" or "member".
    QString role;

    static std::optional<Member> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const Member &, const Member &) = default;
};

// One community with its rooms and members, in the order they are shown.
struct ChannelDetail
{
    QString id;
    QString name;
    QString ownerId;
    QList<Room> rooms;
    QList<Member> members;

    static std::optional<ChannelDetail> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const ChannelDetail &, const ChannelDetail &) = default;
};

// The reply to creating an invite.
struct InviteCode
{
    QString code;

    static std::optional<InviteCode> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const InviteCode &, const InviteCode &) = default;
};

// Replies of which only the new thing's identifier is read (a created community or room, a
// joined community): everything else in them may be missing.
struct CreatedId
{
    QString id;

    static std::optional<CreatedId> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const CreatedId &, const CreatedId &) = default;
};

} // namespace zarimok
