#!/usr/bin/env bash
# A stop from a shell with job control (kill -TSTP; Ctrl-Z is a key to the
# program): the shell gets its screen back, and after fg the program's screen
# comes back as it was and keys act on it again.
source "$(dirname "$0")/lib.sh"

DW_SESSION=jobs
dw_tmux new-session -d -x 80 -y 25 -s "$DW_SESSION" \
  "cd $(printf '%q' "$DW_WORK") && env HISTFILE= PS1='ready>' bash --norc --noprofile -i"
dw_wait 'ready>'
# A foreground job that records its process id, then becomes the program.
dw_text "sh -c 'echo \$\$ >\"\$1\"; exec \"\$0\"' $(printf '%q %q' "$DW_BIN" "$DW_CONTROL/pid")"
dw_keys Enter
dw_wait "Q             Quit"

kill -TSTP "$(dw_pid)"
dw_wait "Stopped"
dw_wait_gone "Main Menu"

dw_text fg
dw_keys Enter
dw_wait "Q             Quit"
dw_expect_row 5 "                                   Main Menu"
# On the program's own screen again, with the cursor hidden again.
shown=$(dw_tmux display -p -t "$DW_SESSION" '#{alternate_on} #{cursor_flag}')
[ "$shown" = "1 0" ] || fail "after fg: alternate screen and cursor shown are '$shown'"
dw_keys +
dw_wait_blank
dw_keys x
dw_wait "Q             Quit"
dw_keys Q
dw_wait_gone "Main Menu"
dw_text 'echo "ended $?"'
dw_keys Enter
dw_wait "ended 0"
echo "PASS"
