#!/usr/bin/env bash
# The terminal as Linux users expect it: types that cannot show the screen
# refused, keys decoded as terminals send them whatever TERM says, Ctrl-Z
# stopping the program and fg bringing its screen back, and a terminal that
# goes away ending the program even with SIGHUP ignored.
source "$(dirname "$0")/lib.sh"

tables="$DW_WORK/tables"
mkdir "$tables"
cp "$DW_SOURCE/examples/treasure.tin" "$tables"
# Three equal shares: the search oscillates until + or - changes MODIFY.
printf 'Three ways\nLeft {1}\nRight {1}\nStraight on {1}\n' >"$tables/three.tin"
bar="Page on Exit Write to .TXT Write to .HTM"

# gone PID: the process has ended (or waits only to be reaped).
gone() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  [ "$(sed 's/.*) //' <<<"$stat" | cut -d' ' -f1)" = Z ]
}

screen_is() { [ "$(dw_screen)" = "$1" ]; }

# dw_send_bytes HEX...: the bytes as the terminal would send them.
dw_send_bytes() { dw_tmux send-keys -t "$DW_SESSION" -H "$@"; }

# wrapper NAME SHELL-LINE: a program that runs SHELL-LINE and then the
# program with the arguments given to it ($program).
wrapper() {
  { echo '#!/bin/sh'; echo "program=$(printf '%q' "$DW_BIN")"; echo "$2"; } >"$DW_CONTROL/$1"
  chmod +x "$DW_CONTROL/$1"
}

# ---- Terminal types that cannot show the screen

# Refused in one line on standard error with exit 1; nothing is drawn and
# the terminal keeps its modes.
wrapper stderr-to-file 'exec "$program" "$@" 2>"$(dirname "$0")/stderr"'
for type in dumb no-such-terminal; do
  DW_BIN="$DW_CONTROL/stderr-to-file" DW_ENV="TERM=$type" dw_start "$tables" treasure.tin
  dw_expect_exit 1
  dw_expect_terminal_restored
  case $type in
    dumb) reason='the terminal type "dumb" cannot place the cursor' ;;
    *) reason="unknown terminal type \"$type\"" ;;
  esac
  [ "$(cat "$DW_CONTROL/stderr")" = "dicewright: $reason" ] ||
    fail "TERM=$type gave: $(cat "$DW_CONTROL/stderr")"
  if dw_screen | grep -v '^Pane is dead' | grep -q .; then fail "TERM=$type: something was drawn"; fi
done

# ---- Keys as terminals send them

# Under tmux with TERM=xterm-256color, whose entry knows other sequences for
# Home and End than those tmux sends: the keys act all the same.
DW_ENV="TERM=xterm-256color" dw_start "$tables" treasure.tin
dw_wait "Q             Quit"
dw_keys Enter
dw_wait "Successful completion"
dw_keys End
dw_wait "$bar"
dw_wait_current 23 "Write to .HTM"
dw_keys Home
dw_wait_current 23 "Page on"
dw_keys NPage
dw_wait "Main Menu"
dw_keys 5
dw_wait_current 23 "Page on"
dw_keys PPage
dw_wait "Main Menu"
dw_keys 5
dw_wait_current 23 "Page on"
# The same keys in the forms of xterm (ESC O F), of rxvt (ESC [ 7 ~) and
# of the console (ESC [ 4 ~).
dw_send_bytes 1b 4f 46
dw_wait_current 23 "Write to .HTM"
dw_send_bytes 1b 5b 37 7e
dw_wait_current 23 "Page on"
dw_send_bytes 1b 5b 34 7e
dw_wait_current 23 "Write to .HTM"
dw_send_bytes 1b 5b 48
dw_wait_current 23 "Page on"
dw_keys E Enter
dw_wait "Main Menu"

# In a field, End and sequences that name no key (Alt-Left, a number no key
# has), mouse reports in every form and the terminal's answers (OSC, DCS,
# with ESC or as C1 codes in UTF-8) put none of their characters into the
# text.
dw_keys 1
dw_wait "Select disk drive"
dw_keys Enter
dw_wait_current 8 "PAGE ON"
dw_keys Up Up
dw_wait_current 6 "ENTER NEW FILENAME"
dw_keys Enter
dw_wait "Give new filename:"
dw_text ab
dw_send_bytes 1b 5b 31 3b 33 44
dw_send_bytes 1b 5b 39 39 7e
dw_send_bytes 1b 5b 3c 30 3b 31 3b 31 4d
dw_send_bytes 1b 5b 4d 20 41 42
dw_send_bytes 1b 5b 33 32 3b 31 30 3b 35 4d
dw_send_bytes 1b 5d 35 32 3b 63 3b 61 47 56 73 62 47 38 3d 07
dw_send_bytes 1b 5d 31 31 3b 72 67 62 3a 30 2f 30 2f 30 1b 5c
dw_send_bytes 1b 50 31 24 72 30 6d 1b 5c
dw_send_bytes c2 9d 32 3b 74 c2 9c
dw_text c
dw_wait "Give new filename: abc"
dw_send_bytes 1b 5b 34 7e
dw_text d
# End types at most the code 0 of its key text, which shows as a blank.
field_after_end() { [[ $(dw_row 23) =~ ^"Give new filename: abc".?d ]]; }
dw_until "d typed after End, and nothing else" field_after_end
if dw_screen | grep -qF -e "[" -e "~" -e "←"; then fail "a sequence's characters reached the screen"; fi
kill -TERM "$(dw_pid)"
dw_expect_exit 143

