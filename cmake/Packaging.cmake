# Debian packages of the client (zarimok) and of the server (zarimok-server), made from the
# install rules by `cpack -G DEB` in the build folder. Library dependencies come from
# dpkg-shlibdeps; what it cannot see (Qt's QML modules and plugins, loaded at run time) is
# listed here.
set(CPACK_PACKAGE_NAME zarimok)
set(CPACK_PACKAGE_VENDOR Zarimok)
set(CPACK_PACKAGE_CONTACT "Zarimok <dev@zarimok.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL https://zarimok.com)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# RelWithDebInfo objects carry their debugging sections; a package does not.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_COMPONENTS_ALL client)
if(ZARIMOK_WITH_SERVER)
    list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME zarimok)
set(CPACK_DEBIAN_CLIENT_PACKAGE_SECTION net)
string(CONCAT CPACK_COMPONENT_CLIENT_DESCRIPTION
    "Chat and voice rooms for a small community\n"
    "Desktop client of a Zarimok community service: text rooms, direct messages and\n"
    "voice rooms with screen sharing.")
# The QML modules the views import (Qt's own, outside the program).
set(zarimok_runtime_packages
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick qml6-module-qtquick-templates qml6-module-qtquick-layouts
    qml6-module-qtquick-window qml6-module-qt5compat-graphicaleffects qml6-module-qtmultimedia)
string(REPLACE ";" ", " CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "${zarimok_runtime_packages}")
# Native Wayland windows; the desktop portal for screen sharing there.
set(CPACK_DEBIAN_CLIENT_PACKAGE_RECOMMENDS "qt6-wayland, xdg-desktop-portal")
# Somewhere to keep the session token between runs (without one it lasts one run).
set(CPACK_DEBIAN_CLIENT_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zarimok-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
string(CONCAT CPACK_COMPONENT_SERVER_DESCRIPTION
    "Zarimok community service\n"
    "REST interface and realtime gateway of a Zarimok community on one port, with its\n"
    "data in SQLite, and a systemd unit to run it as a system service.")
# Qt's SQLite driver is a plugin.
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS libqt6sql6-sqlite)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)

include(CPack)
