#!/usr/bin/env bash
# The page-load pair of the interactions benchmark counted in instructions
# (callgrind) rather than timed: steady on a busy machine. Each start of the
# preview up to its first painted frame is dumped on its own; prints, per
# benchmark, the median of the runs after the set-up's two, and their ratio.
set -euo pipefail
bench="${1:-build/bench/bench_interactions}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
frame="(anonymous namespace)::TPageLoadBench::FirstFrame(TZorvPreviewController&)"
count() {
  mkdir -p "$out/$1"
  QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out/$1/cg" --collect-atstart=no \
    "--toggle-collect=$frame" "--dump-after=$frame" \
    "$bench" "--benchmark_filter=^$1/" --benchmark_min_time=0.001 >/dev/null 2>&1
  # The dumps in the order taken (cg.1, cg.2, ...); the first two are the set-up's check of both pages.
  for f in $(ls "$out/$1"/cg.* | sort -t. -k2 -n | tail -n +3); do
    callgrind_annotate "$f" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done {gsub(",", "", $1); print $1; done = 1}'
  done | sort -n | awk '{ v[NR] = $1 } END { print (NR ? v[int((NR + 1) / 2)] : 0) }'
}
w=$(count BM_PageLoadWithInteractions) p=$(count BM_PageLoadPlain)
awk -v w="$w" -v p="$p" 'BEGIN { printf "instructions page_load_interactions %.3f (%d / %d)\n", (p > 0 ? w / p : 0), w, p }'
