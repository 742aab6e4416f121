/*
 * Forwards QML calls to the free functions of the same names and keeps no state.
 */
#include "TimelineText.h"

#include "DmPeerName.h"
#include "MessageTime.h"

namespace zarimok {

TimelineText::TimelineText(QObject *parent)
    : QObject(parent)
{
}

QString TimelineText::formatMessageTime(const QString &createdAt) const
{
    // Without the qualifier the name would find this method itself and recurse.
    return zarimok::formatMessageTime(createdAt);
}

QString TimelineText::dmPeerName(const QString &peerId, const QString &peerUsername,
                                 const QString &userId) const
{
    // The first field can stay empty: the name rule reads only the peer's id and username.
    return zarimok::dmPeerName(DmConversation{QString(), peerId, peerUsername}, userId);
}

} // namespace zarimok
