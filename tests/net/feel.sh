#!/usr/bin/env bash
# By hand: how soon a key moves the presser's own candy in two real games under two X
# servers, the joiner reaching the host through udp_relay at a round trip of RTT ms.
# During the first round's difficulty choice both players step their candies back and
# forth (tests/net/key_probe) while the other does the same, and each side's own
# screen is read for the change. With "keyboard" for RTT, the same on one keyboard:
# the 2 Players game of one machine, the left player's candy.
# Usage: QUARVEL_BUILD=build tests/net/feel.sh RTT [PRESSES]
source "$(dirname "$0")/../e2e/lib.sh"
rtt="${1:?feel.sh RTT [PRESSES]}" presses="${2:-12}"
probe="$QUARVEL_BUILD/tests/key_probe"
relayTool="$QUARVEL_BUILD/tests/udp_relay"

# The host's port: one the system has free now.
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

start_game() { # NAME ARGS...
  local name=$1; shift
  start_xvfb
  eval "${name}_DISPLAY=\$DISPLAY ${name}_XVFB=\$XVFB_PID"
  mkdir -p "$E2E_TMP/$name"
  cp "$QUARVEL_BUILD/quarvel" "$E2E_TMP/$name/quarvel"
  ln -s "$QUARVEL_BUILD/Quarvel-Data" "$E2E_TMP/$name/Quarvel-Data"
  (cd "$E2E_TMP/$name" && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 exec ./quarvel "$@" >game.out 2>game.err) &
  eval "${name}_PID=\$!"
}
use() { eval "export DISPLAY=\$${1}_DISPLAY; GAME_PID=\$${1}_PID; XVFB_PID=\$${1}_XVFB"; }
# The opening pictures, clicked away.
openings() {
  local data="$QUARVEL_BUILD/Quarvel-Data" id
  wait_window "Vossberg's Quarvel!" 40 >/dev/null
  for id in 300 1313 666; do
    wait_screen_like "$data/PICT_$id.png" 640x480+0+0 15 30
    game_click 320 240
  done
}
stop_all() {
  for n in host join; do eval "kill -9 \${${n}_PID:-} 2>/dev/null; kill \${${n}_XVFB:-} 2>/dev/null"; done
  kill "${relay:-}" 2>/dev/null
  GAME_PID="" XVFB_PID=""
}
trap 'stop_all; cleanup' EXIT

if [[ $rtt == keyboard ]]; then
  start_game host
  use host; openings
  wait_screen_like "$QUARVEL_BUILD/Quarvel-Data/PICT_302.png" 360x300+140+0 20 20
  point_and_click 318 324
  sleep 1
  screenshot "$QUARVEL_BUILD/feel-keyboard-choice.png"
  point_and_click 320 215
  sleep 1.5
  screenshot "$QUARVEL_BUILD/feel-keyboard-before.png"
  "$probe" "$presses" a d 79 84 >"$E2E_TMP/host.probe"
  screenshot "$QUARVEL_BUILD/feel-keyboard.png"
  echo "one keyboard: $(tail -n1 "$E2E_TMP/host.probe")"
  grep -v median "$E2E_TMP/host.probe" | tr "\n" " " || true; echo
  trap - ERR; exit 0
fi

oneWay=$((rtt / 2))
"$relayTool" --to "$port" --port-file "$E2E_TMP/relay.port" --delay "$oneWay" --jitter $((oneWay / 10)) >/dev/null 2>&1 &
relay=$!
for ((i = 0; i < 100; i++)); do [[ -s $E2E_TMP/relay.port ]] && break; sleep 0.05; done
relayPort=$(cat "$E2E_TMP/relay.port")

start_game host --host "$port"
use host; openings
start_game join --join "127.0.0.1:$relayPort"
use join; openings
# The match begins with the difficulty choice, once the host has measured the round
# trip a few times: eight seconds of candies in their pickers.
sleep "$(awk -v r="$rtt" 'BEGIN { print 1.5 + r * 10 / 1000 }')"
use host; "$probe" "$presses" a d 79 84 >"$E2E_TMP/host.probe" &
hostProbe=$!
use join; "$probe" "$presses" a d 79 84 >"$E2E_TMP/join.probe"
wait "$hostProbe"
use host; screenshot "$QUARVEL_BUILD/feel-$rtt-host.png"
use join; screenshot "$QUARVEL_BUILD/feel-$rtt-join.png"
# Then the round itself, both players stepping and turning their pairs, so that the
# guesses of each other's keys go wrong and ticks are played again: how it looks.
sleep 4
for ((i = 0; i < 12; i++)); do
  for n in host join; do use $n; xdotool key --delay 0 $([[ $n == host ]] && echo a s || echo d x); done
  sleep 0.25
done
use host; screenshot "$QUARVEL_BUILD/feel-$rtt-host-playing.png"
use join; screenshot "$QUARVEL_BUILD/feel-$rtt-join-playing.png"
echo "round trip $rtt ms: host $(tail -n1 "$E2E_TMP/host.probe"); joiner $(tail -n1 "$E2E_TMP/join.probe")"
cat "$E2E_TMP/host.probe" "$E2E_TMP/join.probe" | grep -v median | tr '\n' ' '; echo
