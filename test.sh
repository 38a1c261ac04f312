#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once normally, once under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, then every fuzz target for a short fixed time. The sanitized
# build is made with clang and serves both the suite and the fuzz targets (one build, not two). Each test
# process gets a virtual display of its own (tests/with_display.sh).
# A failed phase does not stop the later ones that do not need it (the fuzz smoke runs after a failed suite),
# and the run then exits non-zero. Each phase's time is printed as it ends, and all of them at the end.
#   ./test.sh [all|normal|asan|fuzz]   PLIX_JOBS (default nproc), PLIX_FUZZ_SECONDS per target (default 15)
set -euo pipefail
cd "$(dirname "$0")"

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
jobs=${PLIX_JOBS:-$(nproc)}
mode=${1:-all}
case "$mode" in
  all|normal|asan|fuzz) ;;
  *) echo "test.sh: unknown part '$mode' (all, normal, asan or fuzz)" >&2; exit 2 ;;
esac

run_start=$SECONDS
phase_lines=()
failed=()

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# phase <title> <command...>: runs one phase, prints its time, and records it; returns the command's status.
phase() {
  local title=$1; shift
  local start=$SECONDS rc=0
  echo "test.sh: $title ..."
  "$@" || rc=$?
  local took=$((SECONDS - start)) verdict=ok
  if [ $rc -ne 0 ]; then
    verdict="FAILED (exit $rc)"
    failed+=("$title")
  fi
  echo "test.sh: $title $verdict in $(minutes $took)"
  phase_lines+=("$(printf '  %-16s %8s  %s' "$title" "$(minutes $took)" "$verdict")")
  return $rc
}

skipped() {
  echo "test.sh: $1 skipped: $2"
  phase_lines+=("$(printf '  %-16s %8s  %s' "$1" "-" "skipped ($2)")")
}

build_tree() {
  local dir=$1; shift
  local targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
  shift
  # Line tables are all a failing test or a sanitizer report needs; full debug information made
  # compiling a GUI source a third slower, and its object five times larger, than line tables alone.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@" >/dev/null || return
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
}

# Sums up the gtest reports of a suite's processes: how many tests ran, which failed, which were skipped and why.
# A process that wrote no report crashed or timed out; ctest's own lines name it.
suite_summary() {
  local reports=$1
  [ -d "$reports" ] || return 0
  awk '
    /<testsuites / {
      processes++
      if (match($0, / tests="[0-9]+"/)) tests += substr($0, RSTART + 8, RLENGTH - 9)
      if (match($0, / failures="[0-9]+"/)) failures += substr($0, RSTART + 11, RLENGTH - 12)
      if (match($0, / errors="[0-9]+"/)) failures += substr($0, RSTART + 9, RLENGTH - 10)
    }
    /<testcase / { if (match($0, / name="[^"]*"/)) name = substr($0, RSTART + 7, RLENGTH - 8)
                   if (match($0, / classname="[^"]*"/)) suite = substr($0, RSTART + 12, RLENGTH - 13) }
    /<failure / { id = suite "." name; if (id != last_failed) { fails++; failed[fails] = "  failed " id; last_failed = id } }
    /<skipped / { skips++; why = ""
                  if (match($0, / message="[^"]*"/)) why = substr($0, RSTART + 10, RLENGTH - 11)
                  gsub(/&#x0A;/, " ", why); gsub(/&quot;/, "\"", why); gsub(/&apos;/, "'"'"'", why)
                  gsub(/&lt;/, "<", why); gsub(/&gt;/, ">", why); gsub(/&amp;/, "\\&", why)
                  lines[skips] = "  skipped " suite "." name ": " why }
    END {
      printf "test.sh: %d tests in %d processes: %d passed, %d failed, %d skipped\n", tests, processes, tests - failures - skips, failures, skips
      for (i = 1; i <= fails; i++) print failed[i]
      for (i = 1; i <= skips; i++) print lines[i]
    }' "$reports"/*.xml 2>/dev/null || true
}

run_suite() {
  local dir=$1; shift
  rm -rf "$dir/Testing/gtest"
  local rc=0
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") || rc=$?
  suite_summary "$dir/Testing/gtest"
  return $rc
}

# The sanitized tree is clang's; a tree configured earlier with another compiler is configured afresh. It
# builds only what its suite and the fuzz smoke run.
sanitized_tree() {
  if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
    rm -rf build-asan/CMakeCache.txt build-asan/CMakeFiles
  fi
  CC=clang CXX=clang++ build_tree build-asan plix_all_tests fuzz -- -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DPLIX_SANITIZE=ON -DPLIX_FUZZ=ON -DPLIX_BUILD_BENCH=OFF
}

# Leaks fail a test: tests/lsan.supp names what lives for the whole process by design, with the reason.
# The X libraries the GUI library opens and closes at run time stay loaded, so that what they keep for
# the process has a module name for the suppressions (an unloaded library's frames have none).
# Tests that touch freed memory on purpose are left out by the sanitized tree's own test list.
sanitized_suite() {
  LD_PRELOAD="libX11.so.6 libXext.so.6 libXrandr.so.2 libXinerama.so.1 libXcursor.so.1 libXrender.so.1" \
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
  LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    run_suite build-asan
}

phase setup ./scripts/setup.sh

if [ "$mode" = all ] || [ "$mode" = normal ]; then
  # Benchmarks stay out of the default build (they have their own target, "benchmarks"); the suite runs each
  # once, briefly (the tests bench:*), so they are built here.
  if phase "normal build" build_tree build all benchmarks --; then
    phase "normal suite" run_suite build || true
  else
    skipped "normal suite" "the build failed"
  fi
fi
sanitized_built=no
if [ "$mode" != normal ]; then
  phase "sanitized build" sanitized_tree && sanitized_built=yes
fi
if [ "$mode" = all ] || [ "$mode" = asan ]; then
  if [ $sanitized_built = yes ]; then
    phase "sanitized suite" sanitized_suite || true
  else
    skipped "sanitized suite" "the build failed"
  fi
fi
if [ "$mode" = all ] || [ "$mode" = fuzz ]; then
  if [ $sanitized_built = yes ]; then
    phase "fuzz smoke" tests/fuzz/run.sh build-asan "${PLIX_FUZZ_SECONDS:-15}" "$jobs" || true
  else
    skipped "fuzz smoke" "the build failed"
  fi
fi

echo "test.sh: phase times ($jobs jobs)"
printf '%s\n' "${phase_lines[@]}"
printf '  %-16s %8s\n' total "$(minutes $((SECONDS - run_start)))"
if [ ${#failed[@]} -ne 0 ]; then
  echo "test.sh: FAILED: $(IFS=,; echo "${failed[*]}" | sed 's/,/, /g')"
  exit 1
fi
echo "test.sh: every phase passed"
