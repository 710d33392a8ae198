#!/usr/bin/env bash
# A table as a Linux editor writes it: UTF-8 with a byte-order mark, accented
# letters, a typographic apostrophe and a character two columns wide. It
# shows as itself, and its .TXT, .HTM and DESCRIPT.ION come out right; a
# DESCRIPT.ION line in UTF-8 and one in code page 437 show as their letters
# and stay byte for byte.
source "$(dirname "$0")/lib.sh"

# The program reads its keys and draws in the locale's character set.
export LC_ALL=C.UTF-8
DW_ENV="LC_ALL=C.UTF-8 LANG=C.UTF-8"

tables="$DW_WORK/tables"
mkdir "$tables"
repeat() { local i out=""; for ((i = 0; i < $2; i++)); do out+=$1; done; printf '%s' "$out"; }
blanks() { repeat ' ' "$1"; }
e40=$(repeat É 40)
sword40=$(repeat 剣 40)
sword32=$(repeat 剣 32)
title="Blades – Épée, Schwert, 剣"
printf '\xEF\xBB\xBF%s\nÉpée {40}\nSchwert der Könige {30}\nDragon’s hoard {20}\n剣 {8}\n%s {1}\n%s {1}\n' \
  "$title" "$e40" "$sword40" >"$tables/swords.tin"
: >"$tables/other.tin"
: >"$tables/dos.tin"
descriptions=$'OTHER.TIN Schwert der Könige (UTF-8)\r\nDOS.TIN K\x94nige in code page 437\r\n'
printf '%s' "$descriptions" >"$tables/descript.ion"

dw_start "$tables"
dw_wait "Q             Quit"
dw_keys 1
dw_wait_current 23 C
dw_keys Enter

# Each description line in its own encoding.
dw_wait_current 9 "PAGE ON"
dw_expect_rows 4 <<'LISTING'
  1  DOS.TIN        Könige in code page 437
  2  OTHER.TIN      Schwert der Könige (UTF-8)
  3  SWORDS.TIN
LISTING
dw_keys 3
dw_wait_current 6 " 3"
dw_keys Enter

dw_wait "Q             Quit"
dw_keys Enter
dw_wait "Successful completion"
dw_keys Right
dw_wait "Page on Exit Write to .TXT Write to .HTM"
# The title without its byte-order mark, centred by the columns it takes.
dw_expect_rows 5 <<VIEW
$(blanks 26)$title

 d 100        Result
 ------       ------
 1 - 40       Épée
 41 - 70      Schwert der Könige
 71 - 90      Dragon’s hoard
 91 - 98      剣
 99 - 99      $e40
 100 - 100    $sword32
VIEW
dw_wait_current 23 Exit
dw_keys Right
dw_wait_current 23 "Write to .TXT"
dw_keys Enter

dw_wait "Select disk drive"
dw_expect_row 3 "$(blanks 15)Select table file for $title"
dw_wait_current 23 C
dw_keys Enter
dw_wait_current 4 "ENTER NEW FILENAME"
dw_keys Enter
dw_wait "Give new filename:"
# A typed letter beyond ASCII is a character, and a DOS name refuses it.
dw_text "épée"
dw_wait "Give new filename: épée"
dw_keys Enter
dw_wait_row 24 "A file name takes no letters beyond A to Z"
dw_text swords
dw_keys Enter
dw_wait_current 23 "Yes, do it"
dw_keys Enter

dw_wait "Q             Quit"
dw_keys 6
dw_wait "Select disk drive"
dw_wait_current 23 C
dw_keys Enter
dw_wait_current 4 "ENTER NEW FILENAME"
dw_keys Enter
dw_wait "Give new filename:"
dw_text swords
dw_keys Enter
dw_wait_current 23 "Yes, do it"
dw_keys Enter
dw_wait "Q             Quit"
dw_keys q
dw_expect_exit 0

# The .TXT in the table's encoding: valid UTF-8, every result from display
# column 15, no line wider than 80 columns.
txt="$tables/swords.txt"
iconv -f UTF-8 -t UTF-32 "$txt" >/dev/null || fail "the .TXT is not valid UTF-8"
tr -d '\r' <"$txt" | tail -n +5 | while IFS= read -r line; do
  [[ $line =~ ^[\ 0-9-]{14}[^\ ] ]] || fail "a result not in column 15: $line"
done
widest=$(tr -d '\r' <"$txt" | wc -L)
[ "$widest" -le 80 ] || fail "a .TXT line is $widest columns wide"
{
  printf '%s%s\r\n\r\n' "$(blanks 26)" "$title"
  printf '%s\r\n' " d 100        Result" " ------       ------"
  printf ' 1 - 40       Épée%s\r\n' "$(blanks 61)"
  printf ' 41 - 70      Schwert der Könige%s\r\n' "$(blanks 47)"
  printf ' 71 - 90      Dragon’s hoard%s\r\n' "$(blanks 51)"
  printf ' 91 - 98      剣%s\r\n' "$(blanks 63)"
  printf ' 99           %s%s\r\n' "$e40" "$(blanks 25)"
  printf ' 100          %s \r\n' "$sword32"
} | dw_expect_file "$txt"

# The .HTM is pure ASCII; its numeric references are the texts.
htm="$tables/swords.htm"
[ -f "$htm" ] || fail "no .HTM"
[ "$(LC_ALL=C tr -d '\000-\177' <"$htm" | wc -c)" = 0 ] || fail "the .HTM is not pure ASCII"
e40_html=$(repeat '&#201;' 40)
sword32_html=$(repeat '&#21091;' 32)
for expected in "<TITLE>Blades &#8211; &#201;p&#233;e, Schwert, &#21091;</TITLE>" \
                "&#201;p&#233;e$(blanks 61)" "Schwert der K&#246;nige$(blanks 47)" \
                "Dragon&#8217;s hoard$(blanks 51)" "&#21091;$(blanks 63)" \
                "$e40_html$(blanks 25)" "$sword32_html "; do
  grep -qF -- "$expected"$'\r' "$htm" || fail "the .HTM lacks: $expected"
done

# The other programs' lines byte for byte; the title in UTF-8, 40 columns.
described="$title$(blanks 14)"
{
  printf '%s' "$descriptions"
  printf '%s %s\r\n' swords.txt "$described" swords.tin "$described" swords.htm "$described"
} | dw_expect_file "$tables/descript.ion"
echo "PASS"
