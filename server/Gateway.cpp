/*
 * Handles the WebSocket side of the service: frames from clients come in through onFrame(),
 * changes made elsewhere come in as ServiceEvents signals, and both end as frames sent to the
 * users concerned. An IDENTIFY frame ties a connection to a user, and the other operations are
 * refused until then. sendToUsers() delivers to the connections held here and hands the same text
 * to the relay, whose events other instances deliver through onRelayed(). Presence and voice
 * entries live in the database, marked with the instance that holds them. When an instance falls
 * silent, tendInstances() clears its entries and announces the departures.
 */
#include "Gateway.h"

#include "Access.h"
#include "Database.h"
#include "ErrorTexts.h"
#include "Identifiers.h"
#include "MessagePosting.h"
#include "RestRequest.h"
#include "ServerLog.h"
#include "SessionTokens.h"
#include "Sql.h"
#include "Validation.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// The state's own fields lie at the top level of the frame beside "op", unlike memberFrame(),
// which nests the member. The "channelId" among them is the voice room's id, not the community's.
QJsonObject voiceFrame(const QString &op, const VoiceState &state)
{
    QJsonObject frame = state.toJson();
    frame.insert(u"op"_s, op);
    return frame;
}

QJsonObject memberFrame(const QString &op, const QString &channelId, const Member &member)
{
    return {{u"op"_s, op}, {u"channelId"_s, channelId}, {u"member"_s, member.toJson()}};
}

QJsonObject presenceFrame(const QString &op, const QString &userId)
{
    return {{u"op"_s, op}, {u"userId"_s, userId}};
}

// A frame's "content" as the posting rule takes it.
ReadContent frameContent(const QJsonObject &frame)
{
    // A missing field becomes a Refusal value instead of an immediate reply, so the posting rule
    // receives it like any other content result and sendRefusal() reports it in one place.
    const std::optional<QString> content = textField(frame, "content"_L1);
    if (!content)
        return Refusal{400, errors::badFields()};
    return *content;
}

// Sends the refusal, if that is what the rule gave; true when it did.
template <typename T> bool sendRefusal(GatewayConnection *connection, const Allowed<T> &allowed)
{
    // Just the text goes out; the status code in a Refusal, such as the 400 above, has no place in
    // a gateway frame.
    const Refusal *refusal = std::get_if<Refusal>(&allowed);
    if (refusal)
        connection->sendError(refusal->text);
    return refusal != nullptr;
}

// An instance beats this often and is taken for dead after this long without a beat: its
// users' presence and voice entries are gone within 15 s of its end.
constexpr auto heartbeatInterval = std::chrono::seconds(2);
// Four beats of 2 s must fail to arrive before an instance counts as silent, so one slow beat does
// not cost its users their presence.
constexpr int silenceSecs = 8;

} // namespace

