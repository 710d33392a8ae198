#!/usr/bin/env bash
# Menu key 2: the chosen table-input file goes to the editor named by VISUAL
# as one host path, the editor has the terminal in its normal mode, and the
# menu comes back when it ends. An editor that fails says so until a key.
source "$(dirname "$0")/lib.sh"

tables="$DW_WORK/tables"
mkdir "$tables"
cp "$DW_SOURCE/examples/treasure.tin" "$tables"
cp "$DW_SOURCE/examples/weather.tin" "$tables/My tables.tin"

editor="$DW_CONTROL/editor"
cat >"$editor" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$#" "\$@" > $DW_CONTROL/arguments
stty -a > $DW_CONTROL/editor.stty
echo "EDITOR READY"
read -r line
echo "EDITOR GOT \$line"
read -r line
SCRIPT
chmod +x "$editor"

DW_ENV="-u COMSPEC -u EDITOR VISUAL=$editor"
dw_start "$tables"
dw_wait "Main Menu"
dw_keys 2
dw_wait "Select disk drive"
dw_expect_row 3 "                           Select input file to edit"
dw_keys Enter
dw_wait "Total files:"
dw_expect_rows 4 <<'LISTING'
  1  MYTABL~1.TIN   My tables.tin
  2  TREASURE.TIN
LISTING
dw_keys 1 Enter

# Typed lines reach the editor with echo: the terminal is in cooked mode.
dw_wait "EDITOR READY"
dw_text "some words"
dw_keys Enter
dw_wait "EDITOR GOT some words"
dw_screen | grep -qx "some words" || fail "the typed line was not echoed"
for setting in echo icanon isig; do
  tr ' ' '\n' <"$DW_CONTROL/editor.stty" | grep -qx -- "$setting" ||
    fail "the editor got the terminal without $setting"
done
printf '%s\n' 1 "$tables/My tables.tin" | dw_expect_file "$DW_CONTROL/arguments"
dw_keys Enter

# The menu again, with the table in memory unchanged (none was loaded).
dw_wait "Main Menu"
dw_expect_row 2 "Rcds:  0 Shares:  0 Bias:   0.0000 One:    0.0000 Die: d   0"
dw_expect_row 16 "              Q             Quit"
dw_keys q
dw_expect_exit 0
dw_expect_terminal_restored

# The editor ends with status 1: the screen says what ran and how it ended,
# and stays until a key brings the menu back.
DW_ENV="-u COMSPEC -u EDITOR VISUAL=false"
dw_start "$tables"
dw_wait "Main Menu"
dw_keys 2
dw_wait "Select disk drive"
dw_keys Enter
dw_wait "Total files:"
dw_keys 2 Enter
dw_wait "Hit any key to continue"
dw_expect_rows 1 <<NOTICE
false $tables/treasure.tin ended with status 1

Hit any key to continue
NOTICE
dw_keys x
dw_wait "Main Menu"
dw_keys q
dw_expect_exit 0
dw_expect_terminal_restored
echo "PASS"
