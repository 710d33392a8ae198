#!/usr/bin/env bash
# An ending signal during a stream of frames (a search that never settles):
# every byte the program sent, recorded by script(1), is whole sequences and
# whole characters, and the restore sequence comes last.
source "$(dirname "$0")/lib.sh"

for tool in script python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: no $tool to record the output"; exit 77; }
done

tables="$DW_WORK/tables"
mkdir "$tables"
# Three equal shares: the search oscillates until + or - changes MODIFY.
printf 'Three ways\nLeft {1}\nRight {1}\nStraight on {1}\n' >"$tables/three.tin"
log="$DW_CONTROL/output.log"

# The program under script(1), in a terminal of its own, with its id kept.
cat >"$DW_CONTROL/inner" <<INNER
#!/bin/sh
echo \$\$ >"$DW_CONTROL/program.pid"
exec $(printf '%q' "$DW_BIN") three.tin
INNER
cat >"$DW_CONTROL/recorded" <<OUTER
#!/bin/sh
exec script -qfec "$DW_CONTROL/inner" "$log"
OUTER
chmod +x "$DW_CONTROL/inner" "$DW_CONTROL/recorded"

log_size() { stat -c %s "$log" 2>/dev/null || echo 0; }
grown_past() { [ "$(log_size)" -gt "$1" ]; }

# Whole escape sequences and UTF-8 before the restore (rmcup), which ends
# the frames.
check_output() {
  python3 - "$log" "$(tput -T "$TERM_INSIDE" rmcup)" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
restore = sys.argv[2].encode()
# script's own first and last lines.
if data.startswith(b"Script started"):
    data = data[data.index(b"\n") + 1:]
done = data.rfind(b"\nScript done")
if done >= 0:
    data = data[:done]
end = data.rfind(restore)
if end < 0:
    sys.exit("no restore sequence in the output")
frames = data[:end]
sequence = re.compile(rb"\x1b(\[[0-?]*[ -/]*[@-~]|[()][0-~]|(?!\[)[0-~])")
at = 0
while (at := frames.find(b"\x1b", at)) >= 0:
    match = sequence.match(frames, at)
    if not match:
        sys.exit("a sequence cut at byte %d: %r" % (at, frames[at:at + 16]))
    at = match.end()
try:
    frames.decode("utf-8")
except UnicodeDecodeError as error:
    sys.exit("a character cut: %s" % error)
PY
}

for signal in TERM HUP INT QUIT; do
  rm -f "$log" "$DW_CONTROL/program.pid"
  DW_BIN="$DW_CONTROL/recorded" dw_start "$tables"
  dw_wait "Q             Quit"
  TERM_INSIDE=$(dw_tmux show -gv default-terminal)
  dw_keys Enter
  dw_wait "MODIFY"
  dw_until "the program's id" test -s "$DW_CONTROL/program.pid"
  # Well into the stream of frames.
  size=$(log_size)
  dw_until "more frames" grown_past $((size + 2000))
  kill -"$signal" "$(cat "$DW_CONTROL/program.pid")"
  dw_exit_status >/dev/null
  check_output || fail "SIG$signal: the output before the restore is not whole"
done
