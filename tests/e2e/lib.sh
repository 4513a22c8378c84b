#!/usr/bin/env bash
# The one library of the end-to-end and desktop runs: the real game under its own
# Xvfb, driven with xdotool, seen through screenshots. Every wait has a deadline and
# polls; nothing sleeps longer than the game needs.
set -euo pipefail
# A command that stops the run names itself, instead of the run ending in silence.
set -o errtrace
trap 'echo "failed (status $?): ${BASH_SOURCE[0]##*/}:$LINENO: $BASH_COMMAND" >&2' ERR

: "${QUARVEL_BUILD:?the build folder}"
E2E_TMP=$(mktemp -d /tmp/quarvel-e2e-XXXXXX)
# Every run of the sanitized game looks for leaks at its end; only the libraries' own
# are let pass (the same list as the test programs').
cp "$(dirname "${BASH_SOURCE[0]}")/../support/leaks.supp" "$E2E_TMP/leaks.supp"
export LSAN_OPTIONS="suppressions=$E2E_TMP/leaks.supp"
XVFB_PID=""
GAME_PID=""
# The game's window, once a run has found it (GAME_WINDOW=$(wait_window ...)). From
# then on the game is seen and clicked through that window, at whatever place and
# size it is shown, brought back to the game's 640 x 480; until then the whole
# screen is the game's.
GAME_WINDOW=""

# Every X client call has a deadline of its own, so a stuck call fails the test
# instead of hanging it.
XDOTOOL=$(type -P xdotool)
IMPORT=$(type -P import)
xdotool() { timeout 10 "$XDOTOOL" "$@"; }
import() { timeout 20 "$IMPORT" "$@"; }

