# Helpers for end-to-end tests: the real binary in a private tmux server at
# 80x25 (DW_COLUMNS and DW_ROWS start it at another size, dw_resize changes
# it). Tests wait for screen text, never for fixed times.
set -euo pipefail

DW_BIN=${DW_BIN:?set DW_BIN to the dicewright binary}
DW_SOURCE=${DW_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
DW_TIMEOUT=${DW_TIMEOUT:-15}
DW_TMUX_SOCKET="dw-e2e-$$-$RANDOM"
DW_SESSION=dw0
# An 8.3 name, so that the program sees it without an alias: an alias's
# number would depend on the other directories that tests running at the
# same time make in /tmp.
DW_WORK=$(mktemp -d /tmp/dwXXXXXX)
# The harness's own files, in a dot directory that the program never lists.
DW_CONTROL="$DW_WORK/.e2e"
DW_STATUS="$DW_CONTROL/status"
mkdir "$DW_CONTROL"
cat >"$DW_CONTROL/tmux.conf" <<'EOF'
set -g default-shell /bin/bash
set -g remain-on-exit on
set -g status off
EOF

dw_tmux() { tmux -u -L "$DW_TMUX_SOCKET" -f "$DW_CONTROL/tmux.conf" "$@"; }

dw_cleanup() {
  dw_tmux kill-server >/dev/null 2>&1 || true
  rm -rf "$DW_WORK"
}
trap dw_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  dw_screen >&2 || true
  exit 1
}

