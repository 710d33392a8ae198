#!/usr/bin/env bash
# The subcommands as scripts use them, without a terminal: export's txt and
# htm are the bytes of the interactive writers (written here through the
# menus in tmux); md, csv, json and html read back in the tools that read
# them (cmark-gfm, Python, tidy; each check says when its tool is missing);
# the oscillating search, --die, rolls, check's report, the exit statuses,
# host paths with blanks and UTF-8, and a table named like a subcommand.
source "$(dirname "$0")/lib.sh"

# cli ARGS...: runs the program with no controlling terminal and no TERM;
# its output lands in $DW_CONTROL/out and err, its status in $status.
status=0
cli() {
  status=0
  setsid -w env -u TERM "$DW_BIN" "$@" </dev/null >"$DW_CONTROL/out" 2>"$DW_CONTROL/err" || status=$?
  if grep -q $'\e' "$DW_CONTROL/out" "$DW_CONTROL/err"; then fail "$* wrote terminal sequences"; fi
}
expect_status() {
  [ "$status" = "$1" ] || fail "exit status $status, expected $1; stderr: $(cat "$DW_CONTROL/err")"
}
has() { command -v "$1" >/dev/null 2>&1; }
skip() { echo "SKIP: $*"; }

work="$DW_WORK/work"
mkdir "$work"
cd "$work"

# ---- --help names the subcommands
cli --help
expect_status 0
for line in "dicewright export TABLE.TIN [--format F] [-o FILE]" \
            "dicewright roll TABLE.TIN... [-n COUNT] [--seed S]" \
            "dicewright check TABLE.TIN [--die N | --dice DICE]"; do
  grep -qF -- "$line" "$DW_CONTROL/out" || fail "--help does not name: $line"
done

# ---- txt and htm: the bytes that the interactive writers write
cp "$DW_SOURCE/examples/weather.tin" "$work"
dw_start "$work" weather.tin
dw_wait "Main Menu"
dw_keys Enter
dw_wait "Page on Exit Write to .TXT Write to .HTM"
dw_keys E
dw_wait_current 23 Exit
dw_keys Enter
for key in 4 6; do
  dw_write_new "$key" menu
done
dw_wait "Main Menu"
dw_keys q
dw_expect_exit 0
for format in txt htm; do
  cli export weather.tin --format $format
  expect_status 0
  cmp -s "$DW_CONTROL/out" "menu.$format" || fail "export --format $format differs from the menu's .$format"
  [ ! -s "$DW_CONTROL/err" ] || fail "export wrote to standard error: $(cat "$DW_CONTROL/err")"
  cli export weather.tin -o "file.$format"
  expect_status 0
  cmp -s "file.$format" "menu.$format" || fail "export -o file.$format differs from the menu's"
done
echo "ok: txt and htm as the menus write them"

# ---- The texts a user writes, whole in every modern format
long=$(printf 'Long%.0s' {1..75})  # 300 characters
{
  printf '%s\n' "Odd <b>texts</b> & more" \
    "A | pipe \\ back {2}" \
    "<i>Eel</i> pie {3}" \
    '*star* _under_ `tick` [link](x) ~~s~~ $5 &amp; {1}' \
    'x, "quoted" {1}' \
    "Schwert der Könige {1}" \
    "$long {2}"
} >odd.tin
expected_texts=$(printf '%s\n' "A | pipe \\ back" "<i>Eel</i> pie" \
  '*star* _under_ `tick` [link](x) ~~s~~ $5 &amp;' 'x, "quoted"' "Schwert der Könige" "$long")
expected_ranges=$(printf '%s\n' 1-2 3-5 6 7 8 9-10)

if has cmark-gfm && has python3; then
  cli export odd.tin --format md
  expect_status 0
  cmark-gfm -e table "$DW_CONTROL/out" >odd.md.html
  python3 - odd.md.html "$expected_ranges" "$expected_texts" <<'PY' || fail "the Markdown table does not render as written"
import html.parser, sys
class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.tags, self.heading, self.in_heading = [], None, [], "", False
    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag == "tr": self.rows.append([])
        if tag in ("td", "th"): self.cell = ""
        self.in_heading = tag == "h1"
    def handle_endtag(self, tag):
        if tag in ("td", "th"): self.rows[-1].append(self.cell); self.cell = None
        if tag == "h1": self.in_heading = False
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
        elif self.in_heading: self.heading += data
cells = Cells(); cells.feed(open(sys.argv[1], encoding="utf-8").read())
# No markup of the texts may survive as tags.
assert not {"em", "strong", "code", "a", "del", "i", "b"} & set(cells.tags), cells.tags
assert cells.heading == "Odd <b>texts</b> & more", cells.heading
assert cells.rows[0] == ["d10", "Result"], cells.rows[0]
rows = [tuple(row) for row in cells.rows[1:]]
expected = list(zip(sys.argv[2].split("\n"), sys.argv[3].split("\n")))
assert rows == expected, (rows, expected)
PY
  echo "ok: md renders as written (cmark-gfm)"
else
  skip "no cmark-gfm or python3; the Markdown check is skipped"
fi

