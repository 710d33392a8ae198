#!/usr/bin/env bash
# The game master's screen on the whole terminal: the tables of a folder by
# title, the rolls of a seed as roll gives them, the log saved, draws
# without replacement, a click, new sizes, and the terminal given back.
source "$(dirname "$0")/lib.sh"

cp -r "$DW_SOURCE/examples/." "$DW_WORK/"
tables="$DW_WORK/doors"
mkdir "$tables"
printf 'Doors\nRed door {1}\nBlue door {1}\nGreen door {1}\n' >"$tables/doors.tin"
long="A caravan$(printf ' of mules%.0s' $(seq 20)) and a cart at the end"
printf 'Caravans\n%s {1}\nNone {3}\n' "$long" >"$tables/caravan.tin"

# hex TEXT: the characters of TEXT as send-keys -H takes them.
hex() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' '  '; }
# click ROW COLUMN: a press and release of the left button at the cell
# (counted from 1), as the terminal reports it in the SGR form.
click() {
  # shellcheck disable=SC2046 # one argument a byte
  dw_tmux send-keys -t "$DW_SESSION" -H $(hex $'\e[<0;'"$2;$1M") $(hex $'\e[<0;'"$2;$1m")
}

# right_pane FIRST LAST: the texts of those rows of the ranges, without the
# list and the ranges' column, as one line.
right_pane() {
  dw_screen | sed -n "$1,$2p" | sed 's/^[^│]*│ *[0-9-]* *//' | tr -s ' \n' '  '
}

# The folder's tables by their titles, numbered for 1 to 9.
DW_COLUMNS=160 DW_ROWS=30 dw_start "$DW_WORK" play --seed 5
dw_wait "Dicewright play: 12 tables"
dw_shows "9  Encounter on the road" || fail "road.tin is not listed by its title"
dw_shows "3  Gems" || fail "gems.tin is not listed by its title"

# Three Enters on road.tin give what roll gives, its brackets rolled.
dw_keys j j j j j j j j
dw_wait "Encounter on the road  on d10"
dw_keys Enter Enter Enter
(cd "$DW_WORK" && "$DW_BIN" roll road.tin -n 3 --seed 5) >"$DW_CONTROL/rolls"
[ "$(wc -l <"$DW_CONTROL/rolls")" = 3 ] || fail "roll printed no three lines"
while IFS= read -r line; do
  dw_wait "Encounter on the road: $line"
done <"$DW_CONTROL/rolls"
log=$(dw_screen | sed -n '/── Log/,$p')
[[ $log == *"[["* ]] && fail "a bracket is left in the log: $log"

# s saves the log in the working directory and names the file.
dw_keys s
dw_wait "The log is saved as rolls-"
saved=$(dw_screen | grep -o 'rolls-[0-9-]*\.md')
[ -f "$DW_WORK/$saved" ] || fail "no file $saved"
while IFS= read -r line; do
  grep -qF -- "${line#*  }" "$DW_WORK/$saved" || fail "$saved lacks the roll '$line'"
done <"$DW_CONTROL/rolls"

# Idle, it waits in the system: over two seconds a few clock ticks at most.
before=$(dw_cpu_ticks)
sleep 2
after=$(dw_cpu_ticks)
[ $((after - before)) -le 5 ] || fail "the idle screen used $((after - before)) clock ticks in 2 seconds"

dw_keys q
dw_expect_exit 0
dw_expect_terminal_restored

# Each door once with u, then a fourth roll says every one is drawn; a
# click chooses a table and one on its title line rolls it.
DW_COLUMNS=100 DW_ROWS=30 dw_start "$tables" play
dw_wait "Dicewright play: 2 tables"
click 3 5
dw_wait "Doors  on d10"
dw_keys u
dw_wait "each once: 3 left"
dw_keys Enter Enter Enter
dw_wait "each once: 0 left"
for door in Red Blue Green; do
  [ "$(dw_screen | grep -c "^Doors: [0-9]*  $door door")" = 1 ] || fail "the $door door is not drawn once"
done
dw_keys Enter
dw_wait "Every result of Doors is drawn: R puts them back"
dw_keys R
dw_wait "Every result is put back"
click 2 40
dw_wait "each once: 2 left"

# A result of 200 characters shows whole on 100 columns, and again after
# each new size; below 60 x 16 one notice asks for more.
dw_keys k
dw_wait "Caravans  on d10"
ranges=$(right_pane 3 8)
[[ $ranges == *"$long"* ]] || fail "the long result is not shown whole: $ranges"
dw_resize 60 20
dw_wait "Enter roll  1-9 roll  j/k choose  u once each  R put back"
ranges=$(right_pane 3 12)
[[ $ranges == *"$long"* ]] || fail "at 60 x 20 the long result is not shown whole: $ranges"
dw_resize 30 8
dw_wait "least 60 x 16 (now 30 x 8)"
dw_keys j
dw_resize 100 30
dw_wait "Caravans  on d10"
dw_keys q
dw_expect_exit 0
dw_expect_terminal_restored

# NO_COLOR: the chosen table stands out in reverse video, and no colour is
# sent at all.
DW_ENV="NO_COLOR=1" dw_start "$tables" play
dw_wait "Dicewright play: 2 tables"
styled=$(dw_tmux capture-pane -p -e -t "$DW_SESSION")
grep -qP '\e\[(\d+;)*(3[0-7]|4[0-7]|9[0-7]|10[0-7])(;\d+)*m' <<<"$styled" &&
  fail "colours are sent despite NO_COLOR: $(grep -P '\e\[[0-9;]*m' <<<"$styled" | head -3 | cat -v)"
# Reverse video set for the bar above stays on into the chosen row: the
# last reverse before it, and no reset after it.
before=${styled%%"1  Caravans"*}
since=${before##*$'\e[7m'}
[[ $before == *$'\e[7m'* && $since != *$'\e['0* && $since != *$'\e[m'* && $since != *27m* ]] ||
  fail "the chosen table is not in reverse video: $(cat -v <<<"$before" | tail -2)"
dw_keys q
dw_expect_exit 0

# Ctrl-Z gives the shell its screen; fg brings the screen back, and the
# mouse is reported only while the program runs.
DW_SESSION=jobs
dw_tmux new-session -d -x 80 -y 25 -s "$DW_SESSION" \
  "cd $(printf '%q' "$tables") && env HISTFILE= PS1='ready>' bash --norc --noprofile -i"
dw_wait 'ready>'
dw_text "$(printf '%q' "$DW_BIN") play"
dw_keys Enter
dw_wait "Dicewright play: 2 tables"
mouse() { dw_tmux display -p -t "$DW_SESSION" '#{mouse_standard_flag}#{mouse_sgr_flag}'; }
[ "$(mouse)" = "11" ] || fail "mouse reports are not asked for: $(mouse)"
dw_keys C-z
dw_wait "Stopped"
[ "$(mouse)" = "00" ] || fail "mouse reports stay on while stopped: $(mouse)"
dw_text fg
dw_keys Enter
dw_wait "Dicewright play: 2 tables"
[ "$(mouse)" = "11" ] || fail "mouse reports are not asked for after fg: $(mouse)"
dw_keys q
dw_wait_gone "Dicewright play"
[ "$(mouse)" = "00" ] || fail "mouse reports left on at the end: $(mouse)"
dw_text 'echo "ended $?"'
dw_keys Enter
dw_wait "ended 0"
echo "PASS"
