list(APPEND VOICE_SOURCES
    media/MediaTypes.h media/MediaTypes.cpp
    media/MediaTracks.h
    media/MediaParticipants.h
    media/MediaRoom.h
    media/MediaFailures.h
    media/VideoFrameSource.h media/VideoFrameSource.cpp
    media/CaptureConstraints.h media/CaptureConstraints.cpp
    media/GateRule.h media/GateRule.cpp
    media/PortalRequestPath.h
    media/UnavailableMediaRoomFactory.h media/UnavailableMediaRoomFactory.cpp
    media/DefaultMediaRoomFactory.h media/DefaultMediaRoomFactory.cpp)
