#!/usr/bin/env bash
# Every variable the program's libraries can write is either part of the one module state or
# listed, with its reason, in the allowed list. Anything else (say a function-local static counter)
# keeps its value from one print, or one test case, to the next behind the reset's back, and fails
# here; so does a line of the list that no longer names such a variable.
#   check_static_variables.sh <allowed list> <static library>...
set -euo pipefail
allowed=$1; shift

# "library[object] name" of each defined data object in a writable section (relocated read-only
# data, where the program's names for the parts of the module state live, is not writable). Left
# out: the compiler's guards and Qt's own per-type registrations.
writable() {
  for library in "$@"; do
    nm -C --defined-only --format=sysv "$library" | awk -F'|' -v library="$(basename "$library")" '
      /^Symbols from / { object = $0; sub(/^.*\[/, "", object); sub(/\].*$/, "", object); next }
      NF >= 7 {
        type = $4; gsub(/ /, "", type); section = $7; gsub(/ /, "", section); name = $1; sub(/ +$/, "", name)
        if ((type == "OBJECT" || type == "TLS") && section ~ /^\.(bss|data|tbss|tdata)/ && section !~ /^\.data\.rel\.ro/)
          print library "[" object "] " name
      }'
  done | grep -v -E '\] (guard variable for |__tls_guard$|DW\.ref\.|QtPrivate::)' | sort -u
}

found=$(writable "$@")
listed=$( (grep -v -E "^[[:space:]]*(#|$)" "$allowed" || true) | sed -E "s/[[:space:]]+$//" | sort -u)
status=0
while IFS= read -r entry; do
  [ -n "$entry" ] || continue
  echo "FAIL: $entry is neither module state nor listed in $(basename "$allowed")"; status=1
done < <(comm -23 <(echo "$found") <(echo "$listed"))
while IFS= read -r entry; do
  [ -n "$entry" ] || continue
  echo "FAIL: $(basename "$allowed") lists $entry, which is no longer there"; status=1
done < <(comm -13 <(echo "$found") <(echo "$listed"))
[ $status -eq 0 ] && echo "ok: $(echo "$found" | wc -l) writable variables, each listed with its reason"
exit $status
