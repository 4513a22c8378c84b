#!/usr/bin/env bash
# The pause dialog of a one-player game: Escape opens it, "Sound" switches the sound
# effects off (its check box empties), "Resume" goes back to the game. Then a lost
# round: pairs dropped into one column fill it, the continue page counts down, and
# Escape on it replays the level on a cleared board. Quitting keeps the sound switch.
source "$(dirname "$0")/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_at_menu
point_and_click 300 250
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 20
sleep 0.3

press Escape
wait_until 5 "pause dialog" dialog_open
xdotool mousemove 400 420  # away from the items, so none is lit
sleep 0.5
screenshot "$E2E_TMP/pause-on.png"
# The check boxes of "Music" and "Sound": a tick inside, or an empty square.
music_box=8x8+184+246
sound_box=8x8+184+276
(($(spread "$E2E_TMP/pause-on.png" $sound_box) > 50)) || fail "the Sound box was not ticked at first"
point_and_click 220 280
xdotool mousemove 400 420
sleep 0.4
screenshot "$E2E_TMP/pause-off.png"
cp "$E2E_TMP/pause-off.png" "$QUARVEL_BUILD/e2e-pause-sound-off.png"
(($(spread "$E2E_TMP/pause-off.png" $sound_box) < 30)) || fail "\"Sound\" did not empty its check box"
(($(spread "$E2E_TMP/pause-off.png" $music_box) > 50)) || fail "\"Sound\" changed the Music box too"

# "Resume": the dialog closes and the pair falls on.
point_and_click 400 310
wait_until 5 "closing of the pause dialog" dialog_closed
screenshot "$E2E_TMP/resumed.png"
sleep 1
screenshot "$E2E_TMP/later.png"
(($(difference "$E2E_TMP/resumed.png" "$E2E_TMP/later.png" 144x288+76+96) > 0)) ||
  fail "the left board stood still after \"Resume\""

# Lose: every pair is dropped (X) where it enters, until the column reaches the top.
# The fast fall starts only on a fresh press, so X is pressed again and again.
lost() {
  local k
  for k in 1 2 3 4 5 6; do
    press x
    sleep 0.1
  done
  dialog_open
}
wait_until 45 "continue page after the column filled up" lost
sleep 0.3
screenshot "$E2E_TMP/continue-1.png"
cp "$E2E_TMP/continue-1.png" "$QUARVEL_BUILD/e2e-continue.png"
# The countdown digit in the middle of the box changes every 100 ticks.
digit=80x70+280+250
counted() {
  screenshot "$E2E_TMP/continue-2.png"
  (($(difference "$E2E_TMP/continue-1.png" "$E2E_TMP/continue-2.png" $digit) > 5))
}
wait_until 4 "countdown on the continue page" counted

# Escape continues: the level is played again from an empty board.
press Escape
wait_until 5 "closing of the continue page" dialog_closed
sleep 0.5
screenshot "$E2E_TMP/replay.png"
cp "$E2E_TMP/replay.png" "$QUARVEL_BUILD/e2e-continue-replay.png"
# The board, that was full up to its top, shows its own empty face again below the new pair.
convert "$data/PICT_1000.png" -crop 144x200+0+88 +repage "$E2E_TMP/face.png"
convert "$E2E_TMP/replay.png" -crop 144x200+76+184 +repage "$E2E_TMP/lower.png"
d=$(difference "$E2E_TMP/lower.png" "$E2E_TMP/face.png")
((d < 10)) || fail "the board was not cleared after continuing ($d % differ from its empty face)"

quit_through_farewell
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
[[ "$(prefs_line 'sfx ')" == 00 ]] || fail "the sound switch was not kept: sfx $(prefs_line 'sfx ')"
[[ "$(prefs_line 'mod ')" == 01 ]] || fail "the music switch changed: mod $(prefs_line 'mod ')"
echo "flow_pause: pause dialog, sound switch, resume, continue page and replay as expected"
