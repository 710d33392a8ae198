#!/usr/bin/env bash
# Rolls as a script makes them, without a terminal: several tables at once,
# a table from standard input, dice and nested tables in the results, and
# the reaction table on two dice.
source "$(dirname "$0")/lib.sh"

status=0
cli() {
  status=0
  setsid -w env -u TERM "$DW_BIN" "$@" </dev/null >"$DW_CONTROL/out" 2>"$DW_CONTROL/err" || status=$?
}
expect_status() {
  [ "$status" = "$1" ] || fail "exit status $status, expected $1; stderr: $(cat "$DW_CONTROL/err")"
}

work="$DW_WORK/work"
mkdir "$work"
cd "$work"
cp "$DW_SOURCE/examples/treasure.tin" "$DW_SOURCE/examples/gems.tin" \
  "$DW_SOURCE/examples/road.tin" "$DW_SOURCE/examples/reaction.tin" .
printf '%s\n' "Three" "A {1}" "B {1}" "C {1}" >three.tin

# ---- Several tables: one line a table for each roll, in the order given
cli roll treasure.tin three.tin -n 3 --seed 8
expect_status 0
[ "$(wc -l <"$DW_CONTROL/out")" = 6 ] || fail "six lines expected: $(cat "$DW_CONTROL/out")"
[ "$(cut -d: -f1 "$DW_CONTROL/out" | tr '\n' ' ')" = "Treasure Three Treasure Three Treasure Three " ] ||
  fail "the lines do not alternate: $(cat "$DW_CONTROL/out")"
grep -qvE '^(Treasure: [0-9]+  (Copper coins|Silver coins|A gem)|Three: [0-9]+  [ABC])$' "$DW_CONTROL/out" &&
  fail "a line of another form: $(cat "$DW_CONTROL/out")"
echo "ok: several tables"

# ---- Standard input: the same export as from the file
"$DW_BIN" export treasure.tin --format csv >from-file.csv
cat treasure.tin | "$DW_BIN" export - --format csv >from-pipe.csv || fail "export - failed"
cmp -s from-file.csv from-pipe.csv || fail "export - differs from export treasure.tin"
printf '%s\n' "Gem" "Opal {1}" | "$DW_BIN" roll - treasure.tin -n 1 --seed 1 >piped || fail "roll - failed"
grep -q "^Gem: [0-9]*  Opal$" piped || fail "roll - : $(cat piped)"
cli roll - -
expect_status 2
echo "ok: standard input"

# ---- A whole encounter: dice and gems inside, a reaction on 2d6, nothing twice
# --dice lays every table named on the two dice.
cli roll road.tin reaction.tin -n 4 --unique --dice 2d6 --seed 3
expect_status 0
[ "$(grep -c '^Reaction: \([2-9]\|1[0-2]\)  ' "$DW_CONTROL/out")" = 4 ] ||
  fail "four reactions on 2d6 expected: $(cat "$DW_CONTROL/out")"
[ "$(grep '^Reaction:' "$DW_CONTROL/out" | cut -d' ' -f3- | sort -u | wc -l)" = 4 ] ||
  fail "--unique drew a reaction twice: $(cat "$DW_CONTROL/out")"
cli roll road.tin -n 5 --unique --seed 3
expect_status 0
grep -q '\[\[' "$DW_CONTROL/out" && fail "brackets left: $(cat "$DW_CONTROL/out")"
[ "$(cut -d' ' -f3- "$DW_CONTROL/out" | sed 's/[0-9]\+/N/g' | sort -u | wc -l)" = 5 ] ||
  fail "--unique drew a result twice: $(cat "$DW_CONTROL/out")"
cli roll road.tin -n 6 --unique
expect_status 1
[ ! -s "$DW_CONTROL/out" ] || fail "a refused --unique printed rolls"
cli roll reaction.tin --dice 2d6 -n 200 --seed 1
expect_status 0
grep -qvE '^([2-9]|1[0-2])  ' "$DW_CONTROL/out" && fail "a sum outside 2 to 12: $(cat "$DW_CONTROL/out")"
echo "ok: an encounter"

# ---- A cycle through two tables
printf '%s\n' "A" "Plain {1}" "On to [[b.tin]] {1}" >a.tin
printf '%s\n' "B" "Plain {1}" "Back to [[a.tin]] {1}" >b.tin
cli roll a.tin
expect_status 1
grep -qF "b.tin:3: [[a.tin]]: a.tin would roll on itself: a.tin -> b.tin -> a.tin" "$DW_CONTROL/err" ||
  fail "the cycle: $(cat "$DW_CONTROL/err")"
echo "PASS"
