# zarimok_link_x11(<target>): links libxcb and defines ZARIMOK_HAVE_XCB where the X11
# client library is present; elsewhere the target builds without its X11 parts.
function(zarimok_link_x11 target)
    if(NOT UNIX OR APPLE)
        return()
    endif()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZARIMOK_XCB IMPORTED_TARGET GLOBAL xcb)
    if(ZARIMOK_XCB_FOUND)
        target_link_libraries(${target} PRIVATE PkgConfig::ZARIMOK_XCB)
        target_compile_definitions(${target} PRIVATE ZARIMOK_HAVE_XCB)
    endif()
endfunction()
