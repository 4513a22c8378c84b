#!/usr/bin/env bash
# The tutorial from the start menu: its board plays itself, the balloon at the top left
# types its messages a character at a time while the portrait talks. "Skip Tutorial"
# in the pause dialog ends it with the credits roll, which Escape leaves for the menu.
source "$(dirname "$0")/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_at_menu
point_and_click 315 180
# The tutorial's stage: the one board in the middle, on the tutorial's backdrop.
wait_screen_like "$data/PICT_2301.png" 200x80+440+400 25 20

# Watch the balloon and the portrait for a few seconds.
balloon=200x180+0+0
portrait=64x64+173+208
for i in $(seq -w 0 24); do
  screenshot "$E2E_TMP/t$i.png"
  sleep 0.1
done
for i in $(seq -w 0 24); do convert "$E2E_TMP/t$i.png" -crop 260x280+0+0 +repage "$E2E_TMP/c$i.png"; done
montage "$E2E_TMP"/c*.png -tile 9x3 -geometry +2+2 "$QUARVEL_BUILD/e2e-tutorial.png"
typed=0 talked=0 white=0
for i in $(seq -w 1 24); do
  p=$(printf '%02d' $((10#$i - 1)))
  (($(changed_pixels "$E2E_TMP/t$p.png" "$E2E_TMP/t$i.png" $balloon) > 15)) && typed=$((typed + 1))
  (($(changed_pixels "$E2E_TMP/t$p.png" "$E2E_TMP/t$i.png" $portrait) > 15)) && talked=$((talked + 1))
  (($(mean_brightness "$E2E_TMP/t$i.png" 60x30+120+120) > 200)) && white=$((white + 1))
done
echo "balloon changed in $typed, portrait in $talked, balloon body seen in $white of 24 shots"
((white > 0)) || fail "no white balloon body at the top left"
((typed >= 6)) || fail "the balloon changed in only $typed of 24 shots: it does not type"
((talked >= 3)) || fail "the portrait moved in only $talked of 24 shots: it does not talk"

# Escape: the pause dialog names the end "Skip Tutorial"; choosing it ends the tutorial.
press Escape
wait_until 5 "pause dialog" dialog_open
point_and_click 400 250
# The credits roll: its picture outside the text strip, the text climbing in it.
wait_screen_like "$data/PICT_301.png" 300x480+320+0 15 20
sleep 5  # the first heading climbs out of the faded foot of the strip
screenshot "$E2E_TMP/roll1.png"
sleep 1
screenshot "$E2E_TMP/roll2.png"
cp "$E2E_TMP/roll2.png" "$QUARVEL_BUILD/e2e-credits.png"
d=$(changed_pixels "$E2E_TMP/roll1.png" "$E2E_TMP/roll2.png" 250x480+50+0)
((d > 200)) || fail "the credits did not climb ($d pixels changed)"
press Escape
wait_menu 20
quit_at_farewell
((GAME_STATUS == 0)) || fail "Escape in the farewell ended the game with status $GAME_STATUS"
echo "tutorial: balloon, portrait, skipping and the credits roll as expected"
