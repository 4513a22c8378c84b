#!/usr/bin/env bash
# The controls page from the start menu rebinds player 1's left key to J; J then moves
# the pair left in the next game and A no longer does. The binding is written to the
# preferences, and a second run of the game starts with it and keeps the scores it read.
source "$(dirname "$0")/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
column0=24x288+76+96

# play_and_check_left: starts a one-player game and checks that J, not A, moves left.
play_and_check_left() {
  point_and_click 300 250
  wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 20
  sleep 0.3
  hold d 0.8
  screenshot "$E2E_TMP/right.png"
  hold a 0.8
  screenshot "$E2E_TMP/a.png"
  local d
  d=$(difference "$E2E_TMP/right.png" "$E2E_TMP/a.png" $column0)
  ((d <= 2)) || fail "A still moved the pair to the left column ($d %)"
  hold j 0.8
  screenshot "$E2E_TMP/j.png"
  d=$(difference "$E2E_TMP/a.png" "$E2E_TMP/j.png" $column0)
  ((d > 5)) || fail "J did not move the pair to the left column ($d %)"
}

start_at_menu
point_and_click 233 455
wait_until 10 "controls page" dialog_open tall
sleep 0.5
xdotool mousemove 200 240
sleep 0.3
screenshot "$E2E_TMP/hover.png"
point_and_click 200 240  # "1P Left": the field waits for a key
sleep 0.3
press j
xdotool mousemove 420 420
sleep 0.4
screenshot "$E2E_TMP/bound.png"
cp "$E2E_TMP/bound.png" "$QUARVEL_BUILD/e2e-controls.png"
# The key name under "1P Left" changed from "a" to "j".
d=$(difference "$E2E_TMP/hover.png" "$E2E_TMP/bound.png" 60x20+235+231)
((d > 3)) || fail "the key name of \"1P Left\" did not change ($d %)"
point_and_click 225 350  # "OK"
wait_menu 20

play_and_check_left
quit_through_farewell
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
keys=$(prefs_line keys)
high=$(prefs_line high)
# The default bindings with player 1's left key (SDLK_a, 61) replaced by SDLK_j (6A).
defaults=6100000064000000780000007300000014010000130100001201000011010000
[[ "$keys" == "6A000000${defaults:8}" ]] || fail "the preferences do not hold J alone as the new key: $keys"
[[ ${#high} == 880 ]] || fail "the high-score line is ${#high} digits long"

# A second run reads the binding back: J still moves left. The first name of the table
# is changed in the file meanwhile ("G" to "Z"): the run must keep the table it read.
high="5A${high:2}"
sed -i "s/^high: .*/high: $high/" "$GAME_DIR/Configuration/Preferences.ini"
start_game
skip_to_menu
play_and_check_left
quit_through_farewell
((GAME_STATUS == 0)) || fail "the second run ended with status $GAME_STATUS"
[[ "$(prefs_line keys)" == "$keys" ]] || fail "the second run changed the key bindings: $(prefs_line keys)"
[[ "$(prefs_line high)" == "$high" ]] || fail "the second run did not keep the high scores it read"
echo "flow_controls: rebinding, its use in play and its keeping across runs as expected"