if has python3; then
  cli export odd.tin -o odd.csv
  expect_status 0
  python3 - odd.csv "$expected_ranges" "$expected_texts" <<'PY' || fail "the CSV does not read back"
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
assert rows[0] == ["low", "high", "result", "shares", "chance"], rows[0]
ranges = ["%s-%s" % (r[0], r[1]) if r[0] != r[1] else r[0] for r in rows[1:]]
assert ranges == sys.argv[2].split("\n"), ranges
assert [r[2] for r in rows[1:]] == sys.argv[3].split("\n"), [r[2] for r in rows[1:]]
assert [r[3] for r in rows[1:]] == ["2", "3", "1", "1", "1", "2"], [r[3] for r in rows[1:]]
assert [r[4] for r in rows[1:]] == ["20", "30", "10", "10", "10", "20"], [r[4] for r in rows[1:]]
PY
  cli export odd.tin --format json -o odd.data
  expect_status 0
  python3 - odd.data "$expected_texts" <<'PY' || fail "the JSON does not read back"
import html, json, sys
table = json.load(open(sys.argv[1], encoding="utf-8"))
assert table["name"] == "Odd <b>texts</b> & more"
assert table["formula"] == "1d10" and table["replacement"] is True and table["displayRoll"] is True
results = table["results"]
# "name" is the plain text; "text" and "description" are read as HTML.
texts = sys.argv[2].split("\n")
assert [r["name"] for r in results] == texts
assert [r["text"] for r in results] == [html.escape(t, quote=False) for t in texts]
assert [r["description"] for r in results] == [r["text"] for r in results]
# Contiguous ranges that cover 1 to the die, each weighted by its width.
assert results[0]["range"][0] == 1 and results[-1]["range"][1] == 10
for before, after in zip(results, results[1:]):
    assert after["range"][0] == before["range"][1] + 1, (before, after)
for r in results:
    assert r["type"] == "text" and r["drawn"] is False
    assert r["weight"] == r["range"][1] - r["range"][0] + 1
PY
  echo "ok: csv and json read back (Python)"
else
  skip "no python3; the CSV and JSON checks are skipped"
fi

if has tidy && has python3; then
  cli export odd.tin -o odd.html
  expect_status 0
  tidy -errors -quiet odd.html >/dev/null 2>"$DW_CONTROL/tidy" || fail "tidy finds errors: $(cat "$DW_CONTROL/tidy")"
  python3 - odd.html "$expected_ranges" "$expected_texts" <<'PY' || fail "the page does not parse back to the texts"
import html.parser, sys
class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.texts, self.open = {}, None
    def handle_starttag(self, tag, attrs):
        if tag in ("h1", "caption", "title", "td", "th"):
            self.open = tag; self.texts.setdefault(tag, []).append("")
    def handle_endtag(self, tag):
        if tag == self.open: self.open = None
    def handle_data(self, data):
        if self.open: self.texts[self.open][-1] += data
page = Page(); page.feed(open(sys.argv[1], encoding="utf-8").read())
title = "Odd <b>texts</b> & more"
assert page.texts["title"] == [title] and page.texts["h1"] == [title] and page.texts["caption"] == [title]
assert page.texts["th"] == ["d10", "Result"]
cells = page.texts["td"]
assert cells[0::2] == sys.argv[2].split("\n"), cells[0::2]
assert cells[1::2] == sys.argv[3].split("\n"), cells[1::2]
PY
  echo "ok: html passes tidy -errors and parses back"
else
  skip "no tidy or python3; the HTML check is skipped"
fi

# The 300 characters in roll, and cut to 65 in txt and htm.
cli roll odd.tin -n 50 --seed 7
expect_status 0
grep -qxF "9  $long" "$DW_CONTROL/out" || grep -qxF "10  $long" "$DW_CONTROL/out" ||
  fail "no roll shows the long result whole"
for format in txt htm; do
  cli export odd.tin --format $format
  grep -qF "${long:0:65}" "$DW_CONTROL/out" || fail "$format lacks the first 65 characters"
  if grep -qF "${long:0:66}" "$DW_CONTROL/out"; then fail "$format holds more than 65 characters"; fi
done

# ---- The search that oscillates: MODIFY changes, the ranges cover the die
printf '%s\n' "Three" "A {1}" "B {1}" "C {1}" >three.tin
cli export three.tin --format csv
expect_status 0
[ "$(cut -d, -f1,2 "$DW_CONTROL/out" | tr -d '\r' | tail -n +2 | tr '\n' ' ')" = "1,3 4,6 7,10 " ] ||
  fail "1,1,1 ranges: $(cat "$DW_CONTROL/out")"
[ "$(wc -l <"$DW_CONTROL/err")" -eq 1 ] || fail "the search is told in more than one line: $(cat "$DW_CONTROL/err")"
grep -q "swung; it settled after 19 passes with MODIFY .501" "$DW_CONTROL/err" ||
  fail "stderr does not say how the search settled: $(cat "$DW_CONTROL/err")"
