list(APPEND WORKSPACE_SOURCES
    members/MemberRules.h members/MemberRules.cpp)
list(APPEND WORKSPACE_QML_FILES
    members/MemberList.qml
    members/MemberGroupHeading.qml
    members/MemberRow.qml
    members/MemberPopover.qml
    members/MemberPopoverEntry.qml)
