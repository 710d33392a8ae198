#!/usr/bin/env bash
# The README and doc/DEVELOPING.md hold together: every link to a file of the
# repository leads to one that is there, and the README stays a page a new
# user reads through (at most 400 lines; the whole reference is the manual
# page).
#   documents_test.sh REPOSITORY
set -euo pipefail
repo=${1:?usage: documents_test.sh REPOSITORY}
failures=0

for document in README.md doc/DEVELOPING.md; do
  [ -f "$repo/$document" ] || { echo "FAIL: $document is missing" >&2; failures=$((failures + 1)); continue; }
  folder=$(dirname "$repo/$document")
  # Markdown links "[text](target)", outside code blocks and code spans; web
  # addresses and anchors are not files.
  while IFS=: read -r line target; do
    target=${target%%#*}
    case "$target" in "" | http://* | https://* | mailto:*) continue ;; esac
    if [ ! -e "$folder/$target" ]; then
      echo "FAIL: $document:$line: the link to $target leads to no file" >&2
      failures=$((failures + 1))
    fi
  done < <(awk '/^```/ { fenced = !fenced; next }
                !fenced {
                  line = $0
                  gsub(/`[^`]*`/, "", line)
                  while (match(line, /\]\([^) ]+\)/)) {
                    print FNR ":" substr(line, RSTART + 2, RLENGTH - 3)
                    line = substr(line, RSTART + RLENGTH)
                  }
                }' "$repo/$document")
done

lines=$(wc -l <"$repo/README.md")
if [ "$lines" -gt 400 ]; then
  echo "FAIL: README.md has $lines lines, more than 400: move the detail to doc/dicewright.1" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
