#!/usr/bin/env bash
# Tables from other tools keep their authors' odds: one table of cases across
# the formats, each checked for its die and ranges (or for the values that
# stop it) and rolled; then such a table given to the interactive program,
# which loads it as its table-input file, says where it came from, and
# refuses one that it cannot hold with the export that writes it.
source "$(dirname "$0")/lib.sh"

work="$DW_WORK/work"
mkdir "$work"
cd "$work"

# file@contents (printf escapes)@what check says from its "die:" line on, or
# the problem that stops the table
cases=(
  'wild.csv@low,high,result\n1,1,A wild surge\n2,20,Nothing\n@die: d20\n   1   5%%  A wild surge\n2-20  95%%  Nothing'
  'roll.csv@low,high,result\n1,3,Rare\n4,9,Common\n10,20,Usual\n@die: d20\n  1-3  15%%  Rare\n  4-9  30%%  Common\n10-20  55%%  Usual'
  'weather.md@# Weather\n\n| d8 | Result |\n|---|---|\n| 1-4 | Rain |\n| 5-6 | Fog |\n| 7 | Snow |\n| 8 | Hail |\n@die: d8\n1-4    50%%  Rain\n5-6    25%%  Fog\n  7  12.5%%  Snow\n  8  12.5%%  Hail'
  'percent.md@| d%% | Result |\n|---|---|\n| 01-90 | Dust |\n| 91-00 | A gem |\n@die: d100\n  1-90  90%%  Dust\n91-100  10%%  A gem'
  'holes.csv@low,high,result\n1,3,A\n6,20,B\n@holes.csv:3: no result holds 4-5 of the d20'
  'overlap.md@| d6 | Result |\n|---|---|\n| 1-4 | A |\n| 3-6 | B |\n@overlap.md:4: entry 2 (B) holds 3-4, which entry 1 (A) holds as well'
)

for case in "${cases[@]}"; do
  IFS='@' read -r file contents expected <<<"$case"
  printf "$contents" >"$file"
  want=$(printf "$expected")
  if "$DW_BIN" check "$file" >out </dev/null; then
    got=$(sed -n '/^die:/,$p' out)
    [ "$got" = "$want" ] || fail "$file: check says
$(cat out)
expected from die: on
$want"
    "$DW_BIN" roll "$file" -n 200 --seed 3 >rolls </dev/null || fail "$file: roll failed"
    top=$(sed -n 's/^die: d//p' out)
    awk -v top="$top" '$1 < 1 || $1 > top { bad = 1 } END { exit bad }' rolls ||
      fail "$file: a roll outside 1 to $top: $(sort -n rolls | sed -n '1p;$p')"
  else
    grep -qF -- "$want" out || fail "$file: check does not say '$want': $(cat out)"
    grep -qxF "die: none, the table does not generate" out || fail "$file: check lets it generate: $(cat out)"
    ! "$DW_BIN" roll "$file" >rolls 2>err </dev/null || fail "$file: roll went ahead: $(cat rolls)"
    [ ! -s rolls ] || fail "$file: roll wrote $(cat rolls)"
    grep -qF -- "$want" err || fail "$file: roll does not say '$want': $(cat err)"
  fi
done
echo "ok: ${#cases[@]} tables checked and rolled on their own ranges"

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
echo "ok: an Obsidian note read"

# The weather's table-input file holds each range's width as its shares.
"$DW_BIN" export weather.md -o weather.tin </dev/null 2>err || fail "export to weather.tin failed: $(cat err)"
grep -qF "the interactive program lays them anew, on d10 (the ranges here are on d8)" err ||
  fail "export to weather.tin does not name the dice: $(cat err)"
"$DW_BIN" export weather.tin --format txt >"$DW_CONTROL/expected.txt" </dev/null || fail "export of weather.tin as txt failed"

# Named at start, the Markdown loads as that file would, and the menu says so.
dw_start "$work" weather.md
dw_wait "Main Menu"
dw_wait "Read from Markdown, as dicewright export --format tin"
dw_wait "writes it: each range's width is its shares"
dw_wait "Rcds:  4 "
dw_keys Enter
dw_wait "Page on Exit Write to .TXT Write to .HTM"
dw_wait "Hail"
dw_keys E
dw_wait_current 23 Exit
dw_keys Enter
dw_write_new 4 menu
dw_wait "Main Menu"
dw_keys q
dw_expect_exit 0
cmp -s menu.txt "$DW_CONTROL/expected.txt" || fail "the menu's .TXT of weather.md differs from the export of its table-input file"
echo "ok: a Markdown table loaded at start as its table-input file, generated and written"

# One it cannot hold is refused with the export that writes its .TIN.
{
  echo "result,weight"
  for i in $(seq 1 201); do echo "Result $i,1"; done
} >many.csv
dw_start "$work" many.csv
dw_wait "Table of another format cannot be loaded"
dw_wait "it has 201 results, and a table holds at most 200;"
dw_wait "--format tin -o"
dw_wait "Hit any key to return to system"
dw_press_until_exit Enter
dw_expect_exit 255
dw_expect_terminal_restored
echo "ok: a table of 201 results refused, naming the export that writes it"
