# The entry points of an in-process COM server, and the only symbols it
# exports: the version script every server links with and the check of a
# server's exports are both made from this list.
set(INPROC_SERVER_ENTRY_POINTS DllRegisterServer DllUnregisterServer DllGetClassObject DllCanUnloadNow)

# Not its classes, and not the library templates it instantiated.
list(JOIN INPROC_SERVER_ENTRY_POINTS ";\n    " inproc_server_globals)
set(INPROC_SERVER_MAP ${CMAKE_BINARY_DIR}/InprocServer.map)
file(CONFIGURE OUTPUT ${INPROC_SERVER_MAP} @ONLY
  CONTENT "{\n  global:\n    @inproc_server_globals@;\n  local:\n    *;\n};\n")

# inproc_server(<target>): an in-process COM server module (a component, or a
# test's stand-in for one). It is compiled with hidden visibility and exports
# its entry points only, so that nothing of it can clash with, or be taken
# for, a name of the program that loads it.
function(inproc_server target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${INPROC_SERVER_MAP}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${INPROC_SERVER_MAP})
endfunction()

# check_exports(<test-name> <target>): a test that the server's shared
# library defines exactly the entry points as dynamic symbols.
function(check_exports name target)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${target}>
            "-DEXPECTED=${INPROC_SERVER_ENTRY_POINTS}" -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckExports.cmake)
endfunction()
