/*
 * Turns the chosen quality into one of two fixed presets, for capturing the screen and for
 * publishing it.
 */
#include "session/ShareQuality.h"

namespace zarimok {

bool isHighShareQuality(const QString &quality)
{
    return quality == QLatin1StringView("high");
}

DisplayCaptureRequest shareCaptureRequest(bool high)
{
    return high ? DisplayCaptureRequest{QSize(1920, 1080), 60, true}
                : DisplayCaptureRequest{QSize(1280, 720), 30, true};
}

ScreenShareOptions sharePublishOptions(bool high)
{
    ScreenShareOptions options;
    // Taken from the capture request so that both sizes agree: 1920x1080 for high, 1280x720
    // otherwise.
    options.videoMaxSize = shareCaptureRequest(high).idealSize;
    options.videoMaxBitrate = high ? 8000000 : 2500000;
    options.videoMaxFramerate = high ? 60 : 30;
    return options;
}

} // namespace zarimok
