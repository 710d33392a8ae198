#!/usr/bin/env bash
# tools/build's output: the summary of a ctest log keeps a failing test's
# output whole and drops the lines of tests that passed, its last line counts
# what passed, failed and was skipped; and progress off a terminal is a few
# plain lines, however many lines the build writes.
set -euo pipefail
source "${1:?usage: build_output_test.sh TOOLS/BUILD_OUTPUT.SH}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cat >"$work/failed.log" <<'LOG'
Test project /tmp/build
    Start 1: values.Rounds
    Start 2: reader.KeepsTheTitle
1/4 Test #1: values.Rounds ....................   Passed    0.01 sec
    Start 3: e2e_package_test
2/4 Test #2: reader.KeepsTheTitle .............***Failed    0.02 sec
Running main() from gtest_main.cc
reader_test.cpp:41: Failure
Expected equality of these values:
  title
    Which is: "Loot"
3/4 Test #3: e2e_package_test .................***Skipped   0.01 sec
    Start 4: e2e_view_test
4/4 Test #4: e2e_view_test ....................   Passed    1.20 sec

75% tests passed, 1 tests failed out of 4

Total Test time (real) =   1.30 sec

The following tests did not run:
	  3 - e2e_package_test (Skipped)

The following tests FAILED:
	  2 - reader.KeepsTheTitle (Failed)
Errors while running CTest
LOG
status=0
summarize_tests "$work/failed.log" tests >"$work/failed.out" || status=$?
[ "$status" -eq 1 ] || fail "a failed test gives status $status, not 1"
for line in '2/4 Test #2: reader.KeepsTheTitle ***Failed    0.02 sec' \
            'reader_test.cpp:41: Failure' '    Which is: "Loot"' \
            '75% tests passed, 1 tests failed out of 4' '	  3 - e2e_package_test (Skipped)' \
            '	  2 - reader.KeepsTheTitle (Failed)'; do
  grep -qxF -- "$line" "$work/failed.out" || fail "the summary lacks: $line"
done
! grep -qE 'Passed|Start |\*\*\*Skipped' "$work/failed.out" ||
  fail "the summary keeps lines of started, passed or skipped tests: $(grep -E 'Passed|Start |\*\*\*Skipped' "$work/failed.out")"
[ "$(tail -n 1 "$work/failed.out")" = \
  "dicewright: tests: 2 passed, 1 failed, 1 skipped, of 4 (log: $work/failed.log)" ] ||
  fail "the last line does not count the tests: $(tail -n 1 "$work/failed.out")"

# A name with blanks loses its dots too.
cat >"$work/blanks.log" <<'LOG'
1/1 Test #1: Glyphs/Test.Shows/wide on the terminal, narrow ...***Timeout 120.01 sec

0% tests passed, 1 tests failed out of 1
LOG
summarize_tests "$work/blanks.log" tests >"$work/blanks.out" || true
grep -qxF '1/1 Test #1: Glyphs/Test.Shows/wide on the terminal, narrow ***Timeout 120.01 sec' \
  "$work/blanks.out" || fail "a name with blanks keeps its dots: $(head -n 1 "$work/blanks.out")"

# ctest that ends before its totals fails the stage.
head -n 5 "$work/failed.log" >"$work/cut.log"
status=0
summarize_tests "$work/cut.log" tests >"$work/cut.out" || status=$?
[ "$status" -eq 1 ] || fail "a log without totals gives status $status, not 1"
tail -n 1 "$work/cut.out" | grep -q 'ctest gave no totals' || fail "a log without totals is not said"

# Test names with bytes that are no UTF-8 (the key decoder's cases are named
# by the bytes typed) pass as the others do, in the locale of a user's shell.
{
  echo 'Test project /tmp/build'
  printf '    Start 1: Keys/SequenceTest.GivesThePcKeys/typed ESC [ M \xC0 \xF0\n'
  printf '1/2 Test #1: Keys/SequenceTest.GivesThePcKeys/typed ESC [ M \xC0 \xF0 ....   Passed    0.01 sec\n'
  printf '2/2 Test #2: Visible/"a\x9B.tin" ..........................***Skipped   0.01 sec\n'
  printf '\n100%% tests passed, 0 tests failed out of 2\n'
} >"$work/passed.log"
if locale -a 2>/dev/null | grep -qiE '^C\.utf-?8$'; then
  LC_ALL='' LANG=C.UTF-8 summarize_tests "$work/passed.log" tests >"$work/passed.out" ||
    fail "a passing run with bytes in its names gives a failure"
  ! grep -aq 'Test #' "$work/passed.out" ||
    fail "tests that passed or were skipped are printed: $(grep -a 'Test #' "$work/passed.out")"
  [ "$(tail -n 1 "$work/passed.out")" = \
    "dicewright: tests: 1 passed, 0 failed, 1 skipped, of 2 (log: $work/passed.log)" ] ||
    fail "names with bytes are not counted: $(tail -n 1 "$work/passed.out")"
else
  echo "no C.UTF-8 locale here: the names with bytes that are no UTF-8 are not checked"
fi

cat >"$work/passed.log" <<'LOG'
Test project /tmp/build
    Start 1: values.Rounds
1/1 Test #1: values.Rounds ....................   Passed    0.01 sec

100% tests passed, 0 tests failed out of 1

Total Test time (real) =   0.01 sec
LOG
summarize_tests "$work/passed.log" tests >"$work/passed.out" || fail "a passing run gives a failure"
[ "$(wc -l <"$work/passed.out")" -le 6 ] || fail "a passing run is not short: $(cat "$work/passed.out")"

# Off a terminal, a build of 3000 steps shows a few lines, a counter among them.
for i in $(seq 1 3000); do echo "[$i/3000] Building CXX object CMakeFiles/app.dir/app/f$i.cpp.o"; done |
  follow >"$work/progress.out"
[ "$(wc -l <"$work/progress.out")" -le 20 ] ||
  fail "a fast build shows $(wc -l <"$work/progress.out") lines of progress"
grep -qE '^  \[[0-9]+/3000\] Building CXX object' "$work/progress.out" || fail "no counter is shown: $(cat "$work/progress.out")"
! grep -q $'\r' "$work/progress.out" || fail "progress off a terminal rewrites its line"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
