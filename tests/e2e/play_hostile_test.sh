#!/usr/bin/env bash
# A table from someone else is only text on the game master's screen too:
# the bytes that reach the terminal hold no clipboard write (OSC 52), no
# clear of the screen from the table and no right-to-left override, while
# the table's title and its rolled result are drawn, their codes as
# pictures. Read through a pseudo-terminal, so that every byte is seen.
source "$(dirname "$0")/lib.sh"

command -v python3 >/dev/null || { echo "SKIP: python3 is needed to read a pseudo-terminal"; exit 77; }

printf 'Loot\e[2J\e]52;c;aGVsbG8=\a\u202e\nCopper\e[2J coins\e]52;c;aGVsbG8=\a {1}\n' >"$DW_WORK/loot.tin"

python3 - "$DW_BIN" "$DW_WORK" >"$DW_CONTROL/result" <<'PYTHON'
import fcntl, os, pty, select, struct, sys, termios, time

binary, folder = sys.argv[1], sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    os.chdir(folder)
    # A terminal whose clear is ESC [ H ESC [ J: any ESC [ 2 J came from
    # the table.
    os.environ["TERM"] = "screen"
    os.environ.pop("NO_COLOR", None)
    os.execv(binary, [binary, "play", "--seed", "1"])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
os.kill(pid, 28)  # SIGWINCH: the size set after the start is taken too
seen = b""
def read_until(wanted, limit=15):
    global seen
    deadline = time.time() + limit
    while wanted not in seen:
        left = deadline - time.time()
        if left <= 0:
            sys.exit("timed out waiting for %r; seen %r" % (wanted, seen[-400:]))
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                break
read_until("Dicewright play".encode())
os.write(fd, b"1")
read_until(b"<U+202E>: ")
os.write(fd, b"q")
while True:
    try:
        chunk = os.read(fd, 65536)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
_, status = os.waitpid(pid, 0)
print("exit", os.waitstatus_to_exitcode(status))
for name, code in (("OSC 52", b"\x1b]52"), ("ESC [ 2 J", b"\x1b[2J"),
                   ("U+202E", "\u202e".encode()), ("BEL", b"\x07")):
    print(name, "written" if code in seen else "never written")
print("picture", "drawn" if "Loot\u241b[2J".encode() in seen else "missing")
PYTHON
cat "$DW_CONTROL/result"
expected="exit 0
OSC 52 never written
ESC [ 2 J never written
U+202E never written
BEL never written
picture drawn"
[ "$(cat "$DW_CONTROL/result")" = "$expected" ] || fail "the table's codes reached the terminal"
echo "PASS"
