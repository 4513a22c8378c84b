#!/usr/bin/env bash
# Two headless games in an online match on the loopback address, each steered by a
# scripted player. Usage: match.sh NET_PEER KIND
# The host listens on a port the system picks and tells it through a file.
#   steps     20 rounds; at every tick both games' digests agree, the rounds end alike,
#             and each side's replay of the match plays back to the match it ended with
#   lossy     the same over a link that loses 20 % of datagrams and delays the rest
#   killed    the host is killed mid-match: the joiner says so and goes back to the menu
#   protocol  a joiner of another protocol number is told why it is refused; the host
#             waits on and plays the next joiner, whose game matches
#   outofstep one game counts differently from tick 500: both end the match, each with a report
#             and its replay of the match beside it
#   outage    through udp_relay at 100 ms there and back, nothing passing for 4 s in the
#             middle of a 16 s match paced by the clock: both games stand still, then go
#             on in step at their own pace, never more than 12 ticks in 100 ms
#   rematch   the host ends the match after 2 rounds, as "End Game" does; both play again on the
#             same connection (a new seed, logged apart), in step to the second match's end,
#             which the host ends too; the joiner goes back to the menu and the host is told so
#   rejoin    through udp_relay at 100 ms there and back, nothing passing for 3 s in the middle
#             of a 16 s match paced by the clock: the host lets the silent connection go, the
#             joiner connects again, and the match goes on in step from the confirmed tick
#   rejoin_outofstep
#             the same, one game counting differently from tick 700, after the cut: both
#             end the match out of step
#   rejoin_late
#             the same with 12 s of nothing: after 10 s without a word both say the
#             connection was lost and go back to the menu
#   relay RTT LOSS [SECONDS]
#             through udp_relay (beside net_peer): RTT ms there and back, LOSS % lost each
#             way, a little jitter and reordering; 1200 ticks flat out, every tick's digest
#             alike on both sides. With SECONDS, paced by the clock for that long, and a
#             last line of figures (tests/net/grid.sh makes its table from them)
#   room SERVER [KIND]
#             through a match server (the quarvel-server SERVER, started here on the
#             loopback): the host makes a room, the joiner brings its code and both play
#             in step. KIND: steps (flat out, 3 rounds; the server's limits raised, as both
#             games share one address and run as fast as they can), clock (8 s on the real
#             clock, the server's own limits), nocode (a code with no room behind it is
#             refused with the server's reason), left (the host is killed mid-match: the
#             joiner says so and the server closes the room), websocket (both over the
#             server's WebSocket alone, ws:// links, flat out), rematch (as the rematch
#             above, through the room), rejoin (the joiner reaches the server through
#             udp_relay, which passes nothing for 3 s: the connection is made again in the
#             same room and the match goes on in step), fallback (the server's UDP
#             on another port than its TCP: the maker's datagrams go unanswered and it
#             goes over the WebSocket, while the joiner reaches the UDP port; one match
#             across both ways), seat (both over the WebSocket, 16 s on the clock; 7 s in,
#             the joiner's WebSocket is closed under it and none opens for 3 s: the server
#             keeps its seat, the joiner takes it back by its token, and the match goes on
#             in step)
set -uo pipefail
peer="$(realpath "$1")" kind="$2"
dir="$(mktemp -d /tmp/quarvel-net-XXXXXX)"
trap 'kill $(jobs -p) 2>/dev/null; wait; rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*"; for f in host.out join.out; do echo "--- $f"; cat "$f" 2>/dev/null; done; exit 1; }

# Both sides started; the joiner a moment after, as a player would.
# The port in FILE, once it is written (empty if PID ended first).
port_in() { # file pid
  local i
  for ((i = 0; i < 200; i++)); do
    [[ -s $1 ]] && { cat "$1"; return; }
    kill -0 "$2" 2>/dev/null || return
    sleep 0.05
  done
}

# The joiner goes to the host directly, or through a relay given its options.
run() { # host-options join-options [relay-options]
  rm -f host.port relay.port
  "$peer" --host 0 --port-file host.port --log host $1 >host.out 2>host.err &
  local host=$!
  local port
  port=$(port_in host.port "$host")
  [[ -n $port ]] || fail "the host did not say which port it listens on"
  if [[ -n ${3:-} ]]; then
    "$(dirname "$peer")/udp_relay" --to "$port" --port-file relay.port $3 >relay.out 2>relay.err &
    relay=$!
    port=$(port_in relay.port "$relay")
    [[ -n $port ]] || fail "the relay did not say which port it listens on"
  fi
  sleep 0.3
  "$peer" --join "127.0.0.1:$port" --log join $2 >join.out 2>join.err &
  local join=$!
  wait "$join"; joinStatus=$?
  wait "$host"; hostStatus=$?
}

