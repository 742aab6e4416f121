/*
 * Keeps the local participant, the remote ones and their publications as the SDK reports them, and
 * gives back the handles they hold. Adding an identity or sid that is already listed first removes
 * the old entry. Release works from the inside out: stream, track handle, publication handle,
 * participant handle. Entries sit behind unique pointers, so a reference returned by an add method
 * survives growth of the list and ends only when that entry is removed.
 */
#include "RoomParticipants.h"

#include "FfiClient.h"
#include "RemoteAudioStream.h"

namespace zarimok::livekit {

namespace {

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

void fill(ParticipantState &participant, const proto::OwnedParticipant &owned)
{
    participant.handle = owned.handle().id();
    participant.identity = text(owned.info().identity());
    participant.name = text(owned.info().name());
    participant.metadata = text(owned.info().metadata());
}

} // namespace

PublicationState *ParticipantState::publication(const QString &sid) const
{
    for (const auto &p : publications) {
        if (p->sid == sid)
            return p.get();
    }
    return nullptr;
}

bool ParticipantState::isMicrophoneEnabled() const
{
    for (const auto &p : publications) {
        if (p->source == proto::SOURCE_MICROPHONE && !p->muted)
            return true;
    }
    return false;
}

RoomParticipants::RoomParticipants(FfiClient *client)
    : m_client(client)
{
}

// Clearing still drops handles through the client, so the client must outlive this object.
RoomParticipants::~RoomParticipants()
{
    clear();
}

ParticipantState *RoomParticipants::find(const QString &identity)
{
    // Before setLocal and after clear the local identity is empty; without the second test an
    // empty search would return that unset participant.
    if (m_local.identity == identity && !identity.isEmpty())
        return &m_local;
    for (const auto &p : m_remotes) {
        if (p->identity == identity)
            return p.get();
    }
    return nullptr;
}

void RoomParticipants::setLocal(const proto::OwnedParticipant &owned)
{
    // The old handle must go before fill overwrites it, and fill leaves publications alone, so
    // release is also what empties them.
    release(m_local);
    fill(m_local, owned);
}

ParticipantState &RoomParticipants::addRemote(const proto::OwnedParticipant &owned)
{
    removeRemote(text(owned.info().identity()));
    auto participant = std::make_unique<ParticipantState>();
    fill(*participant, owned);
    m_remotes.push_back(std::move(participant));
    return *m_remotes.back();
}

void RoomParticipants::removeRemote(const QString &identity)
{
    for (auto it = m_remotes.begin(); it != m_remotes.end(); ++it) {
        if ((*it)->identity == identity) {
            // ParticipantState has no destructor that drops handles, so erasing alone would leak
            // them. Erase also invalidates the iterator, hence the return.
            release(**it);
            m_remotes.erase(it);
            return;
        }
    }
}

PublicationState &RoomParticipants::addPublication(ParticipantState &participant,
                                                   const proto::OwnedTrackPublication &owned)
{
    const auto &info = owned.info();
    removePublication(participant, text(info.sid()));
    auto publication = std::make_unique<PublicationState>();
    publication->handle = owned.handle().id();
    publication->sid = text(info.sid());
    publication->kind = info.kind();
    publication->source = info.source();
    publication->muted = info.muted();
    participant.publications.push_back(std::move(publication));
    return *participant.publications.back();
}

void RoomParticipants::removePublication(ParticipantState &participant, const QString &sid)
{
    auto &list = participant.publications;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->sid == sid) {
            release(**it);
            list.erase(it);
            return;
        }
    }
}

void RoomParticipants::releaseTrack(PublicationState &publication)
{
    // The stream was opened on this track, so it closes while the track handle is still held.
    publication.stream.reset();
    m_client->dropHandle(publication.trackHandle);
    // Zeroing keeps a later release from dropping the same handle twice. A publication that was
    // never subscribed comes through here with 0 already.
    publication.trackHandle = 0;
}

void RoomParticipants::clear()
{
    for (auto &p : m_remotes)
        release(*p);
    m_remotes.clear();
    release(m_local);
    // Release empties only the publications and the handle; the fresh state also wipes the
    // identity, so find no longer returns the local participant.
    m_local = ParticipantState{};
}

void RoomParticipants::release(ParticipantState &participant)
{
    for (auto &p : participant.publications)
        release(*p);
    participant.publications.clear();
    m_client->dropHandle(participant.handle);
    participant.handle = 0;
}

void RoomParticipants::release(PublicationState &publication)
{
    releaseTrack(publication);
    m_client->dropHandle(publication.handle);
    publication.handle = 0;
}

} // namespace zarimok::livekit
