#!/usr/bin/env bash
# Run-time errors. One in the load named on the command line ends the
# program with its report: "Hit any key to return to system", exit code 255,
# and the report still readable on the terminal's own screen afterwards. One
# inside a menu action shows the report, and a key brings the menu back with
# the table as it was. Either report names the file it concerns.
source "$(dirname "$0")/lib.sh"

tables="$DW_WORK/tables"
mkdir "$tables"
: >"$tables/empty.tin"
printf 'No results\n\nLost entry {5}\n' >"$tables/none.tin"
printf 'Hoard\nGold {5}\nNothing {0}\nSilver {3}\n' >"$tables/zero.tin"
cp "$DW_SOURCE/examples/treasure.tin" "$tables"
dos_tables=$(dw_dos_path "$tables")
back_to_menu="Hit any key to return to the menu"

# leave_report: presses x until the report is gone, for a prompt that drops
# the keys typed just before it waits; x means nothing to the menu.
leave_report() {
  local deadline=$((SECONDS + DW_TIMEOUT)) tries
  while dw_shows "$back_to_menu"; do
    [ $SECONDS -lt $deadline ] || fail "the report stayed"
    dw_keys x
    for tries in 1 2 3 4; do
      dw_lacks "$back_to_menu" && return 0
      sleep 0.05
    done
  done
}

# name | argument | message | the file line
while IFS='|' read -r name argument message file_line; do
  dw_start "$tables" "$argument"
  dw_wait "Hit any key to return to system"
  dw_wait "$message in module "
  dw_wait "$file_line"
  [ ! -e "$DW_STATUS" ] || fail "$name: the program ended before a key"
  dw_press_until_exit x
  dw_expect_exit 255
  dw_expect_terminal_restored
  dw_wait "$message in module "
  dw_wait "$file_line"
  echo "ok: $name"
done <<CASES
missing file|nothere.tin|File not found|file NOTHERE.TIN ($tables/nothere.tin)
missing directory|nodir\table.tin|Path not found|file NODIR\TABLE.TIN
empty file|empty.tin|Input past end of file|line 1 of EMPTY.TIN ($tables/empty.tin)
CASES

# Key 1 and a name that does not exist: the report, then the menu with the
# table read before, which still generates.
dw_start "$tables" treasure.tin
dw_wait "Q             Quit"
header=$(dw_row 2)
dw_keys 1
dw_wait "Select disk drive"
dw_keys Enter
dw_wait_current 10 "PAGE ON"
dw_keys Up Up
dw_wait_current 8 "ENTER NEW FILENAME"
dw_keys Enter
dw_wait "Give new filename:"
dw_text nothere
dw_keys Enter
dw_wait "$back_to_menu"
dw_wait "File not found in module DISK at address "
dw_wait "file $dos_tables\\nothere.tin ($tables/nothere.tin)"
leave_report
dw_wait "Q             Quit"
dw_expect_row 2 "$header"
dw_keys Enter
dw_wait "Successful completion"
dw_wait_current 23 "Page on"
dw_expect_row 9 " 1 - 70       Copper coins"
dw_keys E
dw_wait_current 23 Exit
dw_keys Enter
dw_wait "Q             Quit"
dw_expect_row 2 "Rcds:  3 Shares:  100 Bias:  -1.0000 One:    1.0000 Die: d 100"
dw_keys q
dw_expect_exit 0
echo "ok: missing name from the menu"

# A share of 0 at entry 2: the message at once under the menu, no die
# climbed, then the menu again; a division by zero of a table without
# entries returns the same way.
dw_start "$tables" zero.tin
dw_wait "Q             Quit"
header=$(dw_row 2)
dw_keys Enter
dw_wait "$back_to_menu"
dw_expect_row 17 ""
[[ $(dw_row 18) == "Entry 2 (Nothing) has 0 shares; every result needs more than 0 in module GENERAT" ]] ||
  fail "row 18 is '$(dw_row 18)'"
[[ $(dw_row 19) == "E at address "* ]] || fail "row 19 is '$(dw_row 19)'"
leave_report
dw_wait "Q             Quit"
dw_expect_row 2 "$header"
dw_keys q
dw_expect_exit 0
echo "ok: a share of 0"

dw_start "$tables" none.tin
dw_wait "Q             Quit"
dw_keys Enter
dw_wait "$back_to_menu"
dw_wait "Division by zero in module GENERATE at address "
leave_report
dw_wait "Q             Quit"
dw_expect_row 2 "Rcds:  0 Shares:  0 Bias:   0.0000 One:    0.0000 Die: d   0"
dw_keys q
dw_expect_exit 0
echo "ok: no results"
echo "PASS"
