list(APPEND VOICE_SOURCES
    keys/KeysLog.h keys/KeysLog.cpp
    keys/KeyNames.h keys/KeyNames.cpp
    keys/GlobalKeySource.h
    keys/X11KeyWatcher.h keys/X11KeyWatcher.cpp
    keys/PortalShortcuts.h keys/PortalShortcuts.cpp
    keys/TalkKeys.h keys/TalkKeys.cpp)
list(APPEND VOICE_QML_FILES
    keys/VoiceShortcuts.qml)
# Raw key events on X11 for keys heard while another program has the keyboard.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZARIMOK_GLOBAL_KEYS REQUIRED IMPORTED_TARGET x11 xi)
list(APPEND VOICE_LIBS Qt6::DBus PkgConfig::ZARIMOK_GLOBAL_KEYS)
