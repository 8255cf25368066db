#!/usr/bin/env bash
# The README's worked cluster example, with GNU parallel on this machine: a
# plan of four parts with lists, JSON and checkpoints; part 2's quorvel
# killed outright while it runs; --status; the plan run again, which resumes
# part 2 and repeats nothing; the merge; and the merge checked against one
# run of the whole.  Prints the transcript the README shows.
#
#   scripts/cluster-example.sh [PROGRAM]      (default build/quorvel)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-build/quorvel}")
work=$(mktemp -d /tmp/quorvel-cluster-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
ln -s "$program" quorvel
export PATH="$work:$here:$PATH"
unset QUORVEL_THREADS

show() { printf '$ %s\n' "$*"; }

show "quorvel-split --list --json --checkpoint-every=1 4 1e7 > plan"
quorvel-split --list --json --checkpoint-every=1 4 1e7 > plan

# The second part's quorvel is found as the child of the shell that runs its line.
show "parallel -j4 < plan      # part 2's quorvel is sent SIGKILL once it has a checkpoint"
parallel -j4 < plan & job=$!
until [ -s quorvel-parts/part-0002.checkpoint ]; do sleep 0.1; done
for shell in $(pgrep -P "$job"); do
  for child in $(pgrep -P "$shell"); do
    if tr '\0' ' ' < "/proc/$child/cmdline" | grep -q part-0002; then kill -KILL "$child"; fi
  done
done
status=0
wait "$job" || status=$?
echo "(parallel's exit status: $status, the number of failed jobs)"

show "quorvel-merge --status plan"
quorvel-merge --status plan | sed 's/written [0-9]* s ago/written N s ago/' || true
show "parallel -j4 < plan      # again: part 2 resumes, the others print their summaries"
parallel -j4 < plan
show "quorvel-merge --list=survey.list --json=survey.json plan"
quorvel-merge --list=survey.list --json=survey.json plan
show "awk '!/^#/ && n++ < 4' survey.list"
awk '!/^#/ && n++ < 4' survey.list
decades='import json
for d in json.load(open("survey.json"))["decades"]:
    print(d["x"], d["pix"], d["tallies"]["fermat2"], d["tallies"]["mr2"])'
show "python3 -c '$decades'"
python3 -c "$decades"

# One run of the whole writes the same summary but for T, and the same
# list and JSON but for the time.
show "mv survey.list merged.list; mv survey.json merged.json"
mv survey.list merged.list
mv survey.json merged.json
show "quorvel --threads=4 --list=survey.list --json=survey.json 1e7 > one.out 2>/dev/null   # one run of the whole"
quorvel --threads=4 --list=survey.list --json=survey.json 1e7 > one.out 2>/dev/null
mask() { sed "s/T=[0-9.]* sec/T=# sec/"; }
show "mask() { sed 's/T=[0-9.]* sec/T=# sec/'; }"
show "diff <(quorvel-merge plan | mask) <(mask < one.out) && cmp merged.list survey.list && echo same"
diff <(quorvel-merge plan | mask) <(mask < one.out) && cmp merged.list survey.list && echo same
same_json='import json
a, b = (json.load(open(f)) for f in ("merged.json", "survey.json"))
for k in ("seconds", "threads"): del a[k], b[k]
print(a == b)'
show "python3 -c '$same_json'   # the JSON, time and threads aside"
python3 -c "$same_json"
