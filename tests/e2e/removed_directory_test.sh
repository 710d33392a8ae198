#!/usr/bin/env bash
# The directory the program runs in is removed while it runs: every key that
# names a file still reaches the drive bar, the listing says the directory
# is not there and names it, and the user can go on in another directory.
source "$(dirname "$0")/lib.sh"

here="$DW_WORK/gone"
other="$DW_WORK/other"
mkdir "$here" "$other"
cp "$DW_SOURCE/examples/treasure.tin" "$here"
printf 'Elsewhere\nNorth {1}\nSouth {1}\n' >"$other/far.tin"
base=$(basename "$DW_WORK")
dos_work="C:\\TMP\\${base^^}"
missing="Directory not found: $dos_work\\GONE\\"

dw_start "$here" treasure.tin
dw_wait "Q             Quit"
# A generated table, so that 4 and 6 are offered.
dw_keys Enter
dw_wait "Page on Exit Write to .TXT Write to .HTM"
dw_keys E
dw_wait_current 23 "Exit"
dw_keys Enter
dw_wait "Main Menu"

rm -rf "$here"

# Each key: the drive bar, then the listing of the missing directory with
# its notice; Abandon goes back to the menu.
for key in 1 2 4 6; do
  dw_keys "$key"
  dw_wait "Select disk drive"
  dw_wait_current 23 C
  dw_keys Enter
  dw_wait "$missing"
  dw_wait "Total files:  0"
  dw_wait_current 4 "ENTER NEW FILENAME"
  dw_keys Down
  dw_wait_current 5 "OPTIONS"
  dw_keys Enter
  dw_wait_current 23 Abandon
  dw_keys Enter
  dw_wait "Main Menu"
  dw_wait_gone "Select disk drive"
done

# Another directory, typed, and a table read from it.
dw_keys 1
dw_wait "Select disk drive"
dw_keys Enter
dw_wait "$missing"
dw_keys Down
dw_wait_current 5 "OPTIONS"
dw_keys Enter
dw_wait_current 23 Abandon
dw_keys C
dw_wait_current 23 "Change disk spec"
dw_keys Enter
dw_wait "$dos_work\\GONE\\"
dw_keys C-y
dw_text "$dos_work\\OTHER"
dw_keys Enter
dw_wait "FAR.TIN"
dw_lacks "Directory not found" || fail "the notice stayed with a directory that is there"
dw_keys Up Up Up
dw_wait_current 4 " 1"
dw_keys Enter
dw_wait "Rcds:  2"
dw_wait "Main Menu"
dw_keys q
dw_expect_exit 0
dw_expect_terminal_restored
