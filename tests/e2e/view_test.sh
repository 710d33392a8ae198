#!/usr/bin/env bash
# The view of a generated table: its page, "Page on" through the pages and
# back to the first, and the ways out (Exit, PgDn).
source "$(dirname "$0")/lib.sh"

tables="$DW_WORK/tables"
mkdir "$tables"
cp "$DW_SOURCE"/examples/{treasure,hoard}.tin "$tables"
bar="Page on Exit Write to .TXT Write to .HTM"
rule=$(printf '%080d' 0 | tr 0 -)
blank_rows() {
  local row
  for row in $(seq "$1" "$2"); do dw_expect_row "$row" ""; done
}

dw_start "$tables" treasure.tin
dw_wait "Main Menu"
dw_keys Enter
dw_wait "$bar"
treasure_page() {
  dw_expect_rows 1 <<PAGE
                               Dicewright v 8.4
Rcds:  3 Shares:  100 Bias:  -1.0000 One:    1.0000 Die: d 100
$rule

                                   Treasure

 d 100        Result
 ------       ------
 1 - 70       Copper coins
 71 - 95      Silver coins
 96 - 100     A gem
PAGE
  blank_rows 12 22
  dw_expect_row 23 "$bar"
  dw_wait_current 23 "Page on"
}
treasure_page
dw_expect_colour 5 32
dw_expect_colour 7 36

# After + and a key only the bar is drawn again; "Page on" then draws the
# page after the last one, which is the first.
dw_keys +
dw_wait_blank
dw_keys x
dw_wait "$bar"
blank_rows 1 22
dw_keys Enter
dw_wait "Treasure"
treasure_page

dw_keys E
dw_wait_current 23 Exit
dw_keys Enter
dw_wait "Main Menu"
dw_keys q
dw_expect_exit 0

# 32 entries on a d1000: pages of 13, 13 and 6 entries, then the first again.
dw_start "$tables" hoard.tin
dw_wait "Main Menu"
dw_keys Enter
dw_wait "Successful completion"
# A key ends the pause after the search and is the view's first key: End
# makes "Write to .HTM" current, Home "Page on" again.
dw_keys End
dw_wait "$bar"
dw_wait_current 23 "Write to .HTM"
dw_keys Home
dw_wait_current 23 "Page on"
first_page() {
  dw_expect_rows 7 <<'PAGE'
 d 1000       Result
 ------       ------
 1 - 190      Potion of healing
 191 - 290    Spell scroll of a 1st-level spell
PAGE
  dw_expect_row 21 " 771 - 800    Boots of striding and springing"
}
first_page
dw_keys Enter
dw_wait " 801 - 825    Ring of protection"
dw_expect_row 9 " 801 - 825    Ring of protection"
dw_expect_row 21 " 984 - 988    Carpet of flying, four by six feet"
dw_keys Enter
dw_wait " 989 - 992    Crystal ball"
dw_expect_rows 9 <<'PAGE'
 989 - 992    Crystal ball
 993 - 995    Belt of storm giant strength
 996 - 997    Vorpal sword
 998 - 998    Ring of three wishes (one wish left)
 999 - 999    Sphere of annihilation
 1000 - 1000  Deck of many things, two cards missing
PAGE
blank_rows 15 22
dw_keys Enter
dw_wait " 1 - 190      Potion of healing"
first_page

# PgDn on the bar leaves the view; menu key 5 opens it again on page 1.
dw_keys NPage
dw_wait "Main Menu"
dw_keys 5
dw_wait "$bar"
first_page
dw_keys E Enter
dw_wait "Main Menu"
dw_keys q
dw_expect_exit 0
echo "PASS"
