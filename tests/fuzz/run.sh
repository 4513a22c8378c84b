#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs each from its corpus: the
# minimised inputs kept in tests/fuzz/corpus/<target>/ (real files to begin with;
# scripts/fuzz-campaign replaces them with the minimised corpus of a long run), and
# what runs of a minute or more found since, in build-fuzz/corpus/<target>/ (a
# shorter run keeps what it finds in a scratch folder, so its length does not grow).
#
#   tests/fuzz/run.sh                 8 seconds per target, under two minutes in all (./test)
#   tests/fuzz/run.sh 3600            an hour per target
#   tests/fuzz/run.sh 0 10000000      ten million executions per target, however long
#   FUZZ_JOBS=4 tests/fuzz/run.sh ... that many targets at once
#   FUZZ_WORKERS=3 tests/fuzz/run.sh ... each target in that many processes sharing its corpus
#   FUZZ_WORKERS="fuzz_sound=3 fuzz_picture=2" ... those in that many, the others in one
#                                     (the executions asked for are shared among a target's processes)
#   QUARVEL_FUZZ_BUILD=dir tests/fuzz/run.sh ... another build folder (and its own corpus and crashes)
#   FUZZ_TARGETS="fuzz_font fuzz_sound" tests/fuzz/run.sh ... only those targets
#
# A crash, a sanitizer report or a failed check stops the run with a non-zero
# status; the input that did it is left in build-fuzz/crashes/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${QUARVEL_FUZZ_BUILD:-$root/build-fuzz}"
seconds="${1:-8}"
runs="${2:--1}"
jobs="${FUZZ_JOBS:-1}"
workers="${FUZZ_WORKERS:-1}"
read -r -a targets <<<"${FUZZ_TARGETS:-fuzz_prefs fuzz_prefs_screens fuzz_font fuzz_picture fuzz_sound fuzz_net_packet fuzz_replay fuzz_server_messages}"
command -v clang++ >/dev/null || { echo "clang++ is missing (Debian packages clang and libclang-rt-14-dev)"; exit 1; }
mkdir -p "$build"
exec 9>"$build/run.lock"
flock 9  # one run at a time shares the build and the corpus

# Coverage everywhere but in the loops that only move pixels and samples (coverage-ignore.txt).
coverage="-fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=$root/tests/fuzz/coverage-ignore.txt"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_SANITIZE=ON \
  -DQUARVEL_FUZZ=ON -DQUARVEL_BENCH=OFF -DCMAKE_C_FLAGS="$coverage" -DCMAKE_CXX_FLAGS="$coverage" >/dev/null
cmake --build "$build" --target quarvel_fuzzers -j"${FUZZ_BUILD_JOBS:-3}" >/dev/null

data="$build/Quarvel-Data"
seeds="$root/tests/fuzz/corpus"  # kept in the repository
corpus="$build/corpus"           # what long runs add to it
# The targets' scratch folders go in a folder of this run's own, removed at its end
# (a target removes its own as it ends, but not when it crashes).
scratch="$build/tmp/run-$$"
mkdir -p "$scratch"
export TMPDIR="$scratch"
cleanup="rm -rf '$scratch'"
if ((seconds > 0 && seconds < 60)); then
  # A short run starts from the kept corpus alone, so its length does not grow.
  corpus="$scratch/corpus"
  mkdir -p "$corpus"
fi
trap "$cleanup" EXIT
mkdir -p "$build/crashes"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUARVEL_TEST_DATA="$data/"

# The first seeds, made once from the generated data when a target has none kept:
# real files of each kind, each behind the byte that chooses where it goes.
seed() { # target name header-bytes file [max bytes]
  local dir="$seeds/$1"
  [[ -e "$dir/.kept" ]] && return 0
  mkdir -p "$dir"
  [[ -e "$dir/$2" ]] && return 0
  { printf "$3"; if [[ -n "${5:-}" ]]; then head -c "$5" "$4"; else cat "$4"; fi; } >"$dir/$2"
}
gray() { convert "$1" -colorspace Gray -depth 8 gray:- ; }

