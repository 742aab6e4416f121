/*
 * Carries a captured screen share to the SDK as one video and one audio source, and keeps a slower
 * copy of the picture for the sharer's own view. The two SDK sources ask for a handle in their
 * constructor, and a refusal leaves it at 0, which makes later pushes return at once. Video is
 * paced, scaled down if too large and passed on by address within the call. Sound is brought to
 * stereo, processed and cut into fixed frames, with the remainder waiting in m_pending for the
 * next chunk. The self view takes its own path through LatestFrame and needs no SDK handle.
 */
#include "ShareSources.h"

#include "FfiClient.h"
#include "LiveKitLogging.h"

#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <algorithm>
#include <cstring>

namespace zarimok::livekit {

namespace {

// Copies row by row because the capture and Qt may pad their rows differently: a row 100 pixels
// wide holds 400 bytes, whatever the two strides are. A frame that can't be mapped comes back
// invalid, which offer() checks for.
QVideoFrame copyFrame(const CapturedVideoFrame &frame)
{
    QVideoFrame copy(QVideoFrameFormat(frame.size, QVideoFrameFormat::Format_BGRA8888));
    if (!copy.map(QVideoFrame::WriteOnly))
        return {};
    const int rowBytes = frame.size.width() * 4;
    for (int y = 0; y < frame.size.height(); ++y)
        std::memcpy(copy.bits(0) + qsizetype(y) * copy.bytesPerLine(0),
                    frame.data + qsizetype(y) * frame.stride, size_t(rowBytes));
    copy.unmap();
    return copy;
}

// Copying and scaling both rely on this check. It also turns away a negative stride, which would
// make the rows run backwards from data.
bool isWhole(const CapturedVideoFrame &frame)
{
    return frame.data && frame.size.width() > 0 && frame.size.height() > 0 &&
           frame.stride >= frame.size.width() * 4;
}

} // namespace

SelfViewSource::SelfViewSource(QObject *parent)
    : VideoFrameSource(parent)
    , m_frames(LatestFrame::create(this, [this](const QVideoFrame &frame) { deliverFrame(frame); }))
{
}

SelfViewSource::~SelfViewSource()
{
    // The callback given to LatestFrame holds a bare this, so the shared object is closed while
    // this one still exists.
    m_frames->close();
}

void SelfViewSource::offer(const CapturedVideoFrame &frame)
{
    if (!m_wanted.load() || !isWhole(frame))
        return;
    // A capture that starts its clock again is taken at its word.
    const std::int64_t at = frame.timestampUs;
    // After a frame at 1000000 µs, one at 1200000 is skipped and one at 1250000 is taken. One at
    // 400000 is taken too, being earlier than the last.
    if (m_lastOfferUs && at >= *m_lastOfferUs && at - *m_lastOfferUs < kIntervalUs)
        return;
    // Noted before the copy, so a frame that fails to map still uses up its interval and the next
    // attempt waits.
    m_lastOfferUs = at;
    QVideoFrame copy = copyFrame(frame);
    if (copy.isValid())
        m_frames->put(std::move(copy));
}

// The interval is whole microseconds: 30 frames a second gives 33333. A rate of 0 or less counts
// as 1, which keeps the division valid.
ShareVideoSource::ShareVideoSource(FfiClient *client, QSize maxSize, int maxFramerate)
    : m_client(client)
    , m_maxSize(maxSize)
    , m_interval(std::chrono::microseconds(1000000 / std::max(1, maxFramerate)))
{
    proto::FfiRequest request;
    auto *source = request.mutable_new_video_source();
    source->set_type(proto::VIDEO_SOURCE_NATIVE);
    source->mutable_resolution()->set_width(uint32_t(maxSize.width()));
    source->mutable_resolution()->set_height(uint32_t(maxSize.height()));
    source->set_is_screencast(true);
    const auto response = m_client->request(request);
    if (response && response->has_new_video_source())
        m_handle = response->new_video_source().source().handle().id();
    else
        qCWarning(lcLiveKit) << "video source refused:" << m_client->lastSdkError();
}

ShareVideoSource::~ShareVideoSource()
{
    m_client->dropHandle(m_handle);
}

bool ShareVideoSource::push(const CapturedVideoFrame &frame)
{
    if (!m_handle || !isWhole(frame))
        return false;
    // A little early is on time: captures tick at about the rate they were asked for.
    const auto now = std::chrono::steady_clock::now();
    // At 30 frames a second the allowance is about 8 ms, so a frame 25 ms after the last due time
    // still goes out. The first frame always passes, since m_nextDue starts at the clock's epoch.
    if (now + m_interval / 4 < m_nextDue)
        return false;
    // Counting on from the due time rather than from now keeps early frames from raising the
    // average rate. After a long pause the due time becomes now, which lets one more frame follow
    // at once but no burst to catch up.
    m_nextDue = std::max(m_nextDue + m_interval, now);
    if (frame.size.width() > m_maxSize.width() || frame.size.height() > m_maxSize.height()) {
        // ARGB32 is the byte order B, G, R, A on this little-endian machine.
        const QImage captured(frame.data, frame.size.width(), frame.size.height(), frame.stride,
                              QImage::Format_ARGB32);
        // The result fits inside the maximum without distortion: 3840x2400 into 1920x1080 becomes
        // 1728x1080.
        const QImage scaled =
            captured.scaled(m_maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return send(
            {scaled.constBits(), scaled.size(), int(scaled.bytesPerLine()), frame.timestampUs});
    }
    return send(frame);
}

bool ShareVideoSource::send(const CapturedVideoFrame &frame)
{
    proto::FfiRequest request;
    auto *capture = request.mutable_capture_video_frame();
    capture->set_source_handle(m_handle);
    capture->set_timestamp_us(frame.timestampUs);
    capture->set_rotation(proto::VIDEO_ROTATION_0);
    auto *buffer = capture->mutable_buffer();
    buffer->set_type(proto::BGRA);
    buffer->set_width(uint32_t(frame.size.width()));
    buffer->set_height(uint32_t(frame.size.height()));
    // Only the address crosses over, not the pixels, so the frame's memory, including the scaled
    // image in push(), has to live until the request returns.
    buffer->set_data_ptr(reinterpret_cast<uint64_t>(frame.data));
    buffer->set_stride(uint32_t(frame.stride));
    return m_client->request(request).has_value();
}

ShareAudioSource::ShareAudioSource(FfiClient *client,
                                   std::shared_ptr<ShareAudioProcessor> processor)
    : m_client(client)
    , m_processor(std::move(processor))
{
    proto::FfiRequest request;
    auto *source = request.mutable_new_audio_source();
    source->set_type(proto::AUDIO_SOURCE_NATIVE);
    source->set_sample_rate(kVoiceSampleRate);
    source->set_num_channels(kChannels);
    source->set_queue_size_ms(1000);
    // A share's sound goes out as it is: no echo cancelling, suppression or gain.
    auto *options = source->mutable_options();
    options->set_echo_cancellation(false);
    options->set_noise_suppression(false);
    options->set_auto_gain_control(false);
    const auto response = m_client->request(request);
    if (response && response->has_new_audio_source())
        m_handle = response->new_audio_source().source().handle().id();
    else
        qCWarning(lcLiveKitAudio) << "share audio source refused:" << m_client->lastSdkError();
}

ShareAudioSource::~ShareAudioSource()
{
    m_client->dropHandle(m_handle);
}

void ShareAudioSource::push(const CapturedAudioChunk &chunk)
{
    if (!m_handle || !chunk.samples || chunk.frameCount <= 0 ||
        (chunk.channelCount != 1 && chunk.channelCount != kChannels))
        return;
    if (chunk.sampleRate != kVoiceSampleRate) {
        // Warns once for this source; later chunks at a wrong rate are dropped silently.
        if (!std::exchange(m_warnedRate, true))
            qCWarning(lcLiveKitAudio) << "share sound at" << chunk.sampleRate << "Hz dropped";
        return;
    }
    // New sound goes behind the remainder of the last chunk, and the pointer is taken after the
    // resize because that may move the storage. The processor gets just the new part, so no sample
    // is processed twice.
    const size_t start = m_pending.size();
    m_pending.resize(start + size_t(chunk.frameCount) * kChannels);
    std::int16_t *stereo = m_pending.data() + start;
    for (int f = 0; f < chunk.frameCount; ++f) {
        // For mono, c % 1 is 0 and both channels get the same sample; for stereo the index is c
        // itself.
        for (int c = 0; c < kChannels; ++c)
            stereo[f * kChannels + c] =
                chunk.samples[f * chunk.channelCount + c % chunk.channelCount];
    }
    if (m_processor)
        m_processor->process(stereo, chunk.frameCount, kChannels, kVoiceSampleRate);
    constexpr size_t kFrameValues = AudioSourceSlots<kChannels>::kValues;
    size_t offset = 0;
    // With 960 values to a frame, a chunk of 1024 stereo pairs brings 2048 values: two frames go
    // out and 128 values stay for the next push.
    for (; m_pending.size() - offset >= kFrameValues; offset += kFrameValues) {
        std::int16_t *slot = m_slots.next();
        if (!slot) {
            qCDebug(lcLiveKitAudio) << "share sound queue full; frame dropped";
            // The loop still moves offset on, so the frame is lost rather than retried and
            // m_pending can't pile up while the queue is full.
            continue;
        }
        std::copy_n(m_pending.data() + offset, kFrameValues, slot);
        m_slots.send(m_client, m_handle);
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + ptrdiff_t(offset));
}

} // namespace zarimok::livekit