// The fresh id marks this run's presence and voice rows, its heartbeat and its relayed events, so
// a restarted process is a new instance to the others. Work that depends on the engine comes
// first, and the service's signals are connected after it.
Gateway::Gateway(ServiceContext &context, Database &database, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_instanceId(newIdentifier())
    , m_presence(database.connection(), m_instanceId)
    , m_voice(database.connection(), m_instanceId)
    , m_instances(database.connection(), m_instanceId)
    , m_relay(database, m_instanceId)
{
    if (database.engine() == Engine::Sqlite) {
        // This process holds the data folder alone: whatever rows are there, a crash left.
        m_presence.clear();
        m_voice.clear();
    } else {
        // Failure is logged and the start goes on: isShared() then stays false, and sendToUsers()
        // delivers to this instance's connections alone.
        if (!m_relay.listen())
            qCCritical(lcGateway) << "other instances' events will not reach this one";
        connect(&m_relay, &EventRelay::received, this, &Gateway::onRelayed);
        connect(&m_heartbeat, &QTimer::timeout, this, &Gateway::tendInstances);
        m_heartbeat.start(heartbeatInterval);
        // The first beat is sent now rather than 2 s later, when the timer first fires; it also
        // clears instances that fell silent earlier.
        tendInstances();
    }
    ServiceEvents *events = context.events;
    connect(events, &ServiceEvents::messageCreated, this, &Gateway::onMessageCreated);
    connect(events, &ServiceEvents::dmCreated, this, &Gateway::onDmCreated);
    connect(events, &ServiceEvents::messageUpdated, this, &Gateway::onMessageUpdated);
    connect(events, &ServiceEvents::messageDeleted, this, &Gateway::onMessageDeleted);
    connect(events, &ServiceEvents::roomCreated, this, &Gateway::onRoomCreated);
    connect(events, &ServiceEvents::roomDeleted, this, &Gateway::onRoomDeleted);
    connect(events, &ServiceEvents::memberJoined, this, &Gateway::onMemberJoined);
    connect(events, &ServiceEvents::memberUpdated, this, &Gateway::onMemberUpdated);
    connect(events, &ServiceEvents::memberLeft, this, &Gateway::onMemberLeft);
    connect(events, &ServiceEvents::channelDeleted, this, &Gateway::onChannelDeleted);
    connect(events, &ServiceEvents::sessionRevoked, this, &Gateway::onSessionRevoked);
}

Gateway::~Gateway()
{
    // No further beat may follow stopBeating() below, or this instance would look alive again.
    m_heartbeat.stop();
    if (m_relay.isShared()) {
        try {
            m_instances.stopBeating();
        } catch (const StoreError &) {
            // The others find the heartbeat silent a few seconds later instead.
        }
    }
    // Deleting the connections announces nothing: the others clear this instance's rows (on
    // SQLite, the next start does).
    qDeleteAll(m_connections);
}

// Takes over the socket and wraps it in a connection that stays in m_connections until onClosed()
// or the destructor. It joins m_connectionsByUser, and so receives broadcasts, once identify() has
// succeeded.
void Gateway::accept(std::unique_ptr<QWebSocket> socket)
{
    auto *connection = new GatewayConnection(std::move(socket), this);
    m_connections.append(connection);
    connect(connection, &GatewayConnection::frameReceived, this, &Gateway::onFrame);
    connect(connection, &GatewayConnection::closed, this, &Gateway::onClosed);
}

// Maps each "op" a client may send to its handler and to whether an identified user is required.
// Handlers with `true` may call connection->user() without checking, since onFrame() has checked
// for them. The table is built on the first call and shared afterwards.
const QHash<QString, Gateway::Operation> &Gateway::operations()
{
    static const QHash<QString, Operation> all{
        {u"IDENTIFY"_s, {&Gateway::identify, false}},
        {u"MESSAGE_CREATE"_s, {&Gateway::messageCreate, true}},
        {u"DM_CREATE"_s, {&Gateway::dmCreate, true}},
        {u"TYPING_START"_s, {&Gateway::typingStart, true}},
        {u"VOICE_JOIN"_s, {&Gateway::voiceJoin, true}},
        {u"VOICE_LEAVE"_s, {&Gateway::voiceLeave, true}},
        {u"VOICE_STATE"_s, {&Gateway::voiceState, true}},
        {u"VOICE_MEME"_s, {&Gateway::voiceMeme, true}},
    };
    return all;
}

// Checks run in a fixed order: known operation, identity, budget, handler. A frame that its
// handler then rejects has still been charged to the account, while IDENTIFY is not charged
// because no account is known yet.
void Gateway::onFrame(GatewayConnection *connection, const QString &op, const Frame &frame)
{
    const auto operation = operations().constFind(op);
    if (operation == operations().cend()) {
        connection->sendError(errors::unknownOperation());
        return;
    }
    if (operation->needsIdentity) {
        if (!connection->isIdentified()) {
            connection->sendError(errors::identifyFirst());
            return;
        }
        // Several connections of one account share one budget.
        if (!m_framesByAccount.take(connection->user().id)) {
            connection->sendError(errors::tooManyRequests());
            return;
        }
    }
    // Handlers let store errors pass through to here, so one failed frame ends in a log line and
    // an error reply instead of an exception in the event loop.
    try {
        (this->*operation->handle)(connection, frame);
    } catch (const StoreError &error) {
        qCCritical(lcGateway) << "frame failed:" << op << error.what();
        connection->sendError(errors::serverFault());
    }
}

// Turns a session token into a user, records the presence, and replies with READY before anyone
// else is told. The connection is in m_connectionsByUser by then, so frames sent to this user from
// now on reach it.
void Gateway::identify(GatewayConnection *connection, const Frame &frame)
{
    if (connection->isIdentified()) {
        connection->sendError(errors::alreadyIdentified());
        return;
    }
    const std::optional<QString> token = textField(frame, "token"_L1);
    if (!token) {
        connection->sendError(errors::badFields());
        return;
    }
    // The digest is what sessions are looked up by, and the connection keeps it so that
    // refuseSession() can find it again. An empty token is turned away without asking the store.
    const QByteArray digest = sessionTokenDigest(token->toUtf8());
    const std::optional<User> user =
        token->isEmpty() ? std::nullopt : m_context.users.userForSession(digest);
    if (!user) {
        connection->refuse(errors::unauthenticated());
        return;
    }
    connection->identify(*user, digest);
    m_connectionsByUser[user->id].append(connection);
    // The store's answer, not the size of the local list, decides whether others hear
    // PRESENCE_JOIN: a second tab of the same user announces nothing.
    const bool firstConnection = m_presence.connected(user->id);

    const QStringList coMembers = m_context.channels.coMemberIds(user->id);
    QStringList online = m_presence.onlineAmong(coMembers);
    if (!online.contains(user->id))
        online.append(user->id); // a user in no community still sees himself
    const QJsonObject ready{
        {u"op"_s, u"READY"_s},
        {u"voiceStates"_s, listToJson(m_voice.statesIn(m_context.channels.channelIdsOf(user->id)))},
        {u"onlineUserIds"_s, idListToJson(online)},
    };
    connection->send(frameText(ready));
    // The user himself is left out, having just found himself in the READY list.
    if (firstConnection)
        sendToUsers(coMembers, presenceFrame(u"PRESENCE_JOIN"_s, user->id), user->id);
    qCDebug(lcGateway) << "identified user" << user->id;
}

// Undoes accept() and identify(): drops the connection from both lists, then ends the voice and
// presence entries that depended on it. A connection that never identified has neither entry.
void Gateway::onClosed(GatewayConnection *connection)
{
    m_connections.removeOne(connection);
    // Deferred, because this slot runs on a signal of that very object, and refuseSession() may
    // still hold the pointer in its copied list.
    connection->deleteLater();
    if (!connection->isIdentified())
        return;
    const QString userId = connection->user().id;
    QList<GatewayConnection *> &own = m_connectionsByUser[userId];
    own.removeOne(connection);
    // Read before the entry is removed, since `own` refers into the hash and is dead after that.
    const bool lastHere = own.isEmpty();
    if (lastHere)
        m_connectionsByUser.remove(userId);
    try {
        // Two different questions: `lastHere` is about the connections of this instance, `offline`
        // is the presence store's answer. Suppose a user closes his last connection here after
        // joining voice through another instance: the entry then names that other instance, and
        // his voice state stays.
        const bool offline = m_presence.disconnected(userId);
        // The voice session went with the connections of the instance that holds it.
        if (const std::optional<VoiceRoster::Entry> voice = m_voice.entryOf(userId);
            lastHere && voice && voice->instanceId == m_instanceId)
            endVoiceState(userId);
        if (offline)
            sendToUsers(m_context.channels.coMemberIds(userId),
                        presenceFrame(u"PRESENCE_LEAVE"_s, userId), userId);
    } catch (const StoreError &error) {
        qCCritical(lcGateway) << "presence update failed:" << error.what();
    }
}

// The frame's "channelId" is a room id, as it is in TYPING_START and VOICE_JOIN; the community is
// what the code calls channelId on a RoomRef.
void Gateway::messageCreate(GatewayConnection *connection, const Frame &frame)
{
    const std::optional<QString> roomId = textField(frame, "channelId"_L1);
    if (!roomId) {
        connection->sendError(errors::badFields());
        return;
    }
    // The rule announces the message, to the sender as well.
    sendRefusal(connection,
                postRoomMessage(m_context, connection->user(), *roomId, frameContent(frame)));
}

// Works like messageCreate(): the rule checks and stores the message, and the frame to the
// participants comes from onDmCreated(). A direct reply goes out for a refusal only.
void Gateway::dmCreate(GatewayConnection *connection, const Frame &frame)
{
    const std::optional<QString> conversationId = textField(frame, "conversationId"_L1);
    if (!conversationId) {
        connection->sendError(errors::badFields());
        return;
    }
    sendRefusal(connection, postDirectMessage(m_context, connection->user(), *conversationId,
                                              frameContent(frame)));
}

// Goes to the whole community of the room. The typist is excluded by user id, so none of his other
// connections hear it either.
void Gateway::typingStart(GatewayConnection *connection, const Frame &frame)
{
    const std::optional<RoomRef> room = accessibleRoom(connection, frame);
    if (!room)
        return;
    const User &user = connection->user();
    const QJsonObject typing{{u"op"_s, u"TYPING_START"_s},
                             {u"userId"_s, user.id},
                             {u"username"_s, user.username},
                             {u"channelId"_s, room->id}};
    sendToUsers(m_context.channels.memberIds(room->channelId), typing, user.id);
}

// Puts the user into a voice room, moving him out of another one first. A user has one voice entry
// at a time, so joining from a second device takes over the entry instead of adding one.
void Gateway::voiceJoin(GatewayConnection *connection, const Frame &frame)
{
    const std::optional<RoomRef> room = accessibleRoom(connection, frame);
    if (!room)
        return;
    const User &user = connection->user();
    if (!room->isVoice()) {
        connection->sendError(errors::notAVoiceRoom());
        return;
    }
    // The starting values count when there is no earlier entry; otherwise the two lines below
    // replace them.
    VoiceState state{room->id, user.id, user.username, true, false};
    if (const std::optional<VoiceRoster::Entry> previous = m_voice.entryOf(user.id)) {
        // Microphone and deafen carry over to the new room.
        state.micOn = previous->state.micOn;
        state.deafened = previous->state.deafened;
        // The old room has to be left before the new entry is set, because endVoiceState() removes
        // by user and would otherwise take the new entry away. Joining the same room again sends
        // no VOICE_LEAVE, just a fresh VOICE_JOIN.
        if (previous->state.channelId != room->id)
            endVoiceState(user.id);
    }
    // Held by this instance from now on, whichever held it before.
    m_voice.set({state, room->channelId, m_instanceId});
    // The joiner is not excluded, so his own client gets the state as it was stored.
    sendToUsers(m_context.channels.memberIds(room->channelId), voiceFrame(u"VOICE_JOIN"_s, state));
}

// Without a voice entry this does nothing and sends no error, so leaving twice is harmless.
void Gateway::voiceLeave(GatewayConnection *connection, const Frame &)
{
    endVoiceState(connection->user().id);
}

void Gateway::voiceState(GatewayConnection *connection, const Frame &frame)
{
    const QJsonValue micOn = frame.value("micOn"_L1);
    const QJsonValue deafened = frame.value("deafened"_L1);
    // Both flags are required in each frame, since both are overwritten below; a frame with just
    // one of them is refused rather than half applied.
    if (!micOn.isBool() || !deafened.isBool()) {
        connection->sendError(errors::badFields());
        return;
    }
    std::optional<VoiceRoster::Entry> entry = m_voice.entryOf(connection->user().id);
    if (!entry)
        return; // the state belongs to a voice session that has not joined yet, or just left
    entry->state.micOn = micOn.toBool();
    entry->state.deafened = deafened.toBool();
    // The whole entry is written back, so room, community and holding instance stay as they were.
    m_voice.set(*entry);
    sendToUsers(m_context.channels.memberIds(entry->communityId),
                voiceFrame(u"VOICE_STATE"_s, entry->state));
}

// Relays a clip name to the people in the sender's voice room. The room comes from his stored
// entry, not from the frame, so a client cannot name a room it is not in.
void Gateway::voiceMeme(GatewayConnection *connection, const Frame &frame)
{
    const std::optional<QString> clip = textField(frame, "content"_L1);
    if (!clip) {
        connection->sendError(errors::badFields());
        return;
    }
    if (!isMemeClip(*clip)) {
        connection->sendError(errors::unknownMeme());
        return;
    }
    const User &user = connection->user();
    const std::optional<VoiceRoster::Entry> entry = m_voice.entryOf(user.id);
    if (!entry) {
        connection->sendError(errors::notInVoice());
        return;
    }
    const QJsonObject meme{{u"op"_s, u"VOICE_MEME"_s},
                           {u"content"_s, *clip},
                           {u"userId"_s, user.id},
                           {u"username"_s, user.username}};
    // Sent to the room's occupants, not to the community as the voice state frames are; the sender
    // is among them and hears his own clip.
    sendToUsers(m_voice.usersInRoom(entry->state.channelId), meme);
}

void Gateway::onMessageCreated(const Message &message, const QString &channelId)
{
    sendToUsers(m_context.channels.memberIds(channelId),
                {{u"op"_s, u"MESSAGE_CREATE"_s}, {u"message"_s, message.toJson()}});
}

// Carries the conversation id beside the message, as a direct message names no room of its own.
void Gateway::onDmCreated(const QString &conversationId, const QStringList &participantIds,
                          const Message &message)
{
    QStringList recipients = participantIds;
    // Participants [A, A] shrink to [A]; without this each of A's connections would get the frame
    // twice.
    recipients.removeDuplicates(); // a conversation with oneself
    sendToUsers(recipients, {{u"op"_s, u"DM_CREATE"_s},
                             {u"conversationId"_s, conversationId},
                             {u"message"_s, message.toJson()}});
}

void Gateway::onMessageUpdated(const Message &message, const QString &conversationId,
                               const QStringList &recipientIds)
{
    Frame frame{{u"op"_s, u"MESSAGE_UPDATE"_s}, {u"message"_s, message.toJson()}};
    // A direct message names no room: the conversation says where it belongs.
    if (!conversationId.isEmpty())
        frame.insert(u"conversationId"_s, conversationId);
    QStringList recipients = recipientIds;
    recipients.removeDuplicates(); // a conversation with oneself
    sendToUsers(recipients, frame);
}

// Names the place the message was deleted from by exactly one field: the conversation id when
// there is one, otherwise the room id under "channelId".
void Gateway::onMessageDeleted(const QString &messageId, const QString &roomId,
                               const QString &conversationId, const QStringList &recipientIds)
{
    Frame frame{{u"op"_s, u"MESSAGE_DELETE"_s}, {u"id"_s, messageId}};
    if (conversationId.isEmpty())
        frame.insert(u"channelId"_s, roomId);
    else
        frame.insert(u"conversationId"_s, conversationId);
    QStringList recipients = recipientIds;
    recipients.removeDuplicates();
    sendToUsers(recipients, frame);
}

void Gateway::onRoomCreated(const QString &channelId, const Room &room)
{
    sendToUsers(
        m_context.channels.memberIds(channelId),
        {{u"op"_s, u"ROOM_CREATE"_s}, {u"channelId"_s, channelId}, {u"room"_s, room.toJson()}});
}

void Gateway::onRoomDeleted(const QString &channelId, const Room &room,
                            const QStringList &memberIds)
{
    // Occupants leave before the room disappears, so a client hears VOICE_LEAVE while it still
    // knows the room.
    for (const VoiceRoster::Entry &entry : m_voice.entriesInRooms({room.id}))
        endVoiceState(entry.state.userId);
    sendToUsers(
        memberIds,
        {{u"op"_s, u"ROOM_DELETE"_s}, {u"channelId"_s, channelId}, {u"room"_s, room.toJson()}});
}

// Tells the members about the newcomer and, when he is online, tells him about them. A newcomer
// who is offline needs no more, because READY gives him the same picture when he identifies.
void Gateway::onMemberJoined(const QString &channelId, const QString &userId)
{
    const QStringList members = m_context.channels.memberIds(channelId);
    if (const std::optional<Member> member = m_context.channels.member(channelId, userId))
        sendToUsers(members, memberFrame(u"MEMBER_JOIN"_s, channelId, *member));
    if (!m_presence.isOnline(userId))
        return;
    // The newcomer and the community's online members now see each other.
    sendToUsers(members, presenceFrame(u"PRESENCE_JOIN"_s, userId), userId);
    // One frame for each online member, addressed to the newcomer alone; the others already know
    // of each other.
    for (const QString &online : m_presence.onlineAmong(members)) {
        if (online != userId)
            sendToUsers({userId}, presenceFrame(u"PRESENCE_JOIN"_s, online));
    }
    // Voice states that existed before he came are replayed to him as joins, so his client fills
    // its rooms from the same frame as usual.
    for (const VoiceState &state : m_voice.statesIn({channelId}))
        sendToUsers({userId}, voiceFrame(u"VOICE_JOIN"_s, state));
}

void Gateway::onMemberUpdated(const QString &channelId, const Member &member)
{
    sendToUsers(m_context.channels.memberIds(channelId),
                memberFrame(u"MEMBER_UPDATE"_s, channelId, member));
}

void Gateway::onMemberLeft(const QString &channelId, const QString &userId,
                           const QStringList &memberIds)
{
    // A voice room of the community is no longer his to be in; the leaver hears both frames,
    // so his own client can follow.
    if (const std::optional<VoiceRoster::Entry> entry = m_voice.entryOf(userId);
        entry && entry->communityId == channelId) {
        // Removed directly instead of through endVoiceState(), which would ask the store for the
        // current members; the list from the signal is what includes the leaver.
        m_voice.remove(userId);
        sendToUsers(memberIds, voiceFrame(u"VOICE_LEAVE"_s, entry->state));
    }
    sendToUsers(memberIds,
                {{u"op"_s, u"MEMBER_LEAVE"_s}, {u"channelId"_s, channelId}, {u"userId"_s, userId}});
}

// Takes the community apart for its clients from the inside out: voice entries, then rooms, then
// the channel. The recipients come from the signal at each step, so no membership lookup is made
// for a channel that is already deleted.
void Gateway::onChannelDeleted(const QString &channelId, const QStringList &roomIds,
                               const QStringList &memberIds)
{
    for (const VoiceRoster::Entry &entry : m_voice.entriesInRooms(roomIds)) {
        m_voice.remove(entry.state.userId);
        sendToUsers(memberIds, voiceFrame(u"VOICE_LEAVE"_s, entry.state));
    }
    for (const QString &roomId : roomIds) {
        // Just the id is at hand for these rooms, so "room" holds less here than in the
        // ROOM_DELETE of onRoomDeleted().
        sendToUsers(memberIds, {{u"op"_s, u"ROOM_DELETE"_s},
                                {u"channelId"_s, channelId},
                                {u"room"_s, QJsonObject{{u"id"_s, roomId}}}});
    }
    sendToUsers(memberIds, {{u"op"_s, u"CHANNEL_DELETE"_s}, {u"channelId"_s, channelId}});
}

// The session may have connections on several instances, so it is refused here and published to
// the others. No isShared() check is needed, as publish() returns by itself when nothing is
// shared. Base64 carries the raw digest bytes through JSON.
void Gateway::onSessionRevoked(const QByteArray &tokenDigest)
{
    refuseSession(tokenDigest);
    m_relay.publish(
        {{u"kind"_s, u"revoke"_s}, {u"session"_s, QString::fromLatin1(tokenDigest.toBase64())}});
}

// Acts on another instance's event for this instance's connections alone. Calling sendToUsers() or
// onSessionRevoked() here would publish the event again, and the instances would pass it around
// without end. An unknown kind is ignored.
void Gateway::onRelayed(const QJsonObject &event)
{
    const QString kind = event.value("kind"_L1).toString();
    if (kind == u"frames"_s) {
        QStringList userIds;
        for (const QJsonValue &id : event.value("users"_L1).toArray())
            userIds.append(id.toString());
        deliverHere(userIds, event.value("frame"_L1).toString(),
                    event.value("except"_L1).toString());
    } else if (kind == u"revoke"_s) {
        refuseSession(QByteArray::fromBase64(event.value("session"_L1).toString().toLatin1()));
    }
}

// One heartbeat turn: beat, clear the instances found silent, drop old stored events. Beating
// comes first, so that slow clearing does not delay this instance's own sign of life. An error
// skips the steps that remain until the next turn 2 s later.
void Gateway::tendInstances()
{
    try {
        m_instances.beat();
        for (const QString &instanceId : m_instances.claimSilent(silenceSecs))
            clearInstance(instanceId);
        m_relay.forgetOldEvents();
    } catch (const StoreError &error) {
        qCCritical(lcGateway) << "instance heartbeat failed:" << error.what();
    }
}

// Does for a dead instance what onClosed() would have done there, voice before presence. Each
// departure goes through sendToUsers(), so clients of the other instances hear of it as well.
void Gateway::clearInstance(const QString &instanceId)
{
    qCInfo(lcGateway) << "clearing the entries of silent instance" << instanceId;
    for (const VoiceRoster::Entry &entry : m_voice.entriesOfInstance(instanceId))
        endVoiceState(entry.state.userId);
    for (const QString &userId : m_presence.removeInstance(instanceId))
        sendToUsers(m_context.channels.coMemberIds(userId),
                    presenceFrame(u"PRESENCE_LEAVE"_s, userId), userId);
}

// Refuses the connections opened with one session. The comparison is by digest, not by user, so
// the same user's other sessions stay connected.
void Gateway::refuseSession(const QByteArray &tokenDigest)
{
    // Copied: refusing may close a connection and change the list.
    const QList<GatewayConnection *> connections = m_connections;
    for (GatewayConnection *connection : connections) {
        if (connection->isIdentified() && connection->sessionDigest() == tokenDigest)
            connection->refuse(errors::unauthenticated());
    }
}

// Reads the room named by the frame's "channelId" and checks that the user may enter it. An empty
// result means the error has been sent already, so callers simply return.
std::optional<RoomRef> Gateway::accessibleRoom(GatewayConnection *connection, const Frame &frame)
{
    const std::optional<QString> roomId = textField(frame, "channelId"_L1);
    if (!roomId) {
        connection->sendError(errors::badFields());
        return std::nullopt;
    }
    auto access = checkRoomAccess(m_context.channels, *roomId, connection->user().id);
    if (sendRefusal(connection, access))
        return std::nullopt;
    return std::move(std::get<RoomAccess>(access).room);
}

// Removes the voice entry and tells the community in one step. The removed entry is needed for the
// frame, as it holds the room and community that the store no longer has; a user without an entry
// causes no frame.
void Gateway::endVoiceState(const QString &userId)
{
    const std::optional<VoiceRoster::Entry> entry = m_voice.remove(userId);
    if (!entry)
        return;
    sendToUsers(m_context.channels.memberIds(entry->communityId),
                voiceFrame(u"VOICE_LEAVE"_s, entry->state));
}

// Sends one frame to the users' connections wherever they are. The full list is published, not
// just those missing here, because one user may be connected to several instances: with A here and
// B elsewhere, both sides receive [A, B] and each serves the connections it holds.
void Gateway::sendToUsers(const QStringList &userIds, const Frame &frame,
                          const QString &exceptUserId)
{
    // Serialised once, whatever the number of recipients and instances.
    const QString text = frameText(frame);
    deliverHere(userIds, text, exceptUserId);
    if (m_relay.isShared()) {
        m_relay.publish({{u"kind"_s, u"frames"_s},
                         {u"users"_s, idListToJson(userIds)},
                         {u"except"_s, exceptUserId},
                         {u"frame"_s, text}});
    }
}

// The last step of both local and relayed sending. Users without a connection on this instance are
// skipped in silence, which is the normal case for a list that covers all instances.
void Gateway::deliverHere(const QStringList &userIds, const QString &text,
                          const QString &exceptUserId)
{
    for (const QString &userId : userIds) {
        if (userId == exceptUserId)
            continue;
        const auto it = m_connectionsByUser.constFind(userId);
        if (it == m_connectionsByUser.cend())
            continue;
        // Each device or tab of the user is a connection of its own and gets its own copy.
        for (GatewayConnection *connection : *it)
            connection->send(text);
    }
}

} // namespace zarimok::server
