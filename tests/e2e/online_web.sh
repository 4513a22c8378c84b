#!/usr/bin/env bash
# A desktop game and a browser's page in one match: a match server on the loopback
# serves the page (build-web/site); the desktop game under Xvfb makes a room from its
# menu, and the page in headless Chromium opens the room's link, which joins it at
# once (tests/web/online.js --join). A key held on the desktop moves its candy on the
# desktop's screen and on the right board of the page; the match goes on in step.
#   QUARVEL_BUILD=<build> QUARVEL_SITE=<build-web/site> QUARVEL_NODE=<node> bash online_web.sh
source "$(dirname "$0")/lib.sh"
site="${QUARVEL_SITE:?the site folder of the web build}"
[[ -f $site/index.html ]] || fail "no web build in $site"

# One desktop game (stop_all ends two), the server and the page's driver, whichever still run.
trap 'kill -9 ${host_PID:-} 2>/dev/null || true; kill ${host_XVFB:-} ${SERVER_PID:-} ${PAGE_PID:-} 2>/dev/null || true; cleanup' EXIT
start_match_server --site "$site"
port=$SERVER_PORT

start_second host --server "127.0.0.1:$port"
use host; skip_to_menu

# "2 Players", "Play online", "Make a room"; the server logs the room's code.
point_and_click 318 324
sleep 1
point_and_click 320 320
sleep 1
point_and_click 320 218
wait_until 10 "a room on the server" server_says "opened (udp)"
code=$(sed -n 's/^.*room \([A-Z]*\) opened (udp).*$/\1/p' "$E2E_TMP/server.out" | head -n1)
[[ $code =~ ^[BCDFGHJKLMNPQRSTVWXZ]{8}$ ]] || fail "no room's code in the server's log: $(cat "$E2E_TMP/server.out")"

# The page opens the link the desktop game shows, and answers "look" and "end".
mkfifo "$E2E_TMP/to-page"
"${QUARVEL_NODE:-node}" "$(dirname "$0")/../web/online.js" --join "http://127.0.0.1:$port/#$code" \
  "$QUARVEL_BUILD/Quarvel-Data" "$QUARVEL_BUILD" <"$E2E_TMP/to-page" >"$E2E_TMP/page.out" 2>&1 &
PAGE_PID=$!
exec 7>"$E2E_TMP/to-page"
page_says() { grep -q "$1" "$E2E_TMP/page.out"; }
ask_page() {  # ask_page LINE ANSWER-WORD: the page's answer to LINE
  local before
  before=$(grep -c "^$2" "$E2E_TMP/page.out" || true)
  echo "$1" >&7
  for ((i = 0; i < 100; i++)); do
    (($(grep -c "^$2" "$E2E_TMP/page.out" || true) > before)) && break
    kill -0 "$PAGE_PID" 2>/dev/null || fail "the page's driver ended: $(cat "$E2E_TMP/page.out")"
    sleep 0.1
  done
  grep "^$2" "$E2E_TMP/page.out" | tail -n1
}
wait_until 90 "the page in the match" page_says "^joined"
server_says "room $code closed" && fail "the room closed: $(cat "$E2E_TMP/server.out")"

# Both open the round with the difficulty choice, each candy in its picker.
sleep 1.5
left=144x312+79+84
ask_page look changed >/dev/null
screenshot "$E2E_TMP/host-before.png"
hold a 0.4
sleep 0.8
screenshot "$E2E_TMP/host-after.png"
cp "$E2E_TMP/host-after.png" "$QUARVEL_BUILD/e2e-online-web-desktop.png"
read -r _ pageOwn pageOther <<<"$(ask_page "look web-online-desktop-page" changed)"
hostOwn=$(changed_pixels "$E2E_TMP/host-before.png" "$E2E_TMP/host-after.png" $left)
echo "changed: the desktop's board on its screen $hostOwn pixels, on the page's $pageOther %; the page's own $pageOwn %"
((hostOwn > 150)) || fail "the desktop's candy did not move on the desktop's screen"
((pageOther >= 1)) || fail "the desktop's candy did not move on the page"
((pageOwn * 3 <= pageOther)) || fail "the page's own board changed as much as the desktop's"

# The match goes on, and neither side went out of step.
sleep 2
server_says "room $code closed" && fail "the room closed during the match: $(cat "$E2E_TMP/server.out")"
read -r _ _ playing _ outOfStep _ ticks _ still _ rtt <<<"$(ask_page end end)"
echo "the page over 3 s: $ticks ticks, still $still ms, round trip $rtt ms"
((playing == 1)) || fail "the match ended on the page: $(cat "$E2E_TMP/page.out")"
((outOfStep == 0)) || fail "the page went out of step"
((ticks > 120)) || fail "the page's match stood still: $ticks ticks in 3 s"
[[ ! -e "$E2E_TMP/host/Configuration/Out of step.txt" ]] || fail "the desktop game went out of step"
echo "online_web: a room made on the desktop (code $code), joined by its link in a browser; a key on the"
echo "            desktop moved its candy on both screens, through the match server"
