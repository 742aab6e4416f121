list(APPEND VOICE_SOURCES
    share/DisplayCapture.h)
