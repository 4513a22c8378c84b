#!/usr/bin/env bash
# With no display to reach, the game says so and ends with a failure, instead of
# playing on unseen.
source "$(dirname "$0")/lib.sh"
install_game
n=900
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
for display in unset ":$n"; do
  if [[ $display == unset ]]; then unset DISPLAY; else export DISPLAY=$display; fi
  start_game
  wait_game_exit 60
  ((GAME_STATUS != 0)) || fail "DISPLAY $display: the game ended with status 0"
  grep -q "No display could be reached to show the game on" "$E2E_TMP/game.err" ||
    fail "DISPLAY $display: the error does not say that no display was reached"
  echo "DISPLAY $display: status $GAME_STATUS, the error said so"
done
