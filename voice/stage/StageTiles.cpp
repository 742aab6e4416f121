/*
 * Passes the session's tile model through unchanged and adds roles worked out on request from the
 * session and the grid. Nothing is stored per row: when the session reports a change,
 * refreshDerived announces the affected roles for all rows and views read them again through
 * data(). Row changes recompute the grid, and removals, resets and data changes recheck the
 * expanded tile.
 */
#include "stage/StageTiles.h"

#include "media/VideoFrameSource.h"

namespace zarimok {

StageTiles::StageTiles(QObject *parent)
    : QIdentityProxyModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &StageTiles::refreshGrid);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &StageTiles::refreshGrid);
    connect(this, &QAbstractItemModel::modelReset, this, &StageTiles::refreshGrid);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &StageTiles::checkExpanded);
    // This also fires for the signals refreshDerived emits, which keeps expandedTile current with
    // the derived roles. There is no loop, as checkExpanded emits no dataChanged.
    connect(this, &QAbstractItemModel::dataChanged, this, &StageTiles::checkExpanded);
    connect(this, &QAbstractItemModel::modelReset, this, &StageTiles::checkExpanded);
}

void StageTiles::setSession(VoiceSession *session)
{
    if (m_session == session)
        return;
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    // Set before the source model, whose reset makes views read data() at once and must find the
    // new session there.
    m_session = session;
    setSourceModel(session ? session->tileModel() : nullptr);
    if (session) {
        connect(session, &VoiceSession::speakingChanged, this,
                [this] { refreshDerived({SpeakingRole}); });
        connect(session, &VoiceSession::volumesChanged, this, [this] {
            refreshDerived({VoiceVolumeRole, ShareVolumeRole});
        });
        connect(session, &VoiceSession::mutedForMeChanged, this, [this] {
            refreshDerived({VoiceMutedRole, ShareMutedRole});
        });
    }
    refreshGrid();
    Q_EMIT sessionChanged();
}

QVariant StageTiles::data(const QModelIndex &index, int role) const
{
    // Roles below the first derived one go to the source model. The lookups of IdRole and
    // MicOnRole further down take this path too, so they do not recurse.
    if (role < SpeakingRole)
        return QIdentityProxyModel::data(index, role);
    if (!m_session || !index.isValid())
        return {};
    const QString id = index.data(ParticipantTileModel::IdRole).toString();
    switch (role) {
    case SpeakingRole:
        return m_session->speaking().contains(id) &&
               index.data(ParticipantTileModel::MicOnRole).toBool();
    case VoiceVolumeRole:
        return m_session->level(id);
    case ShareVolumeRole:
        // Voice and share levels come from the same lookup, told apart by the key.
        return m_session->level(shareVolumeKey(id));
    case CenterLastRole:
        return m_grid.centerLast && index.row() == rowCount() - 1;
    case VoiceMutedRole:
        return m_session->mutedForMe().contains(id);
    case ShareMutedRole:
        return m_session->mutedForMe().contains(shareVolumeKey(id));
    }
    return {};
}

QHash<int, QByteArray> StageTiles::roleNames() const
{
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(SpeakingRole, "speaking");
    names.insert(VoiceVolumeRole, "voiceVolume");
    names.insert(ShareVolumeRole, "shareVolume");
    names.insert(CenterLastRole, "centerLast");
    names.insert(VoiceMutedRole, "voiceMuted");
    names.insert(ShareMutedRole, "shareMuted");
    return names;
}

void StageTiles::refreshDerived(const QList<int> &roles)
{
    // An empty model has no last row, so there is no range to announce.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), roles);
}

void StageTiles::refreshGrid()
{
    const StageGrid grid = stageGridLayout(rowCount());
    if (grid == m_grid)
        return;
    m_grid = grid;
    Q_EMIT gridChanged();
    // Announced for all rows, since a tile that stayed may have gained or lost the lone last
    // place.
    refreshDerived({CenterLastRole});
}

int StageTiles::rowOf(const QString &id) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (index(row, 0).data(ParticipantTileModel::IdRole).toString() == id)
            return row;
    }
    return -1;
}

void StageTiles::setExpandedTileId(const QString &id)
{
    if (m_expandedTileId == id)
        return;
    m_expandedTileId = id;
    Q_EMIT expandedChanged();
    // An id whose tile is missing or shares nothing is cleared again right here, so the property
    // ends up empty.
    checkExpanded();
}

QVariantMap StageTiles::expandedTile() const
{
    const int row = rowOf(m_expandedTileId);
    // An empty id means nothing is expanded, whatever rowOf found.
    if (m_expandedTileId.isEmpty() || row < 0)
        return {};
    QVariantMap tile;
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        tile.insert(QString::fromLatin1(it.value()), index(row, 0).data(it.key()));
    return tile;
}

// The viewer is open only while its tile still shares.
void StageTiles::checkExpanded()
{
    if (m_expandedTileId.isEmpty())
        return;
    const int row = rowOf(m_expandedTileId);
    const bool sharing =
        row >= 0 && index(row, 0).data(ParticipantTileModel::ScreenTrackRole).value<QObject *>();
    if (!sharing)
        m_expandedTileId.clear();
    // Emitted even when the tile still shares, because its other roles may have changed and
    // expandedTile has to be read again.
    Q_EMIT expandedChanged();
}

} // namespace zarimok