# Every replay the run's games kept (in any Replays folder of the run's) is played to
# its end, without a window, by a private copy of the game, and must end at the match,
# the scores and the tick count it was recorded with.
check_recorded_replays() {
  local replays=()
  mapfile -d '' replays < <(find "$E2E_TMP" -path '*/Replays/*.qreplay' -type f -print0 2>/dev/null)
  ((${#replays[@]} > 0)) || return 0
  mkdir -p "$E2E_TMP/check"
  cp "$QUARVEL_BUILD/quarvel" "$E2E_TMP/check/quarvel"
  ln -sfn "$QUARVEL_BUILD/Quarvel-Data" "$E2E_TMP/check/Quarvel-Data"
  local said status=0
  said=$(timeout 120 "$E2E_TMP/check/quarvel" --check-replay "${replays[@]}" 2>"$E2E_TMP/check/err") || status=$?
  sed "s|$E2E_TMP/||; s/^/  replay: /" <<<"$said"
  # A run that names a known fault of its replays says so and lets it pass.
  if ((status != 0)) && [[ -n "${E2E_REPLAYS_KNOWN_FAULT:-}" ]]; then
    echo "  replay: known fault, not failed: $E2E_REPLAYS_KNOWN_FAULT" >&2
    return 0
  fi
  if ((status != 0)); then
    echo "FAIL: a replay the run kept did not play back as it was recorded (status $status)" >&2
    sed 's/^/  check: /' "$E2E_TMP/check/err" >&2
    # The replays stay beside the failure's screenshot, to be looked into.
    local kept="$QUARVEL_BUILD/e2e-failure-$(basename "$0" .sh)-replays"
    mkdir -p "$kept" && cp "${replays[@]}" "$kept/" 2>/dev/null || true
    return 1
  fi
}

cleanup() {
  local status=$?  # the run's, when the exit trap calls this first
  # SIGKILL: the game would save its preferences on SIGTERM, into a folder about to go.
  [[ -n "$GAME_PID" ]] && kill -9 "$GAME_PID" 2>/dev/null || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  # A run that passed fails here when one of its replays does not play back; the
  # status of one that failed stays as it was.
  if ((status == 0)) && ! check_recorded_replays; then
    rm -rf "$E2E_TMP"
    exit 1
  fi
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -n "${DISPLAY:-}" ]] && command -v import >/dev/null; then
    import -display "$DISPLAY" -window root "${QUARVEL_BUILD}/e2e-failure-$(basename "$0" .sh).png" 2>/dev/null || true
  fi
  [[ -f "$E2E_TMP/game.err" ]] && sed 's/^/  game: /' "$E2E_TMP/game.err" >&2
  exit 1
}

# start_xvfb [WIDTH HEIGHT]: a private X server (640 x 480 unless given). The server
# picks a free display number itself and tells it through a file: runs that start at
# the same moment never share a display, as they could when each picked a number and
# one then talked to the other's server. It keeps running between clients, as a
# desktop does, rather than starting afresh each time the last of the runs' short
# xdotool calls lets go of it.
start_xvfb() {
  local size="${1:-640}x${2:-480}" n=""
  Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    kill -0 "$XVFB_PID" 2>/dev/null || break
    n=$(head -n 1 "$E2E_TMP/display" 2>/dev/null || true)
    if [[ "$n" =~ ^[0-9]+$ ]]; then
      export DISPLAY=":$n"
      xdpyinfo >/dev/null 2>&1 && return 0
    fi
    sleep 0.1
  done
  fail "no Xvfb display could be started"
}

# install_game [data-folder]: a private copy of the game, so its Configuration is ours.
install_game() {
  local data="${1:-$QUARVEL_BUILD/Quarvel-Data}"
  mkdir -p "$E2E_TMP/game"
  cp "$QUARVEL_BUILD/quarvel" "$E2E_TMP/game/quarvel"
  ln -s "$data" "$E2E_TMP/game/Quarvel-Data"
  GAME_DIR="$E2E_TMP/game"
}

# start_game [ARGUMENTS]: runs the installed copy in the background.
start_game() {
  (cd "$E2E_TMP" && SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    exec "$GAME_DIR/quarvel" "$@" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err") &
  GAME_PID=$!
}

# wait_game_exit SECONDS: waits for the game to end and sets GAME_STATUS.
wait_game_exit() {
  local deadline=$((SECONDS + $1))
  while ((SECONDS < deadline)); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      set +e
      wait "$GAME_PID"
      GAME_STATUS=$?
      set -e
      GAME_PID=""
      return 0
    fi
    sleep 0.1
  done
  fail "the game did not end within $1 seconds"
}

# wait_window NAME SECONDS: waits for a window of that name; prints its id.
wait_window() {
  local deadline=$((SECONDS + $2)) id
  while ((SECONDS < deadline)); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for the window '$1'"
    sleep 0.05
  done
  fail "no window '$1' within $2 seconds"
}

# wait_no_window NAME SECONDS
wait_no_window() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  fail "the window '$1' was still there after $2 seconds"
}

# start_openbox: a real window manager on the X server started last, stopped at exit.
start_openbox() {
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  WM_PID=$!
  trap 'kill "$WM_PID" 2>/dev/null || true; cleanup' EXIT
  local deadline=$((SECONDS + 10))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    ((SECONDS < deadline)) || fail "openbox did not start"
    sleep 0.1
  done
}

# screenshot FILE: what the X server shows.
screenshot() { import -display "$DISPLAY" -window root "$1"; }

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

# picture_geometry: sets PIC_X, PIC_Y, PIC_W, PIC_H and PIC_K: the game's picture in its
# window, placed as the game places it: the largest 4:3 area, a whole multiple of
# 640 x 480 (PIC_K) when one fills seven eighths of its width, centred on black;
# PIC_K is 0 when the picture's size is no whole multiple.
picture_geometry() {
  window_geometry
  local units=$((WIN_W / 4))
  ((WIN_H / 3 < units)) && units=$((WIN_H / 3))
  PIC_W=$((units * 4)) PIC_H=$((units * 3))
  local k=$((PIC_W / 640))
  if ((k >= 1 && 640 * k * 8 >= PIC_W * 7)); then
    PIC_W=$((640 * k)) PIC_H=$((480 * k)) PIC_K=$k
  else
    PIC_K=0
  fi
  PIC_X=$((WIN_X + (WIN_W - PIC_W) / 2))
  PIC_Y=$((WIN_Y + (WIN_H - PIC_H) / 2))
}

# game_view FILE: what the game shows, at 640 x 480: the screen, or once GAME_WINDOW is
# known, the game's picture in its window scaled back. A screenshot that a busy
# machine did not deliver in time is taken again.
game_view() {
  [[ -n "$GAME_WINDOW" ]] || { screenshot "$1"; return; }
  picture_geometry
  local try
  for try in 1 2 3; do
    screenshot "$E2E_TMP/root.png" 2>/dev/null && break
    ((try < 3)) || fail "no screenshot could be taken"
    sleep 0.5
  done
  convert "$E2E_TMP/root.png" -crop "${PIC_W}x${PIC_H}+${PIC_X}+${PIC_Y}" +repage -scale 640x480! "$1"
}

# window_on_screen WIDTH HEIGHT: fails unless the game's window lies wholly on a
# screen of that size.
window_on_screen() {
  window_geometry
  ((WIN_X >= 0 && WIN_Y >= 0 && WIN_X + WIN_W <= $1 && WIN_Y + WIN_H <= $2)) ||
    fail "the window (${WIN_W} x ${WIN_H} at ${WIN_X}, ${WIN_Y}) runs off the $1 x $2 screen"
}

# full_screen_centred WIDTH HEIGHT: fails unless the game's window fills a screen of
# that size with the picture centred on black, placed as the game places it.
full_screen_centred() {
  window_geometry
  ((WIN_X == 0 && WIN_Y == 0 && WIN_W == $1 && WIN_H == $2)) ||
    fail "full screen is ${WIN_W} x ${WIN_H} at ${WIN_X}, ${WIN_Y}, not the whole $1 x $2 screen"
  picture_geometry
  screenshot "$E2E_TMP/full.png"
  local left=$((PIC_X - WIN_X)) top=$((PIC_Y - WIN_Y)) band
  for band in "${left}x$2+0+0" "${left}x$2+$((PIC_X + PIC_W))+0" "$1x${top}+0+0" "$1x${top}+0+$((PIC_Y + PIC_H))"; do
    [[ $band == 0x* || $band == *x0+* ]] && continue
    (($(mean_brightness "$E2E_TMP/full.png" "$band") == 0)) || fail "the border $band around the picture is not black"
  done
}

# game_point X Y: where on the screen the game shows its point (X, Y) of 640 x 480.
game_point() {
  if [[ -z "$GAME_WINDOW" ]]; then
    echo "$1 $2"
  else
    picture_geometry
    echo "$((PIC_X + (2 * $1 + 1) * PIC_W / 1280)) $((PIC_Y + (2 * $2 + 1) * PIC_H / 960))"
  fi
}

# pixel FILE X Y: the colour there as "r,g,b" (0..255).
pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:
}

