#!/usr/bin/env bash
# The Debian package holds the binary, the manual page and the examples, it
# names the libraries it needs, and the binary unpacked from it runs. Its
# manual page and changelog are compressed as Debian wants, its copyright
# file quotes LICENSE, and lintian (where it is installed) finds no error.
source "$(dirname "$0")/lib.sh"

for tool in cpack dpkg-deb; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: no $tool to make and unpack the package"; exit 77; }
done

log="$DW_CONTROL/cpack.log"
(cd "$DW_CONTROL" &&
   cpack -G DEB --config "${DW_BUILD:?}/CPackConfig.cmake" -B "$DW_CONTROL/package") >"$log" 2>&1 ||
  { cat "$log" >&2; fail "cpack did not make the package"; }
packages=("$DW_CONTROL"/package/*.deb)
if [ ${#packages[@]} -ne 1 ] || [ ! -f "${packages[0]}" ]; then
  fail "cpack made no single .deb"
fi
deb=${packages[0]}

[ "$(dpkg-deb -f "$deb" Package)" = dicewright ] || fail "the package is not named dicewright"
[ "$(dpkg-deb -f "$deb" Version)" = 8.4 ] || fail "the package's version is not 8.4"
# The terminal's entry is read by the terminfo library.
depends=$(dpkg-deb -f "$deb" Depends)
grep -qE '(^|, )libtinfo6( |,|$)' <<<"$depends" ||
  fail "the package does not depend on libtinfo6: $depends"

root="$DW_WORK/root"
dpkg-deb -x "$deb" "$root"
doc=usr/share/doc/dicewright
for file in usr/bin/dicewright usr/share/man/man1/dicewright.1.gz \
            usr/share/dicewright/examples/treasure.tin "$doc/copyright" "$doc/changelog.gz"; do
  [ -f "$root/$file" ] || fail "not in the package: $file"
done
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "the package's section is not utils"

# gzip -9n: no file name (flags 0) and no time stamp, so a rebuild gives the
# same bytes; and the contents are the sources'.
for pair in "usr/share/man/man1/dicewright.1.gz doc/dicewright.1" \
            "$doc/changelog.gz packaging/changelog"; do
  read -r packed source <<<"$pair"
  [ "$(od -An -tx1 -j3 -N5 "$root/$packed" | tr -d ' ')" = 0000000000 ] ||
    fail "$packed keeps a name or a time stamp (not gzip -n)"
  zcat "$root/$packed" | cmp -s - "$DW_SOURCE/$source" || fail "$packed is not $source"
done

grep -qx 'License: Expat' "$root/$doc/copyright" || fail "the copyright file names no Expat licence"
while IFS= read -r line; do
  grep -qxF -- " ${line:-.}" "$root/$doc/copyright" ||
    fail "the copyright file does not quote the LICENSE line: $line"
done <"$DW_SOURCE/LICENSE"
zcat "$root/$doc/changelog.gz" | head -1 | grep -q '^dicewright (8\.4) ' ||
  fail "the changelog's first entry is not version 8.4"

if command -v lintian >/dev/null 2>&1; then
  report=$(lintian "$deb" 2>&1 | grep '^E:' || true)
  [ -z "$report" ] || fail "lintian finds errors: $report"
else
  echo "lintian is not installed: the package's check by it is skipped"
fi
[ "$("$root/usr/bin/dicewright" --version)" = "Dicewright 8.4" ] ||
  fail "the unpacked binary does not answer --version"
echo "PASS"
