include(GoogleTest)

# add_gtest(name [WEBENGINE] [X11] SOURCES files... LIBS libs... ENV vars...):
# a GoogleTest program that ctest runs headless (offscreen, the web engine
# unsandboxed). Each case is a ctest test of its own, named
# "<program>.<Suite>.<Case>", so that a failing run names it. A program
# whose cases share an expensive set-up stays one ctest test, run in one
# process, and its output names each failing case:
#   WEBENGINE  it loads the web engine; it carries the ctest label
#              "webengine", which the sanitizer run leaves out
#              (ctest -LE webengine);
#   X11        it drives real windows on a private X server (test_x11).
function(add_gtest name)
  cmake_parse_arguments(T "WEBENGINE;X11" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  if(T_X11)
    target_link_libraries(${name} PRIVATE test_x11)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
  set(env "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;${T_ENV}")
  if(T_WEBENGINE OR T_X11)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
    if(T_WEBENGINE)
      set_tests_properties(${name} PROPERTIES LABELS webengine)
    endif()
  else()
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  endif()
endfunction()

# register_browser_component(<test>): the test is built after the real
# browser component and knows its library's path (ROAMWELL_DLL), so that it
# can register it (testenv::RegisterBrowserComponent) or read it. Its users:
# the game's end-to-end tests, which play with it; the board's tests, which
# start the game on damaged copies of it; the component's COM tests and its
# second client, which register it and create it by its class id; and the
# platform's COM tests, which damage copies of its image.
function(register_browser_component test)
  target_compile_definitions(${test} PRIVATE ROAMWELL_DLL="$<TARGET_FILE:RoamwellDLL>")
  add_dependencies(${test} RoamwellDLL)
endfunction()

# register_help_browser_standin(<test>): the test registers a stand-in under
# the browser component's class id (testenv::RegisterHelpBrowserStandIn), so
# that a fault of the browser cannot fail a test of the game's logic.
function(register_help_browser_standin test)
  target_compile_definitions(${test} PRIVATE HELP_BROWSER_STANDIN="$<TARGET_FILE:HelpBrowserStandIn>")
  add_dependencies(${test} HelpBrowserStandIn)
endfunction()

# add_component_test(name [X11] SOURCES files...): a test program on the
# browser component's fixtures (tests/RoamwellDLL): the component's code run
# in the test's own process (roamwell_in_process), the web engine, a page
# server and QTest. X11 adds the private X server (test_x11). The calling
# folder finds Qt's Network and Test modules.
function(add_component_test name)
  cmake_parse_arguments(T "X11" "" "SOURCES" ${ARGN})
  set(x11)
  if(T_X11)
    set(x11 X11)
  endif()
  add_gtest(${name} WEBENGINE ${x11} SOURCES ${T_SOURCES} LIBS Qt6::Network Qt6::Test)
  roamwell_in_process(${name})
endfunction()
