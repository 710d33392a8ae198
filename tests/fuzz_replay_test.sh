#!/usr/bin/env bash
# The replay driver of the fuzz targets: a corpus whose inputs all keep the
# target's property passes; one input that breaks it fails the replay, and the
# input is named; a path that is not there, or no input at all, fails rather
# than passing on nothing. Built with the sanitizers, a read past the end of
# an input is caught as well.
set -euo pipefail
replay=${1:?usage: fuzz_replay_test.sh REPLAY-PROGRAM SANITIZED(ON/OFF)}
sanitized=${2:-OFF}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir "$work/good" "$work/bad" "$work/empty"
printf 'one' >"$work/good/a"
printf '' >"$work/good/b"
printf 'two' >"$work/bad/a"
printf 'break' >"$work/bad/b"
printf 'three' >"$work/bad/c"

"$replay" "$work/good" >"$work/out" 2>&1 || fail "a corpus that keeps the property fails: $(cat "$work/out")"
grep -q '^2 inputs replayed$' "$work/out" || fail "not every input was replayed: $(cat "$work/out")"

# replays STATUS-VARIABLE PATH...: runs the driver, its output in $work/out.
replays() {
  local -n status_of=$1
  shift
  status_of=0
  "$replay" "$@" >"$work/out" 2>&1 || status_of=$?
}

replays status "$work/good" "$work/bad"
[ "$status" -ne 0 ] || fail "a broken property passes"
grep -q 'property failed' "$work/out" || fail "the property is not told: $(cat "$work/out")"
grep -qF "the input that failed: $work/bad/b" "$work/out" ||
  fail "the input that broke it is not named: $(cat "$work/out")"

replays status "$work/bad/b"
[ "$status" -ne 0 ] || fail "a single file that breaks the property passes"

for missing in "$work/none" "$work/empty"; do
  replays status "$missing"
  [ "$status" -eq 1 ] || fail "replaying $missing gives status $status, not 1"
done

if [ "$sanitized" = ON ]; then
  printf 'over' >"$work/over"
  replays status "$work/over"
  [ "$status" -ne 0 ] || fail "a read past the end of an input is not caught"
  grep -qF "the input that failed: $work/over" "$work/out" ||
    fail "the input read past its end is not named: $(cat "$work/out")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
