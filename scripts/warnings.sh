#!/usr/bin/env bash
# Lists every compiler warning in the tree, each once with its file and line,
# and fails when there is one. It builds as CI does, with warnings as errors,
# the ordinary build (build/, BUILD_DIR) and the sanitizer build
# (build-sanitize/, SANITIZE_BUILD_DIR), whose optimised, instrumented code
# draws warnings of its own; with --clang also the whole tree with clang 14,
# the fuzz targets' compiler (build-clang/, CLANG_BUILD_DIR). The builds go on
# past a failing file, so one run finds them all; a file that warned stays
# out of date and is listed again by the next run until it is mended. JOBS
# as for scripts/build.sh; further arguments go to the configure steps
# (-DCMAKE_CXX_COMPILER_LAUNCHER=ccache).
#
#   scripts/warnings.sh [--clang] [cmake arguments...]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
clang=0
if [ "${1:-}" = "--clang" ]; then
  clang=1
  shift
fi
"$root/scripts/install-deps.sh" || exit 1

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
build() {
  echo "== $1" >&2
  shift
  KEEP_GOING=1 "$@" >>"$log" 2>&1
}
build "ordinary build" env BUILD_DIR="${BUILD_DIR:-$root/build}" \
  "$root/scripts/build.sh" -DPLAT_WERROR=ON "$@"
build "sanitizer build" env BUILD_DIR="${SANITIZE_BUILD_DIR:-$root/build-sanitize}" \
  "$root/scripts/build.sh" -DPLAT_SANITIZE=ON -DPLAT_WERROR=ON "$@"
if [ "$clang" = 1 ]; then
  build "clang build" env BUILD_DIR="${CLANG_BUILD_DIR:-$root/build-clang}" \
    "$root/scripts/build.sh" -DCMAKE_CXX_COMPILER=clang++-14 -DPLAT_WERROR=ON "$@"
fi

# A warning reads "file:line:column: error: text [-Werror=name]" (gcc) or
# "... [-Werror,-Wname]" (clang); the same one from several builds counts once.
found=$(grep -aE '^[^ ]+:[0-9]+:[0-9]+: (warning|error): .*\[-W' "$log" | sed -E 's#^(\.\./)+##' | sort -u)
if [ -n "$found" ]; then
  echo "$found"
  echo "$(wc -l <<<"$found") warning(s)" >&2
  exit 1
fi
# A build that failed for another reason (a compile error, a failed link).
if grep -aqE 'FAILED:|error:' "$log"; then
  grep -aE 'FAILED:|error:' "$log" | head -20
  echo "the build failed for a reason other than a warning" >&2
  exit 1
fi
echo "no warnings" >&2
