# The message timeline, the composers and their text rules.
list(APPEND WORKSPACE_SOURCES
    timeline/MessageTime.h timeline/MessageTime.cpp
    timeline/DmPeerName.h timeline/DmPeerName.cpp
    timeline/TimelineText.h timeline/TimelineText.cpp
    timeline/RoomHistory.h timeline/RoomHistory.cpp)
list(APPEND WORKSPACE_QML_FILES
    timeline/MessageList.qml
    timeline/MessageItem.qml
    timeline/WelcomeBlock.qml
    timeline/UnreadLine.qml
    timeline/NewMessagesPill.qml
    timeline/HistoryTop.qml
    timeline/ComposerField.qml
    timeline/ComposerBox.qml
    timeline/RoomComposer.qml
    timeline/TextRoomView.qml
    timeline/DmView.qml)
