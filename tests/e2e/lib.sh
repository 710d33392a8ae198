# Helpers for end-to-end tests: the real binary in a private tmux server at
# 80x25. Tests wait for screen text, never for fixed times.
set -euo pipefail

DW_BIN=${DW_BIN:?set DW_BIN to the dicewright binary}
DW_TMUX_SOCKET="dw-e2e-$$-$RANDOM"
DW_WORK=$(mktemp -d)
DW_STATUS="$DW_WORK/.exit-status"
DW_TIMEOUT=${DW_TIMEOUT:-15}

dw_tmux() { tmux -L "$DW_TMUX_SOCKET" -f /dev/null "$@"; }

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

# dw_start DIR [ARGS...]: starts the program in DIR with the arguments.
# Environment for the program goes in DW_ENV (e.g. "VISUAL=/x DICEWRIGHT_DRIVES=D=/y").
dw_start() {
  local dir=$1
  shift
  local quoted=""
  for arg in "$@"; do quoted+=" $(printf '%q' "$arg")"; done
  dw_tmux new-session -d -x 80 -y 25 -s dw \
    "cd $(printf '%q' "$dir") && env ${DW_ENV:-} $(printf '%q' "$DW_BIN")$quoted; echo \$? > $(printf '%q' "$DW_STATUS")"
  dw_tmux set-option -t dw remain-on-exit on >/dev/null
}

dw_screen() { dw_tmux capture-pane -p -t dw; }

# dw_keys KEYS...: tmux key names or literal text (see tmux send-keys).
dw_keys() { dw_tmux send-keys -t dw "$@"; }
dw_text() { dw_tmux send-keys -t dw -l "$1"; }

# dw_wait TEXT: waits until TEXT is on the screen.
dw_wait() {
  local deadline=$((SECONDS + DW_TIMEOUT))
  while ! dw_screen | grep -qF -- "$1"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for: $1"
    sleep 0.05
  done
}

# dw_wait_gone TEXT: waits until TEXT is no longer on the screen.
dw_wait_gone() {
  local deadline=$((SECONDS + DW_TIMEOUT))
  while dw_screen | grep -qF -- "$1"; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for the screen to lose: $1"
    sleep 0.05
  done
}

# dw_row N: row N (1-based) of the screen.
dw_row() { dw_screen | sed -n "${1}p"; }

# dw_expect_row N TEXT: row N, trailing blanks removed, is TEXT.
dw_expect_row() {
  local row
  row=$(dw_row "$1" | sed 's/ *$//')
  [ "$row" = "$2" ] || fail "row $1 is '$row', expected '$2'"
}

# dw_exit_status: waits for the program to end and prints its exit code.
dw_exit_status() {
  local deadline=$((SECONDS + DW_TIMEOUT))
  while [ ! -s "$DW_STATUS" ]; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end"
    sleep 0.05
  done
  cat "$DW_STATUS"
}

dw_expect_exit() {
  local status
  status=$(dw_exit_status)
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}
