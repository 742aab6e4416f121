/*
 * Delivery maps each GatewayEvent alternative to one owner callback, or to two for READY, and runs
 * it before returning. Callbacks receive references into the event, so the event and the handlers
 * must both outlive the call. A GatewayDropped event calls nothing.
 */
#include "GatewayHandlers.h"

namespace zarimok {

namespace {

// Calling an empty std::function throws std::bad_function_call, so this test is what allows the
// owner to leave callbacks unset.
template <typename Callback, typename... Args> void call(const Callback &callback, Args &&...args)
{
    if (callback)
        callback(std::forward<Args>(args)...);
}

// Merges the lambdas into one visitor whose overloads are chosen by event type. There is no
// catch-all, so a new GatewayEvent alternative without its own lambda fails to compile.
template <typename... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template <typename... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

void deliverGatewayEvent(const GatewayEvent &event, const GatewayHandlers &h)
{
    std::visit(
        Overloaded{
            [](const GatewayDropped &) {},
            [&h](const ReadyEvent &e) {
                // This tests presence, not size: an empty list is still delivered.
                if (e.voiceStates)
                    call(h.onVoiceSnapshot, *e.voiceStates);
                // This runs for every READY, even without a voice snapshot or with no ids in the
                // list.
                call(h.onOnlineSnapshot, e.onlineUserIds);
            },
            [&h](const PresenceEvent &e) { call(h.onPresence, e.userId, e.online); },
            [&h](const MessageEvent &e) { call(h.onMessage, e.message); },
            [&h](const TypingEvent &e) { call(h.onTyping, e.userId, e.username, e.roomId); },
            [&h](const VoiceJoinEvent &e) { call(h.onVoiceJoin, e.state); },
            [&h](const VoiceLeaveEvent &e) { call(h.onVoiceLeave, e.state); },
            [&h](const VoiceStateEvent &e) { call(h.onVoiceState, e.state); },
            [&h](const DmEvent &e) { call(h.onDm, e.conversationId, e.message); },
            [&h](const VoiceMemeEvent &e) { call(h.onVoiceMeme, e.clipId, e.userId, e.username); },
            [&h](const RoomCreateEvent &e) { call(h.onRoomCreate, e.communityId, e.room); },
            [&h](const RoomDeleteEvent &e) { call(h.onRoomDelete, e.communityId, e.roomId); },
            [&h](const GatewayErrorEvent &e) { call(h.onError, e.text); },
            [&h](const MemberJoinEvent &e) { call(h.onMemberJoin, e.communityId, e.member); },
            [&h](const MemberUpdateEvent &e) { call(h.onMemberUpdate, e.communityId, e.member); },
            [&h](const MemberLeaveEvent &e) { call(h.onMemberLeave, e.communityId, e.userId); },
            [&h](const ChannelDeleteEvent &e) { call(h.onChannelDelete, e.communityId); },
            [&h](const MessageUpdateEvent &e) {
                call(h.onMessageUpdate, e.message, e.conversationId);
            },
            [&h](const MessageDeleteEvent &e) {
                call(h.onMessageDelete, e.messageId, e.roomId, e.conversationId);
            },
        },
        event);
}

} // namespace zarimok
