#!/usr/bin/env bash
# The pause dialog's hidden spot, clicked with Ctrl held, warps a one-player game to the
# eighth opponent; "End Game" there shows the game-over picture and the credits roll.
# Quitting from the menu then shows the seven farewell pages, each skipped by a click,
# and the game ends with status 0.
source "$(dirname "$0")/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_at_menu
point_and_click 300 250
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 20

press Escape
wait_until 5 "pause dialog" dialog_open
xdotool mousemove 555 125
sleep 0.2
xdotool keydown ctrl
click 555 125
xdotool keyup ctrl
# The eighth opponent's stage: its backdrop, and "8" in the stage window.
wait_screen_like "$data/PICT_1701.png" 640x40+0+440 25 20
sleep 0.5
screenshot "$E2E_TMP/warped.png"
cp "$E2E_TMP/warped.png" "$QUARVEL_BUILD/e2e-warp.png"

end_game_from_pause

# The farewell: each page shows its picture, a click ends it.
xdotool key alt+F4
for page in 0 1 2 3 4 5 6; do
  wait_until 15 "farewell page $page" farewell_page_shown $page
  ((page == 2)) && { sleep 2.5; screenshot "$QUARVEL_BUILD/e2e-farewell-2.png"; }
  click 320 240
done
wait_game_exit 15
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS after the farewell"
[[ -s "$GAME_DIR/Configuration/Preferences.ini" ]] || fail "no preferences were written"
echo "endings: warp, game over, credits roll and the seven farewell pages as expected"
