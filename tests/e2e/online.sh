#!/usr/bin/env bash
# Online match end to end: two real games under two X servers, one hosting and one
# joining through the start menu's "2 Players" choice and the typed address. A key
# pressed on one game moves that player's candy on both screens: on the host's own
# (left) board there and on the right board of the joiner's screen.
source "$(dirname "$0")/lib.sh"
port=$(free_udp_port)  # named in the host's Online.ini, so that no other run holds it

trap 'stop_all; cleanup' EXIT

host_on_port "$E2E_TMP/host" "$port"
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
expect_host_moves_on_both e2e-online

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

# Both are offered another match: the host at once, the joiner after its closing pages
# (the credits, which Escape ends). "1" chooses "Play again" on both.
lines=300x70+170+200
(($(spread "$QUARVEL_BUILD/e2e-online-host-ended.png" $lines) > 60)) || fail "the host was offered no other match"
use join
wait_screen_like "$QUARVEL_BUILD/Quarvel-Data/PICT_301.png" 300x480+320+0 15 20
press Escape
sleep 1.5
screenshot "$QUARVEL_BUILD/e2e-online-join-ended.png"
(($(spread "$QUARVEL_BUILD/e2e-online-join-ended.png" $lines) > 60)) || fail "the joiner was offered no other match"
press 1
sleep 0.5
screenshot "$QUARVEL_BUILD/e2e-online-join-again.png"
use host
press 1

# The second match begins on both, on the same connection.
sleep 3
expect_host_moves_on_both e2e-online-rematch

# The host ends the second match; the joiner goes back to the menu ("Back to the menu"
# by Escape), and the host, told so, follows after its closing pages.
use host
press Escape
wait_until 10 "the host's pause dialog" dialog_open
point_and_click 410 250
use join
sleep 2
screenshot "$QUARVEL_BUILD/e2e-online-join-offered.png"
(($(spread "$QUARVEL_BUILD/e2e-online-join-offered.png" $lines) > 60)) || fail "the joiner was offered no other match"
press Escape
wait_menu 20
use host
wait_screen_like "$QUARVEL_BUILD/Quarvel-Data/PICT_301.png" 300x480+320+0 15 20
press Escape
wait_menu 30
for n in host join; do
  [[ ! -e "$E2E_TMP/$n/Configuration/Out of step.txt" ]] || fail "the $n went out of step"
done
echo "online: hosted on port $port and joined through the menus; a key on the host moved its candy on both screens;"
echo "        a focus change on the joiner kept both in step; a pause on one showed its notice on the other;"
echo "        ending there offered both another match, played on the same connection, and going back to"
echo "        the menu on one sent the other there too"
