#!/usr/bin/env bash
# vortane BINARY BUILD: the desktop program's own settings on a 1920 x 1080 X server with a window
# manager (Xvfb, openbox), driven by xdotool: a window too large for the screen is made smaller
# and said so; a bad line and a bad binding are named and the rest of the file is read; the
# screenshot key writes a PNG of the page; the window's size and place come back after a
# restart and after Alt+Enter, and the player's other lines stay in the file; a FIFO in place of
# the settings does not hang the start; the volume levels and mute from the file and the command
# line reach the mix; -h and a missing --data folder.
. "$(dirname "$0")/lib.sh"
bin=$1
build=$2

# A display number of the server's own choosing, so that tests side by side never share one.
Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb=$!
wm=
trap 'kill $wm $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
chosen() { [ -s "$scratch/display" ]; }
for _ in $(seq 100); do chosen && break; sleep 0.1; done
chosen || { fail "Xvfb did not start"; finish; }
export DISPLAY=:$(head -1 "$scratch/display")
openbox >/dev/null 2>&1 &
wm=$!
export XDG_PICTURES_DIR=$scratch/pictures
conf=$XDG_CONFIG_HOME/vortane/vortane.conf
mkdir -p "$(dirname "$conf")"

# Polls the command given for up to 10 s.
wait_for() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for managed || fail "openbox never came up"
# The game's window, once the window manager has framed it; its id in $win.
window() {
  win=
  for _ in $(seq 100); do
    win=$(xdotool search --name '^Vortane$' 2>/dev/null | head -1)
    [ -n "$win" ] && xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && return 0
    sleep 0.1
  done
  return 1
}
# The window's inside: WIDTHxHEIGHT+X+Y on the screen.
place() {
  xwininfo -id "$win" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+" x "+" y}'
}
place_is() { [ "$(place)" = "$1" ]; }
sized() { [[ "$(place)" == "$1"+* ]]; }
start() {
  "$bin" "$@" --no-sound --data "$build/game" >"$scratch/out" 2>"$scratch/err" &
  pid=$!
  window || fail "no window for $*"
}
stop() {
  kill "$pid"
  wait "$pid"
  rc=$?
  err=$(cat "$scratch/err")
  expect_rc 0 "ended by SIGTERM"
}
press() {
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool key "$@"
}

printf '# mine\nmusic-volume=loud\nkey.fire=spcae\ncolour=green\n' >"$conf"
start --window --scale 3
wait_for sized 1280x960 || fail "scale 3 on 1080 lines: $(place)"
err=$(cat "$scratch/err")
expect_in "$err" "scale 3 (1920x1440) does not fit" "the lowered scale"
expect_in "$err" "vortane.conf:2: music-volume must be" "the bad line"
expect_in "$err" "vortane.conf:3: key.fire: no key is named \"spcae\"" "the bad binding"
expect_in "$err" "vortane.conf:4: unknown setting \"colour\"" "the unknown key"

# F10: the 640 x 480 page as a PNG, the game none the wiser.
press F10
# Said once the file is written whole.
shot() { sed -n "s|^vortane: screenshot \($XDG_PICTURES_DIR/vortane/vortane-.*\.png\)$|\1|p" "$scratch/err"; }
have_shot() { [ -n "$(shot)" ]; }
if wait_for have_shot; then
  identify "$(shot)" | grep -q "PNG 640x480" || fail "screenshot: $(identify "$(shot)")"
else
  fail "no screenshot: $(cat "$scratch/err")"
fi

# Resized and moved by the player, then quit: kept, with the player's lines around it.
xdotool windowsize "$win" 1000 750
xdotool windowmove "$win" 200 100
moved() { [[ "$(place)" == 1000x750+* && "$(place)" != *+321+80 ]]; }
wait_for moved || fail "the window was not resized: $(place)"
stop
grep -qx "window-size=1000x750" "$conf" || fail "size not saved: $(cat "$conf")"
for line in "# mine" "music-volume=loud" "key.fire=spcae" "colour=green"; do
  grep -qxF "$line" "$conf" || fail "'$line' lost: $(cat "$conf")"
done
# Where it was moved to, give or take the frame the window manager adds.
at=$(sed -n 's/^window-position=\(-\?[0-9]*\),\(-\?[0-9]*\)$/\1 \2/p' "$conf")
read -r x y <<<"$at"
[[ -n "$at" && $x -ge 195 && $x -le 210 && $y -ge 95 && $y -le 130 ]] ||
  fail "place not saved as moved to 200,100: $(cat "$conf")"
left=1000x750+${x:-0}+${y:-0}

# Back there; full screen and back, twice, and still there.
start --window
wait_for place_is "$left" || fail "after a restart at $(place), not $left"
for _ in 1 2; do
  press alt+Return
  wait_for place_is "1920x1080+0+0" || fail "Alt+Enter: not full screen but $(place)"
  press alt+Return
  wait_for place_is "$left" || fail "Alt+Enter back: at $(place), not $left"
done
stop

# A FIFO in place of the settings: refused at once, kept, and the game starts.
rm "$conf"
mkfifo "$conf"
start --window
err=$(cat "$scratch/err")
expect_in "$err" "vortane.conf: not a regular file" "the FIFO refused"
stop
[ -p "$conf" ] || fail "the FIFO was replaced"

# The levels reach the mix, from the file past a bad line and from the command line over it:
# with both at 0 a game's music and effects come out as silence, at 100 they do not. SDL's disk
# driver writes the mix, in real time, to a file.
draw_pages "$build" "at 1000 shot menu.png
at 1100 quit"
# Starts a game from the menu; $loud: how many bytes of the mix after that are not zero.
heard() {
  rm -f "$scratch/mix.raw"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$scratch/mix.raw \
    "$bin" --window --scale 1 --data "$build/game" "$@" >/dev/null 2>"$scratch/err" &
  pid=$!
  window || fail "no window for $*"
  wait_page window "$win" menu || fail "no menu for $*"
  local from
  from=$(stat -c %s "$scratch/mix.raw" 2>/dev/null || echo 0)
  # Start Game: the key is held over a frame or two, as a player's is, for the game to see it.
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool keydown Return
  sleep 0.2
  xdotool keyup Return
  # Two seconds of 16-bit stereo at 44,100 Hz after the fade and "Get Ready!".
  grown() { [ "$(stat -c %s "$scratch/mix.raw" 2>/dev/null || echo 0)" -gt $((from + 700000)) ]; }
  for _ in $(seq 300); do grown && break; sleep 0.1; done
  grown || fail "the mix stopped growing for $*"
  stop
  loud=$(tail -c +$((from + 1)) "$scratch/mix.raw" | tr -d '\0' | wc -c)
}
rm -f "$conf"
printf 'fullscreen=0\nmusic-volume=0\nscale=huge\neffects-volume=0\n' >"$conf"
heard
[ "$loud" -eq 0 ] || fail "levels 0 in the settings, yet the game was heard ($loud bytes)"
expect_in "$err" "vortane.conf:3: scale must be" "the bad line"

heard --music-volume 100 --effects-volume 100
[ "$loud" -gt 0 ] || fail "levels 100 on the command line, yet nothing was heard"
printf 'fullscreen=0\n' >"$conf"
heard --mute
[ "$loud" -eq 0 ] || fail "--mute, yet the game was heard ($loud bytes)"

run "$bin" -h
expect_rc 0 "-h"
expect_in "$out" "--music-volume N" "-h lists the options"
run "$bin" --data "$scratch/no-such-folder"
expect_rc 2 "--data of a missing folder"
expect_in "$err" "no-such-folder" "the missing folder named"
finish
