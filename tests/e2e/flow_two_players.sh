#!/usr/bin/env bash
# The 2 Players choice with the keyboard alone, the pointer parked in a corner: the
# arrows light its items in turn (gold, underlined), "Back" and Escape return to the
# start menu, and Return on "Host a game" opens the hosting panel, which Escape gives
# up. The panel says how to go on.
source "$(dirname "$0")/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_xvfb
install_game
host_on_port "$GAME_DIR" "$(free_udp_port)"
start_game
skip_to_menu_with_keys
sleep 0.5

# gold IMAGE ROW: the lit gold pixels on the choice's item ROW (0 the first).
gold() {
  convert "$1" -crop "400x32+120+$((202 + 34 * $2))" +repage -fuzz 7% -fill white -opaque "rgb(248,232,96)" \
    -fill black +opaque white -format '%[fx:int(mean*w*h)]' info:
}
# lit_row IMAGE: the one row of the five that is lit, or -1.
lit_row() {
  local row found=-1
  for row in 0 1 2 3 4; do
    (($(gold "$1" $row) > 150)) && { ((found == -1)) || { echo -2; return; }; found=$row; }
  done
  echo $found
}
open_choice() {
  for key in Down Down Down; do press $key; sleep 0.15; done
  press Return
  choice_shown() {
    screenshot "$E2E_TMP/choice.png"
    (($(difference "$E2E_TMP/choice.png" "$data/PICT_302.png" 360x140+140+0) > 40))
  }
  wait_until 10 "2 Players choice" choice_shown
  sleep 0.8
}

open_choice
screenshot "$E2E_TMP/none.png"
cp "$E2E_TMP/none.png" "$QUARVEL_BUILD/e2e-two-players.png"
(($(lit_row "$E2E_TMP/none.png") == -1)) || fail "an item was lit before a key was pressed"
# The note under the items, light on the box: it says how to go on.
(($(spread "$E2E_TMP/none.png" 300x16+170+378) > 60)) || fail "no note under the choice's items"
for want in 0 1 2 3 4; do
  press Down
  sleep 0.3
  screenshot "$E2E_TMP/lit$want.png"
  got=$(lit_row "$E2E_TMP/lit$want.png")
  ((got == want)) || fail "after $((want + 1)) presses of Down the lit row is $got, not $want"
done
cp "$E2E_TMP/lit4.png" "$QUARVEL_BUILD/e2e-two-players-back.png"
press Return
wait_menu 10

# Escape goes back too.
open_choice
press Escape
wait_menu 10

# "Host a game" with the keys opens the hosting panel; Escape gives up.
open_choice
press Down
sleep 0.15
press Down
sleep 0.3
screenshot "$E2E_TMP/host-lit.png"
(($(lit_row "$E2E_TMP/host-lit.png") == 1)) || fail "\"Host a game\" was not lit"
press Return
sleep 1.2
screenshot "$E2E_TMP/host.png"
cp "$E2E_TMP/host.png" "$QUARVEL_BUILD/e2e-two-players-host.png"
# The address, lit on the second row, and no note: the lines say how to go on.
(($(gold "$E2E_TMP/host.png" 1) > 150)) || fail "the hosting panel did not show its address lit"
(($(changed_pixels "$E2E_TMP/host.png" "$E2E_TMP/host-lit.png" 400x160+120+200) > 2000)) ||
  fail "Return on \"Host a game\" did not open the hosting panel"
press Escape
wait_menu 10

quit_at_farewell
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
echo "flow_two_players: the 2 Players choice played with the keyboard alone"
