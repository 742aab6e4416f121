# The service origin is baked into the program: it must be https, or plain http to this
# machine only (a local zarimok-server). A session token sent in the clear anywhere else
# could be read on the way.
function(zarimok_check_service_origin origin)
    set(host_part "([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])")
    if(NOT origin MATCHES "^(https?)://${host_part}(:[0-9]+)?/?$")
        message(FATAL_ERROR "ZARIMOK_SERVICE_URL \"${origin}\" is not an origin: expected "
            "https://host[:port] (or http://127.0.0.1[:port] for a local server).")
    endif()
    set(scheme "${CMAKE_MATCH_1}")
    string(TOLOWER "${CMAKE_MATCH_2}" host)
    if(scheme STREQUAL "https")
        return()
    endif()
    if(host STREQUAL "localhost" OR host STREQUAL "[::1]"
       OR host MATCHES "^127\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
        return()
    endif()
    message(FATAL_ERROR "ZARIMOK_SERVICE_URL \"${origin}\" uses http to a host that is not "
        "this machine: the session token would travel unencrypted. Use https://${host}, or "
        "http only to 127.0.0.1, localhost or [::1].")
endfunction()
