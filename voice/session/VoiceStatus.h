#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zarimok {

// The two forms in which a client tells the others in its room whether it is deafened.
// Both are compact JSON with their members in a fixed order that peers rely on.

// The data message: {"t":"voice","micOn":…,"deafened":…}
QByteArray voiceStatusMessage(bool micOn, bool deafened);
// The participant metadata, read by clients who join later: {"deafened":…,"micOn":…}
QString voiceStatusMetadata(bool micOn, bool deafened);

// The sender's deafen flag from a data message; none for anything that is not a voice
// status message with a boolean `deafened`.
std::optional<bool> deafenedFromVoiceStatus(const QByteArray &payload);

// Whether metadata text says deafened: its `deafened` member is truthy (true, a non-zero
// number, a non-empty string, an object or an array). Anything else, unreadable text
// included, is not deafened.
bool metadataDeafened(const QString &metadata);

} // namespace zarimok
