# The project's own code (deliverables, platform, tools, tests, benchmarks and
# the headers generated at build time) compiles without a warning under
# -Wall -Wextra. PLAT_WERROR turns every warning into an error, so that a
# warning brought in by a change fails the build; the scripts that CI runs
# (scripts/test.sh, scripts/sanitize.sh) switch it on, a plain cmake build
# leaves it off. Qt's, GoogleTest's and the system's headers come in as system
# headers, whose warnings the compiler does not report.
option(PLAT_WERROR "Treat compiler warnings as errors" OFF)

add_compile_options(-Wall -Wextra)
if(PLAT_WERROR)
  add_compile_options(-Werror)
endif()
