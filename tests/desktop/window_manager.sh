#!/usr/bin/env bash
# Under a real window manager (openbox) on a 1920 x 1080 desktop: full screen fills the
# display with the picture centred on black and scaled by a whole number (twice), the
# mouse works through it, the window opens wholly on the screen, and Alt+Enter goes back
# and forth without the picture ever leaving the screen.
source "$(dirname "$0")/../e2e/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_xvfb 1920 1080
start_openbox
install_game
start_game
GAME_WINDOW=$(wait_window "Vossberg's Quarvel!" 40)
skip_to_menu
full_screen_centred 1920 1080
((PIC_K == 2)) || fail "the full-screen picture is scaled by $PIC_K, not 2"

for round in 1 2; do
  xdotool key alt+Return
  wait_window_size 1280 960 10
  window_on_screen 1920 1080
  wait_screen_like "$data/PICT_302.png" 360x140+140+0 20 10
  xdotool key alt+Return
  wait_window_size 1920 1080 10
  full_screen_centred 1920 1080
  wait_screen_like "$data/PICT_302.png" 360x140+140+0 20 10
done

# The mouse, through the black border and the scale, starts a game.
game_click 300 250
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 20
quit_through_farewell
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
echo "window manager: full screen 1920 x 1080 with the picture twice its size in the middle; the window on the screen; Alt+Enter back and forth"
