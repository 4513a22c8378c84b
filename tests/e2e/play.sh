#!/usr/bin/env bash
# A one-player game from the start menu: the letter keys and the arrow keys move the
# pair, Escape opens the pause dialog and closes it again, and quitting keeps the
# preferences.
source "$(dirname "$0")/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_xvfb
install_game
start_game
wait_window "Vossberg's Quarvel!" 40 >/dev/null
for id in 300 1313 666; do
  wait_screen_like "$data/PICT_$id.png" 640x480+0+0 15 20
  click 320 240
done
wait_screen_like "$data/PICT_302.png" 360x300+140+0 20 20

# Hovering lights "1 Player" up; a click starts the game against the first opponent.
xdotool mousemove 300 250
sleep 1
screenshot "$E2E_TMP/hover.png"
click 300 250
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 20
sleep 0.5

press() {  # press KEY: held for three ticks
  xdotool keydown "$1"
  sleep 0.05
  xdotool keyup "$1"
}
hold() {  # hold KEY SECONDS: the held key repeats a step every 12 ticks
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}
# The top rows of the left board's first and last columns.
column0=24x96+76+96
column5=24x96+196+96
hold a 0.8
screenshot "$E2E_TMP/left.png"
hold d 0.8
screenshot "$E2E_TMP/right.png"
d0=$(difference "$E2E_TMP/left.png" "$E2E_TMP/right.png" "$column0")
d5=$(difference "$E2E_TMP/left.png" "$E2E_TMP/right.png" "$column5")
((d0 > 15 && d5 > 15)) || fail "A and D did not carry the pair across the board ($d0 %, $d5 %)"
# In the one-player game the arrow keys steer the left board too.
hold Left 0.8
screenshot "$E2E_TMP/arrows.png"
d0=$(difference "$E2E_TMP/right.png" "$E2E_TMP/arrows.png" "$column0")
((d0 > 15)) || fail "the left arrow did not move the left pair ($d0 %)"
press s
sleep 0.2
screenshot "$E2E_TMP/after.png"
cp "$E2E_TMP/after.png" "$QUARVEL_BUILD/e2e-play.png"

# Escape: the boards are hidden and the pause dialog opens over the stage.
press Escape
sleep 1.5
screenshot "$E2E_TMP/paused.png"
d=$(difference "$E2E_TMP/after.png" "$E2E_TMP/paused.png" 400x200+120+140)
((d > 20)) || fail "no pause dialog after Escape (only $d % changed)"
cp "$E2E_TMP/paused.png" "$QUARVEL_BUILD/e2e-pause.png"
# Escape again resumes: the dialog closes and play goes on.
press Escape
sleep 1.5
screenshot "$E2E_TMP/resumed.png"
d=$(difference "$E2E_TMP/paused.png" "$E2E_TMP/resumed.png" 400x200+120+140)
((d > 20)) || fail "Escape did not close the pause dialog"

# Alt+F4 quits through the normal shut-down.
xdotool key alt+F4
deadline=$((SECONDS + 90))
while kill -0 "$GAME_PID" 2>/dev/null && ((SECONDS < deadline)); do
  click 320 240
  sleep 0.3
done
wait_game_exit 5
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
grep -q '^keys: ' "$GAME_DIR/Configuration/Preferences.ini" || fail "the preferences lack their key bindings"
echo "play: menu, keys, pause and quit as expected"
