#pragma once

#include <QByteArray>
#include <QString>

namespace zarimok {

// The outbound frames, each one compact JSON object with its `op`.
namespace gatewayframe {

QByteArray identify(const QString &token);
QByteArray messageCreate(const QString &roomId, const QString &content);
QByteArray dmCreate(const QString &conversationId, const QString &content);
QByteArray typingStart(const QString &roomId);
QByteArray voiceJoin(const QString &roomId);
QByteArray voiceLeave();
QByteArray voiceState(bool micOn, bool deafened);
QByteArray voiceMeme(const QString &clipId);

} // namespace gatewayframe
} // namespace zarimok
