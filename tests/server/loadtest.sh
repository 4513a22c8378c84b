#!/usr/bin/env bash
# The match server's load test with thousands of rooms, by hand: a Release build in
# build-load/, then one line of the table in docs/performance.md per run: rooms
# held over each transport, and what 1 % and 5 % loss do to a match on each path.
#
#   tests/server/loadtest.sh                 the table (about fifteen minutes)
#   tests/server/loadtest.sh 2000 udp 0      one run: rooms, transport, loss in percent
#
# The server runs alone on the last core (PIN=N another; first on it, where root may
# say so), the players' THREADS (6 unless told) on the others.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build-load"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUARVEL_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-6}" --target quarvel-server server_loadtest >/dev/null 2>&1
seconds=${SECONDS_PER_RUN:-20}
cores=$(nproc)
pin=${PIN:-$((cores - 1))}
run() { "$build/tests/server_loadtest" --server "$build/quarvel-server" --rooms "$1" --transport "$2" --loss "$3" \
  --seconds "$seconds" --threads "${THREADS:-6}" --pin "$pin"; }
if (($# == 3)); then run "$1" "$2" "$3"; exit; fi
echo "server on core $pin of $cores, ${THREADS:-6} player threads on the other $((cores - 1)), $(date -u '+%F %H:%M UTC')"
echo "| path | rooms | packets/s through the server | delay median (ms) | delay 99th (ms) | server CPU (one core) | server memory | loss | still per minute |"
echo "|---|---|---|---|---|---|---|---|---|"
for rooms in 500 1000 1250 1500 2000; do run "$rooms" udp 0 | head -1 || true; done
for rooms in 200 250 350 500; do run "$rooms" websocket 0 | head -1 || true; done
for loss in 1 5; do run 500 udp "$loss" | head -1 || true; done
for loss in 1 5; do run 200 websocket "$loss" | head -1 || true; done
