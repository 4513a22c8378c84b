#!/usr/bin/env bash
# Installs the game into a fresh prefix, checks what the desktop needs of it, and plays
# the installed game through its link in bin/ as a player who cannot write to the
# installed files: it finds its data and keeps its configuration in the player's own
# configuration folder.
source "$(dirname "$0")/desktop_lib.sh"
: "${QUARVEL_SOURCE:=$(cd "$(dirname "$0")/../.." && pwd)}"
chmod 755 "$E2E_TMP"  # the player below may not be root
prefix="$E2E_TMP/prefix"
cmake --install "$QUARVEL_BUILD" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"

game="$prefix/lib/quarvel"
[[ -x "$game/quarvel" ]] || fail "no executable in lib/quarvel"
[[ -f "$game/Quarvel-Data/PICT_300.png" && -f "$game/Quarvel-Data/Splash.bmp" ]] || fail "no data beside the executable"
[[ -L "$prefix/bin/quarvel" && "$(readlink "$prefix/bin/quarvel")" == "../lib/quarvel/quarvel" ]] ||
  fail "bin/quarvel is not a relative link to the game"
[[ "$(readlink -f "$prefix/bin/quarvel")" == "$(readlink -f "$game/quarvel")" ]] || fail "bin/quarvel leads elsewhere"

entry="$prefix/share/applications/quarvel.desktop"
[[ -f "$entry" ]] || fail "no desktop entry"
grep -qx "Exec=$prefix/bin/quarvel" "$entry" || fail "the desktop entry does not start the installed link"
grep -qx 'Icon=quarvel' "$entry" && grep -qx 'Type=Application' "$entry" && grep -q '^Categories=.*Game;' "$entry" ||
  fail "the desktop entry lacks its icon, type or category"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi
metainfo="$prefix/share/metainfo/quarvel.metainfo.xml"
[[ -f "$metainfo" ]] || fail "no metainfo"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$E2E_TMP/metainfo.log" 2>&1 || true
  ! grep -q '^E:' "$E2E_TMP/metainfo.log" || fail "the metainfo has errors: $(cat "$E2E_TMP/metainfo.log")"
fi
for size in 32 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/quarvel.png"
  [[ -f "$icon" ]] || fail "no icon of $size pixels"
  [[ "$(identify -format '%w %h %[channels]' "$icon")" == "$size $size srgba" ]] ||
    fail "the icon of $size pixels is $(identify -format '%w x %h %[channels]' "$icon")"
  # A round candy: see-through in the corners, solid in the middle.
  corner=$(convert "$icon" -alpha extract -format "%[fx:int(255*p{0,0})]" info:)
  middle=$(convert "$icon" -alpha extract -format "%[fx:int(255*p{$((size / 2)),$((size / 2))})]" info:)
  ((corner == 0 && middle == 255)) || fail "the icon of $size pixels is not a round candy ($corner, $middle)"
done
! ls "$game/Quarvel-Data/" | grep -q '^Icon_' || fail "the desktop icons were installed among the game's data"

# The player: nobody, when the test runs as root (who may write anywhere); otherwise
# the installed game is made read-only.
home="$E2E_TMP/home"
mkdir -p "$home"
run_as=()
if (($(id -u) == 0)); then
  chown 65534:65534 "$home"
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod -R a-w "$game"
fi

start_xvfb
(cd "$home" && HOME="$home" XDG_CONFIG_HOME="" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
  exec "${run_as[@]}" "$prefix/bin/quarvel" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err") &
GAME_PID=$!
GAME_WINDOW=$(wait_window "Vossberg's Quarvel!" 40)
through_opening_screens
quit_game

config="$home/.config/quarvel"
[[ -f "$config/Preferences.ini" ]] || fail "no preferences in ~/.config/quarvel: $(ls -la "$home" "$home/.config" 2>&1)"
grep -q '^keys: ' "$config/Preferences.ini" || fail "the preferences lack their key bindings"
[[ ! -e "$game/Configuration" ]] || fail "the installed game made a configuration folder beside itself"
if (($(id -u) == 0)); then
  [[ "$(stat -c %u "$config/Preferences.ini")" == 65534 ]] || fail "the preferences do not belong to the player"
fi
[[ "$(stat -c %a "$home/.config")" == 700 ]] || fail "the configuration home is open to others"
echo "install: the installed game runs through its link and keeps its configuration in ~/.config/quarvel"
