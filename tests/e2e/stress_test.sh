#!/usr/bin/env bash
# The terminal under stress: resizes below 80 x 25 and back (the notice
# fitted to the size, the keys typed meanwhile discarded), keys sent far
# faster than the screens are drawn, and SIGTERM and SIGHUP while a screen is
# up or a table is being written. After each the terminal is as it was, the
# screen shows what the keys lead to, and no file is half written.
source "$(dirname "$0")/lib.sh"

tables="$DW_WORK/tables"
mkdir "$tables"
cp "$DW_SOURCE/examples/treasure.tin" "$tables"
rule=$(printf '%080d' 0 | tr 0 -)

menu_after_generation() {
  dw_wait "Q             Quit"
  dw_expect_rows 1 <<MENU
                               Dicewright v 8.4
Rcds:  3 Shares:  100 Bias:  -1.0000 One:    1.0000 Die: d 100
$rule

                                   Main Menu
MENU
}

# dw_settle: waits until every key sent so far has been acted on. It opens
# the reader's file selector, which none of the keys before lead to, and
# leaves it again by its options bar.
dw_settle() {
  dw_keys 1
  dw_wait "Select input file to load"
  dw_wait "Select disk drive"
  dw_keys Enter
  dw_wait_current 7 "PAGE ON"
  dw_keys Up
  dw_wait_current 6 "OPTIONS"
  dw_keys Enter
  dw_wait_current 23 "Abandon"
  dw_keys Enter
}

# Only the table-input file, and whatever the program wrote complete.
expect_no_temporary() {
  local left
  left=$(find "$tables" -name '.dicewright-*')
  [ -z "$left" ] || fail "temporary files left: $left"
}

# Generates the table and waits for the view with "Write to .TXT" current.
generate_to_view() {
  dw_wait "Q             Quit"
  dw_keys Enter
  dw_wait "Successful completion"
  # A key ends the pause; the view's bar then takes it.
  dw_keys W
  dw_wait_current 23 "Write to .TXT"
}

# ---- Resizing

dw_start "$tables" treasure.tin
generate_to_view
dw_keys Home E Enter
menu_after_generation
# The notice fits the terminal: on one row where it can, else wrapped, else
# shorter. Nothing else is shown.
expect_notice() {
  local columns=$1 rows=$2 row=1 line
  shift 2
  dw_resize "$columns" "$rows"
  dw_wait_row 1 "$1"
  for line in "$@"; do
    dw_expect_row "$row" "$line"
    row=$((row + 1))
  done
  for row in $(seq "$row" "$rows"); do dw_expect_row "$row" ""; done
}
expect_notice 60 20 "Please make the terminal at least 80 x 25 (now 60 x 20)"
expect_notice 80 24 "Please make the terminal at least 80 x 25 (now 80 x 24)"
expect_notice 79 25 "Please make the terminal at least 80 x 25 (now 79 x 25)"
expect_notice 20 5 "Please make the" "terminal at least" "80 x 25 (now 20 x 5)"
expect_notice 10 3 "80 x 25" "(now" "10 x 3)"
# Keys typed while the terminal is too small are discarded, not acted on
# unseen: once the program has read the 5 that would open the view, the
# terminal grows and the menu is there as it was.
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$(dw_pid)/io"; }
read_before=$(bytes_read)
dw_keys 5
key_read() { [ "$(bytes_read)" -gt "$read_before" ]; }
dw_until "the program to read the key" key_read
dw_resize 80 25
menu_after_generation
# Keys act again on a terminal large enough.
dw_keys 5
dw_wait_current 23 "Page on"
dw_keys Home E Enter
menu_after_generation
# A larger terminal shows the screen at its top left.
dw_resize 100 30
dw_wait_gone "Please make"
menu_after_generation
dw_resize 80 25
menu_after_generation

# ---- Keys faster than the screen is drawn

# Forty trips from the menu to the view and back, the option bar stepped
# through on each, in one burst of 360 keys.
burst=()
for _ in $(seq 40); do
  burst+=(5 Right Right Right Left Left End Home E Enter)
