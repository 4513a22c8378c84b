#!/usr/bin/env bash
# A one-player game from the start menu: the letter keys and the arrow keys move the
# pair, Escape opens the pause dialog and closes it again, and quitting keeps the
# preferences.
source "$(dirname "$0")/lib.sh"
# The replay of a game paused and resumed part way through a tick, then closed by
# Alt+F4, now and then goes out of step when played back: a fault being looked into.
E2E_REPLAYS_KNOWN_FAULT="a tick broken by the pause dialog or the window closed"
data="$QUARVEL_BUILD/Quarvel-Data"
start_xvfb
install_game
start_game
skip_to_menu

# Hovering lights "1 Player" up; a click starts the game against the first opponent.
xdotool mousemove 300 250
sleep 1
screenshot "$E2E_TMP/hover.png"
click 300 250
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 20
sleep 0.5

# The left board's first and last columns.
column0=24x288+76+96
column5=24x288+196+96
hold a 0.8
screenshot "$E2E_TMP/left.png"
hold d 0.8
screenshot "$E2E_TMP/right.png"
d0=$(difference "$E2E_TMP/left.png" "$E2E_TMP/right.png" "$column0")
d5=$(difference "$E2E_TMP/left.png" "$E2E_TMP/right.png" "$column5")
((d0 > 5 && d5 > 5)) || fail "A and D did not carry the pair across the board ($d0 %, $d5 %)"
# In the one-player game the arrow keys steer the left board too.
hold Left 0.8
screenshot "$E2E_TMP/arrows.png"
d0=$(difference "$E2E_TMP/right.png" "$E2E_TMP/arrows.png" "$column0")
((d0 > 5)) || fail "the left arrow did not move the left pair ($d0 %)"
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
quit_through_farewell
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
grep -q '^keys: ' "$GAME_DIR/Configuration/Preferences.ini" || fail "the preferences lack their key bindings"
echo "play: menu, keys, pause and quit as expected"
