#!/usr/bin/env bash
# A table from another tool into the interactive program: the bundled
# Foundry VTT export onto a d20 in Markdown, from there into a table-input
# file, which the program loads, generates and shows; the menu's .TXT of it
# is what the command line writes for the Foundry file itself.
source "$(dirname "$0")/lib.sh"

work="$DW_WORK/work"
mkdir "$work"
cd "$work"
cp "$DW_SOURCE/examples/ambush.json" .

"$DW_BIN" export ambush.json --die 20 -o ambush.md </dev/null || fail "export to ambush.md failed"
grep -qxF '| 12-15 | Bandits \& cutthroats |' ambush.md || fail "ambush.md lacks its d20 row: $(cat ambush.md)"
"$DW_BIN" export ambush.md -o ambush.tin </dev/null 2>err || fail "export to ambush.tin failed: $(cat err)"
[ ! -s err ] || fail "export to ambush.tin said: $(cat err)"
"$DW_BIN" export ambush.json --format txt >"$DW_CONTROL/expected.txt" </dev/null || fail "export of the json as txt failed"

dw_start "$work" ambush.tin
dw_wait "Main Menu"
dw_keys Enter
dw_wait "Page on Exit Write to .TXT Write to .HTM"
dw_wait "The Grey Wyrm"
dw_wait "Bandits & cutthroats"
dw_keys E
dw_wait_current 23 Exit
dw_keys Enter
dw_write_new 4 menu
dw_wait "Main Menu"
dw_keys q
dw_expect_exit 0
cmp -s menu.txt "$DW_CONTROL/expected.txt" || fail "the menu's .TXT of ambush.tin differs from the json's export as txt"
echo "ok: a Foundry table on a d20 in Markdown, then loaded and written by the program"
