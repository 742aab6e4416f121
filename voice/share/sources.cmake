list(APPEND VOICE_SOURCES
    share/DisplayCapture.h
    share/DefaultDisplayCaptureFactory.h share/DefaultDisplayCaptureFactory.cpp
    share/ShareLog.h share/ShareLog.cpp
    share/PlayedSoundSubtractor.h share/PlayedSoundSubtractor.cpp
    share/ShareAudioCleaner.h share/ShareAudioCleaner.cpp)
