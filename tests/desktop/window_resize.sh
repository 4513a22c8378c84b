#!/usr/bin/env bash
# Under openbox on a 1280 x 1024 desktop: the window is maximised (a double click on
# its title bar, openbox's own way) and the game fills it at twice its size, centred on
# black; the mouse works through it; then the window is resized by hand to a size of
# no whole scale and the picture fills it all the same. The window offers every icon
# size, and its last size is kept for the next run.
source "$(dirname "$0")/../e2e/lib.sh"
data="$QUARVEL_BUILD/Quarvel-Data"
start_xvfb 1280 1024
start_openbox
install_game
mkdir -p "$GAME_DIR/Configuration"
echo "fullscreen: no" >"$GAME_DIR/Configuration/Display.ini"
start_game
GAME_WINDOW=$(wait_window "Vossberg's Quarvel!" 40)
wait_window_size 640 480 10
skip_to_menu

# Every size of the icon is offered to the window manager.
icons=$(xprop -len 1000000 -id "$GAME_WINDOW" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ' || true)
for size in 32 64 128 256; do
  [[ $icons == *"($size x $size)"* ]] || fail "no icon of $size x $size among: $icons"
done

# Maximised: a double click on the title bar, just above the window's inside.
window_geometry
xdotool mousemove $((WIN_X + WIN_W / 2)) $((WIN_Y - 8)) click --repeat 2 --delay 80 1
deadline=$((SECONDS + 10))
while window_geometry && ((WIN_W < 1200)); do
  ((SECONDS < deadline)) || fail "the window was not maximised (${WIN_W} x ${WIN_H})"
  sleep 0.2
done
sleep 1
wait_screen_like "$data/PICT_302.png" 360x140+140+0 20 10
picture_geometry
((PIC_K == 2)) || fail "the maximised ${WIN_W} x ${WIN_H} window shows the picture at ${PIC_W} x ${PIC_H}, not twice its size"
screenshot "$QUARVEL_BUILD/e2e-window-maximised.png"
top=$((PIC_Y - WIN_Y))
if ((top > 0)); then
  (($(mean_brightness "$QUARVEL_BUILD/e2e-window-maximised.png" "${WIN_W}x${top}+${WIN_X}+${WIN_Y}") == 0)) ||
    fail "the band above the picture is not black"
fi

# Restored and resized by hand to 900 x 800: the picture is 900 x 675, no whole scale.
xdotool mousemove $((WIN_X + WIN_W / 2)) $((WIN_Y - 8)) click --repeat 2 --delay 80 1
sleep 1
xdotool windowsize "$GAME_WINDOW" 900 800
wait_window_size 900 800 10
sleep 1
picture_geometry
((PIC_W == 900 && PIC_H == 675)) || fail "the 900 x 800 window shows the picture at ${PIC_W} x ${PIC_H}"
wait_screen_like "$data/PICT_302.png" 360x140+140+0 20 10
screenshot "$QUARVEL_BUILD/e2e-window-900x800.png"

# The mouse through the fitted picture starts a game.
game_click 300 250
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 20
grep -qx 'window: 900 x 800' "$GAME_DIR/Configuration/Display.ini" || fail "the window's size was not kept: $(cat "$GAME_DIR/Configuration/Display.ini")"
echo "resize: maximised on 1280 x 1024 at twice the size, 900 x 800 fitted at 900 x 675, every icon size offered"
