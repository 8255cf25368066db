#!/usr/bin/env bash
# Checks an enumerated list against the interval survey on sample windows:
# for each window [A, B] the base-2 pseudoprimes of LIST (a quorvel-psp2
# output, with or without the --strong column) that lie in it must be
# exactly the numbers of the survey's --list whose fermat2 column is 1, and,
# when LIST has the column, its strong flags the survey's mr2 column.
# Prints a Markdown table for docs/enumerate-figures.md; a window that
# differs fails the script.
#
#   scripts/psp2-sample-check.sh LIST QUORVEL THREADS A:B [A:B]...
#
# A and B are anything quorvel reads as a bound (2^64+10^9, say).
set -euo pipefail

LIST=$1
BIN=$2
THREADS=$3
shift 3
[[ -r "$LIST" ]] || { echo "psp2-sample-check: cannot read $LIST" >&2; exit 1; }
[[ -x "$BIN" ]] || { echo "psp2-sample-check: no program $BIN" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
value() { /usr/bin/python3 -c "import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])" "$@"; }

echo "| window | survey's Fermat base-2 pseudoprimes | in the list | strong, survey | strong, list | seconds | threads |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: |"
failed=0
for w in "$@"; do
  a=${w%%:*}
  b=${w#*:}
  t0=$(date +%s.%N)
  "$BIN" --quiet --threads="$THREADS" --list="$tmp/s.tsv" --json="$tmp/s.json" "$a" "$b" >/dev/null
  t1=$(date +%s.%N)
  lb=$(value "$tmp/s.json" lb)
  ub=$(value "$tmp/s.json" ub)
  # The survey's pseudoprimes, "N<TAB>strong", in increasing order.
  awk -F'\t' '!/^#/ && $1 != "n" && $2 == 1 { print $1 "\t" $3 }' "$tmp/s.tsv" > "$tmp/survey"
  # The list's numbers of the window, with their strong flag when it has one.
  /usr/bin/python3 - "$LIST" "$lb" "$ub" > "$tmp/list" <<'EOF'
import sys
path, lb, ub = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(path) as fh:
    for line in fh:
        fields = line.split()
        if fields and fields[0].isdigit() and lb <= int(fields[0]) <= ub:
            print("\t".join(fields[:2]) if len(fields) > 1 else fields[0] + "\t-")
EOF
  n_survey=$(wc -l < "$tmp/survey")
  n_list=$(wc -l < "$tmp/list")
  s_survey=$(awk -F'\t' '$2 == 1' "$tmp/survey" | wc -l)
  s_list=$(awk -F'\t' '$2 == 1' "$tmp/list" | wc -l)
  same=yes
  cut -f1 "$tmp/survey" | cmp -s - <(cut -f1 "$tmp/list") || same=no
  if grep -q $'\t-$' "$tmp/list"; then
    s_list="-"
  else
    cmp -s "$tmp/survey" "$tmp/list" || same=no
  fi
  [[ $same == yes ]] || { failed=1; echo "psp2-sample-check: [$a, $b] differs" >&2; }
  printf '| [%s, %s] | %d | %d | %d | %s | %.1f | %d |\n' "$a" "$b" "$n_survey" "$n_list" \
    "$s_survey" "$s_list" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" "$THREADS"
done
exit $failed
