# Output of tools/build: progress while a long step runs, and a short
# summary of a ctest run. Sourced by tools/build and by its test.

# follow: reads a step's output (already copied to its log) and shows where
# the step is: the build tool's counter ("[12/103]", "[ 45%]"), ctest's
# ("12/1034 Test #12: ..."), or cmake's "-- " lines. On a terminal one line
# is rewritten in place; elsewhere (CI) a plain line at most every 3 s, so a
# log does not fill with thousands of lines. In both, a step that shows
# nothing new for 5 s is said to be still running, with its time.
follow() {
  local line latest="" shown="" started=$SECONDS last=$SECONDS status text cols=80
  local tty=0
  if [ -t 1 ]; then
    tty=1
    cols=$(tput cols 2>/dev/null || echo 80)
  fi
  while :; do
    if IFS= read -r -t 1 line; then
      if [[ $line =~ ^(\[[\ 0-9/%]+\])\ *(.*)$ ]]; then
        latest="${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
      elif [[ $line =~ ^\ *([0-9]+/[0-9]+)\ Test\ +#[0-9]+:\ +([^ ]+) ]]; then
        latest="[${BASH_REMATCH[1]}] ${BASH_REMATCH[2]}"
      elif [[ $line == "-- "* ]]; then
        latest=${line#-- }
      fi
    else
      status=$?
      [ "$status" -gt 128 ] || break
    fi
    if [ -z "$latest" ]; then
      [ $((SECONDS - started)) -ge 5 ] || continue
      latest="working"
    fi
    text=$latest
    if [ "$latest" = "$shown" ]; then
      [ $((SECONDS - last)) -ge 5 ] || continue
      text="$latest (still running, $((SECONDS - started)) s)"
    elif [ "$tty" -eq 0 ] && [ -n "$shown" ] && [ $((SECONDS - last)) -lt 3 ]; then
      continue
    fi
    if [ "$tty" -eq 1 ]; then
      printf '\r\033[K  %s' "${text:0:$((cols - 3))}"
    else
      printf '  %s\n' "$text"
    fi
    shown=$latest
    last=$SECONDS
  done
  [ "$tty" -eq 0 ] || printf '\r\033[K'
}

# summarize_tests LOG LABEL: from ctest's LOG, everything but the lines of
# tests that started, passed or were skipped (so a failing test's output in
# full, ctest's totals and its lists of failed and skipped tests; the dots
# that pad a test's name to the longest one's are left out), then one
# line "LABEL: P passed, F failed, S skipped, of T". Sets test_counts to that
# line's counts; returns 1 when a test failed or ctest gave no totals. The log
# is matched on bytes: test names may hold bytes that are no UTF-8, which a
# "." of a UTF-8 locale does not match.
summarize_tests() {
  local log=$1 label=$2 totals skipped
  LC_ALL=C grep -avE '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*( Passed |\*\*\*Skipped )|^Internal ctest changing' "$log" |
    LC_ALL=C sed -E 's/^( *[0-9]+\/[0-9]+ Test +#[0-9]+: .*) \.+\*\*\*/\1 ***/' | cat -s || true
  totals=$(LC_ALL=C grep -aoE '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ ! $totals =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    test_counts="no totals from ctest"
    echo "dicewright: $label: ctest gave no totals (the whole log is $log)"
    return 1
  fi
  local failed=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
  skipped=$(LC_ALL=C grep -acE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Skipped ' "$log" || true)
  test_counts="$((total - failed - skipped)) passed, $failed failed, $skipped skipped, of $total"
  echo "dicewright: $label: $test_counts (log: $log)"
  [ "$failed" -eq 0 ]
}
