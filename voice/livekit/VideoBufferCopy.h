#pragma once

#include "video_frame.pb.h"

#include <QVideoFrame>

namespace zarimok::livekit {

// The largest picture side taken from the SDK; anything larger is not a real frame.
inline constexpr uint32_t kMaxVideoSide = 8192;

// One copy of an I420 buffer of the SDK into a frame Qt draws as it is (the planes go to
// the GPU as they are and are converted there), marked BT.601 in video range. Invalid when the
// buffer is not I420, is empty or larger than kMaxVideoSide, or its planes are shorter than their
// strides say.
QVideoFrame copyI420Buffer(const ::livekit::proto::VideoBufferInfo &buffer);

} // namespace zarimok::livekit
