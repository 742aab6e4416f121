#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QAbstractItemModel;

namespace zarimok {

// What a voice roster entry shows.
struct RosterFlags
{
    bool micOn = true;
    bool deafened = false;
    bool speaking = false;

    friend bool operator==(const RosterFlags &, const RosterFlags &) = default;
};

// The flags of one roster entry. The user's live tile (tiles exist only for the room the user
// is connected to) wins over the gateway's report; speaking needs the session to be in this
// room, the user among `speakingIds` and the microphone on. `tiles` is a list model with the
// roles "id", "micOn" and "deafened"; null when there is no voice session.
RosterFlags rosterFlags(const QAbstractItemModel *tiles, const QStringList &speakingIds,
                        const QString &sessionRoomId, const QString &roomId, const QString &userId,
                        bool reportedMicOn, bool reportedDeafened);

// The roster rule for QML.
class VoiceFlags : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit VoiceFlags(QObject *parent = nullptr);

    // A map with `micOn`, `deafened` and `speaking`.
    Q_INVOKABLE QVariantMap effective(QAbstractItemModel *tiles, const QStringList &speakingIds,
                                      const QString &sessionRoomId, const QString &roomId,
                                      const QString &userId, bool reportedMicOn,
                                      bool reportedDeafened) const;
};

} // namespace zarimok
