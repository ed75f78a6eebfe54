#!/usr/bin/env bash
# Builds and runs every benchmark (bench/bench_*.cpp) and prints one table of
# their results: each figure beside its anchor, measured in the same run.
#
#   bash scripts/bench.sh                 every benchmark
#   bash scripts/bench.sh search viagens  only bench_search and bench_viagens
#
# A benchmark reports through lines of the form
#     RESULT|measure|now|anchor|ratio|goal
# (spaces around the fields are ignored, missing fields show as "—"); every
# other line it prints goes to build/bench/<name>.log only. Benchmarks that
# need the Firebird server use the one on 127.0.0.1, as the tests do
# (QUORVANE_TEST_FB_HOST, QUORVANE_TEST_FB_PASSWORD); the server is never
# started or stopped here. Times are never a failure: the script fails only
# when a benchmark cannot be built.
#
# Arguments per benchmark: BENCH_ARGS_<name>, e.g.
#     BENCH_ARGS_estoque="10000 1000000" bash scripts/bench.sh estoque
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QUORVANE_BUILD_DIR:-build}
[ -f "$build_dir/CMakeCache.txt" ] || cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QUORVANE_TEST_FB_HOST=${QUORVANE_TEST_FB_HOST:-127.0.0.1}
if [ -z "${QUORVANE_TEST_FB_PASSWORD:-}" ] && [ -r /etc/firebird/3.0/SYSDBA.password ]; then
  QUORVANE_TEST_FB_PASSWORD=$(sh -c '. /etc/firebird/3.0/SYSDBA.password; printf %s "$ISC_PASSWORD"')
  export QUORVANE_TEST_FB_PASSWORD
fi
# The embedded engine's lock table of its own, shared with nobody.
if [ -z "${FIREBIRD_LOCK:-}" ]; then
  FIREBIRD_LOCK=$(mktemp -d /tmp/quorvane-bench-lock.XXXXXX)
  export FIREBIRD_LOCK
  trap 'rm -rf "$FIREBIRD_LOCK"' EXIT
fi
# The stock benchmark runs at its own default, the goal's size (10,000
# products, 1,000,000 lines: several minutes to generate); a smaller one with
# BENCH_ARGS_estoque="5000 200000".
# The requisitions benchmark runs at the goal's size too (100,000
# requisitions); its database is made once (about a minute) and kept in
# $build_dir/bench/ for later runs. A quick one: BENCH_ARGS_requisicoes="10000 5".
: "${BENCH_ARGS_requisicoes:=100000 5}"

names=()
if [ $# -gt 0 ]; then
  for n in "$@"; do names+=("${n#bench_}"); done
else
  for f in bench/bench_*.cpp; do
    n=$(basename "$f" .cpp)
    names+=("${n#bench_}")
  done
fi

mkdir -p "$build_dir/bench"
results="$build_dir/bench/results.txt"
: >"$results"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for n in "${names[@]}"; do
  target="bench_$n"
  echo "building $target" >&2
  cmake --build "$build_dir" --target "$target" -j"$(nproc)" >"$build_dir/bench/$n.build.log" 2>&1 || {
    echo "$target did not build: see $build_dir/bench/$n.build.log" >&2
    exit 1
  }
  echo "running $target" >&2
  args_var="BENCH_ARGS_$n"
  # shellcheck disable=SC2086
  runner=()
  # Start-up is timed on a real X server (Xvfb) when there is one to start:
  # the offscreen platform paints nothing.
  if [ "$n" = inicio ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    runner=(env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1920x1080x24")
  fi
  if "${runner[@]}" "$build_dir/$target" ${!args_var:-} >"$build_dir/bench/$n.log" 2>&1; then
    status=0
  else
    status=$?
  fi
  found=$(grep -E '^[[:space:]]*RESULT[[:space:]]*\|' "$build_dir/bench/$n.log" || true)
  if [ -n "$found" ]; then
    printf '%s\n' "$found" >>"$results"
  fi
  if [ "$status" -ne 0 ]; then
    echo "RESULT|$target|ended with code $status|—|—|see $build_dir/bench/$n.log" >>"$results"
  elif [ -z "$found" ]; then
    echo "RESULT|$target|no RESULT line|—|—|see $build_dir/bench/$n.log" >>"$results"
  fi
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "| Measure | Now | Anchor | Ratio | Goal |"
echo "|---|---|---|---|---|"
awk -F'|' '{
  for (i = 2; i <= 6; ++i) {
    v = (i <= NF) ? $i : ""
    gsub(/^[ \t]+|[ \t]+$/, "", v)
    if (v == "") v = "—"
    f[i] = v
  }
  # Any fields past the sixth belong to the goal column.
  for (i = 7; i <= NF; ++i) f[6] = f[6] " " $i
  printf "| %s | %s | %s | %s | %s |\n", f[2], f[3], f[4], f[5], f[6]
}' "$results"
echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $load_before before and $load_after after the run."
