#!/usr/bin/env bash
# Runs one fuzz target over its corpus and seeds, then fuzzes on for VORTANE_FUZZ_SECONDS
# (3 unless set), and prints one line: runs, time, corpus size and findings. VORTANE_FUZZ_SEED
# fixes libFuzzer's random seed, so that a short run explores the same inputs every time.
#   run_target.sh <program> <name> <corpus folder> <seed folder> <findings folder>
set -u
bin=$1 name=$2 corpus=$3 seeds=$4 findings=$5
seconds=${VORTANE_FUZZ_SECONDS:-3}
seed=()
[ -n "${VORTANE_FUZZ_SEED:-}" ] && seed=(-seed="$VORTANE_FUZZ_SEED")
mkdir -p "$corpus" "$seeds" "$findings"
log=$(mktemp)
big=$(mktemp -d)
trap 'rm -rf "$log" "$big"' EXIT
start=$(date +%s.%N)
"$bin" "${seed[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
  -artifact_prefix="$findings/$name-" "$corpus" "$seeds" >"$log" 2>&1
rc=$?
# libFuzzer keeps its inputs under 4096 bytes unless the corpus holds longer ones: once a run,
# inputs far over any reader's limit, which it must refuse or read in bounded memory and time.
if [ $rc -eq 0 ]; then
  mib=16
  head -c ${mib}M /dev/zero >"$big/zeros"
  head -c ${mib}M /dev/zero | tr '\0' 'a' >"$big/one-line"
  yes '0 1 a' | head -c ${mib}M >"$big/short-words"
  largest=$(find "$seeds" "$corpus" -type f -printf '%s %p\n' 2>/dev/null | sort -n | tail -1 | cut -d' ' -f2-)
  if [ -n "$largest" ]; then
    { cat "$largest"; head -c ${mib}M /dev/zero | tr '\0' '7'; } >"$big/largest-grown"
  fi
  "$bin" -rss_limit_mb=1024 -timeout=60 -artifact_prefix="$findings/$name-" "$big"/* >>"$log" 2>&1
  rc=$?
  [ $rc -eq 0 ] || echo "fuzz $name: an input of $mib MiB broke it"
fi
end=$(date +%s.%N)
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
found=$(find "$findings" -maxdepth 1 -name "$name-*" -type f | wc -l)
printf 'fuzz %s: %s runs in %.1f s, corpus %s inputs, %s findings in %s\n' "$name" "${runs:-?}" \
  "$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}')" "$(find "$corpus" -type f | wc -l)" "$found" "$findings"
if [ $rc -ne 0 ]; then
  tail -n 60 "$log"
fi
exit $rc
