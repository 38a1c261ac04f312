#!/usr/bin/env bash
# The whole application on chain patchers of 1,000, 10,000 and 50,000 adders (bench/chain_patcher.h), each
# against the headless open-and-run of the same file in the same run, and the memory a box costs. Prints a
# table. Read the ratios: the machine is shared, so the seconds move with its load.
#   bench/app_bench.sh [adders...]      PLIX_BUILD (default build), PLIX_JOBS (default 2),
#                                       APP_DRIVER_TIMEOUT (seconds a single wait may take, default 600),
#                                       PLIX_BASELINE_APP (another build of the application, e.g. the one a
#                                       change started from: measured on the same files in the same run, its
#                                       open-and-run, drag, key and memory rows shown beside ours; a copy of plix-app
#                                       needs the build's resources folder beside it, or it never draws)
# How each figure is taken (bench/app_driver.cpp does the measuring; times from the fork of the application):
# - headless open-and-run: no display; until the application posts "chain: <adders>" (the loadbang counted
#   down the whole chain). Its VmHWM is read from /proc then, before it is asked to quit.
# - on screen: a virtual display with a window manager (tests/with_display.sh --wm), real input (XTest).
#   mapped: the window titled after the file is viewable. drawn: below the menu bar the canvas shows and the
#   first box is drawn (contrast in its rectangle). ready: the first probe after that is answered.
# - the probe: an exposure of one pixel sent to the window; its answer is the paint of that pixel, which the
#   DAMAGE extension reports. The application reads its events in order and paints all it has to paint at
#   once, so the answer means it has handled every input sent before and painted all that asked for it.
# - in this order: Ctrl+E (Edit Mode), the drag, Ctrl+A (Select All), Ctrl+= (Zoom In), Ctrl+- (Zoom Out).
#   For a key, "change" is the time from the input to the first paint that changed the pixels of the place
#   it must change (empty canvas for the mode's colour, the second row's first boxes for the others);
#   "settled" is the probe answered after it.
# - drag: the first box pressed, moved 8 pixels (past any threshold), then two series of 30 steps of 2 pixels,
#   each step timed from the motion to the paint that changed the box's surroundings: median, p90 and worst
#   step. The window shows its repaints at most once a refresh period (33.33 ms): back to back, each step is sent
#   as soon as the last one showed (as a fast pointer moves) and waits out the rest of the period; in the second
#   series each step is sent once a period has passed since the last paint, so it shows how long the
#   application takes from the input to the screen.
# - drag flood: then, the button still held, 150 motions of one pixel sent every 4 ms without waiting; of the
#   whole 33.33 ms refresh periods the flood lasted, those in which a paint touched the box's surroundings.
# A run that fails (a wait ran out) says why on standard error; the table shows what it measured until then.
# - memory: VmHWM (the process's peak resident size) headless once the chain is posted, on screen after the
#   drag (the application is then killed: the drag left the patcher modified, and a quit would ask to save).
#   Per box: VmHWM over the boxes, and the growth from one size to the next over the boxes added (what a box
#   costs without the fixed start).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${PLIX_BUILD:-build}
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000 50000)
for n in "${sizes[@]}"; do
  case $n in
    ''|*[!0-9]*) echo "app_bench.sh: '$n' is not a number of adders" >&2; exit 2 ;;
  esac
done

cmake --build "$build" -j "${PLIX_JOBS:-2}" --target plix-app chainpatcher_gen app_driver >/dev/null
app=$build/plix-app
baseline=${PLIX_BASELINE_APP:-}
if [ -n "$baseline" ] && [ ! -x "$baseline" ]; then
  echo "app_bench.sh: the baseline application '$baseline' is not an executable file" >&2; exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/plix-app-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

declare -A fig
failed=no
for n in "${sizes[@]}"; do
  file=$work/chain$n.plixpat
  "$build/bench/chainpatcher_gen" "$n" "$file"
  echo "app_bench.sh: $n adders ($(($(stat -c %s "$file") / 1024)) KB file): headless ..." >&2
  out=$("$build/bench/app_driver" headless "$app" "$file" "$n") || failed=yes
  echo "app_bench.sh: $n adders: on screen ..." >&2
  out+=$'\n'$(tests/with_display.sh --wm "$build/bench/app_driver" screen "$app" "$file" "$n" "$work/shot$n.ppm") ||
    failed=yes
  if [ -n "$baseline" ]; then
    echo "app_bench.sh: $n adders: baseline headless ..." >&2
    bout=$("$build/bench/app_driver" headless "$baseline" "$file" "$n") || failed=yes
    echo "app_bench.sh: $n adders: baseline on screen ..." >&2
    bout+=$'\n'$(tests/with_display.sh --wm "$build/bench/app_driver" screen "$baseline" "$file" "$n" \
      "$work/baseshot$n.ppm") || failed=yes
    while read -r key value; do
      [ -n "$key" ] && out+=$'\n'"base_$key $value"
    done <<<"$bout"
  fi
  while read -r key value; do
    [ -n "$key" ] && fig[$n.$key]=$value
  done <<<"$out"
done

