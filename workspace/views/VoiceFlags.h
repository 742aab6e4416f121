#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// What a voice roster entry shows.
struct RosterFlags
{
    bool micOn = true;
    bool deafened = false;
    bool speaking = false;
};

// The flags of one roster entry. A live tile of the user (tiles exist only for the room the
// user is connected to) wins over the gateway's report; speaking needs the session to be in
// this room, the user among `speakingIds` and the microphone on.
// `tiles` holds maps with `id`, `micOn` and `deafened`.
RosterFlags rosterFlags(const QVariantList &tiles, const QStringList &speakingIds,
                        const QString &sessionRoomId, const QString &roomId,
                        const QString &userId, bool reportedMicOn, bool reportedDeafened);

// The roster rule for QML.
class VoiceFlags : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit VoiceFlags(QObject *parent = nullptr);

    // A map with `micOn`, `deafened` and `speaking`.
    Q_INVOKABLE QVariantMap effective(const QVariantList &tiles, const QStringList &speakingIds,
                                      const QString &sessionRoomId, const QString &roomId,
                                      const QString &userId, bool reportedMicOn,
                                      bool reportedDeafened) const;
};

} // namespace zarimok
