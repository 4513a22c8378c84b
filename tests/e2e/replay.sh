#!/usr/bin/env bash
# A one-player game is kept as a replay: played for a while, ended from the pause
# dialog, its file is in the Replays folder and the menu's Replays page lists it and
# plays it. Started with --replay, the game shows that
# match again at once under its bar of controls, left of the stage's name; 4 plays it
# at four times the speed, Space pauses it (the boards stand still), a click on the
# bar's "1x" plays it again, and a click on its "Esc Back" goes back to the start menu.
source "$(dirname "$0")/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_at_menu
point_and_click 300 250
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 20
for i in 1 2 3 4 5 6; do
  hold a 0.3
  press x
  sleep 0.5
  hold d 0.3
  press s
  press x
  sleep 0.5
done
end_game_from_pause
replays=("$GAME_DIR"/Configuration/Replays/*.qreplay)
[[ -f "${replays[0]}" ]] || fail "the game left no replay in Configuration/Replays"
((${#replays[@]} == 1)) || fail "one game left ${#replays[@]} replays"

# "Replays" in the menu lists it; Return watches it, Escape goes back to the list and
# again to the menu.
point_and_click 390 180
sleep 1.5
xdotool mousemove 630 10
sleep 0.3
screenshot "$E2E_TMP/page.png"
cp "$E2E_TMP/page.png" "$QUARVEL_BUILD/e2e-replays-page.png"
(($(spread "$E2E_TMP/page.png" 400x34+120+206) > 30)) || fail "the Replays page lists no replay"
screenshot "$E2E_TMP/page-before.png"
press Return
wait_screen_like "$data/PICT_1001.png" 640x30+0+0 25 20
sleep 1
screenshot "$E2E_TMP/watched.png"
(($(spread "$E2E_TMP/watched.png" 430x40+36+436) > 50)) || fail "no bar of controls while watching from the page"
press Escape
sleep 1.5
screenshot "$E2E_TMP/page-again.png"
(($(changed_pixels "$E2E_TMP/page.png" "$E2E_TMP/page-again.png" 400x34+120+206) < 2000)) ||
  fail "Escape did not go back to the Replays page"
press Escape
wait_menu 20
kill -9 "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=""

start_game --replay "${replays[0]}"
wait_window "Vossberg's Quarvel!" 40 >/dev/null
# The first stage's backdrop, with no opening picture before it.
wait_screen_like "$data/PICT_1001.png" 640x30+0+0 25 20
sleep 1
bar=430x40+36+436
# The stage's name in the corner stays in sight.
name=130x16+505+462
screenshot "$E2E_TMP/watching-1x.png"
(($(spread "$E2E_TMP/watching-1x.png" $bar) > 50)) || fail "no bar of controls at the foot of the screen"
press 4
sleep 1.5
screenshot "$E2E_TMP/watching-4x.png"
cp "$E2E_TMP/watching-4x.png" "$QUARVEL_BUILD/e2e-replay-4x.png"
(($(changed_pixels "$E2E_TMP/watching-1x.png" "$E2E_TMP/watching-4x.png" $bar) > 0)) ||
  fail "the bar did not change with the speed and the time"
(($(changed_pixels "$E2E_TMP/watching-1x.png" "$E2E_TMP/watching-4x.png" 144x288+76+96) > 0)) ||
  fail "the left board stood still while the replay played"
press space
sleep 0.5
screenshot "$E2E_TMP/paused-a.png"
sleep 1
screenshot "$E2E_TMP/paused-b.png"
(($(changed_pixels "$E2E_TMP/paused-a.png" "$E2E_TMP/paused-b.png" 144x288+76+96) == 0)) ||
  fail "the left board moved while the replay was paused"
(($(difference "$data/PICT_1001.png" "$E2E_TMP/paused-b.png" $name) <= 10)) ||
  fail "the bar covers the stage's name"
# The bar's buttons: "1x" plays on (the bar says so, or says the replay ended, which
# a loaded machine may reach first), "Esc Back" goes back.
point_and_click 140 464
sleep 1
screenshot "$E2E_TMP/clicked-1x.png"
(($(changed_pixels "$E2E_TMP/paused-b.png" "$E2E_TMP/clicked-1x.png" 430x16+36+438) > 0)) ||
  fail "a click on the bar's 1x did not play the replay on"
point_and_click 432 464
wait_menu 20
