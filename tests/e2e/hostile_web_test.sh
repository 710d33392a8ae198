#!/usr/bin/env bash
# Webs of tables written against their user, rolled and checked by the real
# binary under 256 MB of address space and 10 seconds: a fan-out of sixteen
# tables that would make 10^15 nested rolls, a formula of 100,000 terms and
# a name with a NUL in it each end with a message at their line and exit 1,
# never by a signal.
source "$(dirname "$0")/lib.sh"

status=0
bounded() {
  status=0
  (ulimit -v 262144 && exec timeout 10 "$DW_BIN" "$@") </dev/null \
    >"$DW_CONTROL/out" 2>"$DW_CONTROL/err" || status=$?
}
expect_refused() {
  local where=$1 message=$2
  [ "$status" = 1 ] || fail "exit status $status, expected 1; stderr: $(head -c 400 "$DW_CONTROL/err")"
  grep -qF -- "$where: $message" "$DW_CONTROL/err" "$DW_CONTROL/out" ||
    fail "no '$where: $message' in: $(head -c 400 "$DW_CONTROL/err") $(head -c 400 "$DW_CONTROL/out")"
}

web="$DW_WORK/web"
mkdir "$web"
cd "$web"
for i in $(seq 1 15); do
  printf 'T%s\n%s {1}\n' "$i" "$(printf "[[t$((i + 1)).tin]]%.0s" $(seq 10))" >"t$i.tin"
done
printf 'T16\nend {1}\n' >t16.tin
for command in roll check; do
  bounded "$command" t1.tin
  expect_refused t12.tin:2 "a roll of this result can take more than 10000 nested rolls and dice formulas"
done

terms=$(printf '1%.0s+' $(seq 99999))1
printf 'result,weight\r\nGold [[%s]],1\r\n' "$terms" >terms.csv
for command in roll check; do
  bounded "$command" terms.csv
  expect_refused terms.csv:2 "[[1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+...]] is no dice formula"
done

printf 'Plain\nplain {1}\n' >plainfile
printf '{"name": "Web", "results": [{"type": "text", "text": "[[plainfile\\u0000.tin]]", "weight": 1}]}\n' >nul.json
bounded roll nul.json
expect_refused nul.json:1 "[[plainfile"
grep -qF "the name holds a control character" "$DW_CONTROL/err" || fail "the NUL name was not refused: $(cat "$DW_CONTROL/err")"
grep -q plain "$DW_CONTROL/out" && fail "the NUL name read another file: $(cat "$DW_CONTROL/out")"
exit 0
