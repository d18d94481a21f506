#!/usr/bin/env bash
# vortane BINARY BUILD: the real program on an X server of its own (Xvfb), driven by xdotool:
# its window has the icon, Alt+Enter switches the mode and the settings file remembers it, the high-score table is made in
# $XDG_DATA_HOME, and a fatal error (the credits picture missing) shows its box and ends the
# program with 1.
. "$(dirname "$0")/lib.sh"
bin=$1
build=$2

# Xvfb picks a display number no other server uses (other builds run this test too) and writes
# it to the file once it is ready.
# No auto-repeat: a key held until the game has taken it must count once.
Xvfb -displayfd 3 -noreset -r -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { fail "Xvfb did not start"; finish; }
export DISPLAY=:$(head -1 "$scratch/display")

# Waits up to 10 s for a window named $1; its id in $win. (xdotool's search misses SDL's
# message box, which has no class.)
window() {
  win=
  for _ in $(seq 100); do
    win=$(xwininfo -root -tree | sed -nE "s/^ *(0x[0-9a-f]+) \"$1\".*/\1/p" | head -1)
    [ -n "$win" ] && return 0
    sleep 0.1
  done
  return 1
}
# Without its window the rest of the run can only hang: end it, saying what failed.
need_window() { window "$1" || { fail "$2"; kill "$pid" 2>/dev/null; finish; }; }
# Polls the command given for up to 10 s.
wait_for() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# Each key's effect is waited for after it: a page, a window, the settings or the table.
key() {
  timeout 10 xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key --delay 80 "$@"
}
# `hold KEY CHECK...`: the game sees a key only while a frame runs with it down, and a loaded
# machine may deliver a quick press and release between two frames; so KEY stays down until
# CHECK shows its effect.
hold() {
  local key=$1 rc
  shift
  timeout 10 xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool keydown "$key"
  "$@"
  rc=$?
  xdotool keyup "$key"
  return $rc
}
# The pages the run goes through, as the replay tool draws them: the main menu, its cursor on
# the high scores, the table (Return from it leads back to the menu), the cursor on the credits.
draw_pages "$build" "at 1000 shot menu.png
at 1100 press Down
at 1300 shot menu-scores.png
at 1400 press Return
at 3000 shot table.png
at 3100 press Return
at 4000 press Down
at 4200 press Down
at 4400 shot menu-credits.png
at 4500 quit"

# Full screen from the start: the window covers the screen and carries the full-screen state for
# a window manager from before it is first shown; Alt+Enter still makes it a window.
geometry() { xwininfo -id "$win" | sed -n 's/^ *-geometry //p'; }
shown() { xwininfo -id "$win" | grep -q IsViewable; }
"$bin" --fullscreen --no-sound --data "$build/game" >/dev/null 2>&1 &
pid=$!
need_window Vortane "no full-screen window"
wait_for shown || fail "the full-screen window is never shown"
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
  fail "full screen, yet not asked of the window manager: $(xprop -id "$win" _NET_WM_STATE)"
[ "$(geometry)" = 1024x768+0+0 ] || fail "full screen at $(geometry)"
wait_page window "$win" menu || fail "no menu in full screen"
key alt+Return
is_window() { geometry | grep -q '^640x480'; }
wait_for is_window || fail "after Alt+Enter from full screen: $(geometry)"
kill "$pid"
wait "$pid" 2>/dev/null

# The data files, less the credits picture.
mkdir -p "$scratch/data"
for f in "$build"/game/data*.ruk; do ln -s "$f" "$scratch/data/"; done
rm "$scratch/data/data22.ruk"
conf=$XDG_CONFIG_HOME/vortane/vortane.conf

cd "$scratch" || exit 1
"$bin" --window --no-sound --data "$scratch/data" >"$scratch/out" 2>"$scratch/err" &
pid=$!
need_window Vortane "no game window"
# The window carries the program's icon (set just after the window is made: wait for it).
has_icon() { xprop -id "$win" _NET_WM_ICON 2>&1 | grep -q "Icon (64 x 64)"; }
wait_for has_icon || fail "no 64 x 64 window icon"
wait_page window "$win" menu || fail "no menu in the window"
key alt+Return
wait_for grep -qx "fullscreen=1" "$conf" 2>/dev/null || fail "after Alt+Enter: $(cat "$conf" 2>&1)"
key alt+Return
wait_for grep -qx "fullscreen=0" "$conf" 2>/dev/null || fail "after Alt+Enter again: $(cat "$conf" 2>&1)"
wait_for is_window || fail "after Alt+Enter again: $(geometry)"

# Main menu: Start Game, Highscores, Credits. The table, the first time, is made in the user's
# data folder and nowhere else.
hold Down wait_page window "$win" menu-scores || fail "Down did not reach the high scores"
hold Return wait_page window "$win" table || fail "the high-score table is not shown"
scores=$XDG_DATA_HOME/vortane/high.scr
size_is_380() { [ "$(stat -c %s "$scores" 2>/dev/null)" = 380 ]; }
wait_for size_is_380 || fail "no 380-byte $scores"
[ ! -e "$scratch/high.scr" ] && [ ! -e "$scratch/data/high.scr" ] || fail "high.scr beside the data"
hold Return wait_page window "$win" menu || fail "not back at the menu"
hold Down wait_page window "$win" menu-scores || fail "Down did not reach the high scores again"
hold Down wait_page window "$win" menu-credits || fail "Down did not reach the credits"
if hold Return window "Fatal Error"; then
  xdotool key --window "$win" Return
else
  fail "no Fatal Error box"
fi
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  fail "still running after the fatal error"
  kill -KILL "$pid"
fi
wait "$pid"
rc=$?
err=$(cat "$scratch/err")
expect_rc 1 "after a fatal error"
expect_in "$err" "cannot find data22.ruk" "the fatal error's file on stderr"
finish
