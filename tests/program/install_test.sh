#!/usr/bin/env bash
# vortane BINARY BUILD: installs into a scratch prefix, validates what was installed and starts
# the installed program from another folder until its menu is up.
. "$(dirname "$0")/lib.sh"
build=$2
prefix=$scratch/prefix
id=org.vortane.vortane

run cmake --install "$build" --prefix "$prefix"
expect_rc 0 "cmake --install"
for f in bin/vortane share/vortane/data1.ruk share/vortane/data23.ruk \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man6/vortane.6 \
         share/doc/vortane/LICENSE; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
for size in 16 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  # The PNG header's width and height, big-endian at bytes 16 and 20.
  dims=$(od -An -tu1 -j16 -N8 "$icon" 2>/dev/null | tr -s ' ')
  want=" 0 0 $((size >> 8)) $((size & 255)) 0 0 $((size >> 8)) $((size & 255))"
  [ "$dims" = "$want" ] || fail "icon ${size}: header says '$dims'"
done
run desktop-file-validate "$prefix/share/applications/$id.desktop"
expect_rc 0 "desktop-file-validate"
[ -z "$out$err" ] || fail "desktop-file-validate: $out $err"
# No network here: the validators leave the URLs unchecked.
run appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$id.metainfo.xml"
expect_rc 0 "appstreamcli validate --pedantic: $out"
# Its exit code stays 0 for pedantic remarks: clean means none at all.
grep -q '^[EWIP]: ' <<<"$out" && fail "appstreamcli validate --pedantic: $out"
run appstream-util validate --nonet "$prefix/share/metainfo/$id.metainfo.xml"
expect_rc 0 "appstream-util validate: $out"
for shot in menu level1 level3; do
  grep -q "/$shot.png</image>" "$prefix/share/metainfo/$id.metainfo.xml" || fail "$shot not in the metadata"
  [ "$(od -An -tu1 -j16 -N8 "$prefix/share/doc/vortane/screenshots/$shot.png" 2>/dev/null | tr -s ' ')" = \
    " 0 0 2 128 0 0 1 224" ] || fail "screenshot $shot.png not installed at 640 x 480"
done

# From a folder with no data: the installed data are found, the menu comes up as the replay tool
# draws it, and the program ends cleanly when asked.
draw_pages "$build" "at 1000 shot menu.png
at 1100 quit"
mkdir -p "$scratch/elsewhere"
cd "$scratch/elsewhere" || exit 1
# A window at the page's own size: the dummy driver gives a full screen no focus.
SDL_VIDEODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 SDL_AUDIODRIVER=dummy \
  "$prefix/bin/vortane" --window --scale 1 >"$scratch/out" 2>"$scratch/err" &
pid=$!
wait_page frames . menu || fail "the installed program never showed the menu"
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
  wait "$pid"
  rc=$?
  expect_rc 0 "installed program asked to quit"
else
  wait "$pid"
  fail "installed program ended by itself with $?: $(cat "$scratch/err")"
fi
rm -f ./*.bmp
if grep -q "cannot find" "$scratch/err"; then fail "installed program: $(cat "$scratch/err")"; fi
[ -f "$XDG_DATA_HOME/vortane/high.scr" ] || [ ! -e "$scratch/elsewhere/high.scr" ] ||
  fail "high.scr written to the current folder"
finish
