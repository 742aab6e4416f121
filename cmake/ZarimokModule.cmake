# One static library per area that is also its QML module.
#   zarimok_area(<name> URI <uri> [SOURCES ...] [QML_FILES ...] [LIBS ...] [RESOURCES ...])
# makes the library zarimok_<name> and its plugin zarimok_<name>plugin.
function(zarimok_area name)
    cmake_parse_arguments(ARG "" "URI" "SOURCES;QML_FILES;LIBS;RESOURCES" ${ARGN})
    set(target zarimok_${name})
    string(REPLACE "." "/" module_path ${ARG_URI})
    qt_add_library(${target} STATIC)
    qt_add_qml_module(${target}
        URI ${ARG_URI}
        VERSION 1.0
        RESOURCE_PREFIX ${ZARIMOK_QML_PREFIX}
        PLUGIN_TARGET ${target}plugin
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${module_path}
        SOURCES ${ARG_SOURCES}
        QML_FILES ${ARG_QML_FILES}
        RESOURCES ${ARG_RESOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Qml ${ARG_LIBS})
endfunction()
