#!/usr/bin/env bash
# Helpers of the desktop end-to-end runs, on top of the shared ones: an X server of any
# size, and views of the game's window at whatever size it is shown, brought back to
# the screen's 640 x 480 so they compare with the pictures.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
# A command that stops the run names itself, instead of the run ending in silence.
set -o errtrace
trap 'echo "failed (status $?): ${BASH_SOURCE[0]##*/}:$LINENO: $BASH_COMMAND" >&2' ERR

# start_xvfb_sized WIDTH HEIGHT: a private X server of that size.
start_xvfb_sized() { start_xvfb "$1" "$2"; }

# window_geometry: sets WIN_X, WIN_Y, WIN_W, WIN_H of GAME_WINDOW, its inside on the
# screen (xwininfo's absolute place: xdotool's counts a window manager's frame twice).
window_geometry() {
  local info
  info=$(timeout 10 xwininfo -id "$GAME_WINDOW") || fail "the game's window could not be measured"
  WIN_X=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")
  WIN_Y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
  WIN_W=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
  WIN_H=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
}

# wait_window_size WIDTH HEIGHT SECONDS: until the game's window has that size.
wait_window_size() {
  local deadline=$((SECONDS + $3))
  while ((SECONDS < deadline)); do
    window_geometry
    ((WIN_W == $1 && WIN_H == $2)) && return 0
    sleep 0.1
  done
  fail "the window stayed ${WIN_W} x ${WIN_H}, not $1 x $2"
}

# picture_geometry: sets PIC_K, PIC_X, PIC_Y: the game's picture in its window, each
# pixel a square of the largest whole number that fits, centred (a full-screen window
# shows black around it).
picture_geometry() {
  window_geometry
  PIC_K=$((WIN_W / 640))
  ((WIN_H / 480 < PIC_K)) && PIC_K=$((WIN_H / 480))
  ((PIC_K >= 1)) || PIC_K=1
  PIC_X=$((WIN_X + (WIN_W - 640 * PIC_K) / 2))
  PIC_Y=$((WIN_Y + (WIN_H - 480 * PIC_K) / 2))
}

# game_view FILE: the game's picture in its window, scaled back to 640 x 480. A
# screenshot that a busy machine did not deliver in time is taken again.
game_view() {
  picture_geometry
  local try
  for try in 1 2 3; do
    screenshot "$E2E_TMP/root.png" 2>/dev/null && break
    ((try < 3)) || fail "no screenshot could be taken"
    sleep 0.5
  done
  convert "$E2E_TMP/root.png" -crop "$((640 * PIC_K))x$((480 * PIC_K))+${PIC_X}+${PIC_Y}" +repage -scale 640x480! "$1"
}

# wait_view_like PICTURE GEOMETRY MAXDIFF SECONDS: as wait_screen_like, on the game's view.
wait_view_like() {
  local deadline=$((SECONDS + $4)) d=100
  while ((SECONDS < deadline)); do
    game_view "$E2E_TMP/view.png"
    d=$(difference "$E2E_TMP/view.png" "$1" "$2")
    ((d <= $3)) && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $(basename "$1")"
    sleep 0.2
  done
  fail "the game did not come to look like $(basename "$1") within $4 seconds (last difference $d %)"
}

# game_click X Y: a click at a point of the game's 640 x 480 screen, wherever the
# window is and whatever its scale.
game_click() {
  picture_geometry
  click $((PIC_X + $1 * PIC_K + PIC_K / 2)) $((PIC_Y + $2 * PIC_K + PIC_K / 2))
}

# window_on_screen WIDTH HEIGHT: fails unless the game's window lies wholly on a
# screen of that size.
window_on_screen() {
  window_geometry
  ((WIN_X >= 0 && WIN_Y >= 0 && WIN_X + WIN_W <= $1 && WIN_Y + WIN_H <= $2)) ||
    fail "the window (${WIN_W} x ${WIN_H} at ${WIN_X}, ${WIN_Y}) runs off the $1 x $2 screen"
}

# full_screen_centred WIDTH HEIGHT: fails unless the game's window fills a screen of
# that size with the picture centred on black, scaled by a whole number.
full_screen_centred() {
  window_geometry
  ((WIN_X == 0 && WIN_Y == 0 && WIN_W == $1 && WIN_H == $2)) ||
    fail "full screen is ${WIN_W} x ${WIN_H} at ${WIN_X}, ${WIN_Y}, not the whole $1 x $2 screen"
  picture_geometry
  screenshot "$E2E_TMP/full.png"
  local left=$((PIC_X - WIN_X)) top=$((PIC_Y - WIN_Y)) band
  for band in "${left}x$2+0+0" "${left}x$2+$((PIC_X + 640 * PIC_K))+0" "$1x${top}+0+0" "$1x${top}+0+$((PIC_Y + 480 * PIC_K))"; do
    [[ $band == 0x* || $band == *x0+* ]] && continue
    (($(mean_brightness "$E2E_TMP/full.png" "$band") == 0)) || fail "the border $band around the picture is not black"
  done
}

# through_opening_screens: from the start to the start menu, a click on each picture.
through_opening_screens() {
  local data="$QUARVEL_BUILD/Quarvel-Data" id
  for id in 300 1313 666; do
    wait_view_like "$data/PICT_$id.png" 640x480+0+0 15 30
    game_click 320 240
  done
  wait_view_like "$data/PICT_302.png" 360x300+140+0 20 20
}

# quit_game: Alt+F4, then clicks through the farewell until the game has ended.
quit_game() {
  xdotool key alt+F4
  local deadline=$((SECONDS + 90))
  while kill -0 "$GAME_PID" 2>/dev/null && ((SECONDS < deadline)); do
    game_click 320 240 2>/dev/null || true
    sleep 0.3
  done
  wait_game_exit 5
  ((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"
}
