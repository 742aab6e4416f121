#pragma once

#include "session/ParticipantTile.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// The session's tiles for the views. A new list is applied as the fewest row changes
// (by id), so a view keeps its delegates, their pointer-over state and their video.
class ParticipantTileModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The voice session owns its tiles")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // string: the identity ("tileId" in QML, where "id" is taken)
        NameRole,                  // string
        VideoTrackRole,            // VideoFrameSource or null
        ScreenTrackRole,           // VideoFrameSource or null
        HasScreenAudioRole,        // bool
        LocalRole,                 // bool: the signed-in user
        MicOnRole,                 // bool
        DeafenedRole,              // bool
        StaleRole,                 // bool: kept from before the connection went
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<ParticipantTile> &tiles() const { return m_tiles; }
    void setTiles(const QList<ParticipantTile> &tiles);

Q_SIGNALS:
    void countChanged();

private:
    // A track object that goes away leaves a null in its tile: the views must hear of it.
    void trackDestroyed();
    int rowOf(const QString &id, int from) const;

    QList<ParticipantTile> m_tiles;
};

} // namespace zarimok
