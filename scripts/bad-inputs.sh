#!/usr/bin/env bash
# Tries bad inputs on every outside interface and prints a Markdown table of
# what each one gets: the survey's command line and COLUMNS, expression
# texts, and gap-record files.
#
#   scripts/bad-inputs.sh [BUILD_DIR]      (default build)
#
# The survey rows run the built quorvel program; the rows for bounds also
# show the normalised interval, and the expression and record rows call the
# library, through the small program scripts/bad-inputs-probe.cpp (compiled
# here against BUILD_DIR/libquorvel.a).  Each run has a time limit; a row
# that hits it says so.  Random input comes from a generator with a fixed
# seed (QUORVEL_BAD_INPUT_SEED, default 20090608), so the table reproduces.
# Takes about two minutes.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target quorvel_tool quorvel >/dev/null || exit 1
Q="$BUILD/quorvel"
P="$BUILD/bad-inputs-probe"
c++ -std=c++17 -O2 -I. -Iinclude scripts/bad-inputs-probe.cpp driver/bounds.cpp \
    "$BUILD/libquorvel.a" -lgmp -o "$P" || exit 1
SEED=${QUORVEL_BAD_INPUT_SEED:-20090608}
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT

# Markdown cell: one line, pipes escaped, long runs of letters and digits
# shortened.
cell() {
  tr '\n\r' '  ' | sed -E 's/\|/\\|/g; s/ +/ /g; s/^ //; s/ $//' |
    sed -E 's/([[:alnum:]]{8})[[:alnum:]]{17,}([[:alnum:]]{4})/\1…\2/g'
}
row() { printf '| %s | %s |\n' "$1" "$2"; }

# survey DESCRIPTION [NAME=VALUE ...] -- ARG...: the program's status and
# what it wrote: a fatal message, the usage, or the summary's first line.
survey() {
  local desc=$1
  shift
  local env=()
  while [[ $1 != -- ]]; do env+=("$1"); shift; done
  shift
  local status=0
  env -u COLUMNS "${env[@]}" timeout 120 "$Q" "$@" >"$T/out" 2>"$T/err" || status=$?
  local what
  if grep -q 'ERROR' "$T/err"; then
    what="message \"$(grep -m1 ERROR "$T/err" | cell)\""
  elif grep -q 'SYNTAX' "$T/err"; then
    what="usage text on standard error"
  elif [[ $status -eq 124 ]]; then
    what="still running after 120 s (stopped)"
  else
    what="summary \"$(head -1 "$T/out" | sed 's/T=[0-9.]* sec/T=… sec/' | cell)\""
  fi
  # The probe reads bounds as the interval reader does; a refused argument
  # never gets that far.
  [[ -n ${EXTRA:-} && $status -eq 0 ]] && what="$what; $EXTRA"
  row "$desc" "status $status; $what"
}
interval() { "$P" interval "$@" 2>&1 | cell; }

# The blanks of the first line clear on standard error for a COLUMNS value.
columns() {
  local status=0
  env COLUMNS="$1" "$Q" 100 >/dev/null 2>"$T/err" || status=$?
  local blanks
  blanks=$(awk 'BEGIN { RS = "\r" } NR == 2 { print length($0); exit }' "$T/err")
  local label="COLUMNS=\`$1\`"
  [[ -z $1 ]] && label="COLUMNS set, empty"
  row "$label" "status $status; each line clear writes ${blanks:-0} blanks between its two carriage returns"
}

# expr_row DESCRIPTION TEXT [MODE [KIB]]: the probe's line for TEXT (printf
# escapes allowed) in MODE (expr or strict) under an address-space limit of
# KIB kibibytes (default 4,000,000).
expr_row() {
  printf '%b' "$2" >"$T/expr"
  local out
  out=$(ulimit -v "${4:-4000000}"; timeout 60 "$P" "${3:-expr}" "$T/expr" 2>&1)
  local status=$?
  [[ $status -eq 124 ]] && out="no result within 60 s (stopped)"
  [[ $status -ne 0 && $status -ne 124 ]] && out="$out (status $status)"
  row "$1" "$(printf '%s' "$out" | cell)"
}

gaps_row() {
  local out
  out=$(timeout 60 "$P" gaps "$2" 2>&1)
  local status=$?
  [[ $status -eq 124 ]] && out="no end within 60 s (stopped)"
  [[ $status -ne 0 && $status -ne 124 ]] && out="$out (status $status)"
  row "$1" "$(printf '%s' "$out" | cell)"
}

echo "### Command line"
echo
echo "| Input | Result |"
echo "|---|---|"
survey "no arguments" --
survey "one empty argument" -- ""
EXTRA="reads as $(interval "" "")" survey "two empty arguments" -- "" ""
big=$(head -c 100000 /dev/zero | tr '\0' 9)
survey "one argument of 100,000 nines (far beyond the long-double range)" -- "$big"
big1="1$(head -c 99999 /dev/zero | tr '\0' 0)"
EXTRA="reads as $(interval "$big1" 0)" survey "LB = 10^99999 written out (100,000 characters), dN = 0" -- "$big1" 0
letters=$(head -c 100000 /dev/zero | tr '\0' x)
EXTRA="reads as $(interval "$letters" 10)" survey "LB = 100,000 letters x, UB = 10" -- "$letters" 10
survey "\`inf\`" -- inf
survey "\`nan 10\`" -- nan 10
survey "\`10 -inf\`" -- 10 -inf
survey "\`2^64 1000\` (an expression bound)" -- "2^64" 1000
survey "\`1,000,000\`" -- 1,000,000
survey "\`2^64 1/0\` (an evaluation error)" -- "2^64" "1/0"
survey "\`--frobnicate 100\` (an unknown option)" -- --frobnicate 100
survey "\`1e5000 10\` (overflows a long double)" -- 1e5000 10
EXTRA="reads as $(interval 1e600 10)" survey "\`1e600 10\` (10^600 in floating notation)" -- 1e600 10
EXTRA="reads as $(interval 1e-600 10)" survey "\`1e-600 10\`" -- 1e-600 10
EXTRA="reads as $(interval -1e30 10)" survey "\`-1e30 10\`" -- -1e30 10
EXTRA="reads as $(interval 0x 10)" survey "\`0x 10\` (a prefix without digits)" -- 0x 10
for uf in 0 -1 5000000000 abc nan inf 2.5; do
  EXTRA="reads as $(interval 100 200 "$uf")" survey "UF \`$uf\` (\`100 200 $uf\`)" -- 100 200 "$uf"