# Keys that only the terminal's own entry names: a type whose Home and End
# send sequences of no common form act as Home and End, from the first key.
command -v tic >/dev/null 2>&1 || { echo "SKIP: no tic to compile a terminal type"; exit 77; }
printf 'dw-keys|a terminal with Home and End of its own,\n\tkhome=\\E[95~, kend=\\E[96~, use=xterm-256color,\n' \
  >"$DW_CONTROL/dw-keys.src"
tic -x -o "$DW_CONTROL/terminfo" "$DW_CONTROL/dw-keys.src"
DW_ENV="TERM=dw-keys TERMINFO=$DW_CONTROL/terminfo" dw_start "$tables" treasure.tin
dw_wait "Q             Quit"
dw_keys Enter
dw_wait "Successful completion"
dw_send_bytes 1b 5b 39 36 7e
dw_wait "$bar"
dw_wait_current 23 "Write to .HTM"
dw_send_bytes 1b 5b 39 35 7e
dw_wait_current 23 "Page on"
kill -TERM "$(dw_pid)"
dw_expect_exit 143

# ---- Ctrl-Z stops the program; fg brings the same screen back

# A shell with job control, as a user has one; the program runs as its job.
DW_SESSION=dw$((${DW_SESSION#dw} + 1))
rm -f "$DW_STATUS" "$DW_CONTROL/pid"
dw_tmux new-session -d -x 80 -y 25 -s "$DW_SESSION" \
  "env PS1='$ ' bash --norc --noprofile -i"
dw_wait "$"
control=$(printf '%q' "$DW_CONTROL")
dw_text "cd $(printf '%q' "$tables"); stty -a >$control/stty.before; sh -c 'echo \$\$ >\"\$0\"; exec \"\$@\"' $control/pid $(printf '%q' "$DW_BIN") three.tin"
dw_keys Enter
dw_wait "Q             Quit"
pid=$(dw_pid)
menu=$(dw_screen)
state() { sed 's/.*) //' "/proc/$pid/stat" | cut -d' ' -f1; }
is_stopped() { [ "$(state)" = T ]; }
is_running() { ! is_stopped; }
# fg_again: the shell continues the job; its screen is drawn again.
fg_again() {
  dw_text fg
  dw_keys Enter
  dw_until "the program to go on" is_running
}

dw_keys C-z
dw_until "the program to stop" is_stopped
# The shell's own screen is back, with its report of the stop.
dw_wait "Stopped"
dw_wait_gone "Main Menu"
fg_again
dw_until "the menu as it was before Ctrl-Z" screen_is "$menu"

# SIGTSTP from outside stops it as Ctrl-Z does.
kill -TSTP "$pid"
dw_until "the program to stop on SIGTSTP" is_stopped
dw_wait_gone "Main Menu"
fg_again
dw_until "the menu as it was before SIGTSTP" screen_is "$menu"

# Stopped by SIGSTOP, the program gives nothing back: the shell writes its
# report over the program's screen, and when the program goes on it draws
# its screen again.
kill -STOP "$pid"
dw_until "the program to stop on SIGSTOP" is_stopped
dw_wait "Stopped"
fg_again
dw_wait_gone "Stopped"
dw_until "the menu drawn again after SIGCONT" screen_is "$menu"

# During an oscillating search: the passes stop with the process and go on
# where they were.
dw_keys Enter
dw_wait "MODIFY .5"
dw_keys C-z
dw_until "the program to stop in the search" is_stopped
dw_wait_gone "MODIFY"
fg_again
# The swing's two states take turns on row 5 again.
dw_wait "TOP 11.5"
dw_wait "TOP 9.999999"
dw_wait "TOP 11.5"
dw_keys S
dw_wait "Main Menu"
dw_keys q
dw_until "the program to end" gone "$pid"
dw_text "echo \$? >$control/status; stty -a >$control/stty.after"
dw_keys Enter
dw_expect_exit 0
dw_expect_terminal_restored

# Where no shell could continue it (here tmux runs the program without job
# control), Ctrl-Z stops nothing: the screen comes back and keys act.
dw_start "$tables" treasure.tin
dw_wait "Q             Quit"
menu=$(dw_screen)
dw_keys C-z
dw_keys +
dw_wait_blank
dw_keys x
dw_wait "Main Menu"
dw_until "the menu as it was after Ctrl-Z" screen_is "$menu"
dw_keys q
dw_expect_exit 0
dw_expect_terminal_restored

# ---- A lost terminal ends the program, even with SIGHUP ignored

wrapper nohup "trap '' HUP; exec \"\$program\" \"\$@\""
DW_BIN="$DW_CONTROL/nohup" dw_start "$tables" three.tin
dw_wait "Q             Quit"
pid=$(dw_pid)
# SIGHUP (signal 1) is ignored: the lowest bit of the ignored mask.
ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$pid/status")
[ $((0x$ignored & 1)) = 1 ] || fail "SIGHUP is not ignored (SigIgn $ignored)"
dw_keys Enter
dw_wait "MODIFY"

# The terminal goes: tmux closes the pane's terminal with its session.
dw_tmux kill-session -t "$DW_SESSION"
for _ in $(seq 60); do
  gone "$pid" && break
  sleep 0.05
done
gone "$pid" || { kill -KILL "$pid"; fail "the program ran on for 3 seconds without its terminal"; }

echo "PASS"
