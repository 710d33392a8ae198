#!/usr/bin/env bash
# The main menu of a program started without a table: its rows and colours,
# the keys it ignores, the blank screen of +, no CPU while it waits, and Q
# ending the program with the terminal as it was.
source "$(dirname "$0")/lib.sh"

rule=$(printf '%080d' 0 | tr 0 -)
menu() {
  dw_expect_rows 1 <<MENU
                               Dicewright v 8.4
Rcds:  0 Shares:  0 Bias:   0.0000 One:    0.0000 Die: d   0
$rule

                                   Main Menu


              Press         Action
              1             Read in a .TIN file
              2             Edit a .TIN file
              4             Write .TXT file
              5             View generated table
              6             Write .HTM output
              ENTER         Generate

              Q             Quit
MENU
  local row
  for row in 17 18 19 20 21 22 23 24 25; do dw_expect_row "$row" ""; done
}

dw_start "$DW_WORK"
dw_wait "Q             Quit"
menu
# Green titles, cyan heading and values, dark grey for what needs a table.
for row in 1 5; do dw_expect_colour "$row" 32; done
for row in 2 8; do dw_expect_colour "$row" 36; done
for row in 11 12 13 14; do dw_expect_colour "$row" 90; done
for row in 9 10 16; do
  if dw_styled_row "$row" | grep -qF $'\e[90m'; then fail "row $row is dark grey"; fi
done

# Waiting for a key costs no CPU: over two idle seconds the program uses at
# most a few clock ticks (a polling wait would use all 200 of them).
before=$(dw_cpu_ticks)
sleep 2
after=$(dw_cpu_ticks)
[ $((after - before)) -le 5 ] || fail "the idle menu used $((after - before)) clock ticks in 2 seconds"

# Without a table, 4, 5, 6 and Enter are not accepted, nor is any other key
# outside the menu's set; had one of them started an action, the + that
# follows would blank that action's screen and the key after it would not
# bring back the unchanged menu.
dw_keys 4 5 6 Enter 7 0 x Escape Left F1 " "
dw_keys +
dw_wait_blank
dw_keys x
dw_wait "Main Menu"
menu

dw_keys q
dw_expect_exit 0
dw_expect_terminal_restored
# The full-screen session is gone: the terminal shows its own screen again.
if dw_screen | grep -qF "Main Menu"; then fail "the menu is still on the screen after the end"; fi
echo "PASS"
