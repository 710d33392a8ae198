#!/usr/bin/env bash
# A directory typed in "Change disk spec" as the host names it is where the
# next selector opens: a table loaded from there, key 1 and Enter on the
# drive bar list that directory again.
source "$(dirname "$0")/lib.sh"

mkdir "$DW_WORK/start" "$DW_WORK/My Tables"
cp "$DW_SOURCE/examples/treasure.tin" "$DW_WORK/My Tables"
dos_tables="$(dw_dos_path "$DW_WORK")\\MYTABL~1\\"

dw_start "$DW_WORK/start"
dw_wait "Q             Quit"
dw_keys 1
dw_wait_current 23 C
dw_keys Enter
dw_wait "Total files:  0"
dw_wait_current 4 "ENTER NEW FILENAME"
dw_keys Down
dw_wait_current 5 OPTIONS
dw_keys Enter
dw_wait_current 23 Abandon
dw_keys Right
dw_wait_current 23 "Change disk spec"
dw_keys Enter
dw_wait "$(dw_dos_path "$DW_WORK/start")\\"
dw_keys C-y
dw_text "$DW_WORK/My Tables"
dw_keys Enter
dw_wait "Total files:  1"
dw_expect_row 4 "  1  TREASURE.TIN"
dw_wait_current 7 "PAGE ON"
dw_keys 1
dw_wait_current 4 " 1"
dw_keys Enter
dw_wait "Rcds:  3"

dw_keys 1
dw_wait_current 23 C
dw_keys Enter
dw_wait "Total files:  1"
dw_expect_row 4 "  1  TREASURE.TIN"
[[ $(dw_row 22) == *"...${dos_tables: -17}"* ]] ||
  fail "row 22 does not end in the directory ${dos_tables}"
dw_wait_current 7 "PAGE ON"
dw_keys Up
dw_wait_current 6 OPTIONS
dw_keys Enter
dw_wait_current 23 Abandon
dw_keys Enter
dw_wait "Q             Quit"
dw_keys q
dw_expect_exit 0
