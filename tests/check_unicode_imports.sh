#!/usr/bin/env bash
# Checks that programs import no ANSI ("A") form of a system function that has
# a UTF-16 ("W") twin: every text and path of the program is UTF-16. A twin is
# a W function of the same name in the same DLL's import library.
# Usage: check_unicode_imports.sh EXE...
set -u
export LC_ALL=C

# Imported by the toolchain's static run time, never with a text or path of
# the program:
#   CreateEventA, CreateSemaphoreA  winpthreads (for libstdc++): unnamed objects, the name is null
#   OutputDebugStringA              winpthreads: its own fixed ASCII debug texts
#   GetModuleHandleA, LoadLibraryA  crtbegin.o (i686, DWARF unwinding): libgcc's DLL by its fixed ASCII name
exceptions=' CreateEventA CreateSemaphoreA OutputDebugStringA GetModuleHandleA LoadLibraryA '

status=0
for exe in "$@"; do
  [ -f "$exe" ] || { echo "FAIL: $exe is missing"; status=1; continue; }
  dump=$(x86_64-w64-mingw32-objdump -p "$exe")
  if grep -q 'file format pei-i386' <<<"$dump"; then triple=i686-w64-mingw32; else triple=x86_64-w64-mingw32; fi
  # "DLL name" lines, then one "vma hint name" line per imported function.
  imports=$(awk '/DLL Name:/ { dll = tolower($3) } dll && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll, $3 }' <<<"$dump")
  [ -n "$imports" ] || { echo "FAIL: $exe: no imports found"; status=1; continue; }
  ansi=()
  while read -r dll name; do
    [[ $name =~ [a-z0-9]A$ ]] || continue
    library="/usr/$triple/lib/lib${dll%.dll}.a"
    [ -f "$library" ] || { echo "FAIL: $exe: no import library $library for $dll"; status=1; continue; }
    if "$triple-nm" -g "$library" 2>/dev/null | grep -Eq "__imp__?${name%A}W(@[0-9]+)?$"; then
      if [[ $exceptions == *" $name "* ]]; then
        echo "$exe: $name ($dll) from the run time, allowed"
      else
        ansi+=("$name")
      fi
    fi
  done <<<"$imports"
  if [ ${#ansi[@]} -gt 0 ]; then
    echo "FAIL: $exe imports ANSI forms: ${ansi[*]}"
    status=1
  else
    echo "$exe: no ANSI form of a function with a UTF-16 twin"
  fi
done
exit $status
