#pragma once

#include <QString>

namespace zarimok::server {

// An opaque identifier for users, communities, rooms, messages and conversations.
QString newIdentifier();
// 8 characters from A-Z and 2-9 without the look-alikes I, O, 0 and 1.
QString newInviteCode();
// The current time as ISO 8601 text in UTC with milliseconds.
QString nowIso();

} // namespace zarimok::server
