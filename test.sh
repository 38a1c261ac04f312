#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once normally, once under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, then every fuzz target for a short fixed time, then the
# threaded suites under ThreadSanitizer. The sanitized build is made with clang and serves both the suite and
# the fuzz targets (one build, not two); the thread-sanitized tree (build-tsan) builds only the threaded
# suites and the application (for scripts/tsan_app.sh; it only links what the suites compiled). Each test
# process gets a virtual display of its own (tests/with_display.sh).
# In a whole run the sanitized tree builds alongside the normal suite, and the thread-sanitized tree alongside
# the sanitized suite and the fuzz smoke, at the lowest priority (see background_start).
# A failed phase does not stop the later ones that do not need it (the fuzz smoke runs after a failed suite),
# and the run then exits non-zero. A suite fails on a skip whose reason tests/allowed_skips.txt does not list
# (a test whose own set-up fails fails, it never skips); the skips taken are printed. Each phase's time is
# printed as it ends, and all of them at the end with their processor time (what the load of other work on
# the machine changes little) and the suites' counts; PLIX_TEST_SUMMARY names a file that gets the same table
# as tab-separated lines (phase, seconds, verdict, counts, processor seconds), for scripts/ci_time.sh.
#   ./test.sh [all|normal|asan|fuzz|tsan]   PLIX_JOBS (default nproc), PLIX_FUZZ_SECONDS per target (default 10),
#   PLIX_FUZZ_SEED (default 1, the same inputs every run; 0 a new seed each run)
set -euo pipefail
cd "$(dirname "$0")"

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
jobs=${PLIX_JOBS:-$(nproc)}
mode=${1:-all}
case "$mode" in
  all|normal|asan|fuzz|tsan) ;;
  *) echo "test.sh: unknown part '$mode' (all, normal, asan, fuzz or tsan)" >&2; exit 2 ;;
esac

run_start=$SECONDS
phase_lines=()
failed=()
summary_file=${PLIX_TEST_SUMMARY:-}
[ -z "$summary_file" ] || : >"$summary_file"
# What a phase counted (a suite's tests), shown beside its time; set by the phase's command.
phase_note=""
# What failed, a line each (a suite's failed tests, a fuzz target and the check it broke), printed again under
# the closing table so that the end of a run's output names them.
failure_lines=()

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# The room left on the disk of the trees: a full disk fails builds, tests and fuzz targets in ways that name
# other causes (a folder that "does not exist", a report never written), so a run says it at its start and
# beside every failed phase.
disk_free() { df -Pk . 2>/dev/null | awk 'NR == 2 { printf "%.1f GB free on %s", $4 / 1048576, $6 }'; }

# The processor seconds (user and system) of every process this script started and waited for so far.
ticks_per_second=$(getconf CLK_TCK)
cpu_seconds() {
  local st
  read -r -a st </proc/$$/stat
  echo $(( (st[15] + st[16] + ticks_per_second / 2) / ticks_per_second ))
}

# record <title> <seconds or -> <verdict> [processor seconds]: one row of the closing table (and of the
# summary file).
record() {
  local shown=- cpu=${4:-}
  [ "$2" = - ] || shown=$(minutes "$2")
  phase_lines+=("$(printf '  %-16s %8s %8s  %s%s' "$1" "$shown" "${cpu:+$(minutes "$cpu")}" "$3" \
                  "${phase_note:+  ($phase_note)}")")
  [ -z "$summary_file" ] || printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$phase_note" "$cpu" >>"$summary_file"
  phase_note=""
}

# phase <title> <command...>: runs one phase, prints its time, and records it; returns the command's status.
phase() {
  local title=$1; shift
  local start=$SECONDS start_cpu rc=0
  start_cpu=$(cpu_seconds)
  echo "test.sh: $title ..."
  "$@" || rc=$?
  local took=$((SECONDS - start)) cpu=$(( $(cpu_seconds) - start_cpu )) verdict=ok
  if [ $rc -ne 0 ]; then
    verdict="FAILED (exit $rc)"
    failed+=("$title")
  fi
  echo "test.sh: $title $verdict in $(minutes $took) ($(minutes $cpu) of processor time)"
  [ $rc -eq 0 ] || echo "test.sh: $(disk_free)"
  record "$title" "$took" "$verdict" "$cpu"
  return $rc
}

