# Version resource, icon and manifest of the Windows executable. Only a
# Windows tool chain can build them.
if(WIN32)
    set(ZARIMOK_RC ${CMAKE_CURRENT_BINARY_DIR}/zarimok.rc)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/host/windows/zarimok.rc.in ${ZARIMOK_RC} @ONLY)
    target_sources(zarimok PRIVATE ${ZARIMOK_RC} ${CMAKE_CURRENT_SOURCE_DIR}/host/windows/zarimok.manifest)
endif()
