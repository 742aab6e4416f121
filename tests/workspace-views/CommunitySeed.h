#pragma once

#include "WorkspaceFixture.h"

namespace zarimok::test {

// What the screen's tests seed beyond the workspace fixture, over REST as users would.

// `count` messages "1", "2", ... in one room; false at the first refusal.
bool postMessages(const QUrl &origin, const TestAccount &author, const QString &roomId, int count);
// `role`: "admin" or "member".
bool setMemberRole(const QUrl &origin, const TestAccount &owner, const QString &communityId,
                   const TestAccount &member, const QString &role);
// The contents of a room's messages as the service keeps them, oldest first.
QStringList storedContents(const QUrl &origin, const TestAccount &reader, const QString &roomId);

} // namespace zarimok::test
