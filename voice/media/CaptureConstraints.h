#pragma once

#include "media/MediaTypes.h"

namespace zarimok {

// The microphone processing for the noise-suppression preference: echo cancellation and
// gain control always on.
ProcessingOptions processingConstraints(bool noiseSuppression);

// The capture of the chosen microphone (`micId` empty: the system default), mono, with
// processingConstraints.
CaptureOptions captureConstraints(const QString &micId, bool noiseSuppression);

} // namespace zarimok
