#!/usr/bin/env bash
# Times CI as a fresh 2-core machine runs it: .ci/run in a fresh clone of a commit (HEAD unless named) with an
# empty compiler cache (the cold run), then, unless asked for the cold run only, once more in another fresh
# clone with the cache the first run filled (the warm run). Both are pinned to two cores with two jobs.
# Prints the time of each phase (test.sh's own table) and of the whole run, the processor time the run took
# (user and system, which the load of other work on the machine changes far less than the wall time), the
# load average at start and end and its mean over the run, and the time of the build steps the trees' ninja
# logs add up. The logs and the ninja logs stay in the work folder.
# When the commit measured is the worktree's HEAD, README.md's CI table (between its two marker lines) is
# rewritten from the runs' summaries, so nobody keeps it by hand; commit it with what was measured.
# Uncommitted changes are not measured: only what is committed reaches CI.
#   scripts/ci_time.sh [both|cold] [commit]    PLIX_CI_CPUS: the cores to use (default 0,1)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-both}
case "$what" in
  both|cold) ;;
  *) echo "ci_time.sh: unknown choice '$what' (both or cold)" >&2; exit 2 ;;
esac
cpus=${PLIX_CI_CPUS:-0,1}
command -v taskset >/dev/null || { echo "ci_time.sh: taskset is missing (util-linux)" >&2; exit 1; }

commit=$(git -C "$repo" rev-parse --verify "${2:-HEAD}^{commit}") \
  || { echo "ci_time.sh: '${2:-HEAD}' names no commit" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/plix-ci-time-XXXXXX")
cache="$work/ccache"
mkdir -p "$cache"
echo "ci_time: commit $(git -C "$repo" log -1 --format='%h %s' "$commit")"
echo "ci_time: work folder $work (logs, ninja logs, compiler cache); cores $cpus"
if [ "$commit" = "$(git -C "$repo" rev-parse HEAD)" ] &&
   [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "ci_time: note: the worktree has uncommitted changes; they are not part of the measured run"
fi

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
load() { cut -d' ' -f1 /proc/loadavg; }
# The processor seconds of the processes this script started and waited for so far.
ticks_per_second=$(getconf CLK_TCK)
cpu_seconds() {
  local st
  read -r -a st </proc/$$/stat
  echo $(( (st[15] + st[16] + ticks_per_second / 2) / ticks_per_second ))
}

# compile_seconds <ninja log>: the processor-side time of the build's steps, each output's last entry.
compile_seconds() {
  awk 'NR > 1 { took[$4] = $2 - $1 } END { for (k in took) s += took[k]; printf "%d", s / 1000 }' "$1"
}

results=()
one_run() {
  local label=$1 dir="$work/$1" log="$work/$1.log" loads="$work/$1.load"
  git clone -q --no-checkout "$repo" "$dir"
  git -C "$dir" checkout -q --detach "$commit"
  echo "ci_time: $label run started $(date '+%H:%M:%S'), log $log; load average $(load)"
  # The machine's load over the run, sampled each minute: the measure says how much it is worth.
  (while sleep 60; do load >>"$loads"; done) &
  local sampler=$! start=$SECONDS start_cpu rc=0
  start_cpu=$(cpu_seconds)
  (cd "$dir" && CI=true CCACHE_DIR="$cache" PLIX_JOBS=2 PLIX_TEST_SUMMARY="$work/$label.tsv" \
     taskset -c "$cpus" bash .ci/run) </dev/null >"$log" 2>&1 || rc=$?
  local took=$((SECONDS - start)) cpu=$(( $(cpu_seconds) - start_cpu ))
  kill "$sampler" 2>/dev/null; wait "$sampler" 2>/dev/null || true
  local mean
  mean=$(awk '{ s += $1; n++ } END { if (n) printf "%.1f", s / n; else print "?" }' "$loads" 2>/dev/null || echo "?")
  results+=("$label run: exit $rc in $(minutes $took), $(minutes $cpu) of processor time, mean load average $mean")
  echo "ci_time: $label run: exit $rc in $(minutes $took), $(minutes $cpu) of processor time; load average" \
       "$(load), mean over the run $mean"
  sed -n '/^test.sh: phase times/,/^  total/p' "$log"
  grep -E '^test.sh: [0-9]+ tests in' "$log" || true
  local tree
  for tree in build build-asan build-tsan; do
    if [ -f "$dir/$tree/.ninja_log" ]; then
      cp "$dir/$tree/.ninja_log" "$work/$label-$tree.ninja_log"
      echo "ci_time: $label $tree: $(compile_seconds "$dir/$tree/.ninja_log") s of build steps" \
           "(ninja log $work/$label-$tree.ninja_log)"
    fi
  done
  echo "$mean" >"$work/$label.meanload"
  # The build trees are large; the cache the warm run needs lives outside the clone.
  rm -rf "$dir"
}

one_run cold
if [ "$what" = both ]; then
  one_run warm
fi
echo "ci_time: summary"
printf '  %s\n' "${results[@]}"

# README.md's table: one row per phase of test.sh's summary (title, seconds, verdict, counts), one column per
# run. Written only for the worktree's own HEAD, and only from runs that wrote their summary.
begin='<!-- CI table: written by scripts/ci_time.sh, not by hand -->'
end='<!-- CI table end -->'
readme="$repo/README.md"
if [ "$commit" != "$(git -C "$repo" rev-parse HEAD)" ] || [ ! -s "$work/cold.tsv" ]; then
  exit 0
fi
if ! grep -qxF "$begin" "$readme" || ! grep -qxF "$end" "$readme"; then
  echo "ci_time: README.md has no CI table markers; its table is not written" >&2
  exit 0
fi
table="$work/table.md"
{
  echo "$begin"
  echo
  printf 'Commit %s, measured %s on cores %s of %s; mean load average %s' \
    "$(git -C "$repo" log -1 --format=%h "$commit")" "$(date '+%-d %B %Y')" "$cpus" "$(nproc --all)" \
    "$(cat "$work/cold.meanload")"
  [ -s "$work/warm.tsv" ] && printf ' (cold), %s (warm)' "$(cat "$work/warm.meanload")"
  printf '.\n\n'
  awk -F '\t' -v warm="$work/warm.tsv" '
    function m(s) { return s == "" ? "-" : sprintf("%dm%02ds", s / 60, s % 60) }
    BEGIN { while ((getline line < warm) > 0) { split(line, f, "\t"); w[f[1]] = f[2]; haswarm = 1 } }
    { order[++n] = $1; cold[$1] = $2; verdict[$1] = $3; note[$1] = $4; cpu[$1] = $5 }
    END {
      printf "| phase (2 cores, 2 jobs) | cold | cold, processor |%s what |\n", haswarm ? " warm |" : ""
      printf "| --- | --- | --- |%s --- |\n", haswarm ? " --- |" : ""
      for (i = 1; i <= n; i++) {
        p = order[i]; what = note[p]
        if (verdict[p] != "ok") what = what (what == "" ? "" : "; ") verdict[p]
        printf "| %s | %s | %s |%s %s |\n", p, m(cold[p]), m(cpu[p]), haswarm ? " " m(w[p]) " |" : "", what
      }
    }' "$work/cold.tsv"
  echo
  echo "$end"
} >"$table"
awk -v begin="$begin" -v end="$end" -v table="$table" '
  $0 == begin { while ((getline line < table) > 0) print line; skip = 1; next }
  $0 == end { skip = 0; next }
  !skip' "$readme" >"$readme.tmp" && mv "$readme.tmp" "$readme"
echo "ci_time: README.md's CI table rewritten; commit it"
