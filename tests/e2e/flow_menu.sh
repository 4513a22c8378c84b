#!/usr/bin/env bash
# The start menu: the item under the pointer lights up slowly, and candies falling down
# the left margin can be caught with the pointer at the bottom; a streak of ten shows
# "COMBO" and the count in the left text area, and missing the next one "MISS".
source "$(dirname "$0")/lib.sh"
: "${QUARVEL_CATCHER:=$QUARVEL_BUILD/tests/flow_catcher}"
[[ -x "$QUARVEL_CATCHER" ]] || fail "the catcher $QUARVEL_CATCHER is not built"
start_at_menu

# Away from every item, all are dimmed; over "Tutorial" that item brightens.
xdotool mousemove 600 60
sleep 1
screenshot "$E2E_TMP/dim.png"
xdotool mousemove 315 180
sleep 1.2
screenshot "$E2E_TMP/lit.png"
item=200x40+215+160
dim=$(mean_brightness "$E2E_TMP/dim.png" $item)
lit=$(mean_brightness "$E2E_TMP/lit.png" $item)
((lit > dim + 15)) || fail "the hovered item did not light up (brightness $dim, then $lit)"
other=200x40+215+300  # "2 Players" stays dimmed
d=$(difference "$E2E_TMP/dim.png" "$E2E_TMP/lit.png" $other)
((d <= 5)) || fail "an item not under the pointer changed ($d %)"

# The catch game, played by a quick hand: a streak of ten shows "COMBO" and the count in
# the left text area; letting the next candy fall past the pointer then shows "MISS".
set +e
"$QUARVEL_CATCHER" 30 "$E2E_TMP"
status=$?
set -e
((status != 2)) || fail "no \"COMBO\" with its count appeared in the left text area"
convert "$E2E_TMP/combo.ppm" "$QUARVEL_BUILD/e2e-menu-combo.png"
((status != 3)) || fail "no red \"MISS\" appeared after the streak"
((status == 0)) || fail "the catcher failed with status $status"
convert "$E2E_TMP/miss.ppm" "$QUARVEL_BUILD/e2e-menu-miss.png"
quit_at_farewell
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
echo "flow_menu: hover light, the catch game's streak and its miss as expected"
