#!/usr/bin/env bash
# The book in a real browser, headless Chromium, one start per check: the
# page of the examples rolls on opening as the address's fragment asks and
# shows what roll gives for the same seed; its PDF holds every table, the
# index on its own page and no table split across pages; and a page of a
# hostile table runs none of the table's markup and asks the network for
# nothing. tidy finds no error in the page.
source "$(dirname "$0")/lib.sh"

browser=""
for candidate in chromium chromium-browser; do
  if command -v "$candidate" >/dev/null 2>&1; then
    browser=$candidate
    break
  fi
done
if [ -z "$browser" ]; then
  echo "skip: no chromium (apt-get install chromium)"
  exit 77
fi
command -v python3 >/dev/null 2>&1 || { echo "skip: no python3"; exit 77; }

work="$DW_WORK/work"
mkdir "$work"
cd "$work"
"$DW_BIN" book "$DW_SOURCE/examples" -o book.html 2>book.err </dev/null ||
  fail "book of the examples failed: $(cat book.err)"

if command -v tidy >/dev/null 2>&1; then
  status=0
  tidy -q -e book.html 2>tidy.out || status=$?
  [ "$status" -lt 2 ] || fail "tidy finds errors in the book: $(cat tidy.out)"
else
  echo "note: no tidy, the page's markup is not checked (apt-get install tidy)"
fi

