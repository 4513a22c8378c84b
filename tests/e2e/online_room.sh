#!/usr/bin/env bash
# Play online end to end: a match server on the loopback and two real games under two
# X servers, each told of the server with --server. One makes a room through the
# start menu ("2 Players", "Play online", "Make a room") and shows its code and link;
# the other types the code ("Enter a code"), in small letters and two groups as a
# friend might. A key pressed on the maker's game moves its candy on both screens.
source "$(dirname "$0")/lib.sh"

trap 'stop_all; kill ${SERVER_PID:-} 2>/dev/null; cleanup' EXIT
start_match_server
udp=$SERVER_UDP

start_second host --server "127.0.0.1:$udp"
use host; skip_to_menu
start_second join --server "127.0.0.1:$udp"
use join; skip_to_menu

# The maker: "2 Players", "Play online", "Make a room"; the server logs the room's code.
use host
point_and_click 318 324
sleep 1
point_and_click 320 320
sleep 1
screenshot "$QUARVEL_BUILD/e2e-online-room-choice.png"
point_and_click 320 218
wait_until 10 "a room on the server" server_says "opened (udp)"
code=$(sed -n 's/^.*room \([A-Z]*\) opened (udp).*$/\1/p' "$E2E_TMP/server.out" | head -n1)
[[ $code =~ ^[BCDFGHJKLMNPQRSTVWXZ]{8}$ ]] || fail "no room's code in the server's log: $(cat "$E2E_TMP/server.out")"
sleep 1
screenshot "$QUARVEL_BUILD/e2e-online-room-made.png"
# The panel shows the code and the link: its rows changed from the asking panel.
(($(spread "$QUARVEL_BUILD/e2e-online-room-made.png" 400x40+120+230) > 60)) || fail "the code is not on the maker's panel"

# The friend: "2 Players", "Play online", "Enter a code", the code typed and Return.
use join
point_and_click 318 324
sleep 1
point_and_click 320 320
sleep 1
point_and_click 320 252
sleep 1
typed="$(tr 'A-Z' 'a-z' <<<"${code:0:4} ${code:4}")"
xdotool type --delay 60 "$typed"
sleep 0.3
screenshot "$QUARVEL_BUILD/e2e-online-room-code.png"
press Return

# Both games open the round with the difficulty choice, each candy in its picker for
# eight seconds: the time to see one move.
sleep 3
expect_host_moves_on_both e2e-online-room

# A few seconds of the match through the room, and neither game went out of step.
sleep 3
for n in host join; do
  [[ ! -e "$E2E_TMP/$n/Configuration/Out of step.txt" ]] || fail "the $n went out of step"
done
grep -q "room $code closed" "$E2E_TMP/server.out" && fail "the room closed during the match: $(cat "$E2E_TMP/server.out")"
echo "online_room: a room made from the menu (code $code), joined by its code typed in; a key on the maker"
echo "             moved its candy on both screens, through the match server"
