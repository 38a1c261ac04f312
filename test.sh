#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once normally, once under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, then every fuzz target for a short fixed time. The sanitized
# build is made with clang and serves both the suite and the fuzz targets (one build, not two). GUI tests run
# under xvfb-run. Exits non-zero on any failure.
#   ./test.sh [all|normal|asan|fuzz]   PLIX_JOBS (default nproc), PLIX_FUZZ_SECONDS per target (default 15)
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
jobs=${PLIX_JOBS:-$(nproc)}

build_tree() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_suite() {
  local dir=$1; shift
  (cd "$dir" && xvfb-run -a ctest --output-on-failure -j "$jobs" "$@")
}

# The sanitized tree is clang's; a tree configured earlier with another compiler is configured afresh.
sanitized_tree() {
  if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
    rm -rf build-asan/CMakeCache.txt build-asan/CMakeFiles
  fi
  CC=clang CXX=clang++ build_tree build-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPLIX_SANITIZE=ON -DPLIX_FUZZ=ON -DPLIX_BUILD_BENCH=OFF
}

mode=${1:-all}
if [ "$mode" = all ] || [ "$mode" = normal ]; then
  build_tree build
  run_suite build
fi
if [ "$mode" = all ] || [ "$mode" = asan ] || [ "$mode" = fuzz ]; then
  sanitized_tree
fi
if [ "$mode" = all ] || [ "$mode" = asan ]; then
  # Leaks fail a test: tests/lsan.supp names what lives for the whole process by design, with the reason.
  # The X libraries the GUI library opens and closes at run time stay loaded, so that what they keep for
  # the process has a module name for the suppressions (an unloaded library's frames have none).
  # Tests labelled as touching freed memory on purpose stay out of the sanitized run.
  LD_PRELOAD="libX11.so.6 libXext.so.6 libXrandr.so.2 libXinerama.so.1 libXcursor.so.1 libXrender.so.1" \
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
  LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    run_suite build-asan -E 'FreedMemory'
fi
if [ "$mode" = all ] || [ "$mode" = fuzz ]; then
  tests/fuzz/run.sh build-asan "${PLIX_FUZZ_SECONDS:-15}" "$jobs"
fi
