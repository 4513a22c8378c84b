#!/usr/bin/env bash
# The whole grid of bad links, by hand: two games paced by the clock through
# udp_relay for each round trip and loss, and a table of how long each side's game
# stood still, how soon a key moved the presser's own pair and how many ticks were
# played again at a time. Usage: tests/net/grid.sh NET_PEER [SECONDS] [AT_ONCE]
# (SECONDS per cell, 60 unless told; AT_ONCE cells side by side, 4 unless told).
# Prints a Markdown table for docs/performance.md.
set -uo pipefail
peer="$(realpath "$1")" seconds="${2:-60}" atOnce="${3:-4}"
here="$(dirname "$(realpath "$0")")"
out="$(mktemp -d /tmp/quarvel-grid-XXXXXX)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$out"' EXIT

cells=()
for rtt in 0 50 100 150 250; do
  for loss in 0 1 5 10; do cells+=("$rtt $loss"); done
done
for cell in "${cells[@]}"; do
  while (($(jobs -rp | wc -l) >= atOnce)); do sleep 1; done
  read -r rtt loss <<<"$cell"
  bash "$here/match.sh" "$peer" relay "$rtt" "$loss" "$seconds" >"$out/$rtt-$loss.txt" 2>&1 &
done
wait

perMinute() { awk -v v="$1" -v ms="$2" 'BEGIN { printf "%.1f", v * 60000 / ms }'; }
echo "| round trip | loss each way | key to own pair, ms, median / 95th, host; joiner | ticks played again, median / 99th / longest, host; joiner | ticks waited, host / joiner | still s/min, host / joiner | freezes of 100 ms or more /min, host / joiner | longest still, ms | digests agreed | in step |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for cell in "${cells[@]}"; do
  read -r rtt loss <<<"$cell"
  f="$out/$rtt-$loss.txt"
  line=$(grep '^figures' "$f")
  if [[ -z $line ]]; then
    echo "| $rtt ms | $loss % | - | - | - | - | - | - | - | no: $(grep -m1 FAIL "$f") |"
    continue
  fi
  read -r _ _ _ _ _ _ hs hf hl hd _ js jf jl jd _ digests _ ticks <<<"$line"
  longest=$((hl > jl ? hl : jl))
  stillH=$(awk -v v="$hs" -v ms="$hd" 'BEGIN { printf "%.1f", v / 1000 * 60000 / ms }')
  stillJ=$(awk -v v="$js" -v ms="$jd" 'BEGIN { printf "%.1f", v / 1000 * 60000 / ms }')
  ok=yes
  grep -q FAIL "$f" && ok="no"
  read -r _ _ _ hkm hkp _ _ hrn hrm hrp hrl _ hw <<<"$(grep '^feel host' "$f")"
  read -r _ _ _ jkm jkp _ _ jrn jrm jrp jrl _ jw <<<"$(grep '^feel join' "$f")"
  echo "| $rtt ms | $loss % | $hkm / $hkp; $jkm / $jkp | $hrm / $hrp / $hrl; $jrm / $jrp / $jrl | $hw / $jw | $stillH / $stillJ | $(perMinute "$hf" "$hd") / $(perMinute "$jf" "$jd") | $longest | $digests | $ok |"
done
