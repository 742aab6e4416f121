list(APPEND VOICE_SOURCES
    share/DisplayCapture.h
    share/DefaultDisplayCaptureFactory.h share/DefaultDisplayCaptureFactory.cpp
    share/ShareLog.h share/ShareLog.cpp
    share/PlayedSoundSubtractor.h share/PlayedSoundSubtractor.cpp
    share/ShareAudioCleaner.h share/ShareAudioCleaner.cpp
    share/ShareCaptureLog.h share/ShareCaptureLog.cpp
    share/ConsumerSlot.h share/ConsumerSlot.cpp
    share/DisplayCaptureBase.h share/DisplayCaptureBase.cpp
    share/X11ShareSources.h share/X11ShareSources.cpp
    share/X11FrameGrabber.h share/X11FrameGrabber.cpp
    share/OtherPlaybackMix.h share/OtherPlaybackMix.cpp
    share/PulseMonitorCapture.h share/PulseMonitorCapture.cpp
    share/ShareSourceModel.h share/ShareSourceModel.cpp
    share/SharePicker.h share/SharePicker.cpp
    share/SharePickerWindow.h share/SharePickerWindow.cpp
    share/X11DisplayCapture.h share/X11DisplayCapture.cpp
    share/PortalScreenCast.h share/PortalScreenCast.cpp
    share/PipeWireStream.h share/PipeWireStream.cpp
    share/PortalDisplayCapture.h share/PortalDisplayCapture.cpp
    share/PlatformDisplayCaptureFactory.h share/PlatformDisplayCaptureFactory.cpp)
list(APPEND VOICE_QML_FILES
    share/SharePickerDialog.qml
    share/SharePickerSection.qml
    share/SharePickerRow.qml
    share/ShareAudioSwitch.qml)

# Screen capture on X11 (shared memory, composited windows, monitors), the system's
# sound through PulseAudio, the desktop portal's stream through PipeWire.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZARIMOK_SHARE_CAPTURE REQUIRED IMPORTED_TARGET GLOBAL
    xcb xcb-shm xcb-composite xcb-randr libpulse libpipewire-0.3)
list(APPEND VOICE_LIBS Qt6::Concurrent Qt6::DBus PkgConfig::ZARIMOK_SHARE_CAPTURE)

# The QML type registration includes the picker's headers by file name.
include_directories(${CMAKE_CURRENT_SOURCE_DIR}/share)
