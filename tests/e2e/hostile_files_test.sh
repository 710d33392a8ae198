#!/usr/bin/env bash
# Hostile tables and files on the command line, one attack a case, each held
# to its message and its bounds: a table of combining marks is checked and
# rolled in linear time; -o onto a link that points at nothing writes where
# it points and keeps the link; the temporary file of a run whose process is
# gone is removed by the next write, and one whose process lives is kept;
# an export of a large table holds at most about twice its input.
source "$(dirname "$0")/lib.sh"

work="$DW_WORK/files"
mkdir "$work"
cd "$work"
printf 'Loot\r\nCopper coins {70}\r\nA gem {30}\r\n' >loot.tin

# run LIMIT_KB SECONDS COMMAND...: the command within a memory and a time
# limit; its standard output in out, its error stream in err, its status.
run() {
  local limit=$1 seconds=$2
  shift 2
  local status=0
  (ulimit -v "$limit" && exec timeout "$seconds" "$@") >out 2>err || status=$?
  [ "$status" -ne 124 ] || fail "$* took longer than $seconds s"
  return "$status"
}

# A process that has ended, its number not yet given to another.
ended_process() {
  sh -c 'exit 0' &
  local pid=$!
  wait "$pid"
  echo "$pid"
}

case_marks() {
  local marks
  marks=$(printf '\xcc\x81\xcc\x96%.0s' $(seq 8000))
  {
    printf 'Marks\r\n'
    for _ in $(seq 199); do printf 'a%s {1}\r\n' "$marks"; done
  } >marks.tin
  run $((256 * 1024)) 5 "$DW_BIN" check marks.tin || fail "check of the marks ended with $?"
  grep -qx 'marks.tin:2: a run of more than 30 combining marks is read with a combining grapheme joiner (U+034F) after each 30, which keeps the marks in their order' out ||
    fail "check does not note the run of marks: $(head -c 300 out)"
  [ "$(grep -c 'combining grapheme joiner' out)" = 199 ] || fail "not every line of marks is noted"
  run $((256 * 1024)) 5 "$DW_BIN" roll marks.tin -n 3 --seed 1 || fail "roll of the marks ended with $?"
  [ "$(wc -l <out)" = 3 ] || fail "roll gave $(wc -l <out) lines"
}

case_dangling_link() {
  ln -s written/table.md chained.md
  ln -s chained.md out.md
  mkdir written
  "$DW_BIN" export loot.tin -o out.md 2>err || fail "-o onto a dangling link ended with $?: $(cat err)"
  [ -L out.md ] && [ -L chained.md ] || fail "the link was replaced by a file"
  [ "$(readlink out.md)" = chained.md ] || fail "the link points elsewhere: $(readlink out.md)"
  grep -q ' | A gem |$' written/table.md || fail "the table is not where the link points"
  ln -s nowhere/table.md lost.md
  if "$DW_BIN" export loot.tin -o lost.md 2>err; then fail "a link into a missing directory was written"; fi
  grep -qx 'dicewright: lost.md: Path not found; nothing was written' err || fail "message: $(cat err)"
  [ -L lost.md ] || fail "the link into a missing directory was replaced"
}

case_temporaries() {
  mkdir leftovers
  local dead live
  dead=$(ended_process)
  sleep 60 &
  live=$!
  : >"leftovers/.dicewright-$dead-1.tmp"
  : >"leftovers/.dicewright-$live-1.tmp"
  : >"leftovers/.dicewright-$dead-x.tmp"
  "$DW_BIN" export loot.tin -o leftovers/loot.md || fail "the export ended with $?"
  [ ! -e "leftovers/.dicewright-$dead-1.tmp" ] || fail "a gone run's temporary file is still there"
  [ -e "leftovers/.dicewright-$live-1.tmp" ] || fail "a living run's temporary file was removed"
  [ -e "leftovers/.dicewright-$dead-x.tmp" ] || fail "a file of another form was removed"
  kill -9 "$live"
  wait "$live" 2>/dev/null || true
  "$DW_BIN" export loot.tin -o leftovers/loot.md || fail "the export ended with $?"
  [ ! -e "leftovers/.dicewright-$live-1.tmp" ] || fail "a killed run's temporary file is still there"
}

case_large_export() {
  local text
  text=$(printf 'copper silver gold gem ring sword %.0s' $(seq 1400))
  {
    printf 'result,weight\r\n'
    for i in $(seq 200); do printf '"%s %d",%d\r\n' "$text" "$i" $((1 + i % 7)); done
  } >large.csv
  local size_kb=$(($(stat -c %s large.csv) / 1024))
  local format
  for format in csv md json tin txt; do
    run $((2 * size_kb + 16 * 1024)) 20 "$DW_BIN" export large.csv -f "$format" -o "out.$format" ||
      fail "the export of $size_kb KB as $format did not fit twice its size and 16 MB: $(cat err)"
  done
}

for attack in marks dangling_link temporaries large_export; do
  "case_$attack"
done
