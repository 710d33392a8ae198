#!/usr/bin/env bash
# A whole session as a user has it: read a table through the file selector,
# generate it, write it as .TXT from the view, and quit; then the files left
# on disk.
source "$(dirname "$0")/lib.sh"

tables="$DW_WORK/tables"
mkdir "$tables"
cp "$DW_SOURCE"/examples/{monsters,treasure,weather}.tin "$DW_SOURCE/examples/descript.ion" "$tables"
dos_tables="$(dw_dos_path "$tables")\\"
# The directory takes 20 columns; a longer one shows by its end.
listing_footer() {
  local shown=$dos_tables
  [ ${#shown} -le 20 ] || shown="...${shown: -17}"
  printf '%-59s%s' "Total files:  $1" "$shown"
}

dw_start "$tables"
dw_wait "Q             Quit"
dw_keys 1

# The drive bar opens on the drive of the working directory.
dw_wait_current 23 C
dw_expect_row 3 "                           Select input file to load"
dw_expect_row 20 "Select disk drive"
dw_expect_row 23 "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z"
dw_keys Enter

# The .TIN files in name order with their descriptions; PAGE ON is current.
dw_wait_current 9 "PAGE ON"
dw_expect_rows 1 <<'LISTING'
                           Select input file to load

Num  File           Description (if any)
  1  MONSTERS.TIN   Wandering monsters on the forest road
  2  TREASURE.TIN   Treasure: the three-result sample
  3  WEATHER.TIN    Weather on the road in spring, d10
 ENTER NEW FILENAME
 OPTIONS
 PAGE ON
LISTING
dw_expect_row 22 "$(listing_footer 3)"
dw_keys 2
dw_wait_current 5 " 2"
dw_keys Enter

# Loaded: the record count shows and Enter (Generate) is offered.
dw_wait "Q             Quit"
dw_expect_row 2 "Rcds:  3 Shares:  0 Bias:   0.0000 One:    0.0000 Die: d   0"
if dw_styled_row 14 | grep -qF $'\e[90m'; then fail "Generate is still dark grey"; fi
dw_expect_colour 11 90
dw_keys Enter

# The search ends after five passes; the line of the fourth stays on row 5.
dw_wait "Successful completion"
dw_expect_rows 5 <<'SEARCH'
TOP 101.5     BIAS-1        MODIFY .5
Successful completion
SEARCH
dw_expect_rows 10 <<'HELP'
If the value of TOP oscillates without producing a result, press + or -
to alter the value of MODIFY. If this still does not help, press S to stop,
re-edit and change some share values.
HELP

# After the pause, the view.
dw_wait "Page on Exit Write to .TXT Write to .HTM"
dw_expect_row 2 "Rcds:  3 Shares:  100 Bias:  -1.0000 One:    1.0000 Die: d 100"
dw_expect_rows 5 <<'VIEW'
                                   Treasure

 d 100        Result
 ------       ------
 1 - 70       Copper coins
 71 - 95      Silver coins
 96 - 100     A gem

VIEW
dw_wait_current 23 "Page on"
dw_keys W
dw_wait_current 23 "Write to .TXT"
dw_keys Enter

# The writer's selector opens where the table was read.
dw_wait "Select table file for Treasure"
dw_wait "Select disk drive"
dw_wait_current 23 C
dw_keys Enter
dw_wait_current 4 "ENTER NEW FILENAME"
dw_expect_row 1 "                        Select table file for Treasure"
dw_expect_row 22 "$(listing_footer 0)"
dw_keys Enter
dw_wait "Give new filename:"
dw_text treasure
dw_keys Enter

# A typed name is new: "Create file " in green with "Yes, do it" current.
dw_wait_current 23 "Yes, do it"
dw_expect_row 21 "Create file ${dos_tables}treasure.txt"
dw_expect_colour 21 32
dw_expect_row 23 "No! Don't! Yes, do it"
dw_keys Enter

dw_wait "Q             Quit"
dw_expect_row 2 "Rcds:  3 Shares:  100 Bias:  -1.0000 One:    1.0000 Die: d 100"
for row in 11 12 13 14; do
  if dw_styled_row "$row" | grep -qF $'\e[90m'; then fail "row $row is still dark grey"; fi
done
dw_keys q
dw_expect_exit 0
dw_expect_terminal_restored

# The table, its title centred, every entry line 79 characters, CR LF.
entry() { printf '%-14s%-65s\r\n' "$1" "$2"; }
{
  printf '%35sTreasure\r\n\r\n' ""
  printf '%-14s%s\r\n' " d 100 " Result " ------" ------
  entry " 1 - 70 " "Copper coins"
  entry " 71 - 95 " "Silver coins"
  entry " 96 - 100 " "A gem"
} | dw_expect_file "$tables/treasure.txt"

# The title is the description of the written file and of the table-input
# file of the same name; that one's line is replaced where it stood, under
# the name as the host spells it, and every other line is kept.
title=$(printf '%-40s' Treasure)
{
  sed "s/^TREASURE\.TIN .*/treasure.tin $title\r/" "$DW_SOURCE/examples/descript.ion"
  printf 'treasure.txt %s\r\n' "$title"
} | dw_expect_file "$tables/descript.ion"
[ "$(ls "$tables")" = "$(printf '%s\n' descript.ion monsters.tin treasure.tin treasure.txt weather.tin)" ] ||
  fail "unexpected files: $(ls "$tables")"
echo "PASS"
