#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once normally, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. GUI tests run under xvfb-run. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/setup.sh

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # Tests labelled as touching freed memory on purpose stay out of the sanitized run.
  local exclude=()
  if [ "$dir" = build-asan ]; then exclude=(-E 'FreedMemory'); fi
  (cd "$dir" && xvfb-run -a ctest --output-on-failure -j "$jobs" "${exclude[@]}")
}

mode=${1:-all}
if [ "$mode" = all ] || [ "$mode" = normal ]; then
  run_suite build
fi
if [ "$mode" = all ] || [ "$mode" = asan ]; then
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  run_suite build-asan -DPLIX_SANITIZE=ON -DPLIX_BUILD_BENCH=OFF
fi
