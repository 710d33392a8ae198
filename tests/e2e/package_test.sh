#!/usr/bin/env bash
# The Debian package holds the binary, the manual page and the examples, it
# names the libraries it needs, and the binary unpacked from it runs.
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
dpkg-deb -f "$deb" Depends | grep -qE '(^|, )libncursesw6( |,|$)' ||
  fail "the package does not depend on libncursesw6: $(dpkg-deb -f "$deb" Depends)"

root="$DW_WORK/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/dicewright usr/share/man/man1/dicewright.1 \
            usr/share/dicewright/examples/treasure.tin; do
  [ -f "$root/$file" ] || fail "not in the package: $file"
done
[ "$("$root/usr/bin/dicewright" --version)" = "Dicewright 8.4" ] ||
  fail "the unpacked binary does not answer --version"
echo "PASS"
