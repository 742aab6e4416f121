# Version resource (0.1.0.0, "Zarimok", language 1033), the 32 x 32 icon and
# the manifest asking for common controls 6.0.0.0. Only a Windows tool chain
# can build them.
if(WIN32)
    set(ZARIMOK_ICON ${CMAKE_CURRENT_SOURCE_DIR}/host/windows/zarimok.ico)
    set(ZARIMOK_MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/host/windows/zarimok.manifest)
    if(MSVC)
        # MSVC's linker embeds its own manifest unless told to take ours.
        target_link_options(zarimok PRIVATE /MANIFEST:NO)
    endif()
    set(ZARIMOK_RC ${CMAKE_CURRENT_BINARY_DIR}/zarimok.rc)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/host/windows/zarimok.rc.in ${ZARIMOK_RC} @ONLY)
    target_sources(zarimok PRIVATE ${ZARIMOK_RC})
    set_source_files_properties(${ZARIMOK_RC} PROPERTIES
        OBJECT_DEPENDS "${ZARIMOK_ICON};${ZARIMOK_MANIFEST}")
endif()
