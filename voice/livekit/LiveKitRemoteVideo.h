#pragma once

#include "media/MediaTracks.h"
#include "media/VideoFrameSource.h"

#include <cstdint>
#include <memory>

namespace zarimok::livekit {

class FfiClient;
class LatestFrame;

// A subscribed remote video track and its picture. The SDK decodes it only while a view
// is attached: the first view opens the SDK's video stream and enables the publication,
// the last one closes the stream and disables it again, so the media server sends only
// what is seen. Owns the track handle; lives on the UI thread.
class LiveKitRemoteVideoTrack : public VideoFrameSource, public VideoTrack
{
    Q_OBJECT
public:
    LiveKitRemoteVideoTrack(FfiClient *client, uint64_t trackHandle, uint64_t publicationHandle,
                            QString sid);
    ~LiveKitRemoteVideoTrack() override;

    QString sid() const override { return m_sid; }
    VideoFrameSource *frameSource() override { return this; }
    bool isStreaming() const { return m_streamHandle != 0; }

protected:
    void setStreamEnabled(bool enabled) override;

private:
    void openStream();
    void closeStream();

    FfiClient *m_client;
    uint64_t m_trackHandle;
    uint64_t m_publicationHandle;
    QString m_sid;
    uint64_t m_streamHandle = 0;
    std::shared_ptr<LatestFrame> m_frames;
};

} // namespace zarimok::livekit
