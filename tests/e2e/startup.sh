#!/usr/bin/env bash
# The splash window shows, then the game's 640 x 480 window with the opening pictures,
# which clicks skip; Alt+F4 ends the game with status 0 after writing the preferences.
source "$(dirname "$0")/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_xvfb
install_game
start_game

splash=$(wait_window Banner 30)
geometry=$(xdotool getwindowgeometry "$splash" | sed -n 's/.*Geometry: //p')
expected=$(convert "$data/Splash.bmp" -format '%wx%h' info:)
[[ "$geometry" == "$expected" ]] || fail "the splash is $geometry, its picture $expected"
screenshot "$E2E_TMP/splash.png"
wait_no_window Banner 10

window=$(wait_window "Vossberg's Quarvel!" 40)
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[[ "$geometry" == "640x480" ]] || fail "the game window is $geometry"

# The opening pictures, each skipped by a click.
for id in 300 1313 666; do
  wait_screen_like "$data/PICT_$id.png" 640x480+0+0 15 20
  click 320 240
done
# The start menu: compare its calm middle, away from the falling candies and the cursor.
wait_screen_like "$data/PICT_302.png" 360x300+140+0 20 20
screenshot "$QUARVEL_BUILD/e2e-menu.png"

# Closing the game from the menu shows the farewell pages, which clicks skip.
quit_through_farewell
((GAME_STATUS == 0)) || fail "Alt+F4 ended the game with status $GAME_STATUS"
[[ -s "$GAME_DIR/Configuration/Preferences.ini" ]] || fail "no preferences were written"
echo "startup: splash, window, opening pictures, menu and Alt+F4 all as expected"
