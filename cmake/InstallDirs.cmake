# Where an installed tree keeps its parts (GNU layout under any prefix):
#   ZARIMOK_INSTALL_PRIVATE_LIBDIR   the LiveKit library and its stub, for the client alone
#   ZARIMOK_PRIVATE_LIBDIR_FROM_BIN  the same folder seen from the program's own folder, so the
#                                    program finds it wherever the tree was installed or unpacked
include(GNUInstallDirs)
set(ZARIMOK_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/zarimok)
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${ZARIMOK_INSTALL_PRIVATE_LIBDIR}")
    file(RELATIVE_PATH ZARIMOK_PRIVATE_LIBDIR_FROM_BIN
        ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/zarimok)
else()
    # Both under the prefix: the relative path holds for every prefix.
    file(RELATIVE_PATH ZARIMOK_PRIVATE_LIBDIR_FROM_BIN
        /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${ZARIMOK_INSTALL_PRIVATE_LIBDIR})
endif()