# cell <n> <key> [scale]: the figure, or "-" when the run did not give it.
cell() {
  local v=${fig[$1.$2]:-}
  if [ -z "$v" ]; then printf -- '-'; return; fi
  awk -v v="$v" -v s="${3:-1}" 'BEGIN { x = v / s; printf(x >= 100 ? "%.0f" : "%.1f", x) }'
}
# ratio <n> <key> <baseline key>
ratio() {
  local v=${fig[$1.$2]:-} b=${fig[$1.$3]:-}
  if [ -z "$v" ] || [ -z "$b" ]; then printf -- '-'; return; fi
  awk -v v="$v" -v b="$b" 'BEGIN { printf("%.2fx", v / b) }'
}
# perbox <n> <key>: kilobytes a box (the adders and the three other boxes).
perbox() {
  local v=${fig[$1.$2]:-}
  if [ -z "$v" ]; then printf -- '-'; return; fi
  awk -v v="$v" -v n="$1" 'BEGIN { printf("%.1f", v / (n + 3)) }'
}
# growth <n> <previous n> <key>: kilobytes a box added from the previous size.
growth() {
  local v=${fig[$1.$3]:-} p=${fig[$2.$3]:-}
  if [ -z "$v" ] || [ -z "$p" ]; then printf -- '-'; return; fi
  awk -v v="$v" -v p="$p" -v n="$1" -v m="$2" 'BEGIN { printf("%.1f", (v - p) / (n - m)) }'
}

row() {
  local title=$1; shift
  local line="| $title |"
  for n in "${sizes[@]}"; do line+=" $("$@" "$n") |"; done
  echo "$line"
}
t() { local key=$1; shift; cell "$1" "$key"; }
tr_() { local key=$1 base=$2; shift 2; printf '%s (%s)' "$(cell "$1" "$key")" "$(ratio "$1" "$key" "$base")"; }
st() { local key=$1; shift; printf '%s / %s' "$(cell "$1" "${key}_change_ms")" "$(cell "$1" "${key}_settled_ms")"; }
fl() { printf '%s of %s' "$(cell "$1" flood_periods_framed)" "$(cell "$1" flood_periods)"; }
mem() { local key=$1; shift; printf '%s MB, %s KB a box' "$(cell "$1" "$key" 1024)" "$(perbox "$1" "$key")"; }

header="| figure (ms unless said) |"
rule="| --- |"
for n in "${sizes[@]}"; do header+=" $n adders |"; rule+=" --- |"; done
echo "$header"
echo "$rule"
row "headless open-and-run (baseline)" t headless_open_run_ms
row "launch to window mapped (x headless)" tr_ screen_mapped_ms headless_open_run_ms
row "launch to drawn (x headless)" tr_ screen_drawn_ms headless_open_run_ms
row "launch to first probe answered (x headless)" tr_ screen_ready_ms headless_open_run_ms
row "on screen open-and-run (chain posted)" t screen_open_run_ms
row "Edit Mode key: change / settled" st editmode
row "drag step to screen change, back to back: median" t drag_step_median_ms
row "drag step, back to back: p90" t drag_step_p90_ms
row "drag step, back to back: worst of 30" t drag_step_max_ms
row "drag step a refresh period after the last frame: median" t drag_paced_median_ms
row "drag step a refresh period after the last frame: p90" t drag_paced_p90_ms
row "drag step a refresh period after the last frame: worst of 30" t drag_paced_max_ms
row "drag flood: refresh periods with a new frame" fl
row "Select All key: change / settled" st selectall
row "Zoom In key: change / settled" st zoomin
row "Zoom Out key: change / settled" st zoomout
row "VmHWM headless" mem headless_vmhwm_kb
row "VmHWM on screen (after the drag)" mem screen_vmhwm_kb
row "headless quit (SIGTERM)" t headless_quit_ms
growth_rows() {
  local prefix=$1 title=$2 prev="" line_h line_s
  line_h="| VmHWM growth a box added, headless$title (KB) |"
  line_s="| VmHWM growth a box added, on screen$title (KB) |"
  for n in "${sizes[@]}"; do
    if [ -z "$prev" ]; then
      line_h+=" - |"; line_s+=" - |"
    else
      line_h+=" $(growth "$n" "$prev" "${prefix}headless_vmhwm_kb") |"
      line_s+=" $(growth "$n" "$prev" "${prefix}screen_vmhwm_kb") |"
    fi
    prev=$n
  done
  echo "$line_h"
  echo "$line_s"
}
growth_rows "" ""
if [ -n "$baseline" ]; then
  row "baseline: headless open-and-run" t base_headless_open_run_ms
  row "baseline: launch to drawn" t base_screen_drawn_ms
  row "baseline: drag step to screen change, back to back: median" t base_drag_step_median_ms
  row "baseline: drag step, back to back: p90" t base_drag_step_p90_ms
  row "baseline: drag step a refresh period after the last frame: median" t base_drag_paced_median_ms
  row "baseline: drag step a refresh period after the last frame: p90" t base_drag_paced_p90_ms
  row "baseline: Select All key: change / settled" st base_selectall
  row "baseline: Zoom In key: change / settled" st base_zoomin
  row "baseline: Zoom Out key: change / settled" st base_zoomout
  row "baseline: VmHWM headless" mem base_headless_vmhwm_kb
  row "baseline: VmHWM on screen (after the drag)" mem base_screen_vmhwm_kb
  growth_rows base_ ", baseline"
fi
[ $failed = no ] || { echo "app_bench.sh: a run failed (see above); its figures are missing" >&2; exit 1; }