starts=0
# run_browser ARGUMENT...: one headless start with a profile of its own,
# which nothing is fetched into.
run_browser() {
  starts=$((starts + 1))
  local flags=(--headless --disable-gpu --disable-quic --no-first-run
               --disable-background-networking --disable-component-update
               --disable-sync --user-data-dir="$DW_CONTROL/profile$starts")
  [ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
  timeout 90 "$browser" "${flags[@]}" "$@" 2>>"$DW_CONTROL/browser.err"
}

# log_lines FILE: the lines of the page's log of rolls, oldest first, as
# roll prints them.
log_lines() {
  python3 - "$1" <<'PY'
import html.parser, sys

class Log(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.in_log = False
        self.depth = 0
        self.line = None
        self.lines = []
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "ol" and attrs.get("id") == "log":
            self.in_log = True
        elif self.in_log and tag == "span" and attrs.get("class") == "line":
            self.line = ""
    def handle_endtag(self, tag):
        if tag == "ol":
            self.in_log = False
        elif tag == "span" and self.line is not None:
            self.lines.append(self.line)
            self.line = None
    def handle_data(self, data):
        if self.line is not None:
            self.line += data

log = Log()
log.feed(open(sys.argv[1], encoding="utf-8").read())
for line in reversed(log.lines):
    print(line)
PY
}

if grep -q 'id="book-data"' book.html; then
  # The rolls of the fragment are what roll gives for that seed.
  run_browser --virtual-time-budget=10000 --dump-dom \
    "file://$work/book.html#roll=road&seed=5&n=3" >rolled.html ||
    fail "chromium could not open the book"
  "$DW_BIN" roll "$DW_SOURCE/examples/road.tin" -n 3 --seed 5 >expected.txt </dev/null
  log_lines rolled.html >shown.txt
  [ -s expected.txt ] || fail "roll printed nothing"
  diff -u expected.txt shown.txt >&2 ||
    fail "the page's rolls for seed 5 differ from roll's"
  grep -q '<tr class="rolled">' rolled.html || fail "no row of the roll is highlighted"
  echo "ok: #roll=road&seed=5&n=3 shows roll's three lines"
else
  echo "note: the program was built without emscripten, so the book does not roll; its rolling is not checked"
fi

# The PDF: every table's section, the index alone on its first pages, and
# each table that fits on a page whole on one.
if command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1; then
  run_browser --print-to-pdf="$work/book.pdf" "file://$work/book.html" >/dev/null ||
    fail "chromium could not print the book"
  pages=$(pdfinfo book.pdf | sed -n 's/^Pages: *//p')
  [ "${pages:-0}" -ge 2 ] || fail "the PDF has ${pages:-no} pages"
  pdftotext -layout book.pdf book.txt
  python3 - book.html book.txt <<'PY' || fail "the PDF is not laid out as a book"
import html.parser, re, sys

class Sections(html.parser.HTMLParser):
    # Each section's file name (its "about" line) and its last result.
    def __init__(self):
        super().__init__()
        self.sections = []
        self.take = None
        self.cell = 0
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "section" and attrs.get("class") == "table":
            self.sections.append({"file": "", "last": "", "rows": 0})
        elif tag == "span" and attrs.get("class") == "file" and self.sections:
            self.take = "file"
        elif tag == "tr" and self.sections:
            self.cell = 0
        elif tag == "td" and self.sections:
            self.cell += 1
            if self.cell == 2:
                self.take = "last"
                self.sections[-1]["last"] = ""
                self.sections[-1]["rows"] += 1
    def handle_endtag(self, tag):
        if tag in ("span", "td") and self.take == "file" and tag == "span":
            self.take = None
        elif tag == "td" and self.take == "last":
            self.take = None
    def handle_data(self, data):
        if self.take and self.sections:
            self.sections[-1][self.take] += data

parser = Sections()
parser.feed(open(sys.argv[1], encoding="utf-8").read())
pages = [" ".join(page.split()) for page in
         open(sys.argv[2], encoding="utf-8").read().split("\f")]
problems = []
if "Index" not in pages[0] or " Result " in pages[0]:
    problems.append("the first page is not the index alone")
for section in parser.sections:
    words = " ".join(section["last"].split())[:12].rsplit(" ", 1)[0]
    on = [i for i, page in enumerate(pages) if section["file"] in page]
    if not on:
        problems.append(section["file"] + " is not in the PDF")
        continue
    last = [i for i, page in enumerate(pages) if i >= on[0] and words in page]
    if section["rows"] < 25 and (not last or last[0] != on[0]):
        problems.append(section["file"] + " is split across pages")
for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
  grep -aq '/Link' book.pdf || fail "the PDF keeps no links"
  echo "ok: the PDF holds every table, the index on its own page, no table split"
else
  echo "note: no pdftotext or pdfinfo, the PDF is not checked (apt-get install poppler-utils)"
fi

# A hostile table: its markup is text, and the page asks for nothing. A
# server on this machine would see any request the page made.
mkdir hostile
port_file="$DW_CONTROL/port"
requests="$DW_CONTROL/requests"
: >"$requests"
python3 - "$port_file" "$requests" <<'PY' &
import http.server, sys

class Note(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(self.path + "\n")
        self.send_response(404)
        self.end_headers()
    def log_message(self, *args):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), Note)
with open(sys.argv[1] + ".new", "w") as out:
    out.write(str(server.server_address[1]))
import os
os.rename(sys.argv[1] + ".new", sys.argv[1])
server.serve_forever()
PY
server=$!
trap 'kill $server 2>/dev/null; dw_cleanup' EXIT
for _ in $(seq 1 500); do
  [ -s "$port_file" ] && break
  kill -0 "$server" 2>/dev/null || fail "the listening server did not start"
  sleep 0.01
done
port=$(cat "$port_file")
cat >hostile/evil.tin <<TABLE
<script>document.title='pwned'</script>
<img src=http://127.0.0.1:$port/img.png onerror="document.body.dataset.pwned=1"> {1}
<script>document.body.dataset.pwned=2</script> {1}
<a href="javascript:document.body.dataset.pwned=3">x</a> [[1d6]] {1}
<iframe src="http://127.0.0.1:$port/frame"></iframe> {1}
TABLE
"$DW_BIN" book hostile -o hostile.html 2>hostile.err </dev/null ||
  fail "book of the hostile table failed: $(cat hostile.err)"
run_browser --virtual-time-budget=10000 --dump-dom \
  "file://$work/hostile.html#roll=evil&seed=1&n=8" >hostile-dom.html ||
  fail "chromium could not open the hostile page"
grep -q 'pwned=' hostile-dom.html || fail "the hostile table's text is not shown"
! grep -q 'data-pwned' hostile-dom.html || fail "the hostile table's markup ran"
! grep -qiE '<(img|iframe)' hostile-dom.html || fail "the hostile table made an element"
! grep -q '<title>pwned' hostile-dom.html || fail "the hostile title ran"
if grep -q 'id="book-data"' hostile.html; then
  [ "$(log_lines hostile-dom.html | wc -l)" -eq 8 ] ||
    fail "the hostile table was not rolled 8 times"
fi
[ ! -s "$requests" ] || fail "the page asked the network for: $(cat "$requests")"
echo "ok: a hostile table runs nothing and asks for nothing ($starts chromium starts)"