cli export three.tin --format csv --verbose
grep -q "makes MODIFY .5005" "$DW_CONTROL/err" || fail "--verbose does not say how MODIFY changed"
grep -q "the ranges settled after" "$DW_CONTROL/err" || fail "--verbose does not say the search settled"

# ---- --die 20 on the Treasure table
if has python3; then
  cli export "$DW_SOURCE/examples/treasure.tin" --die 20 --format json
  expect_status 0
  python3 - "$DW_CONTROL/out" <<'PY' || fail "--die 20 ranges"
import json, sys
results = json.load(open(sys.argv[1]))["results"]
shares = {"Copper coins": 70, "Silver coins": 25, "A gem": 5}
assert results[0]["range"][0] == 1 and results[-1]["range"][1] == 20
for before, after in zip(results, results[1:]):
    assert after["range"][0] == before["range"][1] + 1
for r in results:
    width = r["range"][1] - r["range"][0] + 1
    assert width >= 1 and abs(width - 20 * shares[r["text"]] / 100) <= 1, r
PY
fi
cli roll "$DW_SOURCE/examples/treasure.tin" --die 20 -n 200 --seed 2
expect_status 0
if grep -qvE '^([1-9]|1[0-9]|20)  (Copper coins|Silver coins|A gem)$' "$DW_CONTROL/out"; then
  fail "a roll on the d20 outside 1 to 20: $(grep -vE '^([1-9]|1[0-9]|20)  ' "$DW_CONTROL/out" | head -1)"
fi

# ---- Rolls: one line a roll, the same seed the same rolls
cli roll "$DW_SOURCE/examples/treasure.tin" -n 3 --seed 1
expect_status 0
[ "$(cat "$DW_CONTROL/out")" = $'29  Copper coins\n63  Copper coins\n31  Copper coins' ] ||
  fail "seed 1 rolled: $(cat "$DW_CONTROL/out")"

# ---- check: every problem as FILE:LINE, the report, the exit status
printf '%s\n' "Loot" "Rope {2}" "Lamp {1}" "" "Gold {4}" "Gems {1}" "Map {1}" >gap.tin
cli check gap.tin
expect_status 0
grep -qxF "gap.tin:4: line 4 is blank; the table ends here and 3 more lines are ignored" "$DW_CONTROL/out" ||
  fail "check does not name the blank line: $(cat "$DW_CONTROL/out")"
grep -qx "die: d10" "$DW_CONTROL/out" || fail "check gives no die"
grep -qx " 1-7  70%  Rope" "$DW_CONTROL/out" || fail "check gives no range and chance: $(cat "$DW_CONTROL/out")"
printf '%s\n' "Loot" "" "Rope {2}" >empty.tin
cli check empty.tin
expect_status 1
grep -qxF "empty.tin:2: line 2 is blank; the table ends here and 1 more line is ignored" "$DW_CONTROL/out" ||
  fail "check on a table without results: $(cat "$DW_CONTROL/out")"

# ---- Exit statuses and messages
cli export weather.tin --colour
expect_status 2
head -1 "$DW_CONTROL/err" | grep -qxF 'dicewright: unknown option "--colour" for export' || fail "$(cat "$DW_CONTROL/err")"
grep -qF "Usage: dicewright export TABLE.TIN" "$DW_CONTROL/err" || fail "no usage after a bad option"
cli roll
expect_status 2
cli export missing.tin
expect_status 1
[ "$(cat "$DW_CONTROL/err")" = "dicewright: missing.tin: File not found" ] || fail "$(cat "$DW_CONTROL/err")"
# A pipe without a writer is refused, not waited on.
mkfifo fifo.tin
cli export fifo.tin
expect_status 1
[ "$(cat "$DW_CONTROL/err")" = "dicewright: fifo.tin: Path/File access error" ] || fail "$(cat "$DW_CONTROL/err")"
[ ! -s "$DW_CONTROL/out" ] || fail "a failed export wrote to standard output"
cli export empty.tin -o nothing.md
expect_status 1
[ ! -e nothing.md ] || fail "a failed export left a file"
if ls -A "$work" | grep -q '^\.dicewright'; then fail "a temporary file stayed: $(ls -A "$work")"; fi

# ---- Host paths: relative, long names, blanks and UTF-8
mkdir -p "My tables/Schätze"
cp "$DW_SOURCE/examples/treasure.tin" "My tables/Schätze/Alte Truhe.tin"
cli export "My tables/Schätze/Alte Truhe.tin" -o "My tables/Schätze/Alte Truhe.md"
expect_status 0
head -1 "My tables/Schätze/Alte Truhe.md" | grep -qx "# Treasure" || fail "no Markdown at a long UTF-8 path"

# ---- A table named like a subcommand is reached as ./roll
cp "$DW_SOURCE/examples/treasure.tin" roll
cli export ./roll --format md
expect_status 0
grep -qx "| 96-100 | A gem |" "$DW_CONTROL/out" || fail "export ./roll: $(cat "$DW_CONTROL/out")"
dw_start "$work" ./roll
dw_wait "Main Menu"
dw_row 2 | grep -q "^Rcds:  3 " || fail "./roll did not load the table: $(dw_row 2)"
dw_keys q
dw_expect_exit 0
echo "PASS"
