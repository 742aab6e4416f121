# Brotli's decoder and encoder as the imported targets Brotli::dec and Brotli::enc.
# Through pkg-config where it exists (Debian); otherwise by header and library name, so a
# Windows build finds a Brotli installed by vcpkg or by hand (set CMAKE_PREFIX_PATH).
function(zarimok_find_brotli part)
    set(target Brotli::${part})
    if(TARGET ${target})
        return()
    endif()
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(ZARIMOK_BROTLI_${part} QUIET IMPORTED_TARGET libbrotli${part})
    endif()
    if(TARGET PkgConfig::ZARIMOK_BROTLI_${part})
        add_library(${target} INTERFACE IMPORTED GLOBAL)
        target_link_libraries(${target} INTERFACE PkgConfig::ZARIMOK_BROTLI_${part})
        return()
    endif()
    find_path(ZARIMOK_BROTLI_INCLUDE_DIR brotli/decode.h)
    find_library(ZARIMOK_BROTLI_${part}_LIBRARY NAMES brotli${part} libbrotli${part})
    find_library(ZARIMOK_BROTLI_common_LIBRARY NAMES brotlicommon libbrotlicommon)
    if(NOT ZARIMOK_BROTLI_INCLUDE_DIR OR NOT ZARIMOK_BROTLI_${part}_LIBRARY
       OR NOT ZARIMOK_BROTLI_common_LIBRARY)
        message(FATAL_ERROR "Brotli (libbrotli${part}) was not found: install it (Debian: "
            "libbrotli-dev; Windows: vcpkg install brotli) or add its folder to CMAKE_PREFIX_PATH.")
    endif()
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${target} INTERFACE ${ZARIMOK_BROTLI_INCLUDE_DIR})
    target_link_libraries(${target} INTERFACE
        ${ZARIMOK_BROTLI_${part}_LIBRARY} ${ZARIMOK_BROTLI_common_LIBRARY})
endfunction()