done
survey "\`1 2 3 4 5\` (arguments after the third)" -- 1 2 3 4 5
for c in 0 -5 1e12 text "" 99999 nan; do columns "$c"; done

echo
echo "### Expressions (\`iEvalExprMPZ\`)"
echo
echo "| Text | Result |"
echo "|---|---|"
expr_row "\`1/0\`" '1/0'
expr_row "\`7 mod 0\`" '7 mod 0'
expr_row "\`7 % 0\`" '7 % 0'
expr_row "\`5 invmod 10\` (no inverse)" '5 invmod 10'
expr_row "\`4294967296!\` (2^32)" '4294967296!'
expr_row "\`10000000!\` (computed: 65,657,060 digits)" '10000000!'
expr_row "\`4294967295!\` (allowed; some 40 billion digits)" '4294967295!'
expr_row "\`2^4294967296\`" '2^4294967296'
expr_row "\`10^10^10\`" '10^10^10'
expr_row "\`2^4294967295\` (allowed)" '2^4294967295'
expr_row "\`3^(2^31)\` (allowed, 3.4 billion bits)" '3^(2^31)'
expr_row "\`7^123456789 % 1000\` (modular power)" '7^123456789 % 1000'
expr_row "\`fib(1000000001)\`" 'fib(1000000001)'
paren=$(head -c 100000 /dev/zero | tr '\0' '(')
close=$(head -c 100000 /dev/zero | tr '\0' ')')
expr_row "100,000 nested parentheses around 1" "${paren}1${close}"
expr_row "100,000 unary minus signs before 1" "$(head -c 100000 /dev/zero | tr '\0' '-')1"
expr_row "\`1+\\0+2\` (a NUL byte: the text ends there)" '1+\0+2'
expr_row "\`\\0\` only" '\0'
expr_row "\`2\\xff+3\` (a byte above 0x7F inside)" '2\xff+3'
expr_row "\`\\xa0\\xa05\\xa0\` (no-break bytes around 5)" '\xa0\xa05\xa0'
expr_row "\`\\xc3\\xa9\` (UTF-8 é)" '\xc3\xa9'
expr_row "empty text" ''
expr_row "\`2^(2^31)\` under \`ulimit -v 200000\` (256 MiB needed)" '2^(2^31)' expr 200000

echo
echo "### Expressions, strict (\`quorvel::iEvalExprStrict\`, the survey's bounds)"
echo
echo "| Text | Result |"
echo "|---|---|"
for t in '08' '12abc' '1e20' '2^64 + 1e6' '0x' '7mod3' '2*-3' '(3' 'x+1' '3 4' 'sqrt(-4)' '1/0' \
         '2^4294967296' '\xc3\xa9' ''; do
  label="\`$t\`"
  [[ -z $t ]] && label="empty text"
  expr_row "$label" "$t" strict
done
expr_row "100,000 nested parentheses around 1" "${paren}1${close}" strict

echo
echo "### Gap-record files (\`iGetGapRec\` and \`iGetGapRecExt\`, results counted)"
echo
echo "| File | Result |"
echo "|---|---|"
rec='   1132 CFC Nicely         21.10    18  1693182318746371'
printf '%s %s\n' "$rec" "$(head -c 1000000 /dev/zero | tr '\0' a)" >"$T/long"
gaps_row "a 40-column record with a 1,000,000-character line" "$T/long"
head -c 1000000 /dev/zero | tr '\0' b >"$T/longnoeol"
gaps_row "one line of 1,000,000 characters, no line end" "$T/longnoeol"
printf '%s first\n%s last, no line end' "$rec" "$rec" >"$T/noeol"
gaps_row "two records, the last without a line end" "$T/noeol"
printf '%s te\0xt\n1132 1693182318746371\0junk\n\0\0\0\n' "$rec" >"$T/nul"
gaps_row "NUL bytes inside a record, after a free-layout record, and a line of NULs" "$T/nul"
printf '%s \\\n' "$rec" >"$T/cut"
gaps_row "a record continued at the end of the file" "$T/cut"
: >"$T/empty"
gaps_row "an empty file" "$T/empty"
mkdir -p "$T/dir"
gaps_row "a directory instead of a file" "$T/dir"
printf '30 2^4294967295\n' >"$T/pow"
gaps_row "a free-layout record \`30 2^4294967295\`" "$T/pow"
printf '30 4294967295!\n' >"$T/fact"
gaps_row "a free-layout record \`30 4294967295!\`" "$T/fact"
printf '%s\n%s\n' "$(head -c 31999 /dev/zero | tr '\0' x)$rec" "$rec" >"$T/tail"
gaps_row "a 32,056-character line whose part beyond 31,999 characters is a record, then a record" "$T/tail"
/usr/bin/python3 -c "import random, sys; random.seed($SEED); sys.stdout.buffer.write(random.randbytes(200000))" >"$T/random"
gaps_row "200,000 random bytes (seed $SEED)" "$T/random"
