#!/usr/bin/env bash
# Runs one test process under a virtual X display of its own, started for it and stopped after it. The tests
# of one process share the display; no other process's windows, focus changes or key presses reach it. The
# server picks a free display number itself (-displayfd), so parallel runs never race for a number.
# Exits with the test's status; a display that cannot be started is a failure, never a silent skip.
#   tests/with_display.sh <command> [args...]
set -u

if [ $# -eq 0 ]; then
  echo "with_display.sh: no command given" >&2
  exit 2
fi

# The screen xvfb-run gives by default, so a test sees the display it always saw.
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 2>/dev/null; }
xvfb_pid=$XVFB_PID
stop_display() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
}
trap stop_display EXIT
trap 'exit 143' TERM INT

# The server writes its display number once it accepts connections; end of output means it failed.
if ! read -r -t 120 number <&"${XVFB[0]}" || [ -z "$number" ]; then
  echo "with_display.sh: the virtual display did not start (is Xvfb installed?)" >&2
  exit 1
fi

DISPLAY=":$number" "$@"
