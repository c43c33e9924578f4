#!/usr/bin/env bash
# Checks the shipped program: a 32-bit, large-address-aware Windows GUI executable that carries its
# resources and imports nothing but Windows' own DLLs. With "console" after it: Pictavor.com, the
# same but a console program.
set -u
export LC_ALL=C
exe=$1
subsystem=2 kind=GUI
[ "${2:-}" = console ] && subsystem=3 kind=console
fail() { echo "FAIL: $*"; status=1; }
status=0
[ -f "$exe" ] || { echo "FAIL: $exe is missing"; exit 1; }
dump=$(i686-w64-mingw32-objdump -p "$exe")

grep -q 'file format pei-i386' <<<"$dump" || fail "not a 32-bit (i386) PE file"
grep -q 'large address aware' <<<"$dump" || fail "not linked large-address-aware"
grep -Eq "^Subsystem[[:space:]]+0+$subsystem[[:space:]]" <<<"$dump" || fail "not a $kind-subsystem program"

allowed='^(KERNEL32|USER32|GDI32|COMDLG32|COMCTL32|SHELL32|ADVAPI32|msvcrt)\.dll$'
imports=$(awk '/DLL Name:/ {print $3}' <<<"$dump" | sort -u)
[ -n "$imports" ] || fail "no imports found"
for dll in $imports; do
  grep -Eiq "$allowed" <<<"$dll" || fail "imports $dll, which is not a Windows DLL"
done

# Resource types, names and languages, as objdump lists them: "type/name/language" a line.
resources=$(awk '
  function hex(s,   n, i) { s = tolower(substr(s, 3)); sub(/,$/, "", s); n = 0
    for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
    return n }
  /^[0-9a-f]+   Entry: ID:/ { type = hex($4) }
  /^[0-9a-f]+     Entry: ID:/ { name = hex($4) }
  /^[0-9a-f]+       Entry: ID:/ { printf "%d/%d/%d\n", type, name, hex($4) }
' <<<"$dump")
# icon images 1-4, menu 1, dialogs 1 (main), 2 (sizes), 3 (icon group
# chooser), 4 (hot spot) and 5 (an animated cursor's rate), strings 10000-10015,
# 10016-10031, 10032-10047, 10048-10063 and 10064-10079, accelerators 1,
# icon group 1, version 1, manifest 1; all Chinese (Simplified).
expected='3/1/2052 3/2/2052 3/3/2052 3/4/2052 4/1/2052 5/1/2052 5/2/2052 5/3/2052 5/4/2052 5/5/2052 6/626/2052 6/627/2052 6/628/2052 6/629/2052 6/630/2052 6/631/2052 6/632/2052 6/633/2052 6/651/2052 6/652/2052 6/653/2052 9/1/2052 14/1/2052 16/1/2052 24/1/2052'
[ "$(echo $resources)" = "$expected" ] || fail "resources are: $(echo $resources)"
grep -aq 'processorArchitecture="x86"' "$exe" || fail "the manifest does not name processor x86"
grep -aq '<ws2:longPathAware>true</ws2:longPathAware>' "$exe" || fail "the manifest does not declare longPathAware"

echo "imports: $(echo $imports)"
echo "resources: $(echo $resources)"
[ $status -eq 0 ] && echo "shipped exe: ok"
exit $status
