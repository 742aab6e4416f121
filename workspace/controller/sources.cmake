list(APPEND WORKSPACE_SOURCES
    controller/WorkspaceLogging.h controller/WorkspaceLogging.cpp
    controller/BusyTask.h
    controller/VoiceRosters.h controller/VoiceRosters.cpp
    controller/WorkspaceController.h controller/WorkspaceController.cpp)
# The QML type registration includes the QML-facing headers by file name; the target exists
# only once the area's CMakeLists.txt has run.
cmake_language(DEFER CALL target_include_directories zarimok_workspace PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}/controller ${CMAKE_CURRENT_SOURCE_DIR}/models)
