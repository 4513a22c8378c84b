#!/usr/bin/env bash
# "High Scores" wipes in the table over a stage's backdrop; a key wipes it out again and
# the best combo is replayed on its own board: the stored pair drops, the chain
# vaporizes, and the menu comes back.
source "$(dirname "$0")/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_at_menu
point_and_click 335 455
# The table: the menu's logo is gone and the heading's white letters stand out of the
# dark pane near the top.
table_shown() {
  screenshot "$E2E_TMP/table.png"
  (($(difference "$E2E_TMP/table.png" "$data/PICT_302.png" 360x140+140+0) > 40 &&
    $(spread "$E2E_TMP/table.png" 200x30+220+18) > 60))
}
wait_until 15 "high-score table" table_shown
sleep 1.5  # the wipe has ended
screenshot "$E2E_TMP/table.png"
cp "$E2E_TMP/table.png" "$QUARVEL_BUILD/e2e-hiscores.png"
# Ten rows of names and scores: many light text pixels on each row's line.
rows=0
for i in $(seq 0 9); do
  (($(spread "$E2E_TMP/table.png" 460x30+85+$((75 + 38 * i))) > 60)) && rows=$((rows + 1))
done
((rows == 10)) || fail "only $rows of the ten rows of the table show text"
press space
# The replay: the one board in the middle of the tutorial's stage, the stored pair
# still above its stack.
wait_screen_like "$data/PICT_2301.png" 200x80+440+400 25 15
screenshot "$E2E_TMP/r0.png"
cp "$E2E_TMP/r0.png" "$QUARVEL_BUILD/e2e-bestcombo.png"
sleep 2.5
screenshot "$E2E_TMP/r1.png"
cp "$E2E_TMP/r1.png" "$QUARVEL_BUILD/e2e-bestcombo-after.png"
d=$(changed_pixels "$E2E_TMP/r0.png" "$E2E_TMP/r1.png" 144x288+248+96)
((d > 1500)) || fail "the replayed board hardly changed ($d pixels)"
wait_menu 20
quit_at_farewell
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
echo "flow_hiscore: table, wipes, best-combo replay and the way back as expected"