mkdir -p "$seeds/fuzz_prefs" "$seeds/fuzz_prefs_screens"
if [[ ! -e "$seeds/fuzz_prefs/.kept" && ! -e "$seeds/fuzz_prefs/first-run.ini" ]]; then
  tmp="$(mktemp -d)"
  QUARVEL_FUZZ_SEEDS="$tmp/" "$build/fuzz/fuzz_prefs" -runs=0 >/dev/null 2>&1 || true
  cp "$tmp/Preferences.ini" "$seeds/fuzz_prefs/first-run.ini"
  grep -v "^keys" "$tmp/Preferences.ini" | tac >"$seeds/fuzz_prefs/reordered.ini"
  cp "$seeds/fuzz_prefs/"*.ini "$seeds/fuzz_prefs_screens/"
  rm -rf "$tmp"
fi
for f in 259 260 254 256 250; do
  gray "$data/PICT_$f.png" >"$build/font.raw"
  w=$(identify -format %w "$data/PICT_$f.png")
  h=$(identify -format %h "$data/PICT_$f.png")
  seed fuzz_font "font-$f" "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((f - 250)) $(((w - 1) & 255)) $(((w - 1) >> 8)) $((h - 1)))" "$build/font.raw"
done
# The first two bytes choose the picture: 0 the splash, 1 and 2 the icon and its
# mask, 3 the candy sheet, 9 the backdrop, 11 the score digits, 13 the menu, 17 the
# title, 31 the first stage's next window, 34 its opponent (see fuzz_picture.cpp).
seed fuzz_picture sheet-small '\x03\x00' "$data/PICT_259.png"
seed fuzz_picture icon '\x01\x00' "$data/PICT_10000.png"
seed fuzz_picture icon-mask '\x02\x00' "$data/PICT_10001.png"
seed fuzz_picture backdrop-small '\x09\x00' "$data/PICT_2302.png"
seed fuzz_picture menu-small '\x0d\x00' "$data/PICT_259.png"
seed fuzz_picture next-window '\x1f\x00' "$data/PICT_1002.png"
seed fuzz_picture opponent-small '\x22\x00' "$data/PICT_260.png"
seed fuzz_picture sheet-tiny-png '\x83\x00\x07\x00\x05' "$data/PICT_259.png"
seed fuzz_picture numbers-tiny-png '\x8b\x00\x10\x00\x10' "$data/PICT_259.png"
seed fuzz_picture splash-tiny-bmp '\x80\x00\x10\x00\x10' "$data/PICT_259.png"
seed fuzz_picture title-tiny-png '\x91\x00\x20\x00\x18' "$data/PICT_259.png"
for s in 128 131 133 142; do seed fuzz_sound "snd_$s" "$(printf '\\x%02x' $((2 * (s - 128))))" "$data/snd_$s.wav" 32000; done
seed fuzz_sound mod_128-head '\x01' "$data/mod_128" 24000
seed fuzz_sound mod_141-head '\x1b' "$data/mod_141" 24000
# A short exchange: a hello, a start, inputs of a few ticks with plays between, a digest.
mkdir -p "$seeds/fuzz_net_packet"
netseed() { [[ -e "$seeds/fuzz_net_packet/.kept" || -e "$seeds/fuzz_net_packet/$1" ]] || printf "$2" >"$seeds/fuzz_net_packet/$1"; }
netseed exchange '\x02\x13\x01\x01\x001.0\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x06\x03\x01\x02\x03\x04\x03\x07\x04\x04\x00\x00\x00\x01\x05\x00\x01\x00\x02\x07\x04\x05\x00\x00\x00\x01\x0f\x00\x00\x0d\x05\x3c\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08'
netseed inputs '\x00\x0e\x04\x04\x00\x00\x00\x08\x01\x02\x04\x08\x03\x05\x0f\x00\x00\x01\x00\x02\x00\x04\x00\x08'
# Replays: one game of each kind, written by the target itself.
mkdir -p "$seeds/fuzz_replay"
if [[ ! -e "$seeds/fuzz_replay/.kept" && ! -e "$seeds/fuzz_replay/one-player.qreplay" ]]; then
  QUARVEL_FUZZ_SEEDS="$seeds/fuzz_replay/" "$build/fuzz/fuzz_replay" -runs=0 >/dev/null 2>&1 || true
