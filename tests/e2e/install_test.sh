#!/usr/bin/env bash
# The install target gives a working installation: the binary, the manual
# page and the examples, and the installed binary starts on an example.
source "$(dirname "$0")/lib.sh"

prefix="$DW_WORK/prefix"
cmake --install "${DW_BUILD:?}" --prefix "$prefix" >/dev/null

for file in bin/dicewright share/man/man1/dicewright.1.gz \
            share/dicewright/examples/treasure.tin; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ "$("$prefix/bin/dicewright" --version)" = "Dicewright 8.4" ] ||
  fail "the installed binary does not answer --version"

DW_BIN="$prefix/bin/dicewright"
dw_start "$prefix/share/dicewright/examples" treasure.tin
dw_wait "Rcds:  3"
dw_keys q
dw_expect_exit 0
echo "PASS"