# mean_brightness FILE [GEOMETRY]: the mean gray level 0..255 of the picture or of an area.
mean_brightness() {
  if [[ -n "${2:-}" ]]; then
    convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:int(255*mean)]' info:
  else
    convert "$1" -colorspace Gray -format '%[fx:int(255*mean)]' info:
  fi
}

# difference A B [GEOMETRY]: the share (0..100) of pixels that differ by more than 12 %.
difference() {
  local a="$1" b="$2"
  if [[ -n "${3:-}" ]]; then
    convert "$a" -crop "$3" +repage "$E2E_TMP/da.png"
    convert "$b" -crop "$3" +repage "$E2E_TMP/db.png"
    a="$E2E_TMP/da.png"
    b="$E2E_TMP/db.png"
  fi
  local total ae
  total=$(convert "$a" -format '%[fx:w*h]' info:)
  ae=$(compare -metric AE -fuzz 12% "$a" "$b" null: 2>&1 || true)
  awk -v ae="${ae%% *}" -v total="$total" 'BEGIN { printf "%d\n", (ae + 0) * 100 / total }'
}

# wait_screen_like PICTURE GEOMETRY MAXDIFF SECONDS: polls the game's view until the
# area differs from PICTURE in at most MAXDIFF percent of its pixels.
wait_screen_like() {
  local deadline=$((SECONDS + $4)) d=100
  while ((SECONDS < deadline)); do
    game_view "$E2E_TMP/now.png"
    d=$(difference "$E2E_TMP/now.png" "$1" "$2")
    ((d <= $3)) && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $(basename "$1")"
    sleep 0.2
  done
  fail "the game did not come to look like $(basename "$1") within $4 seconds (last difference $d %)"
}