# The rounds alike on both sides, and every tick both played with the same digest (of
# the match whose logs are tagged $tag: none for the first, .2 for the second).
tag=""
in_step() { # rounds [ticks]
  [[ $hostStatus -eq 0 && $joinStatus -eq 0 ]] || fail "a side failed ($hostStatus, $joinStatus)"
  local n m
  n=$(wc -l <host$tag.ticks); m=$(wc -l <join$tag.ticks)
  ((m < n)) && n=$m
  # The rounds both sides confirmed: one side may have confirmed a few ticks more
  # than the other when the match was stopped.
  local rounds
  rounds=$(wc -l <host$tag.rounds)
  ((rounds >= $1)) || fail "only $rounds rounds"
  upTo() { awk -v n="$n" '{ if ($4 <= n) print }' "$1"; }
  cmp -s <(upTo host$tag.rounds) <(upTo join$tag.rounds) ||
    fail "the rounds ended differently: $(diff <(upTo host$tag.rounds) <(upTo join$tag.rounds) | head -5)"
  local last=${2:-0}
  ((rounds > 0)) && last=$(upTo host$tag.rounds | tail -n1 | sed 's/.* tick \([0-9]*\) .*/\1/')
  last=${last:-0}
  ((n >= last)) || fail "only $n ticks logged by both, wanted $last"
  cmp -s <(head -n "$n" host$tag.ticks) <(head -n "$n" join$tag.ticks) ||
    fail "the digests differ from tick $(cmp <(head -n "$n" host$tag.ticks) <(head -n "$n" join$tag.ticks) | sed 's/.*line //')"
  grep -q "digests compared [1-9]" host.out || fail "no digest compared over the network"
  echo "in step: $rounds rounds, $n ticks, $(head -n1 host.out)"
  cat host$tag.rounds
}

# Two matches on one connection: the host ends each after 2 rounds; the joiner plays a
# second and then goes back to the menu, which the host is told.
rematch_in_step() {
  in_step 2
  grep -q "^match 2: seed" host.out && grep -q "^match 2: seed" join.out || fail "no second match began on both sides"
  [[ $(sed -n 's/^match 2: seed //p' host.out) == $(sed -n 's/^match 2: seed //p' join.out) ]] ||
    fail "the second match's seeds differ"
  [[ $(sed -n 's/^match 2: seed //p' host.out) != $(sed -n 's/.* seed \([0-9]*\)$/\1/p' host.out | head -n1) ]] ||
    fail "the second match had the first one's seed"
  tag=.2 in_step 2
  grep -q "^matches [0-9]*, digests compared [1-9]" host.out || fail "no digest compared in the second match"
  grep -q "outcome 4: The other player went back to the menu" host.out ||
    fail "the host was not told that the joiner went back to the menu: $(tail -n1 host.out)"
  grep -q "menu next" join.out || fail "the joiner did not go back to the menu"
  echo "rematch: $(grep -h '^match 2:' host.out join.out | head -n1); host: $(tail -n1 host.out)"
}

# The figures of a connection made again, each side.
rejoin_figures() {
  for side in host join; do
    echo "$side: $(grep '^rejoined' $side.out); $(grep '^played rounds' $side.out)"
  done
}

