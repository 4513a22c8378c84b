#!/usr/bin/env bash
# The server's manual page renders without a complaint from man and groff, and names
# every option that `quarvel-server --help` lists, so that an option added to the one
# and not the other is found.
set -euo pipefail
server=${1:?the server} page=${2:?the manual page}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[[ -s "$page" ]] || fail "no manual page at $page"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
[[ -z "$warnings" ]] || fail "man objects to the page: $warnings"
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS SIGNALS METRICS FILES EXAMPLES; do
  grep -q "^$section\$" <<<"$text" || fail "the page has no $section section"
done
options=$("$server" --help | grep -oE '^ +--[a-z-]+' | tr -d ' ')
options+=$'\n'$("$server" --help | grep -oE -- '--(version|help)')
count=0
for option in $options; do
  grep -qE "^ +$option( |$)" <<<"$text" || fail "the page does not explain $option"
  count=$((count + 1))
done
((count >= 10)) || fail "only $count options read from --help"
# Every counter /metrics reports is explained.
for metric in $(grep -oE 'quarvel_[a-z_]+' "$(dirname "$0")/../../server/serve.cpp" | sort -u); do
  grep -q "$metric" <<<"$text" || fail "the page does not explain the counter $metric"
done
echo "manual: $count options and every counter explained, no warning"
