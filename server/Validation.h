#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace zarimok::server {

// The service's own limits on what users send.
namespace limits {
inline constexpr int nameMin = 2;
inline constexpr int nameMax = 32;
inline constexpr int passwordMin = 8;
inline constexpr int passwordMax = 128;
inline constexpr int emailMax = 254;
inline constexpr int messageMax = 4000;
inline constexpr int bodyMax = 64 * 1024;
inline constexpr int listedMessages = 200;
// A page of older history: asked with `limit`, 1 to 100 messages.
inline constexpr int historyPageMax = 100;
inline constexpr int historyPageDefault = 50;
// Far above what a person makes or joins; they bound what one account can make the server keep
// and what one community's lists and fan-out can cost.
inline constexpr int roomsPerChannel = 200;
inline constexpr int channelsPerUser = 100;
inline constexpr int membersPerChannel = 10'000;
inline constexpr int invitesPerChannel = 100;
} // namespace limits

// Counted in characters (code points), not UTF-16 units.
qsizetype characterCount(const QString &text);
// Why a user, community or room name (already trimmed) is refused, in the service's words, or
// no value when it is fine: it must be 2 to 32 characters (`lengthText` says so for its kind),
// with no control, line-separating, invisible or direction-control character, so that what a
// reader sees is the whole name and nothing in it reorders what follows.
std::optional<QString> nameRefusal(const QString &trimmedName, const QString &lengthText);
// The form in which two user names count as the same: compatibility-normalised (full-width and
// other look-alike forms become plain ones) and case-folded, the Turkish dotted and dotless i
// taken as i.
QString usernameKey(const QString &name);
// local@domain: atext or dots, then dot-joined labels of 1-63 letters, digits or inner hyphens.
bool isValidEmail(const QString &email);
QString emailKey(const QString &email);
bool isValidPassword(const QString &password);
// Nothing a reader would see: white space and invisible characters only.
bool isBlank(const QString &text);
// A control character other than a tab or a line break (NUL, escape, C1 controls...).
bool hasControlCharacter(const QString &text);
bool isMemeClip(const QString &clipId);
// False when any key or string inside holds a lone UTF-16 surrogate (JSON lets "\ud800"
// through; no storage or peer can keep it as it is).
bool isValidUnicode(const QJsonValue &value);

} // namespace zarimok::server
