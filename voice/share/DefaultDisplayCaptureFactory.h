#pragma once

#include "share/DisplayCapture.h"

namespace zarimok {

// The captures a VoiceSession uses unless it is given others: this desktop's. Null when
// the build has none; a share then ends quietly.
std::shared_ptr<DisplayCaptureFactory> defaultDisplayCaptureFactory();

} // namespace zarimok