# dw_start DIR [ARGS...]: starts the program in DIR with the arguments, in a
# new session that the other helpers then act on. Pre: the program of an
# earlier dw_start has ended (they share the status files).
# Environment for the program goes in DW_ENV (e.g. "VISUAL=/x DICEWRIGHT_DRIVES=D=/y").
# The terminal settings are recorded before the program starts and after it
# has ended, so that a test can tell whether it restored them.
dw_start() {
  local dir=$1
  shift
  DW_SESSION=dw$((${DW_SESSION#dw} + 1))
  rm -f "$DW_STATUS" "$DW_CONTROL/pid" "$DW_CONTROL/stty.before" "$DW_CONTROL/stty.after"
  local program=""
  for arg in env ${DW_ENV:-} "$DW_BIN" "$@"; do program+=" $(printf '%q' "$arg")"; done
  local control
  control=$(printf '%q' "$DW_CONTROL")
  # The shell keeps a handler for SIGINT, which the program does not inherit,
  # so that it outlives a Ctrl-C sent to the terminal's foreground and can
  # record how the program ended.
  dw_tmux new-session -d -x "${DW_COLUMNS:-80}" -y "${DW_ROWS:-25}" -s "$DW_SESSION" \
    "trap : INT; cd $(printf '%q' "$dir") || exit; stty -a > $control/stty.before;
     sh -c 'echo \$\$ > \"\$0\"; exec \"\$@\"' $control/pid $program;
     code=\$?; stty -a > $control/stty.after; echo \$code > $control/status"
}

dw_screen() { dw_tmux capture-pane -p -t "$DW_SESSION"; }

# dw_resize COLUMNS ROWS: the terminal takes the new size, as when its
# window is resized, and the program is sent SIGWINCH; waits until the pane
# and the pane's terminal have the size (tmux may apply a request later, and
# tells the terminal later still; the request is repeated meanwhile).
dw_resize() {
  dw_until "the terminal to take the size $1 x $2" dw_resized_to "$1" "$2"
}
dw_resized_to() {
  dw_tmux resize-window -t "$DW_SESSION" -x "$1" -y "$2"
  [ "$(dw_tmux display-message -p -t "$DW_SESSION" '#{pane_width} #{pane_height}')" = "$1 $2" ] &&
    [ "$(stty -F "$(dw_tmux display-message -p -t "$DW_SESSION" '#{pane_tty}')" size)" = "$2 $1" ]
}

# dw_keys KEYS...: tmux key names or literal text (see tmux send-keys).
dw_keys() { dw_tmux send-keys -t "$DW_SESSION" "$@"; }
dw_text() { dw_tmux send-keys -t "$DW_SESSION" -l "$1"; }

# dw_until WHAT COMMAND...: runs COMMAND every 50 ms until it succeeds; after
# DW_TIMEOUT seconds the test fails, saying what it waited for.
dw_until() {
  local what=$1 deadline=$((SECONDS + DW_TIMEOUT))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}

dw_shows() { dw_screen | grep -qF -- "$1"; }
dw_lacks() { ! dw_shows "$1"; }

# dw_wait TEXT: waits until TEXT is on the screen.
dw_wait() { dw_until "$1" dw_shows "$1"; }

# dw_wait_gone TEXT: waits until TEXT is no longer on the screen.
dw_wait_gone() { dw_until "the screen to lose: $1" dw_lacks "$1"; }

# dw_row N: row N (1-based) of the screen.
dw_row() { dw_screen | sed -n "${1}p"; }

# dw_styled_row N: row N with the terminal's colour sequences in it.
dw_styled_row() { dw_tmux capture-pane -p -e -t "$DW_SESSION" | sed -n "${1}p"; }

# dw_expect_row N TEXT: row N, trailing blanks removed, is TEXT.
dw_expect_row() {
  local row
  row=$(dw_row "$1" | sed 's/ *$//')
  [ "$row" = "$2" ] || fail "row $1 is '$row', expected '$2'"
}

dw_row_is() { [ "$(dw_row "$1" | sed 's/ *$//')" = "$2" ]; }

# dw_wait_row N TEXT: waits until row N, trailing blanks removed, is TEXT.
dw_wait_row() { dw_until "row $1 to be '$2'" dw_row_is "$1" "$2"; }

# dw_expect_rows FIRST <<EOF ... EOF: the rows from FIRST on, trailing blanks
# removed, are the lines given on standard input.
dw_expect_rows() {
  local row=$1 line
  while IFS= read -r line; do
    dw_expect_row "$row" "$line"
    row=$((row + 1))
  done
}

# dw_expect_colour N SGR: row N holds text in the colour that the terminal
# selects with ESC [ SGR m (e.g. 90 for dark grey, 32 for green).
dw_expect_colour() {
  dw_styled_row "$1" | grep -qF -- $'\e['"$2"'m' ||
    fail "row $1 has no text in colour $2: $(dw_styled_row "$1" | cat -v)"
}

dw_is_current() { [[ $(dw_styled_row "$1") == *$'\e[30m\e[4'?m"$2"* ]]; }

# dw_wait_current N TEXT: waits until row N shows TEXT as the current option:
# black on a coloured background.
dw_wait_current() { dw_until "row $1 to show '$2' as current" dw_is_current "$1" "$2"; }

dw_is_blank() { ! dw_screen | grep -q '[^ ]'; }

# dw_wait_blank: waits until every row of the screen is empty.
dw_wait_blank() { dw_until "a blank screen" dw_is_blank; }

# dw_pid: the process id of the running program.
dw_pid() {
  dw_until "the program to start" test -s "$DW_CONTROL/pid"
  cat "$DW_CONTROL/pid"
}

# dw_cpu_ticks: the user and system CPU time the program has used so far, in
# clock ticks.
dw_cpu_ticks() {
  # utime and stime, the 12th and 13th fields after the command name, which
  # stands in parentheses.
  sed 's/.*) //' "/proc/$(dw_pid)/stat" | awk '{ print $12 + $13 }'
}

# dw_exit_status: waits for the program to end and prints its exit code.
dw_exit_status() {
  dw_until "the program to end" test -s "$DW_STATUS"
  cat "$DW_STATUS"
}

# dw_press_until_exit KEY: presses KEY until the program ends, for a prompt
# that drops the keys typed just before and after it appears.
dw_press_until_exit() {
  local deadline=$((SECONDS + DW_TIMEOUT)) tries
  while [ ! -s "$DW_STATUS" ]; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end"
    dw_keys "$1"
    for tries in 1 2 3 4; do
      [ ! -s "$DW_STATUS" ] || return 0
      sleep 0.05
    done
  done
}

dw_expect_exit() {
  local status
  status=$(dw_exit_status)
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

# dw_expect_terminal_restored: after the program has ended, the terminal's
# settings are those it had before the program started (echo, line editing,
# signals and output processing all back on).
dw_expect_terminal_restored() {
  dw_exit_status >/dev/null
  cmp -s "$DW_CONTROL/stty.before" "$DW_CONTROL/stty.after" ||
    fail "terminal settings not restored: $(diff "$DW_CONTROL/stty.before" "$DW_CONTROL/stty.after")"
  local setting
  for setting in echo icanon isig icrnl opost; do
    tr ' ' '\n' <"$DW_CONTROL/stty.after" | grep -qx -- "$setting" ||
      fail "terminal left without $setting"
  done
}

# dw_expect_file PATH < EXPECTED: the file holds exactly the bytes of the
# standard input.
dw_expect_file() {
  local expected="$DW_CONTROL/expected"
  cat >"$expected"
  [ -f "$1" ] || fail "no file $1"
  if ! cmp -s "$expected" "$1"; then
    echo "--- expected ---" >&2
    cat -A "$expected" >&2
    echo "--- found ---" >&2
    cat -A "$1" >&2
    fail "the file $1 differs"
  fi
}

# dw_crlf: standard input with every line ended by CR LF.
dw_crlf() { sed 's/$/\r/'; }

# dw_dos_path HOSTPATH: the program's name for a host path below C: whose
# components are all valid 8.3 names.
dw_dos_path() {
  local path=${1#/}
  path=${path//\//\\}
  echo "C:\\${path^^}"
}

# dw_write_new KEY NAME: from the main menu, the writer of KEY writes a new
# file NAME in the working directory (the current drive, a typed name,
# "Create file" confirmed); the menu comes back.
dw_write_new() {
  dw_wait "Main Menu"
  dw_keys "$1"
  dw_wait "Select disk drive"
  dw_keys Enter
  dw_wait "Total files:"
  dw_keys Enter
  dw_wait "Give new filename:"
  dw_text "$2"
  dw_keys Enter
  dw_wait "Create file "
  dw_keys Enter
}
