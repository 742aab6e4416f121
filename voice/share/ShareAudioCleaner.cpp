/*
 * The UI thread keeps a map of copied remote voices, and the capture thread works from a separate
 * list of the same entries. syncRemotes() matches the map to the room's publications, then
 * publishEntries() swaps in a new list atomically. process() loads that list once per block and
 * gives the voices to the subtractor.
 */
#include "share/ShareAudioCleaner.h"

#include "share/ShareLog.h"

#include <QSet>
#include <algorithm>

namespace zarimok {

ShareAudioCleaner::ShareAudioCleaner(const std::shared_ptr<MediaRoom> &room, VolumeOf volumeOf)
    : m_room(room)
    , m_volumeOf(std::move(volumeOf))
    , m_live(std::make_shared<const std::vector<std::shared_ptr<Entry>>>())
{
    syncRemotes();
}

ShareAudioCleaner::~ShareAudioCleaner() = default;

void ShareAudioCleaner::refresh()
{
    if (m_built)
        syncRemotes();
}

void ShareAudioCleaner::destroy()
{
    // Turns later refresh() calls into nothing, so the emptied map stays empty.
    m_built = false;
    m_remotes.clear();
    publishEntries();
}

QList<ShareAudioCleaner::EntryState> ShareAudioCleaner::entries() const
{
    QList<EntryState> list;
    for (const auto &[key, entry] : m_remotes)
        list.append({key, double(entry->gain.load(std::memory_order_relaxed))});
    return list;
}

void ShareAudioCleaner::syncRemotes()
{
    // If the room is gone the loop finds nobody, and the erase below then drops every entry.
    const std::shared_ptr<MediaRoom> room = m_room.lock();
    QSet<QString> seen;
    for (RemoteParticipant *participant :
         room ? room->remoteParticipants() : QList<RemoteParticipant *>()) {
        for (RemoteTrackPublication *publication : participant->remoteTrackPublications()) {
            // Other participants' share sound is theirs to send; it is never taken out.
            if (publication->kind() != TrackKind::Audio ||
                publication->source() == TrackSource::ScreenShareAudio)
                continue;
            RemoteAudioTrack *track = publication->audioTrack();
            if (!track || publication->isMuted())
                continue;
            const QString key = participant->identity() + QLatin1Char(':') + publication->sid();
            seen.insert(key);
            // A level of 0.6 is stored as -0.6, and process() turns it back to 0.6. Levels above 1
            // count as 1.
            const float gain = -float(std::clamp(m_volumeOf(participant->identity()), 0.0, 1.0));
            if (auto it = m_remotes.find(key); it != m_remotes.end()) {
                it->second->gain.store(gain, std::memory_order_relaxed);
                continue;
            }
            // A failed copy leaves no entry under the key, so the next refresh tries again.
            std::unique_ptr<PlayedAudio> clone = track->clonePlayed();
            if (!clone) {
                qCDebug(lcShare) << "voice not copied this time:" << key;
                continue;
            }
            auto entry = std::make_shared<Entry>();
            entry->clone = std::move(clone);
            entry->gain.store(gain, std::memory_order_relaxed);
            m_remotes.emplace(key, std::move(entry));
        }
    }
    // Muted voices and those without a track never reached `seen`, so they go here along with
    // those that left.
    std::erase_if(m_remotes, [&seen](const auto &item) { return !seen.contains(item.first); });
    publishEntries();
}

void ShareAudioCleaner::publishEntries()
{
    // Always a new list, since the capture thread may still be walking the old one.
    auto live = std::make_shared<std::vector<std::shared_ptr<Entry>>>();
    for (const auto &[key, entry] : m_remotes)
        live->push_back(entry);
    m_live.store(std::move(live));
}

void ShareAudioCleaner::process(std::int16_t *samples, int frameCount, int channelCount,
                                int sampleRate)
{
    // At another rate the block passes unchanged.
    if (sampleRate != PlayedAudio::kSampleRate)
        return;
    // Held for the call, so that an entry dropped meanwhile still has its copy.
    const auto live = m_live.load();
    // Clearing keeps the capacity, so a block allocates only when there are more voices than
    // before. The raw pointers put in are good only while `live` is held.
    m_voices.clear();
    for (const auto &entry : *live)
        m_voices.push_back({entry->clone.get(), -entry->gain.load(std::memory_order_relaxed)});
    m_subtractor.process(samples, frameCount, channelCount, m_voices);
}

} // namespace zarimok
