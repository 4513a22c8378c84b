#!/usr/bin/env bash
# Online match end to end: two real games under two X servers, one hosting and one
# joining through the start menu's "2 Players" choice and the typed address. A key
# pressed on one game moves that player's candy on both screens: on the host's own
# (left) board there and on the right board of the joiner's screen.
source "$(dirname "$0")/lib.sh"
port=47623  # the game's default port: the host takes it from the menu

# A second game of our own beside the one lib.sh keeps: its own X server and folder.
start_second() { # NAME
  start_xvfb
  eval "${1}_DISPLAY=\$DISPLAY ${1}_XVFB=\$XVFB_PID"
  mkdir -p "$E2E_TMP/$1"
  cp "$QUARVEL_BUILD/quarvel" "$E2E_TMP/$1/quarvel"
  ln -s "$QUARVEL_BUILD/Quarvel-Data" "$E2E_TMP/$1/Quarvel-Data"
  (cd "$E2E_TMP/$1" && SDL_AUDIODRIVER=dummy exec ./quarvel >game.out 2>game.err) &
  eval "${1}_PID=\$!"
}
use() { # NAME: the game and X server the helpers act on
  eval "export DISPLAY=\$${1}_DISPLAY; GAME_PID=\$${1}_PID; XVFB_PID=\$${1}_XVFB"
}
stop_all() {
  for n in host join; do eval "kill -9 \${${n}_PID:-} 2>/dev/null; kill \${${n}_XVFB:-} 2>/dev/null"; done
  GAME_PID="" XVFB_PID=""
}
trap 'stop_all; cleanup' EXIT

start_second host
use host; skip_to_menu
start_second join
use join; skip_to_menu

# The host: "2 Players", then "Host a game"; the panel shows the address to give.
use host
point_and_click 318 324
sleep 1
screenshot "$E2E_TMP/choice.png"
point_and_click 320 250
sleep 1
screenshot "$QUARVEL_BUILD/e2e-online-hosting.png"

# The joiner: "2 Players", "Join a game", the address typed in and Return.
use join
point_and_click 318 324
sleep 1
point_and_click 320 284
sleep 1
xdotool type --delay 60 "127.0.0.1:$port"
sleep 0.3
press Return

# Both games now open the round with the difficulty choice, each candy still in
# its picker for eight seconds: the time to see one move.
sleep 2.5
left=144x312+79+84 right=144x312+417+84
use host; screenshot "$E2E_TMP/host-before.png"
use join; screenshot "$E2E_TMP/join-before.png"
use host
hold a 0.4
sleep 0.6
screenshot "$E2E_TMP/host-after.png"
use join; screenshot "$E2E_TMP/join-after.png"
cp "$E2E_TMP/host-after.png" "$QUARVEL_BUILD/e2e-online-host.png"
cp "$E2E_TMP/join-after.png" "$QUARVEL_BUILD/e2e-online-join.png"

hostOwn=$(changed_pixels "$E2E_TMP/host-before.png" "$E2E_TMP/host-after.png" $left)
joinOther=$(changed_pixels "$E2E_TMP/join-before.png" "$E2E_TMP/join-after.png" $right)
joinOwn=$(changed_pixels "$E2E_TMP/join-before.png" "$E2E_TMP/join-after.png" $left)
echo "changed pixels: host's board on its screen $hostOwn, on the joiner's $joinOther; the joiner's own $joinOwn"
((hostOwn > 150)) || fail "the host's candy did not move on the host's screen"
((joinOther > 150)) || fail "the host's candy did not move on the joiner's screen"
((joinOwn * 3 < joinOther)) || fail "the joiner's own board changed as much as the host's"

# A focus change in the middle of the match: the joiner's window gives the keys to
# another window and takes them back. Its screen is painted again whole, and neither
# may move the match: both games stay in step through the digests compared since.
use join
game=$(wait_window "Vossberg's Quarvel!" 5)
xmessage -geometry +0+0 "another window" & other=$!
elsewhere=$(wait_window xmessage 5)
xdotool windowfocus --sync "$elsewhere"
sleep 1
xdotool windowfocus --sync "$game"
kill "$other"
sleep 3
for n in host join; do
  [[ ! -e "$E2E_TMP/$n/Configuration/Out of step.txt" ]] || fail "the $n went out of step after the focus change"
done

# Escape on the joiner opens its pause dialog and the host says why its clock stands
# still; "End Game" there ends the match for both and the host goes back to the menu.
notice=400x24+120+452
use host; screenshot "$E2E_TMP/host-playing.png"
use join
press Escape
sleep 1.5
wait_until 10 "the pause dialog" dialog_open
screenshot "$QUARVEL_BUILD/e2e-online-join-paused.png"
use host
sleep 1
screenshot "$QUARVEL_BUILD/e2e-online-host-notice.png"
shown=$(changed_pixels "$E2E_TMP/host-playing.png" "$QUARVEL_BUILD/e2e-online-host-notice.png" $notice)
((shown > 300)) || fail "the host showed no notice while the joiner paused ($shown pixels changed)"
use join
point_and_click 410 250
use host
sleep 2
screenshot "$QUARVEL_BUILD/e2e-online-host-ended.png"
wait_menu 30
echo "online: hosted and joined through the menus; a key on the host moved its candy on both screens;"
echo "        a focus change on the joiner kept both in step; a pause on one showed its notice on the other,"
echo "        and ending there sent the host back to the menu"
