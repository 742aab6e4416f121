list(APPEND WORKSPACE_SOURCES
    controller/WorkspaceLogging.h controller/WorkspaceLogging.cpp
    controller/BusyTask.h
    controller/VoiceRosters.h controller/VoiceRosters.cpp
    controller/LoadedCommunity.h controller/LoadedCommunity.cpp
    controller/VoiceAnnouncer.h controller/VoiceAnnouncer.cpp
    controller/Composer.h controller/Composer.cpp
    controller/MessageEditing.h controller/MessageEditing.cpp
    controller/ReadMarks.h controller/ReadMarks.cpp
    controller/WorkspaceRefresh.h controller/WorkspaceRefresh.cpp
    controller/EventBatch.h controller/EventBatch.cpp
    controller/WorkspaceGatewayEvents.h controller/WorkspaceGatewayEvents.cpp
    controller/GatewayStatus.h controller/GatewayStatus.cpp
    controller/Membership.h controller/Membership.cpp
    controller/WorkspaceController.h controller/WorkspaceController.cpp)
