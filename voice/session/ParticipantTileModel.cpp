/*
 * Turns a complete list of participant tiles into the rows of a flat list model. setTiles() edits
 * the held rows until they equal the new list and announces each step, so that a view can follow.
 * Tiles point weakly at their tracks, so a track may vanish between two lists; trackDestroyed()
 * then has the views read the track roles again.
 */
#include "session/ParticipantTileModel.h"

#include "media/VideoFrameSource.h"

#include <QSet>

namespace zarimok {

int ParticipantTileModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a tile, and a tile has no children.
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant ParticipantTileModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ParticipantTile &tile = m_tiles.at(index.row());
    switch (role) {
    case IdRole:
        return tile.id;
    case NameRole:
        return tile.name;
    case VideoTrackRole:
        // Unwrapped to a plain QObject pointer for QML; a destroyed track gives null.
        return QVariant::fromValue(static_cast<QObject *>(tile.videoTrack.data()));
    case ScreenTrackRole:
        return QVariant::fromValue(static_cast<QObject *>(tile.screenTrack.data()));
    case HasScreenAudioRole:
        return tile.hasScreenAudio;
    case LocalRole:
        return tile.local;
    case MicOnRole:
        return tile.micOn;
    case DeafenedRole:
        return tile.deafened;
    case StaleRole:
        return tile.stale;
    }
    return {};
}

QHash<int, QByteArray> ParticipantTileModel::roleNames() const
{
    return {{IdRole, "tileId"},
            {NameRole, "name"},
            {VideoTrackRole, "videoTrack"},
            {ScreenTrackRole, "screenTrack"},
            {HasScreenAudioRole, "hasScreenAudio"},
            {LocalRole, "local"},
            {MicOnRole, "micOn"},
            {DeafenedRole, "deafened"},
            {StaleRole, "stale"}};
}

// Searches from `from` down, because setTiles() has already settled the rows above it.
int ParticipantTileModel::rowOf(const QString &id, int from) const
{
    for (int row = from; row < m_tiles.size(); ++row) {
        if (m_tiles.at(row).id == id)
            return row;
    }
    return -1;
}

// Drops the tiles that are gone, then walks the new list in order: a tile already at its
// row is updated in place, one found further down is moved up, an unknown one is inserted.
void ParticipantTileModel::setTiles(const QList<ParticipantTile> &tiles)
{
    const int countBefore = int(m_tiles.size());
    QSet<QString> kept;
    for (const ParticipantTile &tile : tiles)
        kept.insert(tile.id);
    // From the bottom up, so that a removal does not shift the rows still to be checked.
    for (int row = int(m_tiles.size()) - 1; row >= 0; --row) {
        if (!kept.contains(m_tiles.at(row).id)) {
            beginRemoveRows({}, row, row);
            m_tiles.removeAt(row);
            endRemoveRows();
        }
    }
    for (int row = 0; row < tiles.size(); ++row) {
        const ParticipantTile &tile = tiles.at(row);
        const int found = rowOf(tile.id, row);
        if (found < 0) {
            beginInsertRows({}, row, row);
            m_tiles.insert(row, tile);
            endInsertRows();
            continue;
        }
        if (found != row) {
            // With A, B, C held and C, A, B wanted, row 0 finds C at 2 and moves it up; A and B
            // then stand right without a move.
            beginMoveRows({}, found, found, {}, row);
            m_tiles.move(found, row);
            endMoveRows();
        }
        // A tile that moved but is otherwise equal sends no dataChanged.
        if (!(m_tiles.at(row) == tile)) {
            m_tiles[row] = tile;
            Q_EMIT dataChanged(index(row), index(row));
        }
    }
    for (const ParticipantTile &tile : std::as_const(m_tiles)) {
        for (VideoFrameSource *track : {tile.videoTrack.data(), tile.screenTrack.data()}) {
            if (track)
                connect(track, &QObject::destroyed, this, &ParticipantTileModel::trackDestroyed,
                        Qt::UniqueConnection);
        }
    }
    // Compared with the size on entry: one participant replaced by another sends no countChanged.
    if (m_tiles.size() != countBefore)
        Q_EMIT countChanged();
}

void ParticipantTileModel::trackDestroyed()
{
    // The QPointers are already null when destroyed() is emitted, and nothing tells which tile
    // held the track, so the whole range is announced.
    if (!m_tiles.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_tiles.size()) - 1),
                           {VideoTrackRole, ScreenTrackRole});
}

} // namespace zarimok
