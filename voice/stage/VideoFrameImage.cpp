#include "stage/VideoFrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <algorithm>

namespace zarimok {

namespace {

// Integer YUV to RGB factors, scaled by 256.
struct YuvMatrix
{
    int luma;
    int lumaOffset;
    int redFromV;
    int greenFromU;
    int greenFromV;
    int blueFromU;
};

constexpr YuvMatrix kBt601Video{298, 16, 409, -100, -208, 516};
constexpr YuvMatrix kBt601Full{256, 0, 359, -88, -183, 454};
constexpr YuvMatrix kBt709Video{298, 16, 459, -55, -136, 541};
constexpr YuvMatrix kBt709Full{256, 0, 403, -48, -120, 475};

YuvMatrix matrixOf(const QVideoFrameFormat &format)
{
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    if (format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709)
        return full ? kBt709Full : kBt709Video;
    return full ? kBt601Full : kBt601Video;
}

inline uchar clampByte(int value)
{
    return uchar(std::clamp(value, 0, 255));
}

inline QRgb yuvToRgb(const YuvMatrix &m, int y, int u, int v)
{
    const int c = (y - m.lumaOffset) * m.luma + 128;
    const int d = u - 128;
    const int e = v - 128;
    return qRgb(clampByte((c + m.redFromV * e) >> 8),
                clampByte((c + m.greenFromU * d + m.greenFromV * e) >> 8),
                clampByte((c + m.blueFromU * d) >> 8));
}

// Planar (I420, YV12) or semi-planar (NV12, NV21) 4:2:0 frames. With `halve`, each output
// pixel is one 2 x 2 block of the source: its four luma samples averaged, with the chroma
// sample the block shares.
void convertYuv420(const QVideoFrame &frame, const QRect &source, bool halve, QImage &out)
{
    const auto pixelFormat = frame.pixelFormat();
    const YuvMatrix m = matrixOf(frame.surfaceFormat());
    const bool semiPlanar = pixelFormat == QVideoFrameFormat::Format_NV12 ||
                            pixelFormat == QVideoFrameFormat::Format_NV21;
    const bool vFirst = pixelFormat == QVideoFrameFormat::Format_YV12 ||
                        pixelFormat == QVideoFrameFormat::Format_NV21;
    const uchar *lumaPlane = frame.bits(0);
    const qsizetype lumaStride = frame.bytesPerLine(0);
    const uchar *uPlane = frame.bits(semiPlanar ? 1 : (vFirst ? 2 : 1));
    const uchar *vPlane = frame.bits(semiPlanar ? 1 : (vFirst ? 1 : 2));
    const qsizetype chromaStride = frame.bytesPerLine(1);
    // Interleaved chroma: U and V side by side, in the order the format names them.
    const int chromaStep = semiPlanar ? 2 : 1;
    const int uShift = semiPlanar && vFirst ? 1 : 0;
    const int vShift = semiPlanar && !vFirst ? 1 : 0;

    const int step = halve ? 2 : 1;
    for (int row = 0; row < out.height(); ++row) {
        const int y = source.y() + row * step;
        const uchar *luma = lumaPlane + y * lumaStride;
        const uchar *lumaBelow = halve ? luma + lumaStride : luma;
        const uchar *uRow = uPlane + (y / 2) * chromaStride + uShift;
        const uchar *vRow = vPlane + (y / 2) * chromaStride + vShift;
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(row));
        for (int col = 0; col < out.width(); ++col) {
            const int x = source.x() + col * step;
            const int chroma = (x / 2) * chromaStep;
            const int lumaValue =
                halve ? (luma[x] + luma[x + 1] + lumaBelow[x] + lumaBelow[x + 1] + 2) / 4 : luma[x];
            line[col] = yuvToRgb(m, lumaValue, uRow[chroma], vRow[chroma]);
        }
    }
}

// Byte positions of red, green and blue in one 4-byte pixel; alpha is dropped, since video
// is opaque and screen grabs leave it undefined.
struct PackedLayout
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

bool packedLayoutOf(QVideoFrameFormat::PixelFormat format, PackedLayout *layout)
{
    switch (format) {
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
    case QVideoFrameFormat::Format_BGRX8888:
        *layout = {2, 1, 0};
        return true;
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        *layout = {0, 1, 2};
        return true;
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
        *layout = {1, 2, 3};
        return true;
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
        *layout = {3, 2, 1};
        return true;
    default:
        return false;
    }
}

void convertPacked(const QVideoFrame &frame, const PackedLayout &layout, const QRect &source,
                   QImage &out)
{
    const uchar *bits = frame.bits(0);
    const qsizetype stride = frame.bytesPerLine(0);
    for (int row = 0; row < source.height(); ++row) {
        const uchar *in = bits + (source.y() + row) * stride + source.x() * 4;
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(row));
        for (int col = 0; col < source.width(); ++col, in += 4)
            line[col] = qRgb(in[layout.red], in[layout.green], in[layout.blue]);
    }
}

bool isYuv420(QVideoFrameFormat::PixelFormat format)
{
    return format == QVideoFrameFormat::Format_YUV420P ||
           format == QVideoFrameFormat::Format_YV12 || format == QVideoFrameFormat::Format_NV12 ||
           format == QVideoFrameFormat::Format_NV21;
}

} // namespace

QImage videoFrameImage(const QVideoFrame &frame, const QRect &source, const QSize &size)
{
    const QRect part = source & QRect(QPoint(0, 0), frame.size());
    if (part.isEmpty() || size.isEmpty())
        return {};
    QVideoFrame mapped = frame;
    PackedLayout layout;
    const bool packed = packedLayoutOf(frame.pixelFormat(), &layout);
    if (!packed && !isYuv420(frame.pixelFormat())) {
        // Formats our tracks never carry: Qt's own conversion, then the same crop and scale.
        const QImage whole = mapped.toImage();
        return whole.isNull()
                   ? QImage()
                   : whole.copy(part).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    // A picture at most half the source's size is made from a half-size one: a quarter
    // of the conversion, and the smooth scaling that follows loses nothing by it.
    const bool halve =
        !packed && part.width() >= 2 * size.width() && part.height() >= 2 * size.height();
    QImage image(halve ? part.size() / 2 : part.size(), QImage::Format_RGB32);
    if (packed)
        convertPacked(mapped, layout, part, image);
    else
        convertYuv420(mapped, part, halve, image);
    mapped.unmap();
    if (image.size() == size)
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace zarimok
