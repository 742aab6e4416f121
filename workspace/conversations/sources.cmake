# The user's direct conversations: their list, unread counts and the views that show them.
list(APPEND WORKSPACE_SOURCES
    conversations/ConversationListModel.h conversations/ConversationListModel.cpp
    conversations/Conversations.h conversations/Conversations.cpp
    conversations/MentionText.h conversations/MentionText.cpp
    conversations/RoomMentions.h conversations/RoomMentions.cpp
    conversations/MentionCompleter.h conversations/MentionCompleter.cpp)
list(APPEND WORKSPACE_QML_FILES
    conversations/ConversationSidebar.qml
    conversations/ConversationEntry.qml
    conversations/LogoButton.qml
    conversations/MentionPopup.qml)
