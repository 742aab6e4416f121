# The workspace screen: rail, room sidebar, main column and their pieces.
list(APPEND WORKSPACE_SOURCES
    views/VoiceFlags.h views/VoiceFlags.cpp)
list(APPEND WORKSPACE_QML_FILES
    views/WorkspaceView.qml
    views/CommunityRail.qml
    views/RailButton.qml
    views/RailActionButton.qml
    views/RailEntry.qml
    views/RailIndicator.qml
    views/RoundedLogo.qml
    views/RoomSidebar.qml
    views/SidebarHeader.qml
    views/CommunityMenu.qml
    views/RoomSection.qml
    views/RoomRow.qml
    views/SidebarRoomRow.qml
    views/UnreadBadge.qml
    views/VoiceRoster.qml
    views/VoiceRosterEntry.qml
    views/VoiceBar.qml
    views/SignalBars.qml
    views/UserFooter.qml
    views/MainColumn.qml
    views/ConnectionBar.qml
    views/MainHeader.qml
    views/EmptyWorkspace.qml
    views/WelcomeCard.qml
    views/VoiceRoomHint.qml)
