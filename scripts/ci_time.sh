#!/usr/bin/env bash
# Times CI as a fresh 2-core machine runs it: .ci/run in a fresh clone of the committed HEAD with an empty
# compiler cache (the cold run), then, unless asked for the cold run only, once more in another fresh clone
# with the cache the first run filled (the warm run). Both are pinned to two cores with two jobs. Prints
# the time of each phase (test.sh's own table) and of the whole run; the logs stay in the work folder.
# Uncommitted changes are not measured: only what is committed reaches CI.
#   scripts/ci_time.sh [both|cold]    PLIX_CI_CPUS: the cores to use (default 0,1)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-both}
case "$what" in
  both|cold) ;;
  *) echo "ci_time.sh: unknown choice '$what' (both or cold)" >&2; exit 2 ;;
esac
cpus=${PLIX_CI_CPUS:-0,1}
command -v taskset >/dev/null || { echo "ci_time.sh: taskset is missing (util-linux)" >&2; exit 1; }

head=$(git -C "$repo" rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/plix-ci-time-XXXXXX")
cache="$work/ccache"
mkdir -p "$cache"
echo "ci_time: commit $(git -C "$repo" log -1 --format='%h %s' "$head")"
echo "ci_time: work folder $work (logs, compiler cache); cores $cpus"
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "ci_time: note: the worktree has uncommitted changes; they are not part of the measured run"
fi

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

results=()
one_run() {
  local label=$1 dir="$work/$1" log="$work/$1.log"
  git clone -q --no-checkout "$repo" "$dir"
  git -C "$dir" checkout -q --detach "$head"
  echo "ci_time: $label run started $(date '+%H:%M:%S'), log $log; load average $(cut -d' ' -f1-3 /proc/loadavg)"
  local start=$SECONDS rc=0
  (cd "$dir" && CI=true CCACHE_DIR="$cache" PLIX_JOBS=2 taskset -c "$cpus" bash .ci/run) \
    </dev/null >"$log" 2>&1 || rc=$?
  local took=$((SECONDS - start))
  results+=("$label run: exit $rc in $(minutes $took)")
  echo "ci_time: $label run: exit $rc in $(minutes $took); load average $(cut -d' ' -f1-3 /proc/loadavg)"
  sed -n '/^test.sh: phase times/,/^  total/p' "$log"
  grep -E '^test.sh: [0-9]+ tests in' "$log" || true
  # The build trees are large; the cache the warm run needs lives outside the clone.
  rm -rf "$dir"
}

one_run cold
if [ "$what" = both ]; then
  one_run warm
fi
echo "ci_time: summary"
printf '  %s\n' "${results[@]}"
