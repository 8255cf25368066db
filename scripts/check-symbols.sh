#!/usr/bin/env bash
# Lists the external symbols libquorvel.a defines and fails on any in the
# global namespace that include/*.h does not declare: a program that links
# the archive may define its own functions and variables of any other name.
# Fine are names in namespace quorvel, the weak definitions of templates,
# inline functions and the C++ runtime (nm's W, V, w, v, u), and GMP's own
# names.
# Usage: scripts/check-symbols.sh BUILD_DIR   (the folder holding libquorvel.a)
set -euo pipefail
cd "$(dirname "$0")/.."
archive=${1:?usage: $0 BUILD_DIR}/libquorvel.a
[ -f "$archive" ] || { echo "check-symbols: no $archive" >&2; exit 2; }

# Every identifier the public headers declare, comments stripped.
declared=$(sed -e 's://.*$::' include/*.h | tr -c 'A-Za-z0-9_\n' '\n' | grep -E '^[A-Za-z_]' | sort -u)

# Lines "archive:member:address type name", demangled; strong definitions only.
offenders=$(nm -A -C --defined-only --extern-only "$archive" |
  awk '{ n = split($1, a, ":"); member = a[n - 1]; type = $2; $1 = ""; $2 = "";
         sub(/^ +/, ""); if (type !~ /^[WVwvu]$/) print member "\t" type "\t" $0 }' |
  while IFS=$'\t' read -r member type name; do
    bare=$name
    # Compiler-made companions of a name: judge the name itself.
    bare=${bare#typeinfo name for }; bare=${bare#typeinfo for }; bare=${bare#vtable for }
    bare=${bare#VTT for }; bare=${bare#guard variable for }
    bare=${bare#TLS init function for }; bare=${bare#TLS wrapper function for }
    case $bare in
      quorvel::*|std::*|__gnu_cxx::*) continue ;;
      __gmp*|mpn_*) continue ;;  # GMP's own
    esac
    # The first component: up to "(" (a function's parameters), "<" or "::".
    first=${bare%%(*}; first=${first%%<*}; first=${first%%::*}; first=${first%% *}
    if ! grep -qxF -- "$first" <<<"$declared"; then
      printf '  %-28s %s %s\n' "$member" "$type" "$name"
    fi
  done)

if [ -n "$offenders" ]; then
  echo "check-symbols: global symbols of $archive that include/*.h does not declare"
  echo "(move each into namespace quorvel, or an unnamed namespace when one file uses it):"
  echo "$offenders"
  exit 1
fi
echo "check-symbols: every global symbol of $archive is declared in include/*.h"
