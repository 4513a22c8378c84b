#!/usr/bin/env bash
# A game whose X server goes away ends by itself, with status 1, a word on standard
# error and its preferences saved, instead of hanging on the lost display.
source "$(dirname "$0")/lib.sh"
start_xvfb
install_game
start_game
wait_window "Vossberg's Quarvel!" 40 >/dev/null
skip_to_menu
[[ ! -e "$GAME_DIR/Configuration/Preferences.ini" ]] || fail "the preferences were written before the end"
kill "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null || true
wait_game_exit 20
((GAME_STATUS == 1)) || fail "the game ended with status $GAME_STATUS after losing its display"
grep -q "Quarvel: the connection to the display was lost" "$E2E_TMP/game.err" || fail "no word of the lost display"
[[ -s "$GAME_DIR/Configuration/Preferences.ini" ]] || fail "the preferences were not saved"
echo "lost display: status $GAME_STATUS, preferences saved"
