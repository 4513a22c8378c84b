#!/usr/bin/env bash
# Builds the Debian package with scripts/package and judges it: lintian finds no error
# and no warning, the desktop entry and the metainfo pass their validators, the files
# lie where Debian puts a game's, the dependencies come from the libraries the game
# links, and the packaged game reports the package's version; the match server's package
# likewise, with its unit and its manual page.
set -euo pipefail
: "${QUARVEL_SOURCE:?the source folder}" "${QUARVEL_PACKAGE_BUILD:?the package build folder}"
work=$(mktemp -d /tmp/quarvel-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$QUARVEL_SOURCE/scripts/package" "$QUARVEL_PACKAGE_BUILD" >"$work/package.log" 2>&1 ||
  fail "scripts/package failed: $(tail -n 20 "$work/package.log")"
deb=$(tail -n 1 "$work/package.log")
[[ -f "$deb" ]] || fail "scripts/package named no package: $(tail -n 3 "$work/package.log")"

# The name is Debian's: package, version and architecture from the control fields.
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
[[ "$(basename "$deb")" == "quarvel_${version}_$(dpkg --print-architecture).deb" ]] ||
  fail "the package is named $(basename "$deb")"
[[ "$(field Package)" == quarvel && "$(field Section)" == games ]] || fail "not the games package quarvel"

# lintian: nothing at the error or warning level (information and pedantic notes may
# stay). It ends with 1 when it could not judge the package at all, with 2 when it
# objects.
status=0
lintian --pedantic --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>"$work/lintian.err" || status=$?
((status != 1)) || fail "lintian could not run: $(cat "$work/lintian.err")"
if grep -E '^(E|W): ' "$work/lintian.log" || ((status != 0)); then fail "lintian objects (above)"; fi

dpkg-deb -x "$deb" "$work/root"
root="$work/root"
for path in usr/games/quarvel usr/share/games/quarvel/Splash.bmp usr/share/man/man6/quarvel.6.gz \
  usr/share/doc/quarvel/copyright usr/share/doc/quarvel/changelog.gz usr/share/icons/hicolor/256x256/apps/quarvel.png; do
  [[ -f "$root/$path" ]] || fail "the package lacks /$path"
done
entries=("$root"/usr/share/applications/*.desktop)
metainfos=("$root"/usr/share/metainfo/*.metainfo.xml)
((${#entries[@]} == 1 && ${#metainfos[@]} == 1)) || fail "not one desktop entry and one metainfo"
[[ -f "${entries[0]}" && -f "${metainfos[0]}" ]] || fail "no desktop entry or no metainfo"
desktop-file-validate "${entries[0]}" >"$work/desktop.log" 2>&1 || fail "desktop-file-validate: $(cat "$work/desktop.log")"
[[ ! -s "$work/desktop.log" ]] || fail "desktop-file-validate: $(cat "$work/desktop.log")"
appstreamcli validate --no-net "${metainfos[0]}" >"$work/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.log")"
grep -q '^Exec=/usr/games/quarvel %f$' "${entries[0]}" || fail "the desktop entry does not start /usr/games/quarvel with a file"
# A replay file opened from the desktop goes to the game: its type is known by name and
# by its first bytes, and the entry and the metainfo both name it.
mime="$root/usr/share/mime/packages/org.quarvel.quarvel.xml"
[[ -f "$mime" ]] || fail "the package lacks the replay files' type"
grep -q '<mime-type type="application/x-quarvel-replay">' "$mime" || fail "the replay type file names another type"
grep -q '^MimeType=application/x-quarvel-replay;$' "${entries[0]}" || fail "the desktop entry names no replay type"
grep -q '<mediatype>application/x-quarvel-replay</mediatype>' "${metainfos[0]}" || fail "the metainfo names no replay type"
grep -q "<release version=\"$version\"" "${metainfos[0]}" || fail "the metainfo does not name release $version"
zcat "$root/usr/share/doc/quarvel/changelog.gz" | head -n 1 | grep -q "^quarvel ($version) " ||
  fail "the changelog's last entry is not $version"

# Every library the game links is a dependency, as its package's shared-library files
# (symbols or shlibs) name it: what dpkg-shlibdeps should have found.
depends=$(field Depends)
dependency_of() {  # the package a binary linking the library $1 must depend on
  local path owner info
  path=$(readlink -f "$(ldconfig -p | awk -v l="$1" '$1 == l {print $NF; exit}')")
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "${path#/usr}" 2>/dev/null || true)
  owner=${owner%%:*}
  [[ -n "$owner" ]] || return 0
  for info in /var/lib/dpkg/info/"$owner"{,:*}.symbols /var/lib/dpkg/info/"$owner"{,:*}.shlibs; do
    [[ -f "$info" ]] || continue
    local soname=${1%.so.*} major=${1##*.so.}
    awk -v l="$1" -v s="$soname" -v m="$major" \
      '($1 == l) || ($1 == s && $2 == m) {print ($1 == l ? $2 : $3); exit}' "$info" | grep . && return 0
  done
  echo "$owner"
}
for library in $(objdump -p "$root/usr/games/quarvel" | awk '/NEEDED/ {print $2}'); do
  dependency=$(dependency_of "$library")
  [[ -n "$dependency" ]] || fail "no Debian package owns $library"
  [[ "$depends" =~ (^|, )"$dependency"( |,|$) ]] || fail "$library needs $dependency, which Depends ($depends) lacks"
done

# The packaged game tells its version; the data it needs lie under share/games.
[[ "$("$root/usr/games/quarvel" --version)" == "Quarvel $version" ]] ||
  fail "the packaged game says \"$("$root/usr/games/quarvel" --version 2>&1)\", the package $version"
[[ -z "$(find "$root" -perm /022 ! -type l)" ]] || fail "files others may write: $(find "$root" -perm /022 ! -type l)"

# The match server's package: judged by lintian the same way, with the program, its
# systemd unit (which names the manual) and its manual page where Debian puts them.
server_deb=$(tail -n 2 "$work/package.log" | head -n 1)
[[ -f "$server_deb" && "$(basename "$server_deb")" == "quarvel-server_${version}_$(dpkg --print-architecture).deb" ]] ||
  fail "scripts/package named no server package: $(tail -n 3 "$work/package.log")"
[[ "$(dpkg-deb -f "$server_deb" Package)" == quarvel-server && "$(dpkg-deb -f "$server_deb" Section)" == net ]] ||
  fail "not the net package quarvel-server"
status=0
lintian --pedantic --display-info --fail-on error,warning "$server_deb" >"$work/lintian-server.log" 2>"$work/lintian.err" ||
  status=$?
((status != 1)) || fail "lintian could not run on the server package: $(cat "$work/lintian.err")"
if grep -E '^(E|W): ' "$work/lintian-server.log" || ((status != 0)); then fail "lintian objects to the server package (above)"; fi
dpkg-deb -x "$server_deb" "$work/server"
for path in usr/bin/quarvel-server usr/lib/systemd/system/quarvel-server.service usr/share/man/man1/quarvel-server.1.gz \
  usr/share/doc/quarvel-server/copyright usr/share/doc/quarvel-server/changelog.gz; do
  [[ -f "$work/server/$path" ]] || fail "the server package lacks /$path"
done
grep -q '^Documentation=man:quarvel-server(1)$' "$work/server/usr/lib/systemd/system/quarvel-server.service" ||
  fail "the unit does not name the manual page"
zcat "$work/server/usr/share/man/man1/quarvel-server.1.gz" >"$work/quarvel-server.1"
bash "$QUARVEL_SOURCE/tests/server/manual.sh" "$work/server/usr/bin/quarvel-server" "$work/quarvel-server.1" >/dev/null
[[ "$("$work/server/usr/bin/quarvel-server" --version)" == "quarvel-server $version "* ]] ||
  fail "the packaged server says \"$("$work/server/usr/bin/quarvel-server" --version 2>&1)\", the package $version"
[[ -z "$(find "$work/server" -perm /022 ! -type l)" ]] || fail "server files others may write: $(find "$work/server" -perm /022 ! -type l)"

echo "package: $(basename "$deb") passes lintian ($(grep -c . "$work/lintian.log" || true) notes), desktop-file-validate and appstreamcli; $(basename "$server_deb") lintian ($(grep -c . "$work/lintian-server.log" || true) notes) and its manual"
