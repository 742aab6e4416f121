#pragma once

#include "media/MediaTypes.h"
#include "share/DisplayCapture.h"

#include <QString>

namespace zarimok {

// The two share qualities: "high", and "standard" for any other value.
bool isHighShareQuality(const QString &quality);
// What the capture is asked for: ideal size and frame rate, with the system's sound.
DisplayCaptureRequest shareCaptureRequest(bool high);
// How the share's picture and sound are published.
ScreenShareOptions sharePublishOptions(bool high);

} // namespace zarimok
