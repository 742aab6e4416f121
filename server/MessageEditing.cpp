/*
 * Applies the rules for editing and deleting posted messages. Both operations first go through
 * seenBy(), which loads the message, checks that the caller can see it and collects who else can.
 * They then check the caller's rights, change the store and finally signal the change to those
 * viewers.
 */
#include "MessageEditing.h"

#include "Access.h"
#include "ErrorTexts.h"
#include "ServiceContext.h"

namespace zarimok::server {

namespace {

// The stored message with what the caller may do to it.
struct Seen
{
    StoredMessage stored;
    // Everybody who can see it: the community's members, or the conversation's two.
    QStringList viewerIds;
    // The caller manages the community the message was posted in.
    bool callerManages = false;
};

Allowed<Seen> seenBy(ServiceContext &context, const QString &messageId, const QString &userId)
{
    // One refusal serves both a missing message and one the caller has no access to, so the answer
    // does not reveal which it was.
    const Refusal unknown{404, errors::messageNotFound()};
    std::optional<StoredMessage> stored = context.edits.find(messageId);
    if (!stored)
        return unknown;
    if (stored->isDirect()) {
        const Allowed<DmStore::Participants> access =
            checkConversationAccess(context.dms, stored->conversationId, userId);
        const auto *conversation = std::get_if<DmStore::Participants>(&access);
        if (!conversation)
            return unknown;
        // Nobody manages a direct conversation; with false here, deleteMessage() leaves deletion
        // to the author.
        return Seen{*stored, {conversation->userA, conversation->userB}, false};
    }
    const Allowed<RoomAccess> access =
        checkRoomAccess(context.channels, stored->message.channelId, userId);
    const auto *room = std::get_if<RoomAccess>(&access);
    if (!room)
        return unknown;
    // Two ids share a name here: the message's channelId is the room id given to
    // checkRoomAccess(), while the room's own channelId is the one memberIds() needs.
    return Seen{*stored, context.channels.memberIds(room->room.channelId),
                roleMeets(room->role, Requirement::Manager)};
}

} // namespace

Allowed<Message> editMessage(ServiceContext &context, const User &editor, const QString &messageId,
                             const ReadContent &content)
{
    const Allowed<Seen> seen = seenBy(context, messageId, editor.id);
    if (const Refusal *refusal = std::get_if<Refusal>(&seen))
        return *refusal;
    const Seen &message = std::get<Seen>(seen);
    // Managing the community does not help here: callerManages is consulted for deletion only.
    if (message.stored.message.authorId != editor.id)
        return Refusal{403, errors::editOwnOnly()};
    if (std::optional<Refusal> refusal = contentRefusal(content))
        return *refusal;
    // Taken after the other checks, so an edit refused for its author or content does not use up
    // the budget.
    if (!context.messagesByAccount.take(editor.id))
        return Refusal{429, errors::tooManyRequests()};
    // std::get relies on contentRefusal() having turned away content that holds no text; it would
    // throw otherwise.
    const Message edited = context.edits.edit(message.stored, std::get<QString>(content));
    Q_EMIT context.events->messageUpdated(edited, message.stored.conversationId, message.viewerIds);
    return edited;
}

Allowed<std::monostate> deleteMessage(ServiceContext &context, const User &remover,
                                      const QString &messageId)
{
    const Allowed<Seen> seen = seenBy(context, messageId, remover.id);
    if (const Refusal *refusal = std::get_if<Refusal>(&seen))
        return *refusal;
    const Seen &message = std::get<Seen>(seen);
    // Refused only when neither holds: a manager may delete another member's message, and an
    // author needs no role.
    if (message.stored.message.authorId != remover.id && !message.callerManages)
        return Refusal{403, errors::notAllowed()};
    context.edits.remove(message.stored);
    // The ids and viewers come from the copy made by seenBy(), so they are still at hand after the
    // row is gone.
    Q_EMIT context.events->messageDeleted(message.stored.message.id,
                                          message.stored.message.channelId,
                                          message.stored.conversationId, message.viewerIds);
    return std::monostate{};
}

} // namespace zarimok::server
