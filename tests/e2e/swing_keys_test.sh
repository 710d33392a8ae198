#!/usr/bin/env bash
# A search that swings for ever (three equal shares) ended by pressing - at
# the pace of a user, every 0.3 s: a press lands after whichever of the
# swing's two passes is on the screen when it is typed, so it soon follows
# the one after which MODIFY .4995 settles the search. Each run counts the
# presses the search took from MODIFY on row 5; every run must end within 12.
# This is the one test that keys at a set pace; it waits for screen text
# otherwise.
source "$(dirname "$0")/lib.sh"

runs=6
most=12
printf 'Three equal shares\r\nOne {1}\r\nTwo {1}\r\nThree {1}\r\n' >"$DW_WORK/equal.tin"

# run: one search from its start; sets taken to the presses it took.
run() {
  dw_start "$DW_WORK" equal.tin
  dw_wait "Q             Quit"
  dw_keys Enter
  dw_wait "MODIFY"
  local press=0 next=${EPOCHREALTIME/./} wait
  for (( ; ; )); do
    # On a fixed schedule, so that the time the checks take does not move it.
    next=$((next + 300000))
    wait=$((next - ${EPOCHREALTIME/./}))
    [ "$wait" -le 0 ] || sleep "$(printf '0.%06d' "$wait")"
    dw_lacks "Successful completion" || break
    [ "$press" -lt "$most" ] || fail "the search still swings after $most presses of -"
    dw_keys -
    press=$((press + 1))
  done
  local modify
  modify=$(dw_row 5 | sed -n 's/.*MODIFY *//p')
  kill -TERM "$(dw_pid)"
  dw_exit_status >/dev/null
  # Each press took .0005 off .5.
  taken=$(awk -v m="$modify" 'BEGIN { printf "%d", (0.5 - m) / 0.0005 + 0.5 }')
  [ "$taken" -ge 1 ] && [ "$taken" -le "$press" ] ||
    fail "MODIFY$modify after $press presses of -"
}

for i in $(seq "$runs"); do
  run
  echo "run $i: the search ended after $taken presses"
done
echo "PASS"
