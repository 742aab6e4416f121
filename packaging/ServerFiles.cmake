# zarimok-server's unit, manual page and example settings.

# The unit names the program and the settings file by absolute paths, which are known only
# when installing: a package is installed under /usr (settings in /etc), a test tree under
# any prefix. So it is written at install time, for the prefix in force then.
set(unit_template ${CMAKE_CURRENT_SOURCE_DIR}/zarimok-server.service.in)
set(unit_work ${CMAKE_CURRENT_BINARY_DIR}/unit)
install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(ZARIMOK_UNIT_BINDIR \"\${prefix}/${CMAKE_INSTALL_BINDIR}\")
    if(prefix STREQUAL \"/usr\")
        set(ZARIMOK_UNIT_SYSCONFDIR /etc)
    else()
        set(ZARIMOK_UNIT_SYSCONFDIR \"\${prefix}/${CMAKE_INSTALL_SYSCONFDIR}\")
    endif()
    string(MAKE_C_IDENTIFIER \"\${prefix}\" key)
    configure_file(\"${unit_template}\" \"${unit_work}/\${key}/zarimok-server.service\" @ONLY)
    file(INSTALL DESTINATION \"\${prefix}/lib/systemd/system\" TYPE FILE
        FILES \"${unit_work}/\${key}/zarimok-server.service\")
" COMPONENT server)

# Manual pages are read compressed; -n keeps the archive the same from build to build.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(man_page ${CMAKE_CURRENT_BINARY_DIR}/zarimok-server.1.gz)
add_custom_command(
    OUTPUT ${man_page}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/zarimok-server.1
        ${CMAKE_CURRENT_BINARY_DIR}/zarimok-server.1
    COMMAND ${GZIP_EXECUTABLE} -9 -n -f ${CMAKE_CURRENT_BINARY_DIR}/zarimok-server.1
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/zarimok-server.1
    VERBATIM)
add_custom_target(zarimok_server_manual ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
install(FILES environment.example
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zarimok-server COMPONENT server)
