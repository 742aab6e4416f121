#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QVideoFrame;

namespace zarimok {

// The part `source` of a video frame (in the frame's pixels), converted to an opaque RGB
// picture of `size` pixels. YUV frames are read with their marked colour space and range
// (BT.601 video range when unmarked, as our decoders give); 32-bit RGB frames as they are.
// A null image for an unreadable frame or an empty request. Safe on any thread.
QImage videoFrameImage(const QVideoFrame &frame, const QRect &source, const QSize &size);

} // namespace zarimok
