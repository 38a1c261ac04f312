#!/usr/bin/env bash
# Sends a seeded random run of real input (xdotool, through the X test extension) to the application's windows
# on $DISPLAY for the seconds given: clicks, double clicks and drags on the canvas, drags from the generated
# patcher's outlets, object boxes typed with known names and with garbage, Escape, Delete, arrows, and the Ctrl
# shortcuts of editing (undo, redo, cut, copy, paste, duplicate, zoom, new patcher, lock), the kinds of action of
# the window suite's random run. The same seed gives the same actions; the actions go to stdout as they are sent.
# Never quits, closes or opens files: the caller ends the application (scripts/tsan_app.sh's --drive command).
# A file dialog that shows is cancelled at once (what the run types there would be a file name). At the end a
# few Escapes leave menus and boxes being typed into, and for the next minute a process left behind answers
# each unsaved-changes alert the quit brings with "Don't Save" (Ctrl+D), as a user ending the session would.
#   scripts/random_input.sh <seconds> <seed> <window title>...   (a title is a regular expression)
#   PLIX_CANVAS_TOP: pixels from a window's top to its canvas, below the menu bar (default 24)
set -u

if [ $# -lt 3 ]; then
  echo "usage: scripts/random_input.sh <seconds> <seed> <window title>..." >&2
  exit 2
fi
command -v xdotool >/dev/null || { echo "random_input.sh: needs xdotool (scripts/setup.sh installs it)" >&2; exit 2; }
seconds=$1 seed=$2
shift 2
titles=("$@")
top=${PLIX_CANVAS_TOP:-24}
RANDOM=$seed

names=("+ 1" "print rnd" "t b b" "metro 100" "loadbang" "v shared 3" "pv x" "thispatcher" "grab" "grab 2 foo"
       "p sub" 'expr $i1 * 2' "route a b" "gate 2" "pack 0 0" "unpack 0 0" "s rnd" "r rnd" "select 1 2" "swap"
       "value x" "pvar x" "key" 'if $i1 > 2 then bang' "zzq" "1 2 3" "@foo" "p" "pcontrol" "trigger l l" "- 5"
       "sel" "zl" "print @x 1")
keys=(Escape Delete BackSpace Left Right Up Down Return Tab Escape Delete)
shortcuts=(ctrl+z ctrl+shift+z ctrl+x ctrl+c ctrl+alt+c ctrl+v ctrl+shift+v ctrl+d ctrl+a ctrl+e ctrl+alt+e
           ctrl+equal ctrl+minus ctrl+0 ctrl+shift+r ctrl+shift+f ctrl+shift+b ctrl+y ctrl+shift+y ctrl+shift+n
           ctrl+m ctrl+n)
garbage_chars='abcxyz019 +-*/$#@!%&()[]{}<>=?;:,.'"'"'"\_~^|`'

below() { echo $((RANDOM % $1)); }
between() { echo $(($1 + RANDOM % ($2 - $1 + 1))); }
garbage() {
  local s="" n
  for ((n = $(between 1 12); n > 0; n--)); do
    s+=${garbage_chars:$(below ${#garbage_chars}):1}
  done
  printf '%s' "$s"
}

# The window whose title matches, or nothing when none shows.
window_of() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }

# A file dialog (the GUI library's chooser: an untitled 600 by 500 window straight under the root).
cancel_file_dialog() {
  local line
  while read -r line; do
    case $line in
      *'(has no name)'*' 600x500+'*)
        echo "(the file dialog cancelled)"
        xdotool key Escape
        sleep 1 ;;
    esac
  done < <(xwininfo -root -children 2>/dev/null)
}

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
drag() {
  local w=$1 x0=$2 y0=$3 x1=$4 y1=$5 i
  xdotool mousemove --window "$w" "$x0" "$y0" mousedown 1
  for i in 1 2 3 4 5 6; do
    xdotool mousemove --window "$w" $((x0 + (x1 - x0) * i / 6)) $((y0 + (y1 - y0) * i / 6))
  done
  xdotool mouseup 1
}

# Patchers open locked: the first window named is unlocked (Ctrl+E), as a user about to edit would, so that
# double clicks make boxes there from the start.
for ((i = 0; i < 120; i++)); do
  w=$(window_of "${titles[0]}")
  [ -n "$w" ] && break
  sleep 1
done
if [ -n "$w" ]; then
  eval "$(xdotool getwindowgeometry --shell "$w")"
  click "$w" $((WIDTH / 2)) $((HEIGHT - 40))
  xdotool key ctrl+e
  echo "${titles[0]}: unlocked (Ctrl+E)"
fi

end=$((SECONDS + seconds))
actions=0
while [ $SECONDS -lt $end ]; do
  # Three actions in four go to the first window named, the rest to the others.
  if [ ${#titles[@]} -eq 1 ] || [ "$(below 4)" -ne 0 ]; then
    title=${titles[0]}
  else
    title=${titles[$((1 + $(below $((${#titles[@]} - 1)))))]}
  fi
  w=$(window_of "$title")
  if [ -z "$w" ]; then
    echo "($title not shown)"
    sleep 1
    continue
  fi
  # Windows the run made (Ctrl+N) open over the others: the window acted on comes to the front, as a click
  # on it would bring it.
  xdotool windowraise "$w"
  eval "$(xdotool getwindowgeometry --shell "$w")"
  width=$((WIDTH > 60 ? WIDTH : 60)) height=$((HEIGHT > top + 60 ? HEIGHT : top + 60))
  x=$(between 4 $((width - 20))) y=$(between $((top + 4)) $((height - 20)))
  x1=$(between 4 $((width - 20))) y1=$(between $((top + 4)) $((height - 20)))
  case $(below 16) in
    0 | 1)
      echo "$title: click $x,$y"
      click "$w" "$x" "$y" ;;
    2 | 3)
      echo "$title: drag $x,$y to $x1,$y1"
      drag "$w" "$x" "$y" "$x1" "$y1" ;;
    4 | 5)
      # From the outlet of a box where the generated patcher put it (rows of 100 boxes, 60 apart, rows 40
      # apart), to the inlet of another or anywhere.
      i=$(($(below 13) + 100 * $(below 3)))
      bx=$((20 + (i % 100) * 60)) by=$((top + 20 + (i / 100) * 40))
      if [ "$(below 10)" -lt 6 ]; then
        x1=$((20 + $(below 13) * 60 + 3)) y1=$((top + 20 + $(below 3) * 40 + 2))
      fi
      echo "$title: drag from the outlet at $((bx + 4)),$((by + 20)) to $x1,$y1"
      drag "$w" $((bx + 4)) $((by + 20)) "$x1" "$y1" ;;
    6 | 7)
      if [ "$(below 10)" -lt 7 ]; then text=${names[$(below ${#names[@]})]}; else text=$(garbage); fi
      how=$(below 4)
      echo "$title: double click $x,$y, type \"$text\", then $(case $how in 0) echo Return ;; 1) echo Escape ;;
                                                                  2) echo a click ;; *) echo nothing ;; esac)"
      xdotool mousemove --window "$w" "$x" "$y" click --repeat 2 1
      xdotool type --delay 8 -- "$text"
      case $how in
        0) xdotool key Return ;;
        1) xdotool key Escape ;;
        2) click "$w" "$x1" "$y1" ;;
      esac ;;
    8)
      text=$(garbage)
      echo "$title: type \"$text\""
      xdotool type --delay 8 -- "$text" ;;
    9 | 10 | 11)
      k=${keys[$(below ${#keys[@]})]}
      [ "$(below 5)" -eq 0 ] && k="shift+$k"
      echo "$title: key $k"
      xdotool key "$k" ;;
    *)
      k=${shortcuts[$(below ${#shortcuts[@]})]}
      echo "$title: $k"
      xdotool key "$k" ;;
  esac
  cancel_file_dialog
  actions=$((actions + 1))
done
echo "random_input.sh: seed $seed, $actions actions in $seconds s"
xdotool key Escape key Escape key Escape
(
  for ((i = 0; i < 300; i++)); do
    xdotool getmouselocation >/dev/null 2>&1 || break   # the display is gone
    for w in $(xdotool search --onlyvisible --name "^Save changes to " 2>/dev/null); do
      echo "(an unsaved-changes alert answered with Don't Save)"
      xdotool mousemove --window "$w" 10 10 windowfocus "$w" key ctrl+d
    done
    sleep 0.2
  done
) </dev/null &
