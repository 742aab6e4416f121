/*
 * Makes a new factory on each call, one whose createRoom answers null.
 */
#include "media/DefaultMediaRoomFactory.h"

#include "media/UnavailableMediaRoomFactory.h"

namespace zarimok {

std::shared_ptr<MediaRoomFactory> defaultMediaRoomFactory()
{
    return std::make_shared<UnavailableMediaRoomFactory>();
}

} // namespace zarimok
