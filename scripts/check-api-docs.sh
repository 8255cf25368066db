#!/usr/bin/env bash
# Checks that every function and variable the public headers declare is
# described in the API reference (docs/*.md); prints the missing names.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
for name in $( (grep -hoE '^[A-Za-z_][A-Za-z0-9_ *]*[ *][_A-Za-z][_A-Za-z0-9]*\(' include/*.h |
                  sed -E 's/.*[ *]([_A-Za-z][_A-Za-z0-9]*)\($/\1/'
                grep -hoE '^extern [^;]*' include/*.h |
                  sed -E 's/\[.*//; s/.*[ *]([_A-Za-z][_A-Za-z0-9]*)$/\1/') | sort -u); do
  if ! grep -q -- "$name" docs/*.md; then
    echo "not in the API reference: $name"
    missing=1
  fi
done
[ "$missing" -eq 0 ] && echo "API reference: every public name of include/*.h is described"
exit "$missing"
