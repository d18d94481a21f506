#!/usr/bin/env bash
# vortane BINARY BUILD SOURCE: the Debian package, end to end. Builds it from a copy of the
# source with dpkg-buildpackage, checks it with lintian, installs it with dpkg into a root of its
# own, starts the game as its menu entry's Exec line says on an X server of its own until the
# main menu shows, and removes the package with nothing left behind. The build takes most of a
# minute of four cores, so it runs only when asked: VORTANE_DEB_TEST=1.
. "$(dirname "$0")/lib.sh"
build=$(realpath "$2")
source=$(realpath "$3")
if [ "${VORTANE_DEB_TEST:-0}" != 1 ]; then
  echo "skipped: set VORTANE_DEB_TEST=1 to build and try the Debian package"
  exit 77
fi
id=org.vortane.vortane

# The files of the checkout as they are now, committed or not; the build's own folders stay out.
work=$scratch/deb
mkdir -p "$work/vortane"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
   tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$work/vortane"
(cd "$work/vortane" &&
   DEB_BUILD_OPTIONS="parallel=${VORTANE_DEB_JOBS:-4}" dpkg-buildpackage -us -uc -b \
     >"$work/build.log" 2>&1) || { fail "dpkg-buildpackage: $(tail -30 "$work/build.log")"; finish; }
deb=$(ls "$work"/vortane_*_*.deb)
changes=$(ls "$work"/vortane_*.changes)

run lintian --pedantic --info "$changes"
expect_rc 0 "lintian"
tags=$(grep -E '^[EWIPX]: ' <<<"$out$err")
[ -z "$tags" ] || fail "lintian: $tags"

# A root with an empty dpkg database: the libraries the package needs are the machine's own.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
run dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb"
expect_rc 0 "dpkg -i: $out"
for f in usr/games/vortane usr/share/games/vortane/data1.ruk usr/share/games/vortane/data23.ruk \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/256x256/apps/$id.png usr/share/man/man6/vortane.6.gz \
         usr/share/doc/vortane/copyright usr/share/doc/vortane/screenshots/menu.png; do
  [ -f "$root/$f" ] || fail "/$f not in the package"
done
head -1 "$root/usr/share/doc/vortane/copyright" |
  grep -qF "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "the copyright file is not machine-readable"

# The menu entry's command, on a screen of the page's size, from a folder with no data.
draw_pages "$build" "at 1000 shot menu.png
at 1100 quit"
display=:$((100 + ($$ + 400) % 800))
Xvfb "$display" -noreset -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$id.desktop")
mkdir -p "$scratch/elsewhere"
(cd "$scratch/elsewhere" && PATH=$root/usr/games:$PATH SDL_AUDIODRIVER=dummy \
   exec $command >"$scratch/game.out" 2>"$scratch/game.err") &
pid=$!
win=
for _ in $(seq 100); do
  win=$(xwininfo -root -tree | sed -nE 's/^ *(0x[0-9a-f]+) "Vortane".*/\1/p' | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
if [ -z "$win" ]; then
  fail "the installed game opened no window: $(cat "$scratch/game.err")"
else
  xdotool windowfocus "$win" 2>/dev/null  # no window manager gives it the focus
  wait_page window "$win" menu || fail "the installed game never showed its menu: $(cat "$scratch/game.err")"
fi
kill -TERM "$pid" 2>/dev/null
wait "$pid"
rc=$?
expect_rc 0 "the installed game asked to quit"
grep -q "cannot find" "$scratch/game.err" && fail "installed game: $(cat "$scratch/game.err")"

run dpkg --root="$root" --purge vortane
expect_rc 0 "dpkg --purge: $out"
left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/lib" \
  -not -path "$root/var/lib/dpkg" -not -path "$root/var/lib/dpkg/*")
[ -z "$left" ] || fail "left behind by the removal: $left"
finish
