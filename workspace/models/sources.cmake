list(APPEND WORKSPACE_SOURCES
    models/ListModelBase.h models/ListModelBase.cpp
    models/RecordListModel.h
    models/ChannelListModel.h models/ChannelListModel.cpp
    models/RoomListModel.h models/RoomListModel.cpp
    models/MemberListModel.h models/MemberListModel.cpp
    models/ListGroupsModel.h models/ListGroupsModel.cpp
    models/MessageListModel.h models/MessageListModel.cpp
    models/VoiceRosterModel.h models/VoiceRosterModel.cpp)
