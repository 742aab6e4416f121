list(APPEND VOICE_SOURCES
    stage/StageGridLayout.h stage/StageGridLayout.cpp
    stage/StageTiles.h stage/StageTiles.cpp
    stage/VideoFeed.h stage/VideoFeed.cpp
    stage/PressOutsideWatcher.h stage/PressOutsideWatcher.cpp
    stage/VideoFrameImage.h stage/VideoFrameImage.cpp
    stage/ImageVideoOutput.h stage/ImageVideoOutput.cpp)
list(APPEND VOICE_QML_FILES
    stage/VoiceStage.qml
    stage/StageGrid.qml
    stage/ParticipantTileView.qml
    stage/TileVolumePanel.qml
    stage/ShareViewer.qml
    stage/VolumeSlider.qml
    stage/MicDeafBadges.qml
    stage/StageButton.qml
    stage/StageControlBar.qml
    stage/StageMenu.qml
    stage/StageMenuEntry.qml
    stage/VideoSurface.qml)
list(APPEND VOICE_LIBS zarimok_ui)
