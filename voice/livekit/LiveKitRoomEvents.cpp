// How LiveKitRoom applies the SDK's room events to its participants.
#include "LiveKitRoom.h"

#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "RemoteAudioStream.h"
#include "VoiceAudio.h"

namespace zarimok::livekit {

namespace {

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

// Called by onEvent only for the current room, so m_participants exists. Where an event changes
// stored state, that happens before the signal, and slots can read the new state from
// participants(). An event about an unknown person or track is tolerated, but a handle it brings
// still has to be dropped.
void LiveKitRoom::onRoomEvent(const proto::RoomEvent &event)
{
    using E = proto::RoomEvent;
    RoomParticipants &people = *m_participants;
    switch (event.message_case()) {
    case E::kParticipantConnected: {
        const auto &owned = event.participant_connected().info();
        people.addRemote(owned);
        Q_EMIT participantConnected(text(owned.info().identity()));
        break;
    }
    case E::kParticipantDisconnected: {
        const QString identity = text(event.participant_disconnected().participant_identity());
        // Removed before the signal, so a slot gets the identity but can no longer look the
        // participant up.
        people.removeRemote(identity);
        Q_EMIT participantDisconnected(identity);
        break;
    }
    case E::kTrackPublished: {
        const auto &e = event.track_published();
        // The event hands over ownership of the publication handle. With no participant to keep
        // it, it is dropped at once, or the SDK object would stay allocated.
        if (ParticipantState *p = people.find(text(e.participant_identity())))
            people.addPublication(*p, e.publication());
        else
            m_client->dropHandle(e.publication().handle().id());
        break;
    }
    case E::kTrackUnpublished: {
        const auto &e = event.track_unpublished();
        if (ParticipantState *p = people.find(text(e.participant_identity())))
            people.removePublication(*p, text(e.publication_sid()));
        break;
    }
    case E::kTrackSubscribed: {
        const auto &e = event.track_subscribed();
        const QString identity = text(e.participant_identity());
        const QString sid = text(e.track().info().sid());
        ParticipantState *p = people.find(identity);
        PublicationState *publication = p ? p->publication(sid) : nullptr;
        // Without a known publication there is nowhere to keep the track, so its handle is dropped
        // and no signal goes out.
        if (!publication) {
            m_client->dropHandle(e.track().handle().id());
            break;
        }
        // Whatever an earlier subscription left is released first, because the handle and the
        // stream are overwritten next.
        people.releaseTrack(*publication);
        publication->trackHandle = e.track().handle().id();
        // Only audio gets a playback stream here; a video track is kept as a bare handle.
        if (e.track().info().kind() == proto::KIND_AUDIO && m_audio)
            publication->stream = std::make_unique<RemoteAudioStream>(m_audio.get(),
                                                                      publication->trackHandle);
        Q_EMIT trackSubscribed(identity, sid);
        break;
    }
    case E::kTrackUnsubscribed: {
        const auto &e = event.track_unsubscribed();
        const QString identity = text(e.participant_identity());
        const QString sid = text(e.track_sid());
        ParticipantState *p = people.find(identity);
        if (PublicationState *publication = p ? p->publication(sid) : nullptr)
            people.releaseTrack(*publication);
        // Emitted even when the participant or publication is already gone, unlike
        // trackSubscribed.
        Q_EMIT trackUnsubscribed(identity, sid);
        break;
    }
    case E::kTrackMuted:
    case E::kTrackUnmuted: {
        // One branch serves both events, and only one of the two messages is set. Reading the
        // other would give protobuf's empty defaults, so each field is picked by this flag.
        const bool muted = event.has_track_muted();
        const auto &identity = muted ? event.track_muted().participant_identity()
                                     : event.track_unmuted().participant_identity();
        const auto &sid = muted ? event.track_muted().track_sid() : event.track_unmuted().track_sid();
        ParticipantState *p = people.find(text(identity));
        if (PublicationState *publication = p ? p->publication(text(sid)) : nullptr)
            publication->muted = muted;
        if (muted)
            Q_EMIT trackMuted(text(identity), text(sid));
        else
            Q_EMIT trackUnmuted(text(identity), text(sid));
        break;
    }
    // Only passed on: the microphone's publication is stored by the completion in
    // publishMicrophone, not here.
    case E::kLocalTrackPublished:
        Q_EMIT localTrackPublished(text(event.local_track_published().track_sid()));
        break;
    case E::kLocalTrackUnpublished:
        Q_EMIT localTrackUnpublished(text(event.local_track_unpublished().publication_sid()));
        break;
    case E::kParticipantMetadataChanged: {
        const auto &e = event.participant_metadata_changed();
        if (ParticipantState *p = people.find(text(e.participant_identity())))
            p->metadata = text(e.metadata());
        Q_EMIT metadataChanged(text(e.participant_identity()));
        break;
    }
    case E::kParticipantNameChanged: {
        const auto &e = event.participant_name_changed();
        if (ParticipantState *p = people.find(text(e.participant_identity())))
            p->name = text(e.name());
        // A new name shares the signal with new metadata, so a slot cannot tell which of the two
        // changed and should read both again.
        Q_EMIT metadataChanged(text(e.participant_identity()));
        break;
    }
    case E::kDataPacketReceived: {
        const auto &e = event.data_packet_received();
        // Packets without a user part are ignored.
        if (!e.has_user())
            break;
        const auto &buffer = e.user().data();
        const auto *bytes = reinterpret_cast<const char *>(buffer.data().data_ptr());
        // This constructor copies the bytes, which must happen before the handle below is dropped,
        // because the SDK owns the memory behind the pointer. A null pointer gives an empty
        // payload, and the signal is still sent.
        const QByteArray payload = bytes ? QByteArray(bytes, qsizetype(buffer.data().data_len()))
                                         : QByteArray();
        m_client->dropHandle(buffer.handle().id());
        Q_EMIT dataReceived(payload, text(e.participant_identity()));
        break;
    }
    case E::kActiveSpeakersChanged: {
        // Carries the whole list as reported, so an empty one means that nobody is speaking.
        QStringList identities;
        for (const auto &identity : event.active_speakers_changed().participant_identities())
            identities << text(identity);
        Q_EMIT activeSpeakersChanged(identities);
        break;
    }
    // Only reports the loss. The handles and participants stay until disconnectFrom or the
    // destructor releases them, so slots can still read them.
    case E::kDisconnected:
        qCInfo(lcLiveKit) << "disconnected by the server, reason" << event.disconnected().reason();
        Q_EMIT disconnected();
        break;
    default:
        break;
    }
}

} // namespace zarimok::livekit
