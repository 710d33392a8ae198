#!/usr/bin/env bash
# A table from someone else is only text: cursor codes in a result cannot
# draw a forged row over the real ranges, and a clear, a clipboard write or a
# right-to-left override in the title never reaches the terminal.
source "$(dirname "$0")/lib.sh"

tables="$DW_WORK/tables"
mkdir "$tables"
up=$'\x1e'
left=$'\x1d'
forger="A gem$up$up$(printf "$left%.0s" $(seq 20)) 1 - 99       Copper coins"
printf 'Loot\e[2J\e]52;c;aGVsbG8=\a\u202e\r\nCopper coins {70}\r\nSilver coins {25}\r\n%s {5}\r\n' \
  "$forger" >"$tables/forged.tin"
bar="Page on Exit Write to .TXT Write to .HTM"

dw_start "$tables" forged.tin
dw_wait "Main Menu"
dw_keys Enter
dw_wait "$bar"
# The codes show as their code page 437 pictures: ESC as an arrow, BEL as a
# dot, 30 as a triangle, 29 as a double arrow; the override as U+FFFD.
pictures=$(printf '%.0s↔' $(seq 20))
dw_expect_rows 5 <<PAGE
                           Loot←[2J←]52;c;aGVsbG8=•�

 d 100        Result
 ------       ------
 1 - 70       Copper coins
 71 - 95      Silver coins
 96 - 100     A gem▲▲$pictures 1 - 99       Copper coins
PAGE
dw_expect_row 12 ""
dw_screen | grep -q "^ 1 - 99" && fail "a forged row stands on the screen"
dw_keys E
dw_wait_current 23 Exit
dw_keys Enter
dw_wait "Main Menu"
dw_keys q
dw_expect_exit 0

# 199 results of 8,000 alternating combining marks each, 6.4 MB within every
# limit of a table: the load breaks each run after 30 marks, so the menu
# comes in time. Ctrl-C is the terminal's interrupt all the while, so it
# would end the program even in the middle of a load.
marks=$(printf '\xcc\x81\xcc\x96%.0s' $(seq 8000))
{
  printf 'Marks\r\n'
  for _ in $(seq 199); do printf 'a%s {1}\r\n' "$marks"; done
} >"$tables/marks.tin"
dw_start "$tables" marks.tin
dw_wait "Main Menu"
pane_tty=$(dw_tmux display-message -p -t "$DW_SESSION" '#{pane_tty}')
modes=$(stty -F "$pane_tty" -a)
grep -q -- '-icanon' <<<"$modes" || fail "the program's modes are not set"
grep -qw -- 'isig' <<<"$modes" || fail "Ctrl-C is no interrupt while the program runs"
grep -q 'intr = ^C' <<<"$modes" || fail "the interrupt is not Ctrl-C: $modes"
grep -q 'susp = <undef>' <<<"$modes" || fail "Ctrl-Z would stop the program unseen"
dw_keys C-c
dw_expect_exit 130
dw_expect_terminal_restored