# click X Y: a press held for a tenth of a second, as a hand would; the game samples
# the button once per tick, so an instantaneous click could fall between two samples.
click() {
  xdotool mousemove "$1" "$2" mousedown 1
  sleep 0.1
  xdotool mouseup 1
}

# game_click X Y: a click at a point of the game's 640 x 480 screen.
game_click() {
  local at
  at=$(game_point "$1" "$2")
  click ${at% *} ${at#* }
}

# skip_to_menu: from the start of the game, waits for each opening picture, clicks it
# away and waits for the start menu (compared on its calm middle, away from the
# falling candies and the cursor).
skip_to_menu() {
  local data="$QUARVEL_BUILD/Quarvel-Data" id
  [[ -n "$GAME_WINDOW" ]] || wait_window "Vossberg's Quarvel!" 40 >/dev/null
  for id in 300 1313 666; do
    wait_screen_like "$data/PICT_$id.png" 640x480+0+0 15 30
    game_click 320 240
  done
  wait_screen_like "$data/PICT_302.png" 360x300+140+0 20 20
}

# skip_to_menu_with_keys: the same with the keyboard alone, the pointer parked in a
# corner and left there: Return on each opening picture, then the start menu, compared
# on its logo.
skip_to_menu_with_keys() {
  local data="$QUARVEL_BUILD/Quarvel-Data" id
  [[ -n "$GAME_WINDOW" ]] || wait_window "Vossberg's Quarvel!" 40 >/dev/null
  xdotool mousemove 630 10
  for id in 300 1313 666; do
    wait_screen_like "$data/PICT_$id.png" 640x480+0+0 15 30
    press Return
  done
  wait_menu 20
}

# quit_through_farewell: Alt+F4, then clicks through the farewell pages until the
# game has ended; sets GAME_STATUS.
quit_through_farewell() {
  local at
  at=$(game_point 320 240)
  xdotool mousemove ${at% *} ${at#* }
  xdotool key alt+F4
  local deadline=$((SECONDS + 90))
  while kill -0 "$GAME_PID" 2>/dev/null && ((SECONDS < deadline)); do
    game_click 320 240 2>/dev/null || true  # the window goes as the game ends
    sleep 0.3
  done
  wait_game_exit 5
}

press() {  # press KEY: held for three ticks
  xdotool keydown "$1"
  sleep 0.05
  xdotool keyup "$1"
}
hold() {  # hold KEY SECONDS: the held key repeats a step every 12 ticks
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

# ---- Menu, dialogs and pages ---------------------------------------------------------

# point_and_click X Y: moves the pointer there first and clicks a moment later, as a hand
# does, so the game has seen where the pointer is before the button goes down.
point_and_click() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  click "$1" "$2"
}

# start_at_menu: a private game under its own Xvfb, brought to the start menu.
start_at_menu() {
  start_xvfb
  install_game
  start_game
  skip_to_menu
}

# wait_menu SECONDS: waits for the start menu, compared on its logo, which no item's
# dimming reaches.
wait_menu() { wait_screen_like "$QUARVEL_BUILD/Quarvel-Data/PICT_302.png" 360x140+140+0 15 "$1"; }

# end_game_from_pause: Escape opens the pause dialog, "End Game" shows the game-over
# picture (a click ends it) and the credits roll (Escape ends it); the menu follows.
end_game_from_pause() {
  local data="$QUARVEL_BUILD/Quarvel-Data"
  press Escape
  wait_until 5 "pause dialog" dialog_open
  point_and_click 400 250  # "End Game"
  wait_screen_like "$data/PICT_303.png" 640x480+0+0 15 10
  click 320 240
  wait_screen_like "$data/PICT_301.png" 300x480+320+0 15 20
  press Escape
  wait_menu 20
}

# wait_until SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
wait_until() {
  local deadline=$((SECONDS + $1)) what="$2"
  shift 2
  while ((SECONDS < deadline)); do
    "$@" && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $what"
    sleep 0.1
  done
  fail "no $what within the deadline"
}

# dialog_open [tall]: the dialog box stands open, its black outline across the screen.
dialog_open() {
  local top=120 bottom=359
  [[ "${1:-}" == tall ]] && { top=108; bottom=371; }
  screenshot "$E2E_TMP/box.png"
  (($(mean_brightness "$E2E_TMP/box.png" 440x1+100+$top) < 10 &&
    $(mean_brightness "$E2E_TMP/box.png" 440x1+100+$bottom) < 10 &&
    $(mean_brightness "$E2E_TMP/box.png" 400x100+120+190) > 20))  # not a faded-out screen
}
dialog_closed() { ! dialog_open "$@"; }

# spread FILE GEOMETRY: the spread of gray levels in an area (0..1000); flat areas are near 0.
spread() {
  convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:int(1000*standard_deviation)]' info:
}

# changed_pixels A B GEOMETRY: how many pixels of the area differ by more than 12 %.
changed_pixels() {
  convert "$1" -crop "$3" +repage "$E2E_TMP/ca.png"
  convert "$2" -crop "$3" +repage "$E2E_TMP/cb.png"
  local ae
  ae=$(compare -metric AE -fuzz 12% "$E2E_TMP/ca.png" "$E2E_TMP/cb.png" null: 2>&1 || true)
  echo "${ae%% *}" | awk '{ printf "%d\n", $1 }'
}

# prefs_line KEY: the hexadecimal digits of one line of the private preferences file.
prefs_line() {
  sed -n "s/^$1: //p" "$GAME_DIR/Configuration/Preferences.ini" | tr -d '\r'
}

# farewell_page_shown N: the screen shows the opening view of farewell page N (0..6).
farewell_page_shown() {
  local top=0  # pages 1, 3, 5 and 6 scroll up, from the foot of their picture
  case "$1" in 1 | 3 | 5 | 6) top=250 ;; esac
  convert "$QUARVEL_BUILD/Quarvel-Data/PICT_$((304 + $1)).png" -crop 640x480+0+$top +repage "$E2E_TMP/page.png"
  screenshot "$E2E_TMP/now.png"
  (($(difference "$E2E_TMP/now.png" "$E2E_TMP/page.png") <= 30))
}

