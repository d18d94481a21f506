#!/usr/bin/env bash
# vortane BINARY BUILD: with no display to be had the program says which and why, in one line
# of its own: no line from libwayland when Wayland is not in use, and the X display it could
# not reach by name.
. "$(dirname "$0")/lib.sh"
bin=$1
n=$((5000 + $$ % 1000))
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
cases=(unreachable)
# With a graphics card at hand SDL's console driver could open a display without X.
compgen -G "/dev/dri/card*" >/dev/null || cases+=(unset)
for what in "${cases[@]}"; do
  if [ "$what" = unreachable ]; then
    env=(DISPLAY=:$n)
    want="vortane: cannot open the display: cannot connect to display :$n"
  else
    env=()
    want="vortane: cannot open the display: no display found (is DISPLAY or WAYLAND_DISPLAY set?)"
  fi
  run env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "${env[@]}" \
    "$bin" --window --no-sound
  expect_rc 1 "DISPLAY $what"
  [ "$err" = "$want" ] || fail "DISPLAY $what: stderr is '$err', expected '$want'"
done
finish
