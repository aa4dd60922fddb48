# ombrelis_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>])
#
# Builds one QtTest executable and registers it with CTest. Every test runs with the
# offscreen Qt platform and the sound system muted, so the suite needs no display and
# no sound device, and with loopback addresses allowed to the HTTP client, whose test
# servers listen there (the tests of refusals use a policy of their own), and with a session
# bus address that leads nowhere, so that no test reaches the user's keyring. Tests that touch relative paths chdir into their own temporary
# folder (see tests/support/temp_workdir.h).
function(ombrelis_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ombrelis_test_support Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.multimedia*=false;OMBRELIS_ALLOWED_PRIVATE_ADDRESSES=127.0.0.0/8,::1;DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/ombrelis-no-bus"
        TIMEOUT 300)
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
