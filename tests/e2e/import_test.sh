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

# A note as Obsidian keeps it: front matter, an example in a fence, the
# table under an underlined heading, its cells marked up.
cat >note.md <<'NOTE'
---
tags: [loot]
---
An example first:

```
| Result |
| --- |
| Not this one |
```

Loot of the *crypt*
===

| d8 | Loot |
|---|---|
| 1-4 | **Copper** coins |
| 5-6 | The [[Baron Vos\|baron]]'s ==ring== |
| 7 | A map to [[gems.tin]] |
| 8 | `Nothing` |
NOTE
printf 'Gems\nA ruby {1}\n' >gems.tin
"$DW_BIN" check note.md >check.out 2>&1 </dev/null || fail "check of the note failed: $(cat check.out)"
grep -qxF "title: Loot of the crypt" check.out || fail "the note's title: $(cat check.out)"
for text in "Copper coins" "The baron's ring" "A map to [[gems.tin]]" "Nothing"; do
  grep -qF "  $text" check.out || fail "the note's result \"$text\": $(cat check.out)"
done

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
echo "ok: a Foundry table on a d20 in Markdown, then loaded and written by the program; an Obsidian note read"
