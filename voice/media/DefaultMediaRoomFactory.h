#pragma once

#include "media/MediaRoom.h"

namespace zarimok {

// The factory a VoiceSession uses unless it is given one: the media SDK's when this build
// has it.
std::shared_ptr<MediaRoomFactory> defaultMediaRoomFactory();

} // namespace zarimok
