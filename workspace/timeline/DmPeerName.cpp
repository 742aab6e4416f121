/*
 * Chooses the display name by comparing ids, so one's own username is never returned.
 */
#include "DmPeerName.h"

namespace zarimok {

QString dmPeerName(const DmConversation &conversation, const QString &userId)
{
    if (conversation.peerId == userId)
        return QStringLiteral("Sen");
    return conversation.peerUsername;
}

} // namespace zarimok
