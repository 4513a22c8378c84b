#!/usr/bin/env bash
# A data folder without its fonts ends the game with the fatal-error text and a
# non-zero status, not with a crash.
source "$(dirname "$0")/lib.sh"
broken="$E2E_TMP/broken-data"
mkdir -p "$broken"
cp -r "$QUARVEL_BUILD/Quarvel-Data/." "$broken/"
rm -f "$broken"/PICT_25[0-9].* "$broken"/PICT_260.*
install_game "$broken"
unset DISPLAY
export SDL_VIDEODRIVER=dummy
start_game
wait_game_exit 60
((GAME_STATUS != 0)) || fail "the game ended with status 0 without its fonts"
grep -q "Sorry, a critical error has occurred. Please report the following error message:" "$E2E_TMP/game.err" ||
  fail "no fatal-error text on standard error"
grep -q "LoadFont: files are missing or corrupt" "$E2E_TMP/game.err" || fail "the error does not name the fonts"
echo "missing fonts: status $GAME_STATUS with the fatal-error text"
