#!/usr/bin/env bash
# A fatal error while the game holds the full screen: the box that reports it can be
# answered with Return and with a click on OK, and a SIGTERM while it shows ends the
# game. SIGINT, SIGTERM, SIGHUP (a closed terminal) and SIGQUIT end a game at its menu
# too, its preferences saved.
source "$(dirname "$0")/lib.sh"
broken="$E2E_TMP/broken-data"
mkdir -p "$broken"
cp -r "$QUARVEL_BUILD/Quarvel-Data/." "$broken/"
rm -f "$broken"/PICT_251.*
start_xvfb

# box_up: a fresh game from the broken data, in full screen (no Display.ini), up to
# its fatal-error box, whose window it keeps in BOX.
box_up() {
  rm -rf "$E2E_TMP/game"
  install_game "$broken"
  start_game
  BOX=$(wait_window "Quarvel" 60) || true
  [[ -n "$BOX" ]] || fail "no fatal-error box"
}

# ended_with_the_error HOW: the game ended with status 1 and its fatal-error text.
ended_with_the_error() {
  ((GAME_STATUS == 1)) || fail "$1: the game ended with status $GAME_STATUS"
  grep -q "LoadFont: files are missing or corrupt" "$E2E_TMP/game.err" || fail "$1: no fatal-error text"
}

box_up
[[ -z "$(xdotool search --name "^Vossberg's Quarvel!\$" 2>/dev/null || true)" ]] ||
  fail "the game's full-screen window still stands over the box"
xdotool key Return
wait_game_exit 10
ended_with_the_error "Return"

box_up
eval "$(xdotool getwindowgeometry --shell "$BOX")"
# The OK button is 80 x 26, centred, 16 pixels above the box's bottom edge.
point_and_click $((X + WIDTH / 2)) $((Y + HEIGHT - 16 - 13))
wait_game_exit 10
ended_with_the_error "a click on OK"

box_up
sleep 0.5
sent=$(date +%s%N)
kill -TERM "$GAME_PID"
wait_game_exit 10
took=$((($(date +%s%N) - sent) / 1000000))
ended_with_the_error "SIGTERM"
echo "fatal box: Return and a click on OK answer it; SIGTERM ended the game in $took ms"

# At the menu: a signal ends the game, its preferences saved.
for signal in INT TERM HUP QUIT; do
  rm -rf "$E2E_TMP/game"
  install_game
  start_game
  skip_to_menu
  kill -"$signal" "$GAME_PID"
  wait_game_exit 20
  expected=$((128 + $(kill -l "$signal")))
  ((GAME_STATUS == expected)) || fail "SIG$signal at the menu: status $GAME_STATUS, not $expected"
  [[ -s "$GAME_DIR/Configuration/Preferences.ini" ]] || fail "SIG$signal at the menu: the preferences were not saved"
  echo "SIG$signal at the menu: status $GAME_STATUS, preferences saved"
done
