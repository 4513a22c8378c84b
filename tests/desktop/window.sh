#!/usr/bin/env bash
# Alt+Enter: full screen and a window of twice the screen on a desktop of 1400 x 1100,
# at the start menu and in play. The game opens in the mode last chosen, the mouse and
# the keys work in both, and the game clock runs on across every switch.
source "$(dirname "$0")/../e2e/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_xvfb 1400 1100
install_game
# The player chose the window last time: the game opens in it, twice the screen's size.
mkdir -p "$GAME_DIR/Configuration"
echo "fullscreen: no" >"$GAME_DIR/Configuration/Display.ini"
start_game
GAME_WINDOW=$(wait_window "Vossberg's Quarvel!" 40)
wait_window_size 1280 960 10
window_on_screen 1400 1100
skip_to_menu

# At the start menu: full screen; the mouse starts a game there.
xdotool key alt+Return
wait_screen_like "$data/PICT_302.png" 360x300+140+0 20 10
window_geometry
((WIN_W != 1280)) || fail "Alt+Enter did not leave the window"
full_w=$WIN_W full_h=$WIN_H
# Without a window manager too, full screen covers the desktop with the picture centred.
full_screen_centred 1400 1100
grep -qx 'fullscreen: yes' "$GAME_DIR/Configuration/Display.ini" || fail "full screen was not remembered"
game_click 300 250
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 20
sleep 0.5

# In play: to the window and back; the screen is painted again each time.
xdotool key alt+Return
wait_window_size 1280 960 10
window_on_screen 1400 1100
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 10
grep -qx 'fullscreen: no' "$GAME_DIR/Configuration/Display.ini" || fail "the window was not remembered"

# The keys still steer the pair in the window.
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
column0=24x288+76+96  # whole columns: the pair has fallen a while
column5=24x288+196+96
hold a 0.8
game_view "$E2E_TMP/left.png"
hold d 0.8
game_view "$E2E_TMP/right.png"
d0=$(difference "$E2E_TMP/left.png" "$E2E_TMP/right.png" "$column0")
d5=$(difference "$E2E_TMP/left.png" "$E2E_TMP/right.png" "$column5")
((d0 > 4 && d5 > 4)) || fail "A and D did not carry the pair across the board in the window ($d0 %, $d5 %)"
cp "$E2E_TMP/right.png" "$QUARVEL_BUILD/e2e-window.png"
xdotool key alt+Return
wait_window_size "$full_w" "$full_h" 10
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 10

# The game's own account of each switch: the game tick does not move during one, and
# between two switches it follows the clock (60 ticks a second, a hair less).
grep '^Quarvel: ' "$E2E_TMP/game.out" >"$E2E_TMP/switches" || true
(($(wc -l <"$E2E_TMP/switches") == 3)) || fail "not three switches: $(cat "$E2E_TMP/switches")"
awk '
  { before = $(NF - 14); after = $(NF - 9); clock = $(NF - 6); took = $(NF - 1)
    if (before != after) { print "the game tick moved from " before " to " after " during a switch"; bad = 1 }
    if (NR > 1) {
      expected = (clock - took - lastClock) * 0.06
      if (before - lastTick < expected - 3 || before - lastTick > expected + 3) {
        print "the game tick went from " lastTick " to " before " in " clock - took - lastClock " ms"; bad = 1
      }
    }
    lastTick = after; lastClock = clock }
  END { exit bad }' "$E2E_TMP/switches" || fail "the game clock jumped: $(cat "$E2E_TMP/switches")"

quit_through_farewell
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
grep -qx 'fullscreen: yes' "$GAME_DIR/Configuration/Display.ini" || fail "the last choice was not kept"
(($(wc -l <"$GAME_DIR/Configuration/Preferences.ini") == 5)) || fail "the preferences file is not five lines"
echo "window: full screen and the window of 1280 x 960 switch in the menu and in play; the clock runs on"
