#pragma once

#include "Records.h"

#include <QObject>
#include <QStringList>

namespace zarimok::server {

// Changes that connected gateway clients must hear about, whichever transport made them.
class ServiceEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void messageCreated(const zarimok::Message &message, const QString &channelId);
    void dmCreated(const QString &conversationId, const QStringList &participantIds,
                   const zarimok::Message &message);
    // An edited or removed message of a room (`conversationId` empty) or of a direct
    // conversation; the recipients are everybody who can see it.
    void messageUpdated(const zarimok::Message &message, const QString &conversationId,
                        const QStringList &recipientIds);
    void messageDeleted(const QString &messageId, const QString &roomId,
                        const QString &conversationId, const QStringList &recipientIds);
    void roomCreated(const QString &channelId, const zarimok::Room &room);
    void roomDeleted(const QString &channelId, const zarimok::Room &room,
                     const QStringList &memberIds);
    void memberJoined(const QString &channelId, const QString &userId);
    void memberUpdated(const QString &channelId, const zarimok::Member &member);
    // `memberIds` are the members before the user left, the user included.
    void memberLeft(const QString &channelId, const QString &userId, const QStringList &memberIds);
    void channelDeleted(const QString &channelId, const QStringList &roomIds,
                        const QStringList &memberIds);
    void sessionRevoked(const QByteArray &tokenDigest);
};

} // namespace zarimok::server
