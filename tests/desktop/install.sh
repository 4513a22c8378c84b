#!/usr/bin/env bash
# Installs the game into a fresh prefix, checks what the desktop needs of it, and plays
# the installed game as a player who cannot write to the installed files: it finds its
# data under share/games/ and keeps its configuration in the player's own configuration
# folder.
source "$(dirname "$0")/../e2e/lib.sh"
: "${QUARVEL_SOURCE:=$(cd "$(dirname "$0")/../.." && pwd)}"
chmod 755 "$E2E_TMP"  # the player below may not be root
prefix="$E2E_TMP/prefix"
cmake --install "$QUARVEL_BUILD" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
  fail "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"

game="$prefix/games/quarvel"
data="$prefix/share/games/quarvel"
[[ -x "$game" && -f "$game" ]] || fail "no executable in games/"
[[ -f "$data/PICT_300.png" && -f "$data/Splash.bmp" ]] || fail "no data in share/games/quarvel"
[[ ! -e "$prefix/games/Quarvel-Data" ]] || fail "the data were installed beside the executable"
[[ "$("$game" --version)" =~ ^Quarvel\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version says: $("$game" --version 2>&1)"

entry=$(echo "$prefix"/share/applications/*.desktop)
[[ -f "$entry" ]] || fail "no desktop entry"
grep -qx "Exec=$game %f" "$entry" || fail "the desktop entry does not start the installed game"
# A replay file opened from the desktop: its type installed, named by the entry.
[[ -f "$prefix/share/mime/packages/$(basename "$entry" .desktop).xml" ]] || fail "no replay file type installed"
grep -qx 'MimeType=application/x-quarvel-replay;' "$entry" || fail "the desktop entry opens no replay files"
grep -qx 'Icon=quarvel' "$entry" && grep -qx 'Type=Application' "$entry" && grep -q '^Categories=.*Game;' "$entry" ||
  fail "the desktop entry lacks its icon, type or category"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi
id=$(basename "$entry" .desktop)
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[[ -f "$metainfo" ]] || fail "no metainfo named after the desktop entry $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch the desktop entry"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >"$E2E_TMP/metainfo.log" 2>&1 || true
  ! grep -q '^E:' "$E2E_TMP/metainfo.log" || fail "the metainfo has errors: $(cat "$E2E_TMP/metainfo.log")"
fi
zcat "$prefix/share/man/man6/quarvel.6.gz" | grep -q '^\.TH QUARVEL 6' || fail "no manual page in man6"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$prefix/share/doc/quarvel/copyright" || fail "no machine-readable copyright"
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
! ls "$data" | grep -q '^Icon_' || fail "the desktop icons were installed among the game's data"

# The player: nobody, when the test runs as root (who may write anywhere); otherwise
# the installed game is made read-only.
home="$E2E_TMP/home"
mkdir -p "$home"
run_as=()
if (($(id -u) == 0)); then
  chown 65534:65534 "$home"
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod -R a-w "$prefix"
fi

start_xvfb
(cd "$home" && HOME="$home" XDG_CONFIG_HOME="" SDL_AUDIODRIVER=dummy \
  exec "${run_as[@]}" "$game" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err") &
GAME_PID=$!
GAME_WINDOW=$(wait_window "Vossberg's Quarvel!" 40)
skip_to_menu
quit_through_farewell
((GAME_STATUS == 0)) || fail "the game ended with status $GAME_STATUS"

config="$home/.config/quarvel"
[[ -f "$config/Preferences.ini" ]] || fail "no preferences in ~/.config/quarvel: $(ls -la "$home" "$home/.config" 2>&1)"
grep -q '^keys: ' "$config/Preferences.ini" || fail "the preferences lack their key bindings"
[[ ! -e "$prefix/games/Configuration" ]] || fail "the installed game made a configuration folder beside itself"
if (($(id -u) == 0)); then
  [[ "$(stat -c %u "$config/Preferences.ini")" == 65534 ]] || fail "the preferences do not belong to the player"
fi
[[ "$(stat -c %a "$home/.config")" == 700 ]] || fail "the configuration home is open to others"
echo "install: the installed game finds its data in share/games/quarvel and keeps its configuration in ~/.config/quarvel"
