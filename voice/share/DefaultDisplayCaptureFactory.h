#pragma once

#include "share/DisplayCapture.h"

namespace zarimok {

// The captures a VoiceSession uses unless it is given others: this desktop's (the portal
// where one answers, our own X11 capture otherwise; none elsewhere, and a share then ends
// quietly).
std::shared_ptr<DisplayCaptureFactory> defaultDisplayCaptureFactory();

} // namespace zarimok
