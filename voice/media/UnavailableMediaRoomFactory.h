#pragma once

#include "media/MediaRoom.h"

namespace zarimok {

// Stands in where this build has no media SDK: every room creation fails with a line the
// user can read, and nothing else in the program notices.
class UnavailableMediaRoomFactory : public MediaRoomFactory
{
public:
    std::shared_ptr<MediaRoom> createRoom(const RoomOptions &options, QString *error) override;
};

} // namespace zarimok
