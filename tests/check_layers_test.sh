#!/usr/bin/env bash
# tools/check_layers on small trees: a clean tree passes; an include of a
# higher layer, from any layer, in any spelling, fails with FILE:LINE and
# the rule.
#   check_layers_test.sh PATH-OF-check_layers
set -euo pipefail

check=${1:?usage: check_layers_test.sh PATH-OF-check_layers}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rule="(layers: platform <- toolkit <- table, files <- app)"
core_rule="(the table core includes nothing of platform/ or files/, and of the toolkit only its text and number headers)"
slow_rule="(every start would pay for it: the program writes through platform/byte_stream.h and takes paths apart with toolkit/path_text.h)"
failures=0
case_number=0

# put TREE FILE LINE...: writes the lines as FILE of TREE.
put() {
  local tree=$1 file=$2
  shift 2
  mkdir -p "$(dirname "$tree/$file")"
  printf '%s\n' "$@" >"$tree/$file"
}

# A tree that keeps the layers: each file includes its own layer and the ones
# below, in every form the compiler accepts; tests, fuzz targets and
# benchmarks include any layer.
clean_tree() {
  local tree=$1
  put "$tree" platform/device.h '#pragma once' '#include <string>'
  put "$tree" platform/terminal.cpp '#include "platform/device.h"' '#include <sys/stat.h>'
  put "$tree" toolkit/console.h '#pragma once' '#include "platform/device.h"'
  put "$tree" toolkit/console.cpp '#include "console.h"' '#include "../platform/device.h"' \
      '// #include "app/model.h" is not an include' '#include <gtest/gtest.h>'
  put "$tree" files/select.h '#pragma once' '#  include "toolkit/console.h"'
  put "$tree" files/select.cpp '#include "files/select.h"' '#include <platform/device.h>'
  put "$tree" table/parser.h '#pragma once' '#include "toolkit/text.h"' \
      '#include "toolkit/values.h"' '#include <toolkit/run_error.h>'
  put "$tree" table/passes.cpp '#include "table/parser.h"' '#include "../toolkit/strings.h"'
  put "$tree" app/model.h '#pragma once' '#include "table/parser.h"'
  put "$tree" app/menu.cpp '#include "app/model.h"' '#include "files/select.h"' \
      '#include "toolkit/console.h"' '#include "platform/device.h"'
  put "$tree" tests/support/fixture.h '#pragma once' '#include "app/model.h"'
  put "$tree" tests/menu_test.cpp '#include "app/model.h"' '#include "tests/support/fixture.h"' \
      '#include <sstream>' '#include <filesystem>'
  put "$tree" fuzz/reader_fuzz.cpp '#include "app/model.h"' '#include "tests/support/fixture.h"'
  put "$tree" bench/generate_bench.cpp '#include "app/model.h"'
}

# expect NAME STATUS OUTPUT: the last run ended with STATUS and wrote OUTPUT.
expect() {
  local name=$1 status=$2 output=$3
  if [ "$ran_status" != "$status" ] || [ "$ran_output" != "$output" ]; then
    echo "FAIL: $name: exit $ran_status, expected $status" >&2
    diff <(echo "$output") <(echo "$ran_output") >&2 || true
    failures=$((failures + 1))
  fi
}

run_check() {
  ran_status=0
  ran_output=$(bash "$check" "$1" 2>&1) || ran_status=$?
}

tree="$work/clean"
clean_tree "$tree"
run_check "$tree"
expect "clean tree" 0 ""

# One upward include added to the clean tree: FILE, its lines, the message.
cases=(
  "toolkit/console.cpp|#include \"toolkit/console.h\"|#include \"platform/device.h\"|#include \"app/model.h\"
toolkit/console.cpp:3: toolkit may not include app/model.h $rule"
  "platform/terminal.cpp|#include \"toolkit/console.h\"
platform/terminal.cpp:1: platform may not include toolkit/console.h $rule"
  "platform/device.h|#pragma once|#include \"app/menu.h\"
platform/device.h:2: platform may not include app/menu.h $rule"
  "files/select.h|#pragma once|#include \"app/model.h\"
files/select.h:2: files may not include app/model.h $rule"
  "platform/hostfs.cpp|#  include <files/select.h>
platform/hostfs.cpp:1: platform may not include files/select.h $rule"
  "toolkit/disk.cpp|#include \"../files/select.h\"
toolkit/disk.cpp:1: toolkit may not include files/select.h $rule"
  "toolkit/sub/keys.h|#include \"../../app/model.h\"
toolkit/sub/keys.h:1: toolkit may not include app/model.h $rule"
  "app/view.cpp|#include \"app/model.h\"|#include \"tests/support/fixture.h\"
app/view.cpp:2: app may not include tests/support/fixture.h $rule"
  "table/passes.cpp|#include \"table/parser.h\"|#include \"toolkit/console.h\"
table/passes.cpp:2: table may not include toolkit/console.h $core_rule"
  "table/parser.cpp|#include \"../platform/device.h\"
table/parser.cpp:1: table may not include platform/device.h $core_rule"
  "table/export.cpp|#include <toolkit/disk.h>
table/export.cpp:1: table may not include toolkit/disk.h $core_rule"
  "table/search.cpp|#include \"files/select.h\"
table/search.cpp:1: table may not include files/select.h $core_rule"
  "table/web.cpp|#include \"platform/error_numbers.h\"
table/web.cpp:1: table may not include platform/error_numbers.h $core_rule"
  "table/search.cpp|#include \"app/model.h\"
table/search.cpp:1: table may not include app/model.h $rule"
  "files/select.cpp|#include \"table/parser.h\"
files/select.cpp:1: files may not include table/parser.h $rule"
  "toolkit/text.cpp|#include \"table/parser.h\"
toolkit/text.cpp:1: toolkit may not include table/parser.h $rule"
  "app/main.cpp|#include <cstdio>|#include <iostream>
app/main.cpp:2: app may not include <iostream> $slow_rule"
  "table/table_import.cpp|#  include <filesystem>
table/table_import.cpp:1: table may not include <filesystem> $slow_rule"
)
for entry in "${cases[@]}"; do
  fixture=${entry%%$'\n'*}
  message=${entry#*$'\n'}
  IFS='|' read -r -a lines <<<"$fixture"
  file=${lines[0]}
  tree="$work/case$((++case_number))"
  clean_tree "$tree"
  put "$tree" "$file" "${lines[@]:1}"
  run_check "$tree"
  expect "$file" 1 "$message
check_layers: 1 include(s) against the layers"
done

# Every offence is named, in file and line order, not only the first.
tree="$work/many"
clean_tree "$tree"
put "$tree" toolkit/console.cpp '#include "files/select.h"' '#include "console.h"' \
    '#include "app/model.h"'
put "$tree" platform/device.h '#include "toolkit/console.h"'
run_check "$tree"
expect "several offences" 1 "platform/device.h:1: platform may not include toolkit/console.h $rule
toolkit/console.cpp:1: toolkit may not include files/select.h $rule
toolkit/console.cpp:3: toolkit may not include app/model.h $rule
check_layers: 3 include(s) against the layers"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
