#pragma once

#include "RestCall.h"

#include <QString>
#include <QUrl>

namespace zarimok::test {

// Why a test through the media server cannot run here (no namespace, no sound server, no
// zarimok-server beside the media server), or empty when it can.
QString mediaSkipReason();

// A community with one voice room, owned by `owner`, and a code that invites others to it.
struct MediaTestRoom
{
    QString communityId;
    QString roomId;
    QString inviteCode;

    bool isValid() const { return !roomId.isEmpty() && !inviteCode.isEmpty(); }
    // Makes `member` a member of the community.
    void admit(const QUrl &origin, const TestAccount &member) const;
};

// Turns one of the media server's faults that take no value on or off; false when the server
// did not take it.
bool setMediaFault(const QString &name, bool on);

MediaTestRoom createMediaTestRoom(const QUrl &origin, const TestAccount &owner,
                                  const QString &community, const QString &room);

} // namespace zarimok::test