fi
# The match server: player 0 makes a room, player 1 joins it, a packet each way, a
# ping, the clock on, the same over UDP (behind a token, padded), and a leave.
mkdir -p "$seeds/fuzz_server_messages"
srvseed() { [[ -e "$seeds/fuzz_server_messages/.kept" || -e "$seeds/fuzz_server_messages/$1" ]] || printf "$2" >"$seeds/fuzz_server_messages/$1"; }
srvseed match '\x00\x02\x01\x01\x01\x0a\x02\x01BBBBBBBB\x00\x04\x03\x04\x00\x01\x01\x03\x03\x09\x08\x00\x05\x05\x01\x02\x03\x04\xff\x08\x01\x01\x04'
srvseed udp '\x06\x30\x01\x02\x03\x04\x05\x06\x07\x08\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x07\x0b\x02\x02\x02\x02\x02\x02\x02\x02\x03\x04\x05'

status=0
workers_of() { # target: how many processes run it
  local w
  for w in $workers; do
    [[ "$w" == "$1="* ]] && { echo "${w#*=}"; return; }
    [[ "$w" != *=* ]] && { echo "$w"; return; }
  done
  echo 1
}
one() { # target worker runs
  # The preferences reader takes 65,536 bytes: its inputs may be longer, so that
  # entries at and past that edge are tried. The game says a word on standard error
  # for nearly every broken preferences file; those targets run with it closed
  # (libFuzzer and the sanitizers keep their own copy of it for their reports).
  # The picture and sound readers say a word for many broken files too.
  local longest=32768 quiet=0 asan="${ASAN_OPTIONS:-}" more=()
  [[ "$1" == fuzz_prefs* ]] && longest=70000 quiet=2
  [[ "$1" == fuzz_picture || "$1" == fuzz_sound ]] && quiet=2
  if [[ "$1" == fuzz_sound ]]; then
    # A song costs eight effects: libopenmpt builds a module of 1.6 MB in blocks the
    # sanitizer's allocator maps and unmaps each time. libFuzzer weighs the inputs it
    # mutates by their time, so that songs get about a third of the executions
    # rather than three fifths (and still more songs a second than before). Freed
    # memory is held back 16 MB deep (ten modules) rather than 256: a use after free
    # is still caught within the input that made it and the next few. And no stack
    # is kept for each block: libopenmpt keeps no frame pointers, so every stack
    # walked through it was new and was kept, the process growing by nearly a
    # megabyte a second and slowing to a third within five minutes; a report still shows where the bad
    # access was, and its input, run again without these options, where the block
    # was made and freed.
    more+=(-entropic_scale_per_exec_time=1)
    asan="${asan:+$asan:}quarantine_size_mb=16:malloc_context_size=0"
  fi
  ASAN_OPTIONS="$asan" "$build/fuzz/$1" -max_total_time="$seconds" -runs="$3" -max_len="$longest" \
    -close_fd_mask="$quiet" -timeout=30 -rss_limit_mb=4096 "${more[@]}" \
    -report_slow_units=120 -print_final_stats=1 -artifact_prefix="$build/crashes/$1-" "$corpus/$1" "$seeds/$1" \
    >"$build/$1.$2.log" 2>&1
}
run() {
  local t="$1" w pids=() failed=0 total=0 n count share="$runs"
  count="$(workers_of "$t")"
  ((runs > 0)) && share=$(((runs + count - 1) / count))
  mkdir -p "$corpus/$t"
  rm -f "$build/$t".[0-9]*.log
  for ((w = 0; w < count; w++)); do one "$t" "$w" "$share" & pids+=($!); done
  for w in "${pids[@]}"; do wait "$w" || failed=1; done
  for ((w = 0; w < count; w++)); do
    n="$(grep -o 'number_of_executed_units: [0-9]*' "$build/$t.$w.log" | cut -d' ' -f2)"
    total=$((total + ${n:-0}))
  done
  if ((failed)); then
    echo "$t: FAULT after $total executions"
    for ((w = 0; w < count; w++)); do grep -q "ERROR\|fuzz check\|runtime error" "$build/$t.$w.log" && tail -n 40 "$build/$t.$w.log"; done
    return 1
  fi
  echo "$t: $total executions in $count process(es), no fault"
}
if ((jobs > 1)); then
  pids=()
  for t in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do sleep 1; done
    run "$t" &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || status=1; done
else
  for t in "${targets[@]}"; do run "$t" || status=1; done
fi
exit "$status"
