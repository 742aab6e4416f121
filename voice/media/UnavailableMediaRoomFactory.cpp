/*
 * Answers each request for a room with null and a message, which a caller may decline by passing
 * null.
 */
#include "media/UnavailableMediaRoomFactory.h"

namespace zarimok {

std::shared_ptr<MediaRoom> UnavailableMediaRoomFactory::createRoom(const RoomOptions &,
                                                                   QString *error)
{
    if (error)
        *error = QStringLiteral("Ses bağlantısı bu derlemede kullanılamıyor");
    return nullptr;
}

} // namespace zarimok
