#!/usr/bin/env bash
# vortane BINARY BUILD DEBIAN_LAYOUT_BINARY: the program finds its data wherever an
# install puts them: in Debian's layout (games/, share/games/vortane), under $XDG_DATA_DIRS,
# started from another folder each time; the install is stripped and its uninstall leaves
# nothing behind.
. "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")
build=$(realpath "$2")
debian_bin=$(realpath "$3")
here=$(realpath "$(dirname "$0")")

draw_pages "$build" "at 1000 shot menu.png
at 1100 quit"

# Starts "$@" in a fresh folder with SDL's invisible driver saving every frame there, waits for
# the main menu, then asks the program to quit. $1 names the run in the messages.
plays_menu() {
  local what=$1 dir=$scratch/run-$1
  shift
  mkdir -p "$dir"
  (cd "$dir" && SDL_VIDEODRIVER=dummy SDL_VIDEO_DUMMY_SAVE_FRAMES=1 \
     exec "$@" --window --scale 1 --no-sound >"$dir.out" 2>"$dir.err") &
  local pid=$!
  local shown=0
  (cd "$dir" && wait_page frames . menu >"$dir.wait" 2>&1) || shown=$?
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  rc=$?
  if [ $shown -ne 0 ]; then
    fail "$what: no menu: $(cat "$dir.wait"); stderr: $(cat "$dir.err")"
  elif grep -q "cannot find" "$dir.err"; then
    fail "$what: $(cat "$dir.err")"
  else
    expect_rc 0 "$what, asked to quit"
  fi
  rm -rf "$dir"
}

# Debian's layout: the program in <root>/usr/games, its data in <root>/usr/share/games/vortane.
deb=$scratch/root/usr
mkdir -p "$deb/games" "$deb/share/games/vortane"
cp "$debian_bin" "$deb/games/vortane"
cp "$build"/game/data*.ruk "$deb/share/games/vortane/"
plays_menu debian-layout "$deb/games/vortane"

# A program outside any install, with the data in a folder of $XDG_DATA_DIRS.
if [ -d /usr/local/share/vortane ]; then
  echo "skipped the XDG_DATA_DIRS run: /usr/local/share/vortane would answer first"
else
  mkdir -p "$scratch/loose" "$scratch/xdg/vortane"
  cp "$bin" "$scratch/loose/vortane"
  cp "$build"/game/data*.ruk "$scratch/xdg/vortane/"
  XDG_DATA_DIRS=$scratch/empty:$scratch/xdg plays_menu xdg-data-dirs "$scratch/loose/vortane"
fi

# The usual install, stripped, and undone: into a prefix, and staged under DESTDIR as a
# packager does (the manifest then names the files without DESTDIR).
for how in prefix destdir; do
  if [ $how = prefix ]; then
    prefix=$scratch/prefix root=$prefix
    stage=()
  else
    prefix=/opt/vortane-test root=$scratch/stage/opt/vortane-test
    stage=(env DESTDIR="$scratch/stage")
  fi
  run "${stage[@]}" cmake --install "$build" --prefix "$prefix" --strip
  expect_rc 0 "$how: cmake --install --strip"
  readelf -S "$root/bin/vortane" | grep -q '\.symtab' && fail "$how: the program is not stripped"
  [ -f "$root/share/man/man6/vortane.6" ] || fail "$how: no man page installed"
  run "${stage[@]}" cmake -DMANIFEST="$build/install_manifest.txt" -DPREFIX="$prefix" \
    -P "$here/../../cmake/uninstall.cmake"
  expect_rc 0 "$how: uninstall"
  left=$(find "$root" -mindepth 1)
  [ -z "$left" ] || fail "$how: left behind by the uninstall: $left"
done
finish
