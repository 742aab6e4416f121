list(APPEND VOICE_SOURCES
    session/ParticipantTile.h
    session/ParticipantTileModel.h session/ParticipantTileModel.cpp
    session/VoiceStatus.h session/VoiceStatus.cpp
    session/VoiceSessionLog.h session/VoiceSessionLog.cpp
    session/VoiceSession.h session/VoiceSession.cpp session/VoiceSessionControls.cpp
    session/VoiceSessionReconnect.cpp
    session/ScreenShare.h session/ScreenShare.cpp
    session/RoomPicture.h session/RoomPicture.cpp
    session/ShareQuality.h session/ShareQuality.cpp
    session/RejoinSchedule.h session/RejoinSchedule.cpp)
list(APPEND VOICE_LIBS zarimok_service)
