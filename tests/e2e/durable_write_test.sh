#!/usr/bin/env bash
# A finished export -o survives a crash: after the rename that puts the new
# file in place, the directory that holds its name is synced.
source "$(dirname "$0")/lib.sh"

command -v strace >/dev/null || { echo "SKIP: strace is not installed"; exit 77; }
strace -o /dev/null true 2>/dev/null || { echo "SKIP: strace may not trace here"; exit 77; }

out="$DW_WORK/out"
mkdir "$out"
cp "$DW_SOURCE/examples/treasure.tin" "$DW_WORK"
echo "old" >"$out/table.md"
trace="$DW_CONTROL/trace"
strace -f -o "$trace" -e trace=openat,open,rename,renameat,renameat2,fsync,fdatasync,close \
  "$DW_BIN" export "$DW_WORK/treasure.tin" -o "$out/table.md" ||
  fail "export -o failed"
grep -q '^# Treasure' "$out/table.md" || fail "the new file is not in place"

# The rename, then the directory opened, synced and closed.
awk -v target="$out/table.md" -v dir="$out" '
  !renamed && /rename/ && index($0, "\"" target "\"") { renamed = 1; next }
  renamed && /open/ && index($0, "\"" dir "\"") && /O_DIRECTORY/ {
    sub(/.*= /, ""); fd = $0; next
  }
  renamed && fd != "" && $0 ~ "fsync\\(" fd "\\) += 0" { synced = 1 }
  END { exit !(renamed && synced) }
' "$trace" || { cat "$trace" >&2; fail "no fsync of the directory after the rename"; }
