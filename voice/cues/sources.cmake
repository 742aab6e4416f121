list(APPEND VOICE_SOURCES
    cues/ToneCues.h cues/ToneCues.cpp
    cues/MemeClips.h cues/MemeClips.cpp
    cues/SharedAudioOutput.h cues/SharedAudioOutput.cpp
    cues/SpeakerTest.h cues/SpeakerTest.cpp
    cues/ClipThread.h cues/ClipThread.cpp
    cues/ClipPlayers.h cues/ClipPlayers.cpp
    cues/AudioCues.h cues/AudioCues.cpp)