# quit_at_farewell: Alt+F4 at the start menu, then Escape on the first farewell page,
# which ends the game at once, the preferences written; sets GAME_STATUS.
quit_at_farewell() {
  xdotool key alt+F4
  wait_until 20 "first farewell page" farewell_page_shown 0
  press Escape
  wait_game_exit 10
}

# ---- Two games of one run (online play) ---------------------------------------------

# free_udp_port: a UDP port of the loopback the system had free a moment ago.
free_udp_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("", 0)); print(s.getsockname()[1])'
}
# host_on_port FOLDER PORT: the game in FOLDER hosts on PORT ("port:" of its Online.ini).
host_on_port() {
  mkdir -p "$1/Configuration"
  printf 'port: %s\n' "$2" >"$1/Configuration/Online.ini"
}

# start_second NAME [OPTION...]: a game of its own beside the one the run keeps, under
# its own X server, in its own folder, started with the options given.
start_second() {
  local name=$1
  shift
  start_xvfb
  eval "${name}_DISPLAY=\$DISPLAY ${name}_XVFB=\$XVFB_PID"
  mkdir -p "$E2E_TMP/$name"
  cp "$QUARVEL_BUILD/quarvel" "$E2E_TMP/$name/quarvel"
  ln -s "$QUARVEL_BUILD/Quarvel-Data" "$E2E_TMP/$name/Quarvel-Data"
  (cd "$E2E_TMP/$name" && SDL_AUDIODRIVER=dummy exec ./quarvel "$@" >game.out 2>game.err) &
  eval "${name}_PID=\$!"
}
# use NAME: the game and X server the helpers act on.
use() {
  eval "export DISPLAY=\$${1}_DISPLAY; GAME_PID=\$${1}_PID; XVFB_PID=\$${1}_XVFB"
}
# stop_all: ends the games of start_second "host" and "join" and their X servers.
stop_all() {
  for n in host join; do eval "kill -9 \${${n}_PID:-} 2>/dev/null; kill \${${n}_XVFB:-} 2>/dev/null"; done
  GAME_PID="" XVFB_PID=""
}
# expect_host_moves_on_both NAME: a key held on the host's game moves its candy on both
# screens, on its own (left) board there and on the right board of the joiner's
# screen, and hardly the joiner's own; the pictures after go to NAME-host.png and
# NAME-join.png in the build folder.
expect_host_moves_on_both() {
  local left=144x312+79+84 right=144x312+417+84
  use host; screenshot "$E2E_TMP/host-before.png"
  use join; screenshot "$E2E_TMP/join-before.png"
  use host
  hold a 0.4
  sleep 0.6
  screenshot "$E2E_TMP/host-after.png"
  use join; screenshot "$E2E_TMP/join-after.png"
  cp "$E2E_TMP/host-after.png" "$QUARVEL_BUILD/$1-host.png"
  cp "$E2E_TMP/join-after.png" "$QUARVEL_BUILD/$1-join.png"
  local hostOwn joinOther joinOwn
  hostOwn=$(changed_pixels "$E2E_TMP/host-before.png" "$E2E_TMP/host-after.png" $left)
  joinOther=$(changed_pixels "$E2E_TMP/join-before.png" "$E2E_TMP/join-after.png" $right)
  joinOwn=$(changed_pixels "$E2E_TMP/join-before.png" "$E2E_TMP/join-after.png" $left)
  echo "changed pixels: host's board on its screen $hostOwn, on the joiner's $joinOther; the joiner's own $joinOwn"
  ((hostOwn > 150)) || fail "the host's candy did not move on the host's screen"
  ((joinOther > 150)) || fail "the host's candy did not move on the joiner's screen"
  ((joinOwn * 3 < joinOther)) || fail "the joiner's own board changed as much as the host's"
}

# start_match_server [OPTION...]: the build's quarvel-server on the loopback, on a port the
# system picks: SERVER_PID, SERVER_PORT (TCP) and SERVER_UDP; its log in
# $E2E_TMP/server.out, which server_says TEXT reads.
server_says() { grep -q "$1" "$E2E_TMP/server.out"; }
start_match_server() {
  "$QUARVEL_BUILD/quarvel-server" --address 127.0.0.1 --port 0 "$@" >"$E2E_TMP/server.out" 2>"$E2E_TMP/server.err" &
  SERVER_PID=$!
  for ((i = 0; i < 100; i++)); do server_says "listening on TCP port" && break; sleep 0.1; done
  SERVER_PORT=$(sed -n 's/.*listening on TCP port \([0-9]*\) .*/\1/p' "$E2E_TMP/server.out")
  SERVER_UDP=$(sed -n 's/.* and UDP port \([0-9]*\)$/\1/p' "$E2E_TMP/server.out")
  [[ -n $SERVER_PORT && -n $SERVER_UDP ]] || fail "the server did not say where it listens"
}
