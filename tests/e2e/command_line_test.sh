#!/usr/bin/env bash
# A table named on the command line, in any case, is loaded before the menu;
# its generated table is written as .HTM from menu key 6. --help and
# --version answer without a terminal; a terminal that cannot place the
# cursor is refused.
source "$(dirname "$0")/lib.sh"

for option in --help --version; do
  # setsid: no controlling terminal, so any use of one would fail.
  setsid -w env -u TERM "$DW_BIN" "$option" </dev/null >"$DW_CONTROL/out" 2>"$DW_CONTROL/err" ||
    fail "$option ended with $?"
  [ ! -s "$DW_CONTROL/err" ] || fail "$option wrote to standard error: $(cat "$DW_CONTROL/err")"
  if grep -q $'\e' "$DW_CONTROL/out"; then fail "$option wrote terminal sequences"; fi
done
[ "$(cat "$DW_CONTROL/out")" = "Dicewright 8.4" ] || fail "--version printed: $(cat "$DW_CONTROL/out")"
"$DW_BIN" --help | head -1 | grep -qx 'Usage: dicewright \[TABLE.TIN\]' ||
  fail "--help printed: $("$DW_BIN" --help | head -3)"

mkdir "$DW_WORK/tables" "$DW_WORK/out"
cp "$DW_SOURCE/examples/weather.tin" "$DW_WORK/tables"
out="$DW_WORK/out"

dw_start "$out" ../Tables/WEATHER.tin
dw_wait "Main Menu"
dw_expect_row 2 "Rcds:  6 Shares:  0 Bias:   0.0000 One:    0.0000 Die: d   0"
dw_keys Enter
dw_wait "Page on Exit Write to .TXT Write to .HTM"
dw_expect_rows 7 <<'VIEW'
 d 10         Result
 ------       ------
 1 - 3        Clear skies and a mild breeze
 4 - 5        Overcast, cool and still
 6 - 7        Light rain from midday on
 8 - 8        Morning fog lying in the valleys until noon
 9 - 9        Heavy rain and gusting wind; travel at half pace
 10 - 10      Thunderstorm at dusk; find shelter or risk the lightning

VIEW
dw_keys E
dw_wait_current 23 Exit
dw_keys Enter

dw_wait "Main Menu"
dw_keys 6
dw_wait "Select disk drive"
dw_expect_row 3 "              Select table file for Weather on the road in spring"
dw_keys Enter
dw_wait "Total files:"
dw_keys Enter
dw_wait "Give new filename:"
dw_text weather
dw_keys Enter
dw_wait "Create file "
dw_expect_row 21 "Create file $(dw_dos_path "$out")\\weather.htm"
dw_keys Enter
dw_wait "Main Menu"
dw_keys q
dw_expect_exit 0

# Upper-case tags, the texts as they are, CR LF; a single die value stands
# alone and every number ends in a blank.
{
  printf '%s\r\n' "<HTML>" "<HEAD>" "<TITLE>Weather on the road in spring</TITLE>" "</HEAD>" "" \
    "<BODY>" "" "<H1>Weather on the road in spring</H1>" "" '<TABLE WIDTH="100%" BORDER=1>' "" "" \
    "  <TR>" "    <TH>" "    d 10 " "    </TH>" "    <TH>" "    Result" "    </TH>" "  </TR>"
  while IFS='|' read -r range result; do
    printf '%s\r\n' "  <TR>" "    <TD>" "$range" "    </TD>" "    <TD>"
    printf '%-65s\r\n' "$result"
    printf '%s\r\n' "    </TD>" "  </TR>"
  done <<'ENTRIES'
 1 - 3 |Clear skies and a mild breeze
 4 - 5 |Overcast, cool and still
 6 - 7 |Light rain from midday on
 8 |Morning fog lying in the valleys until noon
 9 |Heavy rain and gusting wind; travel at half pace
 10 |Thunderstorm at dusk; find shelter or risk the lightning
ENTRIES
  printf '%s\r\n' "</TABLE>" "</BODY>" "</HTML>"
} | dw_expect_file "$out/weather.htm"

title=$(printf '%-40s' "Weather on the road in spring")
printf '%s\r\n' "weather.htm $title" "weather.TIN $title" | dw_expect_file "$out/descript.ion"

# A terminal type that cannot place the cursor is refused, with the reason.
if timeout "$DW_TIMEOUT" script -qec "env TERM=dumb $(printf '%q' "$DW_BIN")" /dev/null >"$DW_CONTROL/out" 2>&1; then
  fail "TERM=dumb was not refused"
fi
grep -qF 'dicewright: the terminal type "dumb" cannot place the cursor' "$DW_CONTROL/out" ||
  fail "TERM=dumb: $(cat -v "$DW_CONTROL/out")"
echo "PASS"
