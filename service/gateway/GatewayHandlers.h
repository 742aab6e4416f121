#pragma once

#include "GatewayEvents.h"

#include <functional>

namespace zarimok {

// The owner's callbacks, one per kind of inbound event. `onMessage` and `onTyping` are
// required and therefore taken by the constructor; every other callback may stay empty, and
// an event whose callback is empty is dropped.
struct GatewayHandlers
{
    GatewayHandlers(
        std::function<void(const Message &)> message,
        std::function<void(const QString &userId, const QString &username, const QString &roomId)>
            typing)
        : onMessage(std::move(message))
        , onTyping(std::move(typing))
    {
    }

    std::function<void(const Message &)> onMessage;
    std::function<void(const QString &userId, const QString &username, const QString &roomId)>
        onTyping;

    std::function<void(const QList<VoiceState> &)> onVoiceSnapshot;
    std::function<void(const QStringList &userIds)> onOnlineSnapshot;
    std::function<void(const QString &userId, bool online)> onPresence;
    std::function<void(const VoiceState &)> onVoiceJoin;
    std::function<void(const VoiceState &)> onVoiceLeave;
    std::function<void(const VoiceState &)> onVoiceState;
    std::function<void(const QString &conversationId, const Message &)> onDm;
    std::function<void(const QString &clipId, const QString &userId, const QString &username)>
        onVoiceMeme;
    std::function<void(const QString &communityId, const Room &)> onRoomCreate;
    std::function<void(const QString &communityId, const QString &roomId)> onRoomDelete;
    std::function<void(const QString &text)> onError;
    // Membership of a community, by its id.
    std::function<void(const QString &communityId, const Member &)> onMemberJoin;
    std::function<void(const QString &communityId, const Member &)> onMemberUpdate;
    std::function<void(const QString &communityId, const QString &userId)> onMemberLeave;
    std::function<void(const QString &communityId)> onChannelDelete;
    // `conversationId` is empty for a room message.
    std::function<void(const Message &, const QString &conversationId)> onMessageUpdate;
    // One of `roomId` and `conversationId` is empty.
    std::function<void(const QString &messageId, const QString &roomId,
                       const QString &conversationId)>
        onMessageDelete;
};

// Calls the callback that the event belongs to, if the owner gave one. READY calls
// `onVoiceSnapshot` (only when the frame carried a snapshot) and then `onOnlineSnapshot`.
void deliverGatewayEvent(const GatewayEvent &event, const GatewayHandlers &handlers);

} // namespace zarimok
