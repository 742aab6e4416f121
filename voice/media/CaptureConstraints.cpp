/*
 * Builds the microphone's processing and capture options from the chosen device and
 * noise-suppression preference, leaving the gate at its default values.
 */
#include "media/CaptureConstraints.h"

namespace zarimok {

ProcessingOptions processingConstraints(bool noiseSuppression)
{
    return {
        .echoCancellation = true, .noiseSuppression = noiseSuppression, .autoGainControl = true};
}

CaptureOptions captureConstraints(const QString &micId, bool noiseSuppression)
{
    return {.deviceId = micId,
            .channelCount = 1,
            .processing = processingConstraints(noiseSuppression)};
}

} // namespace zarimok
