list(APPEND VOICE_SOURCES
    cues/ToneCues.h cues/ToneCues.cpp
    cues/MemeClips.h cues/MemeClips.cpp
    cues/CueState.h cues/Cues.h cues/Cues.cpp
    cues/SharedAudioOutput.cpp
    cues/SpeakerTest.cpp
    cues/ClipThread.h cues/ClipThread.cpp
    cues/ClipPlayers.cpp
    cues/AudioCues.h cues/AudioCues.cpp)
