// How a LiveKit room applies the SDK's room events and tells the session.
#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "LiveKitMediaRoom.h"

#include <algorithm>

namespace zarimok::livekit {

namespace {

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// Folds the SDK's reasons into the few the session tells apart. Failures of signalling, media,
// joining or migration all become ConnectionLost, and a deleted room is the same as a closed one.
// Values not listed, including ones a newer SDK may add, become Unknown.
DisconnectReason reasonOf(proto::DisconnectReason reason)
{
    switch (reason) {
    case proto::CLIENT_INITIATED:
        return DisconnectReason::ClientInitiated;
    case proto::DUPLICATE_IDENTITY:
        return DisconnectReason::DuplicateIdentity;
    case proto::PARTICIPANT_REMOVED:
        return DisconnectReason::ParticipantRemoved;
    case proto::ROOM_DELETED:
    case proto::ROOM_CLOSED:
        return DisconnectReason::RoomClosed;
    case proto::SERVER_SHUTDOWN:
        return DisconnectReason::ServerShutdown;
    case proto::SIGNAL_CLOSE:
    case proto::CONNECTION_TIMEOUT:
    case proto::MEDIA_FAILURE:
    case proto::JOIN_FAILURE:
    case proto::STATE_MISMATCH:
    case proto::MIGRATION:
        return DisconnectReason::ConnectionLost;
    default:
        return DisconnectReason::Unknown;
    }
}

// Only connected and reconnecting are told apart; whatever else the SDK reports counts as
// disconnected.
MediaConnectionState stateOf(proto::ConnectionState state)
{
    switch (state) {
    case proto::CONN_CONNECTED:
        return MediaConnectionState::Connected;
    case proto::CONN_RECONNECTING:
        return MediaConnectionState::Reconnecting;
    default:
        return MediaConnectionState::Disconnected;
    }
}

ConnectionQuality qualityOf(proto::ConnectionQuality quality)
{
    switch (quality) {
    case proto::QUALITY_EXCELLENT:
        return ConnectionQuality::Excellent;
    case proto::QUALITY_GOOD:
        return ConnectionQuality::Good;
    case proto::QUALITY_POOR:
        return ConnectionQuality::Poor;
    // Covers the SDK's lost value and any it may add, so an unknown quality is shown as the worst,
    // not as a good one.
    default:
        return ConnectionQuality::Lost;
    }
}

} // namespace

// Null when nobody in m_remotes has this identity, which callers must expect: an event can name
// the local participant or somebody no longer listed. The pointer holds until that entry is
// removed.
LiveKitRemoteParticipant *LiveKitMediaRoom::remote(const std::string &identity) const
{
    const QString id = text(identity);
    for (const auto &p : m_remotes) {
        if (p->identity() == id)
            return p.get();
    }
    return nullptr;
}

void LiveKitMediaRoom::removeRemote(const QString &identity)
{
    std::erase_if(m_remotes, [&](const auto &p) { return p->identity() == identity; });
}

// Updates the room's own state first and then tells the handler, except where a case says
// otherwise. After disconnect() has cleared the handler, events still update the state but are
// reported to nobody. A handle that comes with a participant, publication or track must end up
// with an object that keeps it, or be dropped here.
void LiveKitMediaRoom::onRoomEvent(const proto::RoomEvent &event)
{
    using E = proto::RoomEvent;
    RoomEventHandler *handler = m_handler;
    const auto changed = [this] {
        if (m_handler)
            m_handler->participantsChanged();
    };
    switch (event.message_case()) {
    case E::kParticipantConnected: {
        const auto &owned = event.participant_connected().info();
        // An identity still listed, as when somebody rejoins before their departure was reported,
        // is replaced. Two entries would leave remote() finding the older one.
        removeRemote(text(owned.info().identity()));
        m_remotes.push_back(std::make_unique<LiveKitRemoteParticipant>(m_client, owned));
        changed();
        break;
    }
    case E::kParticipantDisconnected: {
        const QString identity = text(event.participant_disconnected().participant_identity());
        qCDebug(lcLiveKit) << "participant left" << identity << "reason"
                           << event.participant_disconnected().disconnect_reason();
        // Gone from the list first, so the handler sees the room without it; its object
        // stays readable until the handler returns.
        auto it = std::find_if(m_remotes.begin(), m_remotes.end(),
                               [&](const auto &p) { return p->identity() == identity; });
        // Not listed, so nothing changed and the handler is not told.
        if (it == m_remotes.end())
            break;
        std::unique_ptr<LiveKitRemoteParticipant> gone = std::move(*it);
        m_remotes.erase(it);
        changed();
        break;
    }
    case E::kTrackPublished: {
        const auto &e = event.track_published();
        if (LiveKitRemoteParticipant *p = remote(e.participant_identity())) {
            p->addPublication(e.publication());
            changed();
        } else {
            // No participant takes over this publication, so its handle is let go here.
            m_client->dropHandle(e.publication().handle().id());
        }
        break;
    }
    case E::kTrackUnpublished: {
        const auto &e = event.track_unpublished();
        if (LiveKitRemoteParticipant *p = remote(e.participant_identity())) {
            p->removePublication(text(e.publication_sid()));
            changed();
        }
        break;
    }
    case E::kTrackSubscribed: {
        const auto &e = event.track_subscribed();
        LiveKitRemoteParticipant *p = remote(e.participant_identity());
        // Publications are looked up by their track's sid, so the publication must have been added
        // before its subscription can be matched.
        LiveKitRemotePublication *publication =
            p ? p->publication(text(e.track().info().sid())) : nullptr;
        // Either the participant or the publication is unknown. Nobody will play this track, so
        // its handle is dropped and the handler hears nothing.
        if (!publication) {
            m_client->dropHandle(e.track().handle().id());
            break;
        }
        // Attached before the handler is told, so the handler gets a publication that already has
        // its track.
        publication->subscribe(e.track().handle().id(), m_audio.get());
        if (handler)
            handler->trackSubscribed(publication, p);
        break;
    }
    case E::kTrackUnsubscribed: {
        const auto &e = event.track_unsubscribed();
        LiveKitRemoteParticipant *p = remote(e.participant_identity());
        LiveKitRemotePublication *publication = p ? p->publication(text(e.track_sid())) : nullptr;
        if (!publication)
            break;
        // The reverse of subscribing: the handler is told while the track is still attached, so it
        // can let go of it before unsubscribe() takes it away.
        if (handler)
            handler->trackUnsubscribed(publication, p);
        publication->unsubscribe();
        break;
    }
    case E::kTrackMuted:
    case E::kTrackUnmuted: {
        // Both events share this case. The message holds just one of them, so the flag also
        // decides which one the identity and sid are read from.
        const bool muted = event.has_track_muted();
        const auto &identity = muted ? event.track_muted().participant_identity()
                                     : event.track_unmuted().participant_identity();
        const auto &sid =
            muted ? event.track_muted().track_sid() : event.track_unmuted().track_sid();
        if (LiveKitRemoteParticipant *p = remote(identity)) {
            if (LiveKitRemotePublication *publication = p->publication(text(sid)))
                publication->setMuted(muted);
        }
        // Told even when no remote publication matched, since the event may concern the local
        // participant's track.
        changed();
        break;
    }
    case E::kLocalTrackPublished:
    case E::kLocalTrackUnpublished:
        // Nothing to store here: the local publication is set by the completion handler in
        // publishMicrophone(). This only makes the session look again.
        changed();
        break;
    case E::kParticipantMetadataChanged: {
        const auto &e = event.participant_metadata_changed();
        // The local participant is not in m_remotes, so it is tried separately. For our own change
        // this may repeat the value setMetadata() stores on completion, which does no harm.
        if (LiveKitRemoteParticipant *p = remote(e.participant_identity()))
            p->setMetadata(text(e.metadata()));
        else if (m_local && m_local->identity() == text(e.participant_identity()))
            m_local->storeMetadata(text(e.metadata()));
        changed();
        break;
    }
    case E::kParticipantNameChanged: {
        const auto &e = event.participant_name_changed();
        if (LiveKitRemoteParticipant *p = remote(e.participant_identity()))
            p->setName(text(e.name()));
        changed();
        break;
    }
    case E::kDataPacketReceived: {
        const auto &e = event.data_packet_received();
        // Only packets with a user payload are passed on; other kinds are ignored.
        if (!e.has_user())
            break;
        const auto &buffer = e.user().data();
        const auto *bytes = reinterpret_cast<const char *>(buffer.data().data_ptr());
        // The bytes are in memory that belongs to the SDK's buffer handle. This constructor copies
        // them, which must happen before the handle is dropped below. A null pointer gives an
        // empty payload.
        const QByteArray payload =
            bytes ? QByteArray(bytes, qsizetype(buffer.data().data_len())) : QByteArray();
        m_client->dropHandle(buffer.handle().id());
        // The sender is null when it is not among the remote participants, so the handler must
        // check it.
        if (handler)
            handler->dataReceived(payload, remote(e.participant_identity()));
        break;
    }
    case E::kActiveSpeakersChanged: {
        QStringList identities;
        for (const auto &identity : event.active_speakers_changed().participant_identities())
            identities << text(identity);
        // The list is passed on whole and in the SDK's order, replacing the one before; an empty
        // list is reported too and means nobody is speaking.
        if (handler)
            handler->activeSpeakersChanged(identities);
        break;
    }
    case E::kConnectionStateChanged:
        qCInfo(lcLiveKit) << "connection state" << event.connection_state_changed().state();
        if (handler)
            handler->connectionStateChanged(stateOf(event.connection_state_changed().state()));
        break;
    // Only logged: the handler learns of reconnecting through the connection state case above.
    case E::kReconnecting:
        qCInfo(lcLiveKit) << "the SDK is reconnecting";
        break;
    case E::kReconnected:
        qCInfo(lcLiveKit) << "the SDK reconnected";
        break;
    case E::kConnectionQualityChanged: {
        const auto &e = event.connection_quality_changed();
        if (handler)
            handler->connectionQualityChanged(text(e.participant_identity()),
                                              qualityOf(e.quality()));
        break;
    }
    // Only reports the end. The participants, the sound and the room handle stay until
    // disconnect() or the destructor releases them, so the handler can still read the room here.
    case E::kDisconnected:
        qCInfo(lcLiveKit) << "the server ended the room, reason" << event.disconnected().reason();
        if (handler)
            handler->disconnected(reasonOf(event.disconnected().reason()));
        break;
    default:
        break;
    }
}

} // namespace zarimok::livekit
