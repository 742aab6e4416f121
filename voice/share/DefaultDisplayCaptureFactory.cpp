#include "share/DefaultDisplayCaptureFactory.h"

namespace zarimok {

std::shared_ptr<DisplayCaptureFactory> defaultDisplayCaptureFactory()
{
    return nullptr;
}

} // namespace zarimok
