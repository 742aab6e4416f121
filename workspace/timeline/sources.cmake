# The message timeline, the composers and their text rules.
list(APPEND WORKSPACE_SOURCES
    timeline/MessageTime.h timeline/MessageTime.cpp
    timeline/DmPeerName.h timeline/DmPeerName.cpp
    timeline/MessageText.h timeline/MessageText.cpp
    timeline/TimelineText.h timeline/TimelineText.cpp
    timeline/RoomHistory.h timeline/RoomHistory.cpp
    timeline/FrameSwaps.h timeline/FrameSwaps.cpp)
# Links in messages open through the host's link opener.
list(APPEND WORKSPACE_LIBS zarimok_host)
list(APPEND WORKSPACE_QML_FILES
    timeline/MessageList.qml
    timeline/MessageItem.qml
    timeline/MessageActions.qml
    timeline/DelegateWarmUp.qml
    timeline/MessageEditBox.qml
    timeline/WelcomeBlock.qml
    timeline/UnreadLine.qml
    timeline/NewMessagesPill.qml
    timeline/HistoryTop.qml
    timeline/HistoryErrorBanner.qml
    timeline/ComposerField.qml
    timeline/ComposerBox.qml
    timeline/RoomComposer.qml
    timeline/TextRoomView.qml
    timeline/DmView.qml)
