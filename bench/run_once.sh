#!/usr/bin/env bash
# One short run of a benchmark program, as CI's check that it still builds, starts and measures: each of its
# benchmarks runs one iteration (the least time on the command line, and PLIX_BENCH_ONCE for the counts and
# times a benchmark fixes itself, see bench_once.h). Fails when the program holds no benchmark, exits
# non-zero, or one of its benchmarks reported an error (SkipWithError, which leaves the exit status at 0).
# The figures are not read: speed is judged by running the program by hand, never here.
#   bench/run_once.sh <benchmark program> [its options...]
set -u
if [ $# -lt 1 ]; then
  echo "run_once.sh: no benchmark program given" >&2
  exit 2
fi
exe=$1
shift
report=$(mktemp "${TMPDIR:-/tmp}/plix-bench-once-XXXXXX")
trap 'rm -f "$report"' EXIT

rc=0
PLIX_BENCH_ONCE=1 "$exe" --benchmark_min_time=0.000001 --benchmark_out="$report" --benchmark_out_format=json "$@" || rc=$?
name=$(basename "$exe")
if [ $rc -ne 0 ]; then
  echo "run_once.sh: $name exited with status $rc" >&2
  exit 1
fi
runs=$(grep -c '"run_type"' "$report")
if [ "$runs" -eq 0 ]; then
  echo "run_once.sh: $name ran no benchmark" >&2
  exit 1
fi
if grep -q '"error_occurred": true' "$report"; then
  echo "run_once.sh: $name: a benchmark reported an error:" >&2
  grep '"error_message"' "$report" >&2
  exit 1
fi
echo "run_once.sh: $name: $runs runs, none reported an error"
