/*
 * Turns a decoded I420 picture, described by raw plane addresses, into a frame that owns its
 * pixels. All three planes are measured before the first byte is copied, so a bad one yields an
 * invalid frame instead of a half-filled picture.
 */
#include "VideoBufferCopy.h"

#include <cstring>

namespace zarimok::livekit {

namespace {

struct Plane
{
    const uchar *data;
    uint32_t stride;
    uint32_t rowBytes;
    uint32_t rows;
};

// The last row needs no padding: 480 rows of 640 bytes at stride 704 need 704 * 479 + 640 = 337856
// bytes. rows must be at least 1, as rows - 1 is unsigned; the caller refuses a height of 0 first.
// The product is taken in 64 bits so that it can't wrap.
bool holds(const ::livekit::proto::VideoBufferInfo::ComponentInfo &component, uint32_t rowBytes,
           uint32_t rows)
{
    const uint64_t needed = uint64_t(component.stride()) * (rows - 1) + rowBytes;
    return component.data_ptr() != 0 && component.stride() >= rowBytes &&
           component.size() >= needed;
}

} // namespace

QVideoFrame copyI420Buffer(const ::livekit::proto::VideoBufferInfo &buffer)
{
    const uint32_t width = buffer.width();
    const uint32_t height = buffer.height();
    if (buffer.type() != ::livekit::proto::I420 || width == 0 || height == 0 ||
        width > kMaxVideoSide || height > kMaxVideoSide || buffer.components_size() != 3)
        return {};
    // Rounded up so that an odd last column or row keeps its colour: a 5x5 picture has 3x3 chroma
    // planes.
    const uint32_t chromaWidth = (width + 1) / 2;
    const uint32_t chromaHeight = (height + 1) / 2;
    Plane planes[3];
    for (int i = 0; i < 3; ++i) {
        const auto &component = buffer.components(i);
        const uint32_t rowBytes = i == 0 ? width : chromaWidth;
        const uint32_t rows = i == 0 ? height : chromaHeight;
        if (!holds(component, rowBytes, rows))
            return {};
        planes[i] = {reinterpret_cast<const uchar *>(component.data_ptr()), component.stride(),
                     rowBytes, rows};
    }

    QVideoFrameFormat format(QSize(int(width), int(height)), QVideoFrameFormat::Format_YUV420P);
    // What WebRTC's decoders give; left undefined, Qt's GPU path draws red as orange.
    format.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
    format.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int i = 0; i < 3; ++i) {
        const Plane &plane = planes[i];
        uchar *out = frame.bits(i);
        const qsizetype outStride = frame.bytesPerLine(i);
        const qsizetype outBytes = frame.mappedBytes(i);
        // Qt chooses its own strides. Limiting the row to the target's stride, and the loop to its
        // mapped bytes, keeps writes inside the plane.
        const qsizetype rowBytes = std::min<qsizetype>(plane.rowBytes, outStride);
        for (uint32_t row = 0;
             row < plane.rows && qsizetype(row) * outStride + rowBytes <= outBytes; ++row)
            std::memcpy(out + row * outStride, plane.data + qsizetype(row) * plane.stride,
                        size_t(rowBytes));
    }
    frame.unmap();
    return frame;
}

} // namespace zarimok::livekit