skipped() {
  echo "test.sh: $1 skipped: $2"
  record "$1" - "skipped ($2)"
}

# A build that runs alongside a suite: the suites' window tests spend much of their time waiting on their
# displays, and the next tree's build takes the processor they leave. It runs at the lowest priority, so the
# tests get the processor first, with half the jobs on a machine of more than four (the suite's processes and
# the compilers then fit in memory together); its output is held back and printed when it is waited for.
# background_start <title> <command...>; background_wait: records it as phase does, returns its status.
bg_title="" bg_pid="" bg_log="" bg_end="" bg_cpu="" bg_began=0
background_start() {
  bg_title=$1; shift
  bg_log=$(mktemp)
  bg_end=$(mktemp)
  bg_cpu=$(mktemp)
  bg_began=$(date +%s)
  local bg_jobs=$jobs
  [ "$jobs" -le 4 ] || bg_jobs=$(( (jobs + 1) / 2 ))
  echo "test.sh: $bg_title ... (alongside the next phase, at the lowest priority, $bg_jobs jobs)"
  (
    renice -n 19 -p "$BASHPID" >/dev/null 2>&1 || true
    jobs=$bg_jobs
    rc=0
    "$@" || rc=$?
    date +%s >"$bg_end"
    # Its own processor time: the shell reaps a background job as it ends, so the run's own count takes it in
    # during whatever phase is running then.
    read -r -a st </proc/$BASHPID/stat
    echo $(( (st[13] + st[14] + st[15] + st[16] + ticks_per_second / 2) / ticks_per_second )) >"$bg_cpu"
    exit $rc
  ) >"$bg_log" 2>&1 </dev/null &
  bg_pid=$!
}
background_wait() {
  local rc=0 cpu took verdict=ok ended
  wait "$bg_pid" || rc=$?
  cpu=$(cat "$bg_cpu" 2>/dev/null)
  cpu=${cpu:-0}
  ended=$(cat "$bg_end" 2>/dev/null)
  took=$(( ${ended:-$(date +%s)} - bg_began ))
  echo "test.sh: the output of $bg_title:"
  cat "$bg_log"
  rm -f "$bg_log" "$bg_end" "$bg_cpu"
  if [ $rc -ne 0 ]; then
    verdict="FAILED (exit $rc)"
    failed+=("$bg_title")
  fi
  echo "test.sh: $bg_title $verdict in $(minutes $took) ($(minutes $cpu) of processor time)"
  [ $rc -eq 0 ] || echo "test.sh: $(disk_free)"
  phase_note="alongside the suite before it"
  record "$bg_title" "$took" "$verdict" "$cpu"
  bg_pid=""
  return $rc
}

# build_tree <dir> <optimisation> <targets...> -- <cmake arguments...>
# Line tables are all a failing test or a sanitizer report needs; full debug information made compiling a
# GUI source a third slower, and its object five times larger, than line tables alone.
# Every tree compiles the layers and test executables that allow it in batches (PLIX_UNITY,
# cmake/PlixLayers.cmake, tests/CMakeLists.txt): a batch reads the shared headers once for all its sources.
build_tree() {
  local dir=$1 opt=$2; shift 2
  local targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt -g1 -DNDEBUG" -DPLIX_UNITY=ON "$@" >/dev/null || return
  cmake --build "$dir" -j "$jobs" "${targets[@]}"
}

# A clang tree configured earlier with another compiler is configured afresh. The clang trees use the GUI
# library the normal tree compiled (cmake/PlixJuce.cmake), which is built first when it is not there yet;
# with --own-gui-library the tree compiles the library itself, with its own sanitizer.
clang_tree() {
  local dir=$1 juce; shift
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  if [ "$1" = --own-gui-library ]; then
    shift
    juce=
  else
    if [ -f build/build.ninja ]; then
      cmake --build build -j "$jobs" --target plix_juce || return
    else
      build_tree build -O2 plix_juce -- || return
    fi
    juce=$PWD/build/libplix_juce.so
  fi
  CC=clang CXX=clang++ build_tree "$dir" "$@" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DPLIX_BUILD_BENCH=OFF -DPLIX_JUCE_LIBRARY="$juce"
}

