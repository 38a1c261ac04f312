#!/usr/bin/env bash
# Runs one test process under a virtual X display of its own, started for it and stopped after it. The tests
# of one process share the display; no other process's windows, focus changes or key presses reach it. The
# server picks a free display number itself (-displayfd), so parallel runs never race for a number.
# With --wm, a window manager (openbox) runs on the display too, and the test starts only once it has taken
# the screen (its _NET_SUPPORTING_WM_CHECK window is set): tests of focus, activation, frames and real input.
# Exits with the test's status; a display or window manager that cannot be started is a failure, never a
# silent skip.
#   tests/with_display.sh [--wm] <command> [args...]
set -u

with_wm=no
if [ "${1:-}" = --wm ]; then
  with_wm=yes
  shift
fi
if [ $# -eq 0 ]; then
  echo "with_display.sh: no command given" >&2
  exit 2
fi

# The screen xvfb-run gives by default, so a test sees the display it always saw. The server never resets: by
# default it starts over each time its last client leaves, and a process that closes its connection and opens
# another (each benchmark of a program starting the GUI library anew) was refused while it did.
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 1280x1024x24 2>/dev/null; }
xvfb_pid=$XVFB_PID
wm_pid=""
wm_home=""
stop_display() {
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  fi
  [ -n "$wm_home" ] && rm -rf "$wm_home"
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
export DISPLAY=":$number"

if [ $with_wm = yes ]; then
  for tool in openbox xprop; do
    if ! command -v $tool >/dev/null; then
      echo "with_display.sh: --wm needs $tool (scripts/setup.sh installs it)" >&2
      exit 1
    fi
  done
  # The manager's settings by absolute path: it changes to the home folder as it starts, and a relative path
  # it cannot read makes it fall back on the system's settings, whose Alt-click on a window moves the window
  # and never reaches the application.
  wm_config="$(cd "$(dirname "$0")" && pwd)/openbox-rc.xml"
  if [ ! -r "$wm_config" ]; then
    echo "with_display.sh: the window manager's settings $wm_config cannot be read" >&2
    exit 1
  fi
  # The window manager keeps its cache and settings in a folder of this run, never the user's.
  wm_home=$(mktemp -d "${TMPDIR:-/tmp}/plix-wm-XXXXXX")
  # Watch the root window before the manager starts, so its announcement cannot be missed: xprop prints the
  # root's properties now and each one again as it changes (asked for one property that does not exist yet,
  # it would give up at once).
  exec {spy}< <(exec xprop -root -spy 2>/dev/null)
  spy_pid=$!
  XDG_CONFIG_HOME="$wm_home" XDG_CACHE_HOME="$wm_home" XDG_DATA_HOME="$wm_home" \
    openbox --sm-disable --config-file "$wm_config" >/dev/null 2>&1 &
  wm_pid=$!
  ready=no
  # Each line is waited for at most 30 s; the manager announces itself once, so the wait is bounded.
  while read -r -t 30 line <&"$spy"; do
    case $line in
      "_NET_SUPPORTING_WM_CHECK(WINDOW): window id"*) ready=yes; break ;;
    esac
  done
  exec {spy}<&-
  kill "$spy_pid" 2>/dev/null
  if [ $ready != yes ] || ! kill -0 "$wm_pid" 2>/dev/null; then
    echo "with_display.sh: the window manager did not take the display" >&2
    exit 1
  fi
fi

"$@"
