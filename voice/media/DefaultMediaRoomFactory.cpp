#include "media/DefaultMediaRoomFactory.h"

#include "livekit/LiveKitMediaRoom.h"

namespace zarimok {

std::shared_ptr<MediaRoomFactory> defaultMediaRoomFactory()
{
    return std::make_shared<livekit::LiveKitMediaRoomFactory>();
}

} // namespace zarimok
