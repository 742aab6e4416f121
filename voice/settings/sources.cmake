list(APPEND VOICE_SOURCES
    settings/VoiceSettingsLogging.h settings/VoiceSettingsLogging.cpp
    settings/MicMeter.h settings/MicMeter.cpp
    settings/MicTest.h settings/MicTest.cpp
    settings/DeviceEntries.h settings/DeviceEntries.cpp
    settings/VoiceHardware.h settings/VoiceHardware.cpp
    settings/VoiceInputSettings.h settings/VoiceInputSettings.cpp)
list(APPEND VOICE_QML_FILES
    settings/SettingsDialog.qml
    settings/SettingsNavItem.qml
    settings/SettingsCloseButton.qml
    settings/AccountPanel.qml
    settings/AccountFieldBox.qml
    settings/VoiceHardwarePanel.qml
    settings/DevicePicker.qml
    settings/MicTestBox.qml
    settings/SensitivityBox.qml
    settings/NoiseSuppressionRow.qml
    settings/NotificationSwitchRow.qml
    settings/SettingsHeading.qml
    settings/InputModeBox.qml
    settings/KeyRecorder.qml
    settings/ShortcutsBox.qml)
