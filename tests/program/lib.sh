# Shared by the program tests: a scratch folder removed at the end, checks that name what failed.
set -uo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Under AddressSanitizer, the real program's leak report would name libdbus's buffer (see
# lsan.supp) and fail the run.
export LSAN_OPTIONS=suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp:print_suppressions=0
# The player's folders stay out of it.
export XDG_DATA_HOME=$scratch/xdg-data XDG_CONFIG_HOME=$scratch/xdg-config
# Runs "$@" and keeps its exit code, stdout and stderr in $rc, $out, $err.
run() {
  "$@" >"$scratch/out" 2>"$scratch/err"
  rc=$?
  out=$(cat "$scratch/out")
  err=$(cat "$scratch/err")
}
expect_rc() { [ "$rc" -eq "$1" ] || fail "$2: exit code $rc, expected $1 (stderr: $err)"; }
expect_in() { grep -qF -- "$2" <<<"$1" || fail "$3: '$2' not in: $1"; }
finish() {
  [ "$failures" -eq 0 ] && echo "all checks passed"
  exit $((failures > 0))
}
# Pages to wait for, as the replay tool draws them: `draw_pages BUILD SCRIPT` runs the script
# (its `shot NAME.png` lines name the pages) on the build's data files into $scratch/pages.
draw_pages() {
  mkdir -p "$scratch/pages/data"
  ln -sf "$1"/game/data*.ruk "$scratch/pages/data/"
  (cd "$scratch/pages" && printf '%s\n' "$2" >pages.replay &&
    "$REPLAY" --data data --script pages.replay --ticks 4242 >replay.log 2>&1) ||
    fail "the replay tool could not draw the pages: $(cat "$scratch/pages/replay.log")"
}
# Waits up to 30 s (a busy machine) for page NAME: in the frames SDL's dummy driver saves in a
# folder (`wait_page frames DIR NAME`) or in an X window (`wait_page window ID NAME`).
wait_page() {
  "$PAGE_WAIT" "$1" "$2" "$scratch/pages/$3.png" 30
}
