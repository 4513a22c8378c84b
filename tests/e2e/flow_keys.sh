#!/usr/bin/env bash
# The keyboard alone, the pointer never moved: Return skips the opening pictures; in the
# start menu Down twice lights "1 Player" and Return starts it; Escape opens the pause
# menu, where Down, Down and Return switch the sound off, and Down, Right and Return
# ("Resume") close it; quitting keeps the switch.
source "$(dirname "$0")/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_xvfb
install_game
start_game
skip_to_menu_with_keys
sleep 0.5

# "1 Player" lights up under the keys' focus before it is chosen.
press Down
sleep 0.2
press Down
sleep 1.2
screenshot "$E2E_TMP/menu-focus.png"
cp "$E2E_TMP/menu-focus.png" "$QUARVEL_BUILD/e2e-menu-keys.png"
lit=$(mean_brightness "$E2E_TMP/menu-focus.png" 260x44+185+230)
rest=$(mean_brightness "$data/PICT_302.png" 260x44+185+230)
((lit >= rest - 2)) || fail "\"1 Player\" did not light up under the keys (brightness $lit, the lit picture's $rest)"
press Return
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 20
sleep 0.3

press Escape
wait_until 5 "pause dialog" dialog_open
sleep 0.5
sound_box=8x8+184+276
screenshot "$E2E_TMP/pause-on.png"
(($(spread "$E2E_TMP/pause-on.png" $sound_box) > 50)) || fail "the Sound box was not ticked at first"
for key in Down Down Return; do
  press $key
  sleep 0.2
done
sleep 0.3
screenshot "$E2E_TMP/pause-off.png"
cp "$E2E_TMP/pause-off.png" "$QUARVEL_BUILD/e2e-pause-keys.png"
(($(spread "$E2E_TMP/pause-off.png" $sound_box) < 30)) || fail "Return on \"Sound\" did not empty its check box"
for key in Down Right Return; do
  press $key
  sleep 0.2
done
wait_until 5 "closing of the pause dialog on \"Resume\"" dialog_closed

quit_through_farewell
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
[[ "$(prefs_line 'sfx ')" == 00 ]] || fail "the sound switch was not kept: sfx $(prefs_line 'sfx ')"
echo "flow_keys: the start menu and the pause dialog played with the keyboard alone"
