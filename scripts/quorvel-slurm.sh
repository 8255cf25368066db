#!/usr/bin/env bash
# One task of a Slurm job array over a plan of quorvel-split: task i runs
# line i of the plan.
#
#   quorvel-split --out "$PWD/parts" --checkpoint 64 1e20 1e9 >plan
#   sbatch --array=1-$(wc -l <plan) --cpus-per-task=4 --requeue quorvel-slurm.sh plan
#   quorvel-merge --status plan # how far each task is
#   quorvel-merge plan          # once every task has ended
#
# The plan's output folder and the quorvel program must be reachable from
# every node (a shared file system).  A task given several CPUs runs as many
# worker threads (QUORVEL_THREADS), unless QUORVEL_THREADS is set already;
# the run's output is the same either way.  A task that runs again (requeued
# after a node failure or preemption, or resubmitted with --array=I) finds
# its part's checkpoint and resumes there.
#SBATCH --job-name=quorvel
#SBATCH --output=/dev/null
set -euo pipefail

# Replaced by the version of the project when cmake installs the script.
version="@PROJECT_VERSION@"

usage="Usage: quorvel-slurm.sh PLAN
Run line SLURM_ARRAY_TASK_ID of PLAN (a plan of quorvel-split) as one task of
a Slurm job array: sbatch --array=1-N quorvel-slurm.sh PLAN.

  -h, --help     print this help and exit
      --version  print the version and exit

Environment: SLURM_ARRAY_TASK_ID (the line, from 1), SLURM_CPUS_PER_TASK
(the worker threads, unless QUORVEL_THREADS is set).
Exit status: the status of the line's quorvel; 1 a usage error."

# An error in the program's words: a blank line, ERROR and a sentence.
refuse() {
  printf '\n ERROR: %s\n' "$1" >&2
  exit 1
}

case "${1:-}" in
  -h | --help) printf '%s\n' "$usage"; exit 0 ;;
  --version)
    if [[ $version == @* ]]; then
      version=$(sed -n 's/^project(quorvel VERSION \([0-9.]*\).*/\1/p' \
        "$(dirname "$0")/../CMakeLists.txt" 2>/dev/null || true)
    fi
    printf 'quorvel-slurm.sh %s\n' "${version:-unknown}"
    exit 0 ;;
  -*) refuse "Unknown option \"$1\" (quorvel-slurm.sh --help lists the options)." ;;
esac
[[ $# -eq 1 ]] || { printf '%s\n' "$usage" >&2; exit 1; }
plan=$1
[[ -n "${SLURM_ARRAY_TASK_ID:-}" ]] ||
  refuse "Not a task of a Slurm job array (SLURM_ARRAY_TASK_ID is unset)."
task=$SLURM_ARRAY_TASK_ID
# sed would read anything else as another address (or every line).
[[ $task =~ ^[1-9][0-9]{0,17}$ ]] ||
  refuse "SLURM_ARRAY_TASK_ID (\"${task:0:40}\") is not a line number of the plan."
[[ -r "$plan" ]] || refuse "Cannot read the plan $plan."
line=$(sed -n "${task}p" "$plan")
[[ -n "$line" ]] || refuse "The plan $plan has no line $task."
export QUORVEL_THREADS=${QUORVEL_THREADS:-${SLURM_CPUS_PER_TASK:-1}}
exec bash -c "$line"
