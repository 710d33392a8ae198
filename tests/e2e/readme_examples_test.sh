#!/usr/bin/env bash
# Every "$ dicewright ..." example of the README and of the manual page runs,
# in order, in a copy of examples/, and prints exactly what is shown below
# it (standard output and standard error as a terminal shows them, so the CR
# of a CR LF line end is dropped). A mismatch names the example and shows
# what was expected and what came.
source "$(dirname "$0")/lib.sh"

bin="$DW_WORK/bin"
mkdir "$bin"
ln -s "$DW_BIN" "$bin/dicewright"
export PATH="$bin:$PATH"

# extract FILE KIND OUT: writes each example of FILE as OUT/NNN.where (file
# and line), OUT/NNN.command and OUT/NNN.expected, numbered on from those in
# OUT. An example is a line "$ dicewright"
# inside a Markdown fence (KIND md) or a roff .nf block (KIND roff), and its
# output the lines after it up to the next "$ " line or the block's end; roff
# requests are left out and its escapes of "-", "\" and "." undone.
extract() {
  awk -v file="$1" -v kind="$2" -v out="$3" -v first="$(ls "$3" | grep -c 'where$')" '
    function name(suffix) { return out "/" sprintf("%03d", n) "." suffix }
    function finish() { if (n) close(name("expected")); current = 0 }
    BEGIN { n = first }
    kind == "md" && /^```/ { finish(); inside = !inside; next }
    kind == "roff" && /^\.nf/ { inside = 1; next }
    kind == "roff" && /^\.fi/ { finish(); inside = 0; next }
    !inside { next }
    kind == "roff" && /^[.\x27]/ { next }
    {
      if (kind == "roff") {
        gsub(/\\-/, "-"); gsub(/\\&/, ""); gsub(/\\e/, "\\")
      }
    }
    /^\$ / {
      finish()
      if ($0 !~ /^\$ dicewright( |$)/) next
      n++
      current = 1
      print file ":" FNR > name("where"); close(name("where"))
      print substr($0, 3) > name("command"); close(name("command"))
      printf "" > name("expected")
      next
    }
    current { print >> name("expected") }
  ' "$DW_SOURCE/$1"
}

examples="$DW_CONTROL/examples"
mkdir "$examples"
extract README.md md "$examples"
readme_count=$(ls "$examples" | grep -c 'where$' || true)
extract doc/dicewright.1 roff "$examples"
[ "$readme_count" -ge 1 ] || fail "found no \$ dicewright example in README.md"
[ "$(ls "$examples" | grep -c 'where$')" -gt "$readme_count" ] ||
  fail "found no \$ dicewright example in doc/dicewright.1"

# Each source's examples run in a fresh copy, as a reader would try them.
mismatches=0
copy=""
source_of_copy=""
for where in "$examples"/*.where; do
  n=${where%.where}
  place=$(cat "$where")
  if [ "${place%%:*}" != "$source_of_copy" ]; then
    source_of_copy=${place%%:*}
    copy=$(mktemp -d "$DW_WORK/copyXXXX")
    cp -R "$DW_SOURCE/examples/." "$copy"
  fi
  command=$(cat "$n.command")
  status=0
  (cd "$copy" && bash -c "$command" </dev/null >"$n.raw" 2>&1) || status=$?
  tr -d '\r' <"$n.raw" >"$n.got"
  if cmp -s "$n.expected" "$n.got"; then
    echo "ok: $place: \$ $command"
  else
    mismatches=$((mismatches + 1))
    {
      echo "MISMATCH: $place: \$ $command (exit status $status)"
      echo "--- expected"
      cat "$n.expected"
      echo "--- got"
      cat "$n.got"
      echo "--- difference (expected, got)"
      diff "$n.expected" "$n.got" || true
    } >&2
  fi
done
[ "$mismatches" -eq 0 ] || { echo "FAIL: $mismatches examples do not print what is shown" >&2; exit 1; }
echo "PASS"
