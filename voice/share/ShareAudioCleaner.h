#pragma once

#include "media/MediaRoom.h"
#include "share/PlayedSoundSubtractor.h"

#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zarimok {

// Processes a screen share's sound: takes out of the captured system sound the other
// participants' voices at the level at which this client plays them, so that sharing the
// whole screen with its sound does not send their own voices back to the room.
//
// The graph (one entry per live, unmuted remote voice, its gain minus its playback level)
// follows the room through refresh() on the UI thread; process() runs on the capture's
// audio thread and reads the graph as the last refresh left it.
class ShareAudioCleaner : public ShareAudioProcessor
{
public:
    using VolumeOf = std::function<double(const QString &identity)>;

    static QString name() { return QStringLiteral("zarimok-share-cleaner"); }

    // The graph is built at once from the room as it is.
    ShareAudioCleaner(const std::shared_ptr<MediaRoom> &room, VolumeOf volumeOf);
    ~ShareAudioCleaner() override;

    // UI thread. Brings the graph up to date with the room and the levels; nothing after
    // destroy().
    void refresh();
    // UI thread. Drops every entry and stops the graph; the sound passes unchanged.
    void destroy();

    // For inspection: the key (identity ":" track sid) and gain of each entry, by key.
    struct EntryState
    {
        QString key;
        double gain = 0;
    };
    QList<EntryState> entries() const;

    void process(std::int16_t *samples, int frameCount, int channelCount, int sampleRate) override;

private:
    struct Entry
    {
        std::unique_ptr<PlayedAudio> clone;
        std::atomic<float> gain{0.0f};
    };
    using Entries = std::map<QString, std::shared_ptr<Entry>>;

    void syncRemotes();
    void publishEntries();

    std::weak_ptr<MediaRoom> m_room;
    VolumeOf m_volumeOf;
    bool m_built = true;
    Entries m_remotes; // UI thread

    // What the capture thread reads: replaced whole, never changed in place.
    std::atomic<std::shared_ptr<const std::vector<std::shared_ptr<Entry>>>> m_live;
    PlayedSoundSubtractor m_subtractor;                 // capture thread
    std::vector<PlayedSoundSubtractor::Voice> m_voices; // capture thread
};

} // namespace zarimok