done
dw_keys "${burst[@]}"
dw_settle
menu_after_generation
# Blank and back, fifty times over.
burst=()
for _ in $(seq 50); do burst+=(+ x); done
dw_keys "${burst[@]}"
dw_settle
menu_after_generation
# Nothing typed ahead is left over: the next key acts on the menu.
dw_keys 5
dw_wait_current 23 "Page on"

# ---- Signals while a screen is up

dw_kill() { kill -"$1" "$(dw_pid)"; }

dw_kill TERM
dw_expect_exit 143
dw_expect_terminal_restored
# The program's screen went with it: the alternate screen is left.
if dw_screen | grep -qF "Page on"; then fail "the program's screen is still shown"; fi

dw_start "$tables" treasure.tin
generate_to_view
dw_keys Enter
dw_wait "Select disk drive"
dw_kill HUP
dw_expect_exit 129
dw_expect_terminal_restored

# A signal while the terminal is too small.
dw_start "$tables" treasure.tin
dw_wait "Q             Quit"
dw_resize 40 10
dw_wait "Please make the terminal"
dw_kill TERM
dw_expect_exit 143
# The modes as they were; only the size differs, as the test made it.
modes() { sed 1d "$DW_CONTROL/stty.$1"; }
[ "$(modes before)" = "$(modes after)" ] ||
  fail "terminal settings not restored: $(diff <(modes before) <(modes after))"
expect_no_temporary
[ ! -e "$tables/descript.ion" ] || fail "a description was written"
[ "$(ls "$tables")" = treasure.tin ] || fail "files written: $(ls "$tables")"

# ---- Signals while a table is written

# Other programs' descriptions, enough of them that rewriting the file twice
# takes a while.
for i in $(seq 2000); do printf 'F%d.TXT a description kept by another program\r\n' "$i"; done \
  >"$DW_WORK/descript.old"
cp "$DW_WORK/descript.old" "$tables/descript.ion"
old_descriptions=$(cat "$tables/descript.ion")

# The complete files, from a run that is not interrupted.
write_table() {
  generate_to_view
  dw_keys Enter
  dw_wait "Select disk drive"
  dw_keys Enter
  dw_wait_current 4 "ENTER NEW FILENAME"
  dw_keys Enter
  dw_wait "Give new filename:"
  dw_text out
  dw_keys Enter
  dw_wait_current 23 "Yes, do it"
}
dw_start "$tables" treasure.tin
write_table
dw_keys Enter
menu_after_generation
dw_keys q
dw_expect_exit 0
table=$(cat "$tables/out.txt")
descriptions=$(cat "$tables/descript.ion")
[ "$descriptions" != "$old_descriptions" ] || fail "no description recorded"

# The signal is sent a growing delay after the key that starts the write
# (the key itself takes a few milliseconds to arrive), so that it lands
# before, during and after the files are written. Each file is then either
# as it was or complete, the descriptions are recorded only after the table
# and one after the other, and no temporary file is left.
for delay in 0 0.002 0.004 0.006 0.008 0.01 0.015 0.02 0.03 0.05 0.1; do
  for signal in TERM HUP; do
    rm -f "$tables/out.txt"
    cp "$DW_WORK/descript.old" "$tables/descript.ion"
    dw_start "$tables" treasure.tin
    write_table
    pid=$(dw_pid)
    (sleep "$delay"; kill -"$signal" "$pid") &
    dw_keys Enter
    wait
    status=$(dw_exit_status)
    [ "$status" = 143 ] || [ "$status" = 129 ] || fail "exit status $status after SIG$signal"
    dw_expect_terminal_restored
    expect_no_temporary
    now=$(cat "$tables/descript.ion")
    if [ -e "$tables/out.txt" ]; then
      [ "$(cat "$tables/out.txt")" = "$table" ] || fail "out.txt half written after $delay s"
    else
      [ "$now" = "$old_descriptions" ] || fail "a description without its table after $delay s"
    fi
    case "$descriptions" in
      "$now"*) ;;
      *) fail "descript.ion half written after $delay s" ;;
    esac
    case "$now" in
      "$old_descriptions"*) ;;
      *) fail "descript.ion lost lines after $delay s" ;;
    esac
  done
done