# Sums up the gtest reports of a suite's processes: how many tests ran, which failed, which were skipped and
# why, which are disabled. Fails when a skip's reason, or a disabled test, is not one tests/allowed_skips.txt
# lists. A process that wrote no report crashed or timed out; ctest's own lines name it. Sets phase_note.
suite_summary() {
  local reports=$1 out rc=0
  if ! compgen -G "$reports/*.xml" >/dev/null; then
    echo "test.sh: no test reports in $reports"
    return 1
  fi
  out=$(awk '
    function decode(t) {
      gsub(/&#x0A;/, " ", t); gsub(/&quot;/, "\"", t); gsub(/&apos;/, "'"'"'", t)
      gsub(/&lt;/, "<", t); gsub(/&gt;/, ">", t); gsub(/&amp;/, "\\&", t)
      return t
    }
    function attr(name,   v) {
      if (!match($0, " " name "=\"[^\"]*\"")) return ""
      return substr($0, RSTART + length(name) + 3, RLENGTH - length(name) - 4)
    }
    FNR == NR {
      if (sub(/^skip: /, "")) { sub(/ \| .*$/, ""); allowed_skip[$0] = 1 }
      else if (sub(/^disabled: /, "")) { sub(/ \| .*$/, ""); allowed_disabled[$0] = 1 }
      next
    }
    /<testsuites / {
      processes++; tests += attr("tests"); failures += attr("failures") + attr("errors"); disabled += attr("disabled")
    }
    /<testcase / {
      name = attr("name"); suite = attr("classname"); id = suite "." name
      if (attr("status") == "notrun") {
        ok = (id in allowed_disabled)
        if (!ok) refused++
        lines[++n] = "  disabled " id (ok ? "" : "  NOT ALLOWED: a disabled test must be named in tests/allowed_skips.txt")
      }
    }
    /<failure / { id = suite "." name; if (id != last_failed) { fails++; failed[fails] = "  failed " id; last_failed = id } }
    /<skipped / {
      skips++; why = attr("message")
      # The message starts with the place of the skip ("file:line", then a line break): the reason follows.
      if (index(why, "&#x0A;")) why = substr(why, index(why, "&#x0A;") + 6)
      why = decode(why)
      ok = (why in allowed_skip)
      if (!ok) refused++
      lines[++n] = "  skipped " id ": " why (ok ? "" : "  NOT ALLOWED: a skip must give a reason tests/allowed_skips.txt lists")
    }
    END {
      printf "test.sh: %d tests in %d processes: %d passed, %d failed, %d skipped, %d disabled\n", tests, processes, tests - failures - skips - disabled, failures, skips, disabled
      for (i = 1; i <= fails; i++) print failed[i]
      for (i = 1; i <= n; i++) print lines[i]
      if (refused) { printf "test.sh: %d skipped or disabled tests without an allowed reason\n", refused; exit 1 }
    }' tests/allowed_skips.txt "$reports"/*.xml) || rc=$?
  echo "$out"
  local line
  while IFS= read -r line; do failure_lines+=("$line ($reports)"); done < <(grep '^  failed ' <<<"$out" || true)
  phase_note=$(sed -n '1s/^test.sh: \([0-9]*\) tests in \([0-9]*\) processes: .*, \([0-9]*\) skipped, \([0-9]*\) disabled$/\1 tests in \2 processes, \3 skipped, \4 disabled/p' <<<"$out")
  return $rc
}

run_suite() {
  local dir=$1; shift
  rm -rf "$dir/Testing/gtest"
  local rc=0
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") || rc=$?
  suite_summary "$dir/Testing/gtest" || rc=$((rc ? rc : 1))
  return $rc
}

# The sanitized trees are clang's and optimise less (-O1), their test code and the thread-sanitized tree's GUI
# library not at all (tests/CMakeLists.txt, cmake/PlixJuce.cmake): the tools find the same faults, and the
# trees build much faster. The sanitized tree builds only what its suite and the fuzz smoke run; the thread-sanitized
# tree builds only the threaded suites (tests/CMakeLists.txt) and the application, which links what the
# suites compiled and is run by hand (scripts/tsan_app.sh). The two share the compiler cache, not objects.
# The thread-sanitized tree compiles the GUI library itself: text is measured off the main thread with the
# library's typefaces, and the sanitizer sees a race only where every side of it was compiled for it.
sanitized_tree() {
  clang_tree build-asan -O1 plix_all_tests fuzz -- -DPLIX_SANITIZE=ON -DPLIX_FUZZ=ON
}
threads_tree() {
  clang_tree build-tsan --own-gui-library -O1 plix_all_tests plix-app -- -DPLIX_TSAN=ON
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

fuzz_smoke() {
  local seconds=${PLIX_FUZZ_SECONDS:-10} targets=(tests/fuzz/*_fuzz.cpp)
  phase_note="${#targets[@]} targets, $seconds s each"
  local out rc=0 line name
  out=$(mktemp)
  tests/fuzz/run.sh build-asan "$seconds" "$jobs" | tee "$out" || rc=$?
  while IFS= read -r line; do
    name=$(sed -n 's/^fuzz: \([a-z0-9_]*\) FAILED.*/\1/p' <<<"$line")
    [ -n "$name" ] || continue
    failure_lines+=("  fuzz target $name: $(grep -m 1 -E 'fuzz check failed|ERROR: |SUMMARY: ' \
      "build-asan/fuzz-logs/$name.log" 2>/dev/null || echo 'see its log') (input in build-asan/fuzz-crashes)")
  done <"$out"
  rm -f "$out"
  return $rc
}

echo "test.sh: $(disk_free)"
phase setup ./scripts/setup.sh

if [ "$mode" = all ] || [ "$mode" = normal ]; then
  # Benchmarks stay out of the default build (they have their own target, "benchmarks"); the suite runs each
  # once, briefly (the tests bench:*), so they are built here.
  if phase "normal build" build_tree build -O2 all benchmarks --; then
    [ "$mode" != all ] || background_start "sanitized build" sanitized_tree
    phase "normal suite" run_suite build || true
  else
    skipped "normal suite" "the build failed"
  fi
fi
sanitized_built=no
if [ -n "$bg_pid" ]; then
  background_wait && sanitized_built=yes
elif [ "$mode" = all ] || [ "$mode" = asan ] || [ "$mode" = fuzz ]; then
  phase "sanitized build" sanitized_tree && sanitized_built=yes
fi
threads_building=no
if [ "$mode" = all ] || [ "$mode" = asan ]; then
  if [ $sanitized_built = yes ]; then
    # The thread-sanitized tree builds while the sanitized suite and the fuzz smoke run.
    if [ "$mode" = all ]; then
      background_start "threads build" threads_tree
      threads_building=yes
    fi
    phase "sanitized suite" sanitized_suite || true
  else
    skipped "sanitized suite" "the build failed"
  fi
fi
if [ "$mode" = all ] || [ "$mode" = fuzz ]; then
  if [ $sanitized_built = yes ]; then
    phase "fuzz smoke" fuzz_smoke || true
  else
    skipped "fuzz smoke" "the build failed"
  fi
fi
if [ "$mode" = all ] || [ "$mode" = tsan ]; then
  threads_built=no
  if [ $threads_building = yes ]; then
    background_wait && threads_built=yes
  else
    phase "threads build" threads_tree && threads_built=yes
  fi
  if [ $threads_built = yes ]; then
    phase "threads suite" run_suite build-tsan || true
  else
    skipped "threads suite" "the build failed"
  fi
fi

echo "test.sh: phase times ($jobs jobs): wall, processor"
printf '%s\n' "${phase_lines[@]}"
printf '  %-16s %8s %8s\n' total "$(minutes $((SECONDS - run_start)))" "$(minutes "$(cpu_seconds)")"
[ -z "$summary_file" ] || printf 'total\t%s\t%s\t\t%s\n' $((SECONDS - run_start)) \
  "$([ ${#failed[@]} -eq 0 ] && echo ok || echo FAILED)" "$(cpu_seconds)" >>"$summary_file"
if [ ${#failed[@]} -ne 0 ]; then
  [ ${#failure_lines[@]} -eq 0 ] || { echo "test.sh: what failed:"; printf '%s\n' "${failure_lines[@]}"; }
  echo "test.sh: $(disk_free)"
  echo "test.sh: FAILED: $(IFS=,; echo "${failed[*]}" | sed 's/,/, /g')"
  exit 1
fi
echo "test.sh: every phase passed"
