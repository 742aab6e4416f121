/*
 * Applies membership changes to the workspace, whether told by the gateway or by the reply to the
 * user's own request. The two can arrive in either order, so the handlers check the current state
 * and a change already applied has no second effect. News of other members edits the loaded
 * community, while the loss of the user's own membership goes through dropCommunity, which updates
 * rail, voice and selection. Two remembered facts steer this: which communities the user is
 * leaving, and which one his voice room belongs to.
 */
#include "Membership.h"

#include "ApiClient.h"
#include "LoadedCommunity.h"
#include "MemberRules.h"
#include "VoiceAnnouncer.h"
#include "WorkspaceController.h"
#include "WorkspaceLogging.h"
#include "session/VoiceSession.h"

namespace zarimok {

namespace {

const QString goneText = QStringLiteral("Bu üst kanal artık yok");

} // namespace

// The workspace must have created its voice session by now, because the constructor connects to
// it.
Membership::Membership(WorkspaceController *workspace)
    : QObject(workspace)
    , m_workspace(workspace)
{
    connect(workspace->m_voice, &VoiceSession::sessionChanged, this,
            &Membership::followVoiceSession);
}

// The callbacks capture this object, so the handlers must not be called after it is gone.
void Membership::addHandlers(GatewayHandlers &handlers)
{
    handlers.onMemberJoin = [this](const QString &communityId, const Member &member) {
        onMemberJoin(communityId, member);
    };
    handlers.onMemberUpdate = [this](const QString &communityId, const Member &member) {
        onMemberUpdate(communityId, member);
    };
    handlers.onMemberLeave = [this](const QString &communityId, const QString &userId) {
        onMemberLeave(communityId, userId);
    };
    handlers.onChannelDelete = [this](const QString &communityId) { onChannelDelete(communityId); };
}

void Membership::leaveSelectedChannel()
{
    WorkspaceController *const w = m_workspace;
    if (w->m_selectedChannelId.isEmpty() || w->isOwner())
        return;
    // The id is copied because the selection may have moved on by the time the reply comes.
    const QString channelId = w->m_selectedChannelId;
    // Marked before the request goes out: the gateway may report the leave ahead of the reply, and
    // onMemberLeave then drops the community without an error line.
    m_leaving.insert(channelId);
    w->runBusy([this, w, channelId](const BusyFinish &finish) {
        w->m_api->removeMember(w->m_token, channelId, w->m_user.id, this,
                               [this, channelId, finish](const ApiResult<Ack> &reply) {
                                   // Unmarked on failure too, so that a later removal by someone
                                   // else is still told to the user.
                                   m_leaving.remove(channelId);
                                   if (!reply) {
                                       finish(reply.failure());
                                       return;
                                   }
                                   // If the gateway was first, the community is gone already and
                                   // this returns early. If the reply is first, the gateway's
                                   // later event finds nothing to drop and so shows no error,
                                   // although the mark has been removed.
                                   dropCommunity(channelId, false);
                                   finish(std::nullopt);
                               });
    });
}

void Membership::removeMember(const QString &memberId)
{
    WorkspaceController *const w = m_workspace;
    const Member *member = w->m_community->member(memberId);
    if (w->m_selectedChannelId.isEmpty() || !member ||
        !MemberRules::canAdmin(w->canManage(), member->role, w->isOwnId(memberId)))
        return;
    // Both ids are captured by value; when the reply comes, onMemberLeave compares them with the
    // community loaded at that moment.
    const QString channelId = w->m_selectedChannelId;
    w->runBusy([this, w, channelId, memberId](const BusyFinish &finish) {
        w->m_api->removeMember(w->m_token, channelId, memberId, this,
                               busyStep<Ack>(finish, [=, this](const Ack &) {
                                   // The gateway tells the same; whichever comes first removes the
                                   // row.
                                   onMemberLeave(channelId, memberId);
                                   w->closeMemberMenu();
                                   finish(std::nullopt);
                               }));
    });
}

void Membership::onMemberJoin(const QString &communityId, const Member &member)
{
    WorkspaceController *const w = m_workspace;
    // The user's own join reloads the community list where he joined; here it changes nothing.
    if (w->isOwnId(member.id))
        return;
    // Only the loaded community has a member list to change.
    if (w->channelDetailId() != communityId)
        return;
    w->m_community->addMember(member);
    Q_EMIT w->navigationChanged();
}

void Membership::onMemberUpdate(const QString &communityId, const Member &member)
{
    WorkspaceController *const w = m_workspace;
    if (w->channelDetailId() != communityId || !w->m_community->member(member.id))
        return;
    w->m_community->replaceMember(member);
    // The open popover offers what the new role allows.
    if (w->memberMenuId() == member.id)
        w->setMemberMenu(member);
    Q_EMIT w->navigationChanged();
}

void Membership::onMemberLeave(const QString &communityId, const QString &userId)
{
    WorkspaceController *const w = m_workspace;
    if (w->isOwnId(userId)) {
        // The user is told unless he asked to leave this community himself.
        dropCommunity(communityId, !m_leaving.contains(communityId));
        return;
    }
    if (w->channelDetailId() != communityId || !w->m_community->member(userId))
        return;
    // Closed first, so that no menu stays open for a member who is no longer listed.
    if (w->memberMenuId() == userId)
        w->closeMemberMenu();
    w->m_community->removeMember(userId);
    Q_EMIT w->navigationChanged();
}

void Membership::onChannelDelete(const QString &communityId)
{
    WorkspaceController *const w = m_workspace;
    // The owner deleted it himself and knows.
    const bool ownDeletion = w->channelDetailId() == communityId && w->isOwner();
    // Whether it was the user's own deletion has to be settled before this call, which moves the
    // selection.
    dropCommunity(communityId, !ownDeletion);
}

void Membership::dropCommunity(const QString &communityId, bool tellUser)
{
    WorkspaceController *const w = m_workspace;
    // A copy of the rail is edited; the workspace gets it through setChannels only if a row was
    // really removed.
    QList<ChannelSummary> channels = w->m_railEntries->rows();
    const bool listed =
        channels.removeIf([&](const ChannelSummary &c) { return c.id == communityId; }) > 0;
    const bool selected = w->m_selectedChannelId == communityId;
    // Neither on the rail nor selected means it was dropped before, which makes a repeated report
    // harmless.
    if (!listed && !selected)
        return;
    qCInfo(lcWorkspace) << "No longer a member of community" << communityId;
    // Voice is left even when another community is on screen, since the voice room's community is
    // remembered apart from the selection.
    if (!m_voiceCommunityId.isEmpty() && m_voiceCommunityId == communityId)
        w->m_voiceAnnouncer->leave();
    if (listed)
        w->setChannels(channels);
    // With another community selected the screen stays as it is, and no error line is shown even
    // when tellUser is set.
    if (!selected)
        return;
    w->closeMemberMenu();
    if (w->m_dialog == WorkspaceController::Dialog::CreateRoom ||
        w->m_dialog == WorkspaceController::Dialog::Invite)
        w->closeDialog();
    // Nothing of it stays on screen while the next community loads.
    w->clearDetail();
    w->setSelectedRoomId({});
    // Taken from the shortened list: dropping A from A, B, C selects B, and dropping the last one
    // left selects none.
    w->setSelectedChannelId(channels.isEmpty() ? QString() : channels.first().id);
    if (tellUser)
        w->setError(goneText);
}

// Finds the community by looking for the live room among the loaded rooms. When the room is not
// there the earlier value stays: after joining voice in A and opening B, a session change still
// leaves A remembered, so dropping A can end the call.
void Membership::followVoiceSession()
{
    WorkspaceController *const w = m_workspace;
    const QString roomId = w->connectedVoiceRoomId();
    if (roomId.isEmpty())
        m_voiceCommunityId.clear();
    else if (w->m_community->room(roomId))
        m_voiceCommunityId = w->channelDetailId();
}

} // namespace zarimok
