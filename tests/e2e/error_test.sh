#!/usr/bin/env bash
# Run-time errors end the program with their report: "Hit any key to return
# to system", exit code 255, and the report still readable on the terminal's
# own screen afterwards.
source "$(dirname "$0")/lib.sh"

tables="$DW_WORK/tables"
mkdir "$tables"
: >"$tables/empty.tin"
printf 'No results\n\nLost entry {5}\n' >"$tables/none.tin"

# name | argument | keys at the menu | message
while IFS='|' read -r name argument keys message; do
  dw_start "$tables" "$argument"
  [ -z "$keys" ] || { dw_wait "Main Menu"; dw_keys $keys; }
  dw_wait "Hit any key to return to system"
  dw_wait "$message in module "
  [ ! -e "$DW_STATUS" ] || fail "$name: the program ended before a key"
  dw_press_until_exit x
  dw_expect_exit 255
  dw_expect_terminal_restored
  dw_wait "$message in module "
  echo "ok: $name"
done <<'CASES'
missing file|nothere.tin||File not found
missing directory|nodir\table.tin||Path not found
empty file|empty.tin||Input past end of file
no results|none.tin|Enter|Division by zero
CASES
echo "PASS"
