#pragma once

#include "ffi.pb.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace zarimok::livekit {

namespace proto = ::livekit::proto;
class FfiClient;
class RemoteAudioStream;

// What the SDK has told us of one track publication, and the track once subscribed.
struct PublicationState
{
    uint64_t handle = 0;
    QString sid;
    proto::TrackKind kind = proto::KIND_UNKNOWN;
    proto::TrackSource source = proto::SOURCE_UNKNOWN;
    bool muted = false;
    uint64_t trackHandle = 0;                  // 0 until subscribed
    std::unique_ptr<RemoteAudioStream> stream; // remote audio tracks only
};

struct ParticipantState
{
    uint64_t handle = 0;
    QString identity;
    QString name;
    QString metadata;
    std::vector<std::unique_ptr<PublicationState>> publications;

    PublicationState *publication(const QString &sid) const;
    // A microphone publication exists and is not muted.
    bool isMicrophoneEnabled() const;
};

// The participants of one room as the SDK reports them, in its order; every handle
// the SDK gave us is released when its owner goes.
class RoomParticipants
{
public:
    explicit RoomParticipants(FfiClient *client);
    ~RoomParticipants();

    ParticipantState &local() { return m_local; }
    const std::vector<std::unique_ptr<ParticipantState>> &remotes() const { return m_remotes; }
    ParticipantState *find(const QString &identity);

    void setLocal(const proto::OwnedParticipant &owned);
    ParticipantState &addRemote(const proto::OwnedParticipant &owned);
    void removeRemote(const QString &identity);
    PublicationState &addPublication(ParticipantState &participant,
                                     const proto::OwnedTrackPublication &owned);
    void removePublication(ParticipantState &participant, const QString &sid);
    // Releases the subscribed track of the publication and its stream.
    void releaseTrack(PublicationState &publication);
    void clear();

private:
    void release(ParticipantState &participant);
    void release(PublicationState &publication);

    FfiClient *m_client;
    ParticipantState m_local;
    std::vector<std::unique_ptr<ParticipantState>> m_remotes;
};

} // namespace zarimok::livekit
