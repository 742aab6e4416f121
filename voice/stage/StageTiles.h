#pragma once

#include "session/VoiceSession.h"
#include "stage/StageGridLayout.h"

#include <QIdentityProxyModel>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

// The voice session's tiles as the stage draws them: each tile with its speaking flag, its
// two playback levels and its place in the grid, plus the stage's one piece of view state,
// the tile whose share is open in the viewer.
class StageTiles : public QIdentityProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(zarimok::VoiceSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(int columns READ columns NOTIFY gridChanged)
    Q_PROPERTY(int rows READ rows NOTIFY gridChanged)
    // The tile whose share fills the window, or empty. It empties itself when that tile
    // stops sharing or leaves.
    Q_PROPERTY(
        QString expandedTileId READ expandedTileId WRITE setExpandedTileId NOTIFY expandedChanged)
    // That tile's roles by name ("tileId", "name", "screenTrack", ...), or an empty map.
    Q_PROPERTY(QVariantMap expandedTile READ expandedTile NOTIFY expandedChanged)

public:
    enum Role {
        SpeakingRole = ParticipantTileModel::DeafenedRole + 100, // bool: talking, microphone on
        VoiceVolumeRole, // real: the stored level of the voice, 1 when none
        ShareVolumeRole, // real: the stored level of the share's sound, 1 when none
        CenterLastRole,  // bool: the lone last tile of a 3-tile grid
        VoiceMutedRole,  // bool: the voice is silenced for this user
        ShareMutedRole,  // bool: the share's sound is silenced for this user
    };
    Q_ENUM(Role)

    explicit StageTiles(QObject *parent = nullptr);

    VoiceSession *session() const { return m_session; }
    void setSession(VoiceSession *session);
    int columns() const { return m_grid.cols; }
    int rows() const { return m_grid.rows; }
    QString expandedTileId() const { return m_expandedTileId; }
    void setExpandedTileId(const QString &id);
    QVariantMap expandedTile() const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void sessionChanged();
    void gridChanged();
    void expandedChanged();

private:
    int rowOf(const QString &id) const;
    void refreshDerived(const QList<int> &roles);
    void refreshGrid();
    void checkExpanded();

    QPointer<VoiceSession> m_session;
    StageGrid m_grid;
    QString m_expandedTileId;
};

} // namespace zarimok
