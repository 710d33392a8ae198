#!/usr/bin/env bash
# Two programs that write a table into one directory at the same moment both
# keep their descriptions, and so does the line another program wrote
# before: each rewrite of DESCRIPT.ION holds the directory's lock. While a
# third program holds it, both say what they wait for, and go on once it
# lets go.
source "$(dirname "$0")/lib.sh"

command -v flock >/dev/null || { echo "SKIP: flock is not installed"; exit 77; }

tables="$DW_WORK/tables"
mkdir "$tables"
cp "$DW_SOURCE/examples/treasure.tin" "$tables"
printf 'OTHER.TXT kept by another program\r\n' >"$tables/descript.ion"
dos_tables="$(dw_dos_path "$tables")\\"

# Each program up to the "Yes, do it" of a new .TXT of its own name.
sessions=()
for name in first second; do
  dw_start "$tables" treasure.tin
  sessions+=("$DW_SESSION")
  dw_wait "Q             Quit"
  dw_keys Enter
  dw_wait "Page on Exit Write to .TXT Write to .HTM"
  dw_keys W
  dw_wait_current 23 "Write to .TXT"
  dw_keys Enter
  dw_wait "Select disk drive"
  dw_wait_current 23 C
  dw_keys Enter
  dw_wait_current 4 "ENTER NEW FILENAME"
  dw_keys Enter
  dw_wait "Give new filename:"
  dw_text "$name"
  dw_keys Enter
  dw_wait_current 23 "Yes, do it"
  dw_expect_row 21 "Create file ${dos_tables}${name}.txt"
done

# A third program holds the lock until its FIFO is written.
release="$DW_CONTROL/release"
mkfifo "$release"
flock -x "$tables" -c "read -r _ <'$release'" &
holder=$!
locked() { ! flock -n "$tables" true; }
dw_until "the third program to hold the lock" locked

for DW_SESSION in "${sessions[@]}"; do dw_keys Enter; done
for DW_SESSION in "${sessions[@]}"; do
  dw_wait "Waiting for DESCRIPT.ION: another program is writing it"
done
# The tables are written; only their descriptions wait.
[ -s "$tables/first.txt" ] && [ -s "$tables/second.txt" ] ||
  fail "the tables were not written before the wait"

echo >"$release"
wait "$holder"
for DW_SESSION in "${sessions[@]}"; do
  dw_wait "Q             Quit"
  dw_lacks "Waiting for DESCRIPT.ION" || fail "the waiting notice stays"
done

# The names as the store spells them are another matter: compared in upper
# case.
title=$(printf '%-40s' TREASURE)
tr a-z A-Z <"$tables/descript.ion" | sort >"$DW_CONTROL/descriptions"
dw_crlf <<LINES | sort | dw_expect_file "$DW_CONTROL/descriptions"
FIRST.TIN $title
FIRST.TXT $title
OTHER.TXT KEPT BY ANOTHER PROGRAM
SECOND.TIN $title
SECOND.TXT $title
LINES
# The other program's line stays first, where it was.
head -n 1 "$tables/descript.ion" | grep -qF "OTHER.TXT kept by another program" ||
  fail "the other program's line moved"

for DW_SESSION in "${sessions[@]}"; do dw_keys q; done
