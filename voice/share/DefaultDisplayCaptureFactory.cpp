/*
 * Supplies the platform-detecting factory as the default; each call makes a new one.
 */
#include "share/DefaultDisplayCaptureFactory.h"

#include "share/PlatformDisplayCaptureFactory.h"

namespace zarimok {

std::shared_ptr<DisplayCaptureFactory> defaultDisplayCaptureFactory()
{
    return std::make_shared<PlatformDisplayCaptureFactory>();
}

} // namespace zarimok
