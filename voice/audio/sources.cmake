list(APPEND VOICE_SOURCES
    audio/AudioParam.h audio/AudioParam.cpp
    audio/SoundChain.h audio/SoundChain.cpp
    audio/AudioGraph.h audio/AudioGraph.cpp
    audio/AudioOutput.h audio/AudioOutput.cpp
    audio/AudioThread.h audio/AudioThread.cpp
    audio/DeviceAudioOutput.h audio/DeviceAudioOutput.cpp)
