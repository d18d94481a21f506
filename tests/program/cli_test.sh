#!/usr/bin/env bash
# vortane BINARY BUILD: the command line, and starts that must fail loudly.
. "$(dirname "$0")/lib.sh"
bin=$1
build=$2

run "$bin" --help
expect_rc 0 "--help"
for option in --help --version --fullscreen --window "--scale N|fit" "--data DIR" --no-sound; do
  expect_in "$out" "$option" "--help lists $option"
done
run "$bin" --version
expect_rc 0 "--version"
expect_in "$out" "vortane 1." "--version"

for args in "--frobnicate" "--scale 0" "--scale huge" "--data" "extra"; do
  # shellcheck disable=SC2086
  run "$bin" $args
  expect_rc 2 "vortane $args"
  expect_in "$err" "vortane: " "vortane $args"
  expect_in "$err" "--help" "vortane $args points to --help"
done

# No display at all: a clear error at once, not a game running invisibly.
run timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin" --no-sound
expect_rc 1 "no display"
expect_in "$err" "no display" "no display"

# No data files where it looks: which file, and every folder searched.
mkdir -p "$scratch/empty" "$scratch/other"
cd "$scratch/other" || exit 1
run timeout 20 env SDL_VIDEODRIVER=dummy "$bin" --no-sound --data "$scratch/empty"
expect_rc 1 "missing data"
expect_in "$err" "cannot find data" "missing data names the file"
expect_in "$err" "$scratch/empty" "missing data names --data"
expect_in "$err" "$scratch/other" "missing data names the current folder"

# No sound device: one line saying so, none of ALSA's, and the game plays on silently to its
# menu; with --no-sound not even that line.
draw_pages "$build" "at 1000 shot menu.png
at 1100 quit"
mkdir -p "$scratch/frames"
cd "$scratch/frames" || exit 1
for args in "" "--no-sound"; do
  # shellcheck disable=SC2086
  SDL_VIDEODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 SDL_AUDIODRIVER=alsa \
    ALSA_CARD=vortane_no_such_card "$bin" --window --scale 1 --data "$build/game" $args \
    >"$scratch/out" 2>"$scratch/err" &
  pid=$!
  wait_page frames . menu || fail "without sound '$args': no menu"
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
  else
    fail "without sound '$args': ended by itself: $(cat "$scratch/err")"
  fi
  wait "$pid"
  want=$([ -z "$args" ] && echo 1 || echo 0)
  lines=$(wc -l <"$scratch/err")
  [ "$lines" -eq "$want" ] || fail "without sound '$args': $lines lines on stderr: $(cat "$scratch/err")"
  [ "$want" -eq 0 ] || expect_in "$(cat "$scratch/err")" "no sound device" "without sound"
  rm -f ./*.bmp
done
finish
