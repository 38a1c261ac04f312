#!/usr/bin/env bash
# Runs each test executable that holds window tests once, whole, in one process, in an order shuffled with a
# fixed seed, under a virtual display with a window manager (tests/with_display.sh --wm). ctest runs each
# executable in a few processes of its own, each in the order the sources declare the tests, so a test that
# depends on what an earlier test left behind (a preference, a folder on the search path, the GUI library's
# state, a window or a menu) passes there until the sharding changes; a shuffled whole run finds it. The seed
# is printed first: the same seed gives the same order, to run again with --gtest_filter around the failure.
# Exits non-zero when any executable fails.
#   tests/shuffled_order.sh <build folder> [seed]   (seed default: from the clock)
set -u
if [ $# -lt 1 ] || [ ! -d "$1/tests" ]; then
  echo "usage: tests/shuffled_order.sh <build folder> [seed]" >&2
  exit 2
fi
build=$1
seed=${2:-$(( $(date +%s) % 99999 + 1 ))}
here="$(cd "$(dirname "$0")" && pwd)"
echo "shuffled_order: seed $seed"
status=0
for exe in plix_ui_tests plix_shell_tests; do
  path="$build/tests/$exe"
  if [ ! -x "$path" ]; then
    echo "shuffled_order: $path is missing (build it first)" >&2
    status=1
    continue
  fi
  filter="*"
  # The shell's end-to-end tests start the application many times: minutes each, and run in order anyway.
  [ "$exe" = plix_shell_tests ] && filter="GuiAppWindow*"
  echo "shuffled_order: $exe (seed $seed)"
  if ! "$here/with_display.sh" --wm "$path" --gtest_shuffle --gtest_random_seed="$seed" \
       --gtest_filter="$filter" --gtest_brief=1; then
    echo "shuffled_order: $exe failed with seed $seed" >&2
    status=1
  fi
done
exit $status
