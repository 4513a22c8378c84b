#!/usr/bin/env bash
# The real game under Xvfb with SDL's disk audio driver: the menu song is heard, the
# left board's moves sound on the left, the computer's board on the right.
source "$(dirname "$0")/../e2e/lib.sh"
: "${AUDIO_SIDES:?the audio_sides tool}"
data="$QUARVEL_BUILD/Quarvel-Data"
export SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE="$E2E_TMP/audio.raw"
start_xvfb
install_game
start_game
wait_screen_like "$data/PICT_300.png" 640x480+0+0 15 40  # after the splash
click 320 240
for id in 1313 666; do
  wait_screen_like "$data/PICT_$id.png" 640x480+0+0 15 20
  click 320 240
done
wait_screen_like "$data/PICT_302.png" 360x300+140+0 20 20

frame() { echo $(($(stat -c %s "$SDL_DISKAUDIOFILE") / 4)); }  # frames recorded so far
menu_from=$(frame)
sleep 3
menu_to=$(frame)
read -r level left right < <("$AUDIO_SIDES" "$SDL_DISKAUDIOFILE" "$menu_from" "$menu_to")
((level > 300)) || fail "the menu song is not heard (level $level)"
((left == 0 && right == 0)) || fail "the menu song is not centred ($left left, $right right)"

click 300 250
wait_screen_like "$data/PICT_1001.png" 640x40+0+440 25 20
hold() {  # hold KEY SECONDS
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}
game_from=$(frame)
# The player's side moves five steps a second; the computer moves its pairs less often,
# so over this span the left side must outnumber the right.
for _ in 1 2 3 4 5; do
  hold a 0.7
  hold d 0.7
done
sleep 1  # the computer places a pair or two more
game_to=$(frame)
read -r level left right < <("$AUDIO_SIDES" "$SDL_DISKAUDIOFILE" "$game_from" "$game_to")
((level > 300)) || fail "the stage song is not heard (level $level)"
((left >= 10 && left > right)) || fail "the left board's moves are not heard on the left ($left windows, $right on the right)"
((right >= 3)) || fail "the computer's board is not heard on the right ($right windows)"
# Songs and effects together stay under full scale: the master bus's limiter rounds
# every peak off below it.
peak=$(sox -t raw -r 44100 -e signed-integer -b 16 -c 2 "$SDL_DISKAUDIOFILE" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
[[ -n "$peak" ]] || fail "sox measured no peak"
awk -v p="$peak" 'BEGIN { exit !(p < -0.1) }' || fail "the mix reached full scale (peak $peak dB)"
echo "menu and stage songs heard; $left windows of left-board effects, $right of right-board effects; peak $peak dB"
