/*
 * Keeps the set of rooms with unseen mentions and wires it to the workspace: text rooms look rooms
 * up here, and each change of the set makes them refresh. Navigation to a room clears its mark.
 */
#include "RoomMentions.h"

#include "WorkspaceController.h"

namespace zarimok {

RoomMentions::RoomMentions(WorkspaceController *workspace)
    : QObject(workspace)
    , m_workspace(workspace)
{
    workspace->textRooms()->setMentionLookup(
        [this](const QString &roomId) { return contains(roomId); });
    connect(this, &RoomMentions::changed, workspace,
            [workspace] { workspace->textRooms()->refreshMentions(); });
    // A room on screen has its mentions seen.
    connect(workspace, &WorkspaceController::navigationChanged, this, [this] {
        // While a direct conversation is active, the selected room keeps its mark.
        if (!m_workspace->hasActiveDm())
            clear(m_workspace->selectedRoomId());
    });
    workspace->m_messages->setMentionName(workspace->username());
}

bool RoomMentions::mark(const QString &roomId)
{
    if (m_roomIds.contains(roomId))
        return false;
    m_roomIds.insert(roomId);
    Q_EMIT changed();
    return true;
}

void RoomMentions::clear(const QString &roomId)
{
    // Clearing an unmarked room emits nothing, so navigation alone causes no refresh.
    if (m_roomIds.remove(roomId))
        Q_EMIT changed();
}

} // namespace zarimok
