/*
 * Turns gateway callbacks into lines of text, so that a test can compare kinds, values and order
 * in one step. A test passes the result of handlers() to the code it checks and then reads
 * `calls`, where each line begins with the kind of event. The end marker goes to `scriptsEnded`
 * instead, which tells a test when a script is through. The handlers hold a pointer to the
 * recorder, so it must outlive them and stay where it is.
 */
#pragma once

#include "GatewayHandlers.h"

#include <QStringList>
#include <functional>

// Handlers that write every callback as one line of text, so a test compares what the owner
// saw with one list. Text frames carrying the ERROR "end-of-script" mark the end of a
// script and are counted, not recorded.
class GatewayRecorder
{
public:
    // Compared with the whole error text, so an error that only contains these words is recorded
    // like the others.
    static inline const QString endOfScript = QStringLiteral("end-of-script");

    // With `withOptional` false only the two callbacks given to the constructor and onError are
    // set. The others stay empty, which lets a test check that the owner may leave them out.
    zarimok::GatewayHandlers handlers(bool withOptional = true)
    {
        using namespace zarimok;
        GatewayHandlers h(
            [this](const Message &m) {
                // Logged before the hook runs, so the hook finds the message already in `calls`.
                log(QStringLiteral("message ") + text(m));
                if (afterMessage)
                    afterMessage(m);
            },
            [this](const QString &userId, const QString &username, const QString &roomId) {
                log(QStringLiteral("typing %1|%2|%3").arg(userId, username, roomId));
            });
        // The end marker must arrive even when the optional callbacks are left out.
        h.onError = [this](const QString &error) {
            // Counted in both modes, while other errors are dropped without a line when the
            // optional callbacks are left out.
            if (error == endOfScript)
                ++scriptsEnded;
            else if (m_withOptional)
                log(QStringLiteral("error ") + error);
        };
        // Read when an error arrives, not when the handler is made, so the latest call to
        // handlers() decides for handlers made earlier too.
        m_withOptional = withOptional;
        if (!withOptional)
            return h;
        // The states keep the order they came in, with a semicolon between them. An empty snapshot
        // is "voiceSnapshot []", which differs from no snapshot at all.
        h.onVoiceSnapshot = [this](const QList<VoiceState> &states) {
            QStringList parts;
            for (const VoiceState &s : states)
                parts.append(text(s));
            log(QStringLiteral("voiceSnapshot [") + parts.join(u';') + u']');
        };
        h.onOnlineSnapshot = [this](const QStringList &ids) {
            log(QStringLiteral("online [") + ids.join(u',') + u']');
        };
        h.onPresence = [this](const QString &userId, bool online) {
            log(QStringLiteral("presence %1 %2")
                    .arg(userId, online ? QStringLiteral("on") : QStringLiteral("off")));
        };
        h.onVoiceJoin = [this](const VoiceState &s) {
            log(QStringLiteral("voiceJoin ") + text(s));
        };
        h.onVoiceLeave = [this](const VoiceState &s) {
            log(QStringLiteral("voiceLeave ") + text(s));
        };
        h.onVoiceState = [this](const VoiceState &s) {
            log(QStringLiteral("voiceState ") + text(s));
        };
        h.onDm = [this](const QString &conversationId, const Message &m) {
            log(QStringLiteral("dm %1 ").arg(conversationId) + text(m));
        };
        h.onVoiceMeme = [this](const QString &clip, const QString &userId, const QString &name) {
            log(QStringLiteral("meme %1|%2|%3").arg(clip, userId, name));
        };
        // The count needs an arg() of its own, since the form with several arguments takes strings
        // only.
        h.onRoomCreate = [this](const QString &communityId, const Room &r) {
            log(QStringLiteral("roomCreate %1 %2|%3|%4|%5")
                    .arg(communityId, r.id, r.name, r.kind)
                    .arg(r.unreadCount));
        };
        h.onRoomDelete = [this](const QString &communityId, const QString &roomId) {
            log(QStringLiteral("roomDelete %1 %2").arg(communityId, roomId));
        };
        h.onMemberJoin = [this](const QString &communityId, const Member &m) {
            log(QStringLiteral("memberJoin %1 %2|%3|%4")
                    .arg(communityId, m.id, m.username, m.role));
        };
        h.onMemberUpdate = [this](const QString &communityId, const Member &m) {
            log(QStringLiteral("memberUpdate %1 %2|%3|%4")
                    .arg(communityId, m.id, m.username, m.role));
        };
        h.onMemberLeave = [this](const QString &communityId, const QString &userId) {
            log(QStringLiteral("memberLeave %1 %2").arg(communityId, userId));
        };
        h.onChannelDelete = [this](const QString &communityId) {
            log(QStringLiteral("channelDelete ") + communityId);
        };
        // The time of the edit is added here because text() leaves it out. The brackets keep an
        // empty conversation id visible as "[]".
        h.onMessageUpdate = [this](const Message &m, const QString &conversationId) {
            log(QStringLiteral("messageUpdate [%1] ").arg(conversationId) + text(m) + u'|' +
                m.editedAt);
        };
        // Both ids are always written, so a line shows which of them was empty: "messageDelete 7
        // room[3] dm[]".
        h.onMessageDelete = [this](const QString &messageId, const QString &roomId,
                                   const QString &conversationId) {
            log(QStringLiteral("messageDelete %1 room[%2] dm[%3]")
                    .arg(messageId, roomId, conversationId));
        };
        return h;
    }

    // Empty fields keep their place between the bars, so a missing value shows up in the compare.
    // The content goes in unchanged, even if it holds a bar itself.
    static QString text(const zarimok::Message &m)
    {
        return QStringList{m.id, m.channelId, m.authorId, m.authorUsername, m.content, m.createdAt}
            .join(u'|');
    }

    // The flags become 0 or 1: with the microphone on and the sound not cut, the line ends in
    // "/mic1/deaf0".
    static QString text(const zarimok::VoiceState &s)
    {
        return QStringLiteral("%1/%2/%3/mic%4/deaf%5")
            .arg(s.channelId, s.userId, s.username)
            .arg(int(s.micOn))
            .arg(int(s.deafened));
    }

    QStringList calls;
    // Grows by one for each end marker, so a test that plays several scripts can wait for the one
    // it needs.
    int scriptsEnded = 0;
    // May stay empty. It is looked up at each message, so a test can set it after handlers() was
    // called.
    std::function<void(const zarimok::Message &)> afterMessage;

private:
    void log(const QString &line) { calls.append(line); }
    bool m_withOptional = true;
};
