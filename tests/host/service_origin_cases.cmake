# Runs the configure-time origin check on a table of origins, each in a CMake of its own,
# and fails on the first origin that is accepted or refused wrongly.
#   cmake -DCHECK_SCRIPT=<cmake/ServiceOrigin.cmake> -P service_origin_cases.cmake
set(cases
    "https to any host|https://chat.example.com|accepted"
    "https with a port|https://chat.example.com:8443|accepted"
    "http to 127.0.0.1|http://127.0.0.1:8787|accepted"
    "http to localhost|http://localhost:8787|accepted"
    "http to IPv6 loopback|http://[::1]:8787/|accepted"
    "http to a remote host|http://chat.example.com|refused"
    "http to a host named like loopback|http://127.0.0.1.example.com|refused"
    "http to the LAN|http://192.168.1.10:8787|refused"
    "another scheme|ftp://chat.example.com|refused"
    "an origin with a path|https://chat.example.com/api|refused"
    "empty|none|refused")
set(probe "${CMAKE_CURRENT_BINARY_DIR}/service_origin_probe.cmake")
file(WRITE "${probe}" "include(\"${CHECK_SCRIPT}\")\nzarimok_check_service_origin(\"\${ORIGIN}\")\n")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 origin)
    list(GET fields 2 expected)
    if(origin STREQUAL "none")
        set(origin "")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -DORIGIN=${origin} -P "${probe}"
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE said)
    if(status EQUAL 0)
        set(outcome accepted)
    else()
        set(outcome refused)
    endif()
    if(NOT outcome STREQUAL expected)
        message(FATAL_ERROR "${name}: \"${origin}\" was ${outcome}, expected ${expected}. ${said}")
    endif()
    if(outcome STREQUAL refused AND NOT said MATCHES "ZARIMOK_SERVICE_URL")
        message(FATAL_ERROR "${name}: the refusal does not name the setting: ${said}")
    endif()
endforeach()
