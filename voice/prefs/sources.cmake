list(APPEND VOICE_SOURCES
    prefs/JsonText.h prefs/JsonText.cpp
    prefs/VoicePrefs.h prefs/VoicePrefs.cpp
    prefs/DeferredVolumeSave.h prefs/DeferredVolumeSave.cpp
    prefs/NotificationPrefs.h prefs/NotificationPrefs.cpp)
