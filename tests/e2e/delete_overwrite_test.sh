#!/usr/bin/env bash
# The selector never deletes or overwrites on a bare Enter: "Delete a file"
# with * asks in red with the count and "No! Don't!" current, a name outside
# the listed directory is refused, and a typed name of an existing file asks
# "Overwrite file ". Every file is left as it was.
source "$(dirname "$0")/lib.sh"

tables="$DW_WORK/tables"
mkdir "$tables"
cp "$DW_SOURCE"/examples/{hoard,loot,monsters,names,rumours,treasure,weather}.tin "$tables"
printf 'Old loot\r\n' >"$tables/loot.txt"
printf 'Parent\r\n' >"$DW_WORK/parent.tin"
dos_tables="$(dw_dos_path "$tables")\\"
before=$(cd "$DW_WORK" && find . -path ./.e2e -prune -o -type f -print0 | sort -z | xargs -0 md5sum)

# Opens "Delete a file" from the listing of the seven .TIN files and types
# the answer.
ask_delete() {
  dw_wait_current 13 "PAGE ON"
  dw_keys Up
  dw_wait_current 12 OPTIONS
  dw_keys Enter
  dw_wait_current 23 Abandon
  dw_keys D
  dw_wait_current 23 "Delete a file"
  dw_keys Enter
  dw_wait "Give number or name of file to delete"
  dw_text "$1"
  dw_keys Enter
}

dw_start "$tables"
dw_wait "Q             Quit"
dw_keys 1
dw_wait_current 23 C
dw_keys Enter

ask_delete "*"
dw_wait_current 23 "No! Don't!"
dw_expect_row 21 "Delete 7 files ${dos_tables}*.tin"
dw_expect_colour 21 31
dw_keys Enter
dw_wait "Total files:  7"

ask_delete '..\*'
dw_wait "Hit any key to continue"
dw_expect_row 22 "Only files of the listed directory can be deleted"
dw_expect_colour 22 31
dw_keys x
dw_wait "Total files:  7"

# Abandon the selector.
dw_wait_current 13 "PAGE ON"
dw_keys Up
dw_wait_current 12 OPTIONS
dw_keys Enter
dw_wait_current 23 Abandon
dw_keys Enter

# Generate a table and write it as .TXT under the name of an existing file.
dw_wait "Q             Quit"
dw_keys 1
dw_wait_current 23 C
dw_keys Enter
dw_wait_current 13 "PAGE ON"
dw_text 6
dw_wait_current 9 " 6"
dw_keys Enter
dw_wait "Q             Quit"
dw_keys Enter
dw_wait "Page on Exit Write to .TXT Write to .HTM"
dw_keys W
dw_wait_current 23 "Write to .TXT"
dw_keys Enter
dw_wait "Select disk drive"
dw_keys Enter
dw_wait_current 7 "PAGE ON"
dw_keys Up Up
dw_wait_current 5 "ENTER NEW FILENAME"
dw_keys Enter
dw_wait "Give new filename:"
dw_text loot
dw_keys Enter
dw_wait_current 23 "No! Don't!"
dw_expect_row 21 "Overwrite file ${dos_tables}loot.txt"
dw_expect_colour 21 31
dw_keys Enter

dw_wait "Q             Quit"
dw_keys q
dw_expect_exit 0

after=$(cd "$DW_WORK" && find . -path ./.e2e -prune -o -type f -print0 | sort -z | xargs -0 md5sum)
[ "$before" = "$after" ] || fail "files changed: $(diff <(echo "$before") <(echo "$after"))"
echo "PASS"
