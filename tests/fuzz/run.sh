#!/usr/bin/env bash
# Runs every fuzz target of a build for a fixed time each, several at once. A target that crashes, leaks,
# hangs or fails one of its checks makes the run fail; the input that did it is kept in the crash folder.
# Usage: tests/fuzz/run.sh [build dir (build-asan)] [seconds per target (10)] [targets at once (nproc)]
# The crash folder is $PLIX_FUZZ_CRASHES, else <build dir>/fuzz-crashes; inputs the fuzzer found go to
# <build dir>/fuzz-corpus/<name>/ (the seeds in tests/fuzz/corpus/ are only read).
set -uo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build-asan}
seconds=${2:-10}
jobs=${3:-$(nproc)}
crashes=${PLIX_FUZZ_CRASHES:-$build/fuzz-crashes}
case "$crashes" in /*) ;; *) crashes="$PWD/$crashes" ;; esac
mkdir -p "$crashes" "$build/fuzz-logs"

targets=()
for src in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  if [ ! -x "$build/tests/fuzz/$name" ]; then
    echo "fuzz: $build/tests/fuzz/$name is not built (configure with CC=clang CXX=clang++ -DPLIX_SANITIZE=ON -DPLIX_FUZZ=ON)" >&2
    exit 1
  fi
  targets+=("$name")
done

# Leaks are checked after every input; the suppressions name what lives for the whole process by design.
# Freed memory is held back from reuse up to 32 MB, not the tool's 256 MB: a target whose input frees a
# megabyte or two grew by that much an input until the 256 MB were full, and touching fresh pages took a
# fifth of its time; 32 MB still hold back what an input frees for many inputs after it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:quarantine_size_mb=32"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Every target starts from the same seed (PLIX_FUZZ_SEED, default 1), so a run on a fresh clone tries the
# inputs the last one tried, in the same order, and a fault it finds is there to be found again; the seed
# 0 lets the fuzzer pick a new one each run, for a longer search away from CI.
fuzz_seed=${PLIX_FUZZ_SEED:-1}

# A target's own fuzzer flags, one a line, are in tests/fuzz/<target>.flags; lines starting with # say why.
run_one() {
  local name=$1 short=${1%_fuzz}
  local work="$build/fuzz-corpus/$short" log="$build/fuzz-logs/$name.log" flags=()
  mkdir -p "$work"
  [ -f "tests/fuzz/$name.flags" ] && mapfile -t flags < <(grep -v '^#' "tests/fuzz/$name.flags" | grep .)
  "$build/tests/fuzz/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -seed="$fuzz_seed" "${flags[@]}" -artifact_prefix="$crashes/$name-" "$work" "tests/fuzz/corpus/$short" >"$log" 2>&1
  local rc=$?
  local runs peak rate=?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  peak=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -n 1)
  [ -z "$runs" ] || rate=$((runs / seconds))
  if [ $rc -eq 0 ]; then
    echo "fuzz: $name clean, ${runs:-?} runs in ${seconds}s ($rate a second), peak ${peak:-?} MB"
  else
    echo "fuzz: $name FAILED (exit $rc); its input is in $crashes/; the end of $log:"
    tail -n 40 "$log"
  fi
  return $rc
}
export -f run_one
export build seconds crashes fuzz_seed

echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at once; crashes go to $crashes"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}
rc=$?
if [ $rc -ne 0 ]; then
  echo "fuzz: failures; the inputs that caused them are in $crashes:"
  ls -l "$crashes"
  exit 1
fi
echo "fuzz: every target clean"