case "$kind" in
  steps)
    run "--rounds 20 --player 11" "--rounds 20 --player 29"
    in_step 20
    # Each side kept its replay of the match, and each plays back to where it ended.
    for side in host join; do
      grep -q "replay of .*: played back as recorded" $side.out || fail "the $side's replay did not play back: $(grep replay $side.out)"
    done
    grep -h "replay of" host.out join.out
    ;;
  lossy)
    run "--rounds 4 --loss 20 --delay 40 --player 5" "--rounds 4 --loss 20 --delay 40 --player 7"
    in_step 4
    ;;
  killed)
    run "--rounds 99 --die-at 900 --player 3" "--rounds 99 --player 4"
    grep -q "menu next, outcome 1: The connection to the other player was lost" join.out ||
      fail "the joiner did not report the lost connection and go back to the menu"
    grep -q "prefs kept" join.out || fail "the joiner's preferences changed"
    echo "killed host: $(tail -n1 join.out)"
    ;;
  protocol)
    "$peer" --host 0 --port-file host.port --log host --rounds 1 >host.out 2>host.err &
    host=$!
    port=$(port_in host.port "$host")
    [[ -n $port ]] || fail "the host did not say which port it listens on"
    "$peer" --join "127.0.0.1:$port" --log other --rounds 1 --protocol 99 >other.out 2>other.err
    otherStatus=$?
    ((otherStatus != 0)) || fail "a game of another protocol played"
    grep -q "outcome 2: The other player's game does not match this one" other.out ||
      fail "the joiner of another protocol was not told why: $(cat other.out)"
    kill -0 "$host" 2>/dev/null || fail "the host stopped waiting after a wrong Hello"
    "$peer" --join "127.0.0.1:$port" --log join --rounds 1 >join.out 2>join.err
    joinStatus=$?
    wait "$host"; hostStatus=$?
    in_step 1
    echo "refused: $(cat other.out)"
    ;;
  outofstep)
    run "--rounds 99 --corrupt-at 500 --player 8" "--rounds 99 --player 9"
    for side in host join; do
      grep -q "outcome 5: The two games went out of step" $side.out || fail "the $side did not end the match out of step"
      grep -q "report of .* bytes: Quarvel .*seed" $side.out || fail "the $side wrote no report of the last inputs"
      grep -q "out-of-step replay of [1-9]" $side.out || fail "the $side kept no replay beside its report"
    done
    echo "out of step: $(grep report host.out) / $(grep report join.out)"
    # The game holds the two replays against each other and says where they part.
    game="$(dirname "$peer")/../quarvel"
    if [[ -x $game ]]; then
      said=$("$game" --compare-replays host.qreplay join.qreplay)
      status=$?
      ((status == 1)) || fail "--compare-replays found the two sides' replays alike ($status): $said"
      echo "compared: $said"
    fi
    ;;
  outage)
    run "--realtime 16 --player 31" "--realtime 16 --player 32" "--delay 50 --jitter 5 --cut-at 7000 --cut-for 4000"
    in_step 0 400
    kill -TERM "$relay"; wait "$relay"
    for side in host join; do
      longest=$(sed -n 's/^still .* longest \([0-9]*\) ms over .*/\1/p' $side.out)
      most=$(sed -n 's/^most ticks shown in 100 ms \([0-9]*\)$/\1/p' $side.out)
      [[ -n $longest && -n $most ]] || fail "the $side gave no figures"
      ((longest >= 3000)) || fail "the $side did not stand still through the outage (longest still $longest ms)"
      # The pace is 6 ticks in 100 ms; a turn that a busy machine holds up plays the few
      # ticks due at once. Before, the first turn after an outage played 30.
      ((most <= 12)) || fail "the $side caught up in a burst: $most ticks in 100 ms"
      echo "outage: the $side stood still for $longest ms at most, and showed at most $most ticks in 100 ms"
    done
    ;;
  rematch)
    run "--rounds 99 --end-match-after 2 --again 2 --player 11" "--rounds 99 --again 1 --player 29"
    rematch_in_step
    ;;
  rejoin)
    run "--realtime 16 --player 31" "--realtime 16 --player 32" "--delay 50 --jitter 5 --cut-at 6000 --cut-for 3000"
    in_step 0 400
    kill -TERM "$relay"; wait "$relay"
    for side in host join; do
      read -r times ms <<<"$(sed -n 's/^rejoined \([0-9]*\) times, the last after \([0-9]*\) ms still.*/\1 \2/p' $side.out)"
      [[ -n $times ]] || fail "the $side gave no figures of its connection made again"
      ((times >= 1)) || fail "the $side's connection was not made again"
      ((ms >= 2500 && ms < 10000)) || fail "the $side stood $ms ms, not about the 3 s of the cut"
    done
    # Both went on and compared digests after the cut too.
    last=$(tail -n1 host.ticks | cut -d' ' -f1)
    ((last > 600)) || fail "the match did not go on after the cut (last confirmed tick $last)"
    rejoin_figures
    ;;
  rejoin_outofstep)
    # The out-of-step check goes on across a connection made again.
    run "--realtime 16 --corrupt-at 700 --player 31" "--realtime 16 --player 32" "--delay 50 --jitter 5 --cut-at 6000 --cut-for 3000"
    kill -TERM "$relay"; wait "$relay"
    for side in host join; do
      grep -q "^rejoined [1-9]" $side.out || fail "the $side's connection was not made again: $(grep rejoined $side.out)"
      grep -q "outcome 5: The two games went out of step" $side.out || fail "the $side did not end the match out of step"
    done
    echo "out of step after a rejoin: $(tail -n1 host.out) / $(tail -n1 join.out)"
    ;;
  rejoin_late)
    run "--realtime 30 --player 31" "--realtime 30 --player 32" "--delay 50 --jitter 5 --cut-at 4000 --cut-for 12000"
    kill -TERM "$relay"; wait "$relay"
    for side in host join; do
      grep -q "menu next, outcome 1: The connection to the other player was lost" $side.out ||
        fail "the $side did not end the match as lost: $(tail -n1 $side.out)"
      ended=$(sed -n 's/^ended \([0-9.]*\) s after the last tick.*/\1/p' $side.out)
      awk -v e="$ended" 'BEGIN { exit !(e >= 9.5 && e < 13) }' || fail "the $side ended $ended s after its last tick, not 10"
      echo "$side: $(tail -n1 $side.out)"
    done
    ;;
  relay)
    rtt=${3:?relay RTT LOSS [SECONDS]} loss=${4:?relay RTT LOSS [SECONDS]} seconds=${5:-}
    oneWay=$((rtt / 2))
    jitter=$((oneWay / 10 + (rtt > 0 ? 1 : 0)))
    link="--delay $oneWay --jitter $jitter --loss $loss --reorder $((rtt > 0 ? 1 : 0)) --seed $((rtt * 100 + loss))"
    if [[ -n $seconds ]]; then
      run "--realtime $seconds --player 21" "--realtime $seconds --player 22" "$link"
      in_step 0 600
    else
      run "--ticks 1200 --rounds 999 --player 21" "--ticks 1200 --rounds 999 --player 22" "$link"
      in_step 0 1200
      # Ticks played again on the other's real keys are recorded as they were played
      # again: each side's replay still plays back to the match it ended with.
      for side in host join; do
        grep -q "replay of .*: played back as recorded" $side.out || fail "the $side's replay did not play back: $(grep replay $side.out)"
      done
    fi
    kill -TERM "$relay"; wait "$relay"
    cat relay.out
    if [[ -n $seconds ]]; then
      figures() { sed -n 's/^still \([0-9]*\) ms freezes \([0-9]*\) longest \([0-9]*\) ms over \([0-9]*\) ms$/\1 \2 \3 \4/p' "$1"; }
      read -r hs hf hl hd <<<"$(figures host.out)"
      read -r js jf jl jd <<<"$(figures join.out)"
      digests=$(sed -n 's/.*digests compared \([0-9]*\).*/\1/p' host.out)
      ticks=$(wc -l <host.ticks)
      echo "figures rtt $rtt loss $loss host $hs $hf $hl $hd join $js $jf $jl $jd digests $digests ticks $ticks"
      # The key-to-own-pair delay and the depth of the ticks played again, each side.
      for side in host join; do
        read -r km kp kn <<<"$(sed -n 's/^key to pair \([0-9]*\) ms median \([0-9]*\) ms p95 over \([0-9]*\) presses$/\1 \2 \3/p' $side.out)"
        read -r rn rm rp rl rw <<<"$(sed -n 's/^rollbacks \([0-9]*\) depth median \([0-9]*\) p99 \([0-9]*\) longest \([0-9]*\) ticks waited \([0-9]*\).*/\1 \2 \3 \4 \5/p' $side.out)"
        echo "feel $side key $km $kp $kn rollbacks $rn $rm $rp $rl waited $rw"
      done
    fi
    ;;
  room)
    server=${3:?room SERVER [KIND]} how=${4:-steps}
    options=()
    [[ $how == steps || $how == websocket || $how == fallback || $how == rematch ]] &&
      options=(--messages-per-second 1000000 --bytes-per-second 100000000)
    [[ $how == fallback ]] && options+=(--udp-port 0)
    "$server" --address 127.0.0.1 --port 0 "${options[@]}" >server.out 2>server.err &
    serverPid=$!
    for ((i = 0; i < 200; i++)); do
      grep -q "listening on TCP port" server.out && break
      sleep 0.05
    done
    udp=$(sed -n 's/.* and UDP port \([0-9]*\)$/\1/p' server.out)
    [[ -n $udp ]] || fail "the server did not say where it listens: $(cat server.out server.err)"
    tcp=$(sed -n 's/.*listening on TCP port \([0-9]*\) .*/\1/p' server.out)
    at="127.0.0.1:$udp" makerAt="127.0.0.1:$udp"
    [[ $how == websocket || $how == seat ]] && at="ws://127.0.0.1:$tcp/" makerAt="ws://127.0.0.1:$tcp/"
    [[ $how == fallback ]] && makerAt="127.0.0.1:$tcp"
    if [[ $how == rejoin ]]; then
      # The joiner reaches the server's UDP port through the relay, which passes nothing
      # for 3 s in the middle of the match.
      "$(dirname "$peer")/udp_relay" --to "$udp" --port-file relay.port --delay 25 --jitter 2 \
        --cut-at 7000 --cut-for 3000 >relay.out 2>relay.err &
      relay=$!
      at="127.0.0.1:$(port_in relay.port "$relay")"
    fi
    # The host makes the room and writes its code; the joiner brings the code.
    room() { # host-options join-options
      rm -f host.code
      "$peer" --server "$makerAt" --make-room host.code --log host $1 >host.out 2>host.err &
      local host=$!
      local code
      code=$(port_in host.code "$host")
      [[ $code =~ ^[BCDFGHJKLMNPQRSTVWXZ]{8}$ ]] || fail "the host was given no room's code: '$code'"
      sleep 0.3
      # Typed as a player might: in small letters, in two groups.
      "$peer" --server "$at" --join-room "$(tr 'A-Z' 'a-z' <<<"${code:0:4} ${code:4}")" --log join $2 >join.out 2>join.err &
      local join=$!
      wait "$join"; joinStatus=$?
      wait "$host"; hostStatus=$?
    }
    case "$how" in
      steps | websocket | fallback)
        room "--rounds 3 --player 11" "--rounds 3 --player 29"
        in_step 3
        ;;
      clock)
        room "--realtime 8 --player 21" "--realtime 8 --player 22"
        in_step 0 300
        ;;
      rematch)
        room "--rounds 99 --end-match-after 2 --again 2 --player 11" "--rounds 99 --again 1 --player 29"
        rematch_in_step
        ;;
      rejoin)
        room "--realtime 16 --player 31" "--realtime 16 --player 32"
        kill -TERM "$relay"; wait "$relay"
        in_step 0 400
        for side in host join; do
          grep -q "^rejoined [1-9] times" $side.out || fail "the $side's connection was not made again in the room"
        done
        rejoin_figures
        ;;
      seat)
        room "--realtime 16 --player 41" "--realtime 16 --player 42 --cut-server-at 7000 --cut-server-for 3000"
        in_step 0 400
        grep -q "^cut the way to the match server" join.out || fail "the joiner's WebSocket was not cut"
        grep -q "^seat back" join.out || fail "the joiner did not take its seat back"
        for side in host join; do
          grep -q "^rejoined [1-9] times" $side.out || fail "the $side's connection was not made again in the room"
        done
        echo "$(grep -h '^cut the way\|^seat back\|^match going on' join.out | paste -sd ';')"
        rejoin_figures
        ;;
      nocode)
        "$peer" --server "$at" --join-room BCDFGHJK --log join >join.out 2>join.err
        joinStatus=$?
        ((joinStatus != 0)) || fail "a code with no room played"
        grep -q "No room waits under that code" join.out || fail "the joiner was not told why: $(cat join.out)"
        echo "no room: $(cat join.out)"
        ;;
      left)
        room "--rounds 99 --die-at 600 --player 3" "--rounds 99 --player 4"
        # Lost either way: nothing more came, or (when a ping got through after the
        # last keys) the keys stopped coming.
        grep -Eq "menu next, outcome 1: The (connection to the other player was lost|other player's keys stopped coming)" join.out ||
          fail "the joiner did not report the lost connection and go back to the menu"
        echo "host killed: $(tail -n1 join.out)"
        ;;
      *) echo "unknown room kind $how"; exit 2 ;;
    esac
    kill -TERM "$serverPid"; wait "$serverPid"
    case "$how" in
      nocode) ;;
      websocket | fallback | seat)
        grep -q "room [A-Z]* opened (websocket)" server.out || fail "the server logged no room opened over WebSocket"
        ;;
      *) grep -q "room [A-Z]* opened (udp)" server.out || fail "the server logged no room opened over UDP" ;;
    esac
    grep "room " server.out || true
    ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac
