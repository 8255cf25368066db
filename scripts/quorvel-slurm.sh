#!/usr/bin/env bash
# One task of a Slurm job array over a plan of quorvel-split: task i runs
# line i of the plan.
#
#   scripts/quorvel-split --out "$PWD/parts" --checkpoint 64 1e20 1e9 >plan
#   sbatch --array=1-$(wc -l <plan) --cpus-per-task=4 --requeue scripts/quorvel-slurm.sh plan
#   scripts/quorvel-merge --status plan # how far each task is
#   scripts/quorvel-merge plan          # once every task has ended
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

plan=${1:?usage: quorvel-slurm.sh PLAN (as a task of sbatch --array=1-N)}
task=${SLURM_ARRAY_TASK_ID:?not a task of a Slurm job array (SLURM_ARRAY_TASK_ID is unset)}
line=$(sed -n "${task}p" "$plan")
[[ -n "$line" ]] || { echo "quorvel-slurm: $plan has no line $task" >&2; exit 1; }
export QUORVEL_THREADS=${QUORVEL_THREADS:-${SLURM_CPUS_PER_TASK:-1}}
exec bash -c "$line"
