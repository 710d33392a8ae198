#!/usr/bin/env bash
# The bundled example tables: valid lower-case 8.3 names, each described in
# the folder's DESCRIPT.ION in the store's own format, within the table's
# limits, and each generated to "Successful completion" with no key pressed
# (a table whose search swings for ever would time out here).
source "$(dirname "$0")/lib.sh"

examples="$DW_SOURCE/examples"
descriptions="$examples/descript.ion"

# file | die on the status header
expected=$(cat <<'DICE'
blades.tin|d 100
gems.tin|d  10
hoard.tin|d1000
loot.tin|d1000
monsters.tin|d 100
names.tin|d 100
reaction.tin|d 100
road.tin|d  10
rumours.tin|d 100
treasure.tin|d 100
weather.tin|d  10
DICE
)
[ "$(cd "$examples" && ls ./*.tin | sed 's|^\./||')" = "$(cut -d'|' -f1 <<<"$expected")" ] ||
  fail "the examples are not the ones listed here: $(ls "$examples")"

while IFS= read -r line; do
  [[ $line =~ ^([A-Z0-9]{1,8}\.TIN)\ (.{40})$'\r'$ ]] ||
    fail "DESCRIPT.ION line not in the store's format: $(cat -A <<<"$line")"
  [ -f "$examples/${BASH_REMATCH[1],,}" ] || fail "DESCRIPT.ION describes a missing file: $line"
done <"$descriptions"
[ "$(tail -c 2 "$descriptions" | od -An -c | tr -d ' ')" = '\r\n' ] ||
  fail "DESCRIPT.ION does not end with CR LF"

while IFS='|' read -r file die; do
  [[ $file =~ ^[a-z0-9]{1,8}\.tin$ ]] || fail "$file is not a lower-case 8.3 name"
  grep -q "^${file^^} [^ ]" "$descriptions" || fail "$file has no description"
  entries=$(tail -n +2 "$examples/$file" | grep -c '{')
  [ "$entries" -ge 1 ] && [ "$entries" -le 200 ] || fail "$file has $entries entries"
  [ "$(($(wc -l <"$examples/$file") - 1))" = "$entries" ] ||
    fail "$file has lines that are not entries (a line without { ends the table)"
  long=$(tail -n +2 "$examples/$file" | awk -F'{' 'length($1) > 65')
  [ -z "$long" ] || fail "$file has results over 65 characters: $long"

  dw_start "$examples" "$file"
  dw_wait "Main Menu"
  dw_keys Enter
  dw_wait "Successful completion"
  # A key ends the pause after the search and is the view's first key.
  dw_keys Right
  dw_wait "Page on Exit Write to .TXT Write to .HTM"
  dw_wait_current 23 Exit
  dw_row 2 | grep -q "^Rcds:  $entries .*Die: $die\$" || fail "$file: expected $entries entries on a $die"
  dw_row 9 | grep -q '^ 1 - ' || fail "$file: the first range does not start at 1"
  dw_keys q
  dw_expect_exit 0
  echo "ok: $file ($entries entries, $die)"
done <<<"$expected"
echo "PASS"
