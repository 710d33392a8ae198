#!/usr/bin/env bash
# Every line of the manual page renders: groff warns of nothing, which also
# catches a text line that starts with "." or "'" and is read as a request.
set -euo pipefail
page=${1:?usage: manual_page_test.sh PAGE}
command -v groff >/dev/null 2>&1 || { echo "SKIP: no groff to render the manual page"; exit 77; }
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "FAIL: groff warns about $page:" >&2
  echo "$warnings" >&2
  exit 1
fi
echo "PASS"
