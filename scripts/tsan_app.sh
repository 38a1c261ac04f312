#!/usr/bin/env bash
# Runs the thread-sanitized application (a tree configured with -DPLIX_TSAN=ON) on a virtual display of its own
# with the patchers named, lets it run for the seconds given (or until the command given as --drive ends: real
# input sent to $DISPLAY), then sends SIGTERM and checks that it quits within the time allowed. The sanitizer's
# reports go to <reports>/tsan.<pid>; the application's output to <reports>/app.out. The suppressions are the
# threaded suites' (tests/tsan.supp): the GUI library's own, none of our code.
# Exits 0 only when the application quit in time and the sanitizer reported nothing.
#   scripts/tsan_app.sh <tree> <reports> <seconds> [--drive <command>] [patcher files...]
#   PLIX_QUIT_LIMIT: seconds allowed for quitting (default 10)
set -u

if [ $# -lt 3 ]; then
  echo "usage: scripts/tsan_app.sh <tree> <reports> <seconds> [--drive <command>] [patcher files...]" >&2
  exit 2
fi
tree=$1 reports=$2 seconds=$3
shift 3
drive=""
if [ "${1:-}" = --drive ]; then
  drive=$2
  shift 2
fi
limit=${PLIX_QUIT_LIMIT:-10}
app="$tree/plix-app"
[ -x "$app" ] || { echo "tsan_app.sh: no application at $app" >&2; exit 2; }
mkdir -p "$reports"
rm -f "$reports"/tsan.* "$reports/hang.txt"

coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 1280x1024x24 2>/dev/null; }
xvfb_pid=$XVFB_PID
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT
if ! read -r -t 120 number <&"${XVFB[0]}" || [ -z "$number" ]; then
  echo "tsan_app.sh: the virtual display did not start" >&2
  exit 1
fi
export DISPLAY=":$number"

supp="$(cd "$(dirname "$0")/.." && pwd)/tests/tsan.supp"
# A runtime folder of the run's own: with the user's, a run beside another (or beside a running application)
# would hand its patchers over to that one and end at once.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/plix-tsan-run-XXXXXX")
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime
TSAN_OPTIONS="suppressions=$supp halt_on_error=0 second_deadlock_stack=1 log_path=$reports/tsan" "$app" "$@" >"$reports/app.out" 2>&1 &
app_pid=$!
if [ -n "$drive" ]; then
  bash -c "$drive"
else
  sleep "$seconds"
fi
if ! kill -0 "$app_pid" 2>/dev/null; then
  wait "$app_pid"
  echo "tsan_app.sh: the application ended before it was asked to quit (status $?)" >&2
  exit 1
fi
kill -TERM "$app_pid"
start=$SECONDS start_ns=$(date +%s%N)
while kill -0 "$app_pid" 2>/dev/null && [ $((SECONDS - start)) -lt "$limit" ]; do
  sleep 0.2
done
status=0
if kill -0 "$app_pid" 2>/dev/null; then
  echo "tsan_app.sh: still running $limit s after SIGTERM; its threads:" >&2
  gdb -p "$app_pid" -batch -ex "thread apply all bt 30" >"$reports/hang.txt" 2>&1 && echo "  $reports/hang.txt" >&2
  kill -KILL "$app_pid"
  status=1
fi
wait "$app_pid" 2>/dev/null
took_ms=$((($(date +%s%N) - start_ns) / 1000000))
if ls "$reports"/tsan.* >/dev/null 2>&1; then
  echo "tsan_app.sh: the sanitizer reported:" >&2
  grep -h "^SUMMARY" "$reports"/tsan.* | sort | uniq -c >&2
  status=1
fi
[ $status -eq 0 ] && printf 'tsan_app.sh: quit in %d.%01d s, nothing reported\n' $((took_ms / 1000)) $((took_ms % 1000 / 100))
exit $status
