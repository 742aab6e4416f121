#pragma once

#include "GatewayHandlers.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

class WorkspaceController;

// The user's place in his communities as it changes while he works: members who join, change
// role or go, communities deleted or left, told by the gateway; and the user's own leaving
// and removing of members. A community the user no longer belongs to leaves the rail at once,
// with its voice room if he is in it; when it was the selected one he is told so on the error
// line, unless he left or deleted it himself. A service that sends no membership events
// leaves everything as it was.
class Membership : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the WorkspaceController")

public:
    // Changes `workspace` through its state setters; it owns this object.
    explicit Membership(WorkspaceController *workspace);

    // Adds the membership callbacks to the workspace's gateway handlers.
    void addHandlers(GatewayHandlers &handlers);

    // Leaves the selected community; the owner cannot, and is not offered to.
    Q_INVOKABLE void leaveSelectedChannel();
    // Removes a member of the selected community, by the rules of changing roles.
    Q_INVOKABLE void removeMember(const QString &memberId);

private:
    void onMemberJoin(const QString &communityId, const Member &member);
    void onMemberUpdate(const QString &communityId, const Member &member);
    void onMemberLeave(const QString &communityId, const QString &userId);
    void onChannelDelete(const QString &communityId);
    // Takes the community off the rail and, when it was selected, moves to the first one left.
    void dropCommunity(const QString &communityId, bool tellUser);
    void followVoiceSession();

    WorkspaceController *const m_workspace;
    // Communities the user asked to leave and has not heard back about.
    QSet<QString> m_leaving;
    // The community of the live voice room, as loaded when the session started.
    QString m_voiceCommunityId;
};

} // namespace zarimok
