#!/usr/bin/env bash
# The window benchmark's pairs counted in instructions (callgrind) rather than timed:
# steady on a busy machine. Prints, per pair, the instructions of the timed steps
# in the window, on the bare canvas, and their ratio. One iteration each.
set -euo pipefail
bench="${1:-build/bench/bench_window}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
pairs=(
  "nudge BM_WindowNudge500 BM_CanvasNudge500"
  "drag_step BM_WindowDragStep500 BM_CanvasDragStep500"
  "drag_step_1 BM_WindowDragStep1 BM_CanvasDragStep1"
  "select_all BM_WindowSelectAll500 BM_CanvasSelectAll500"
  "undo BM_WindowUndoRedo500 BM_CanvasUndoRedo500"
  "page_switch BM_WindowPageSwitch BM_CanvasPageLoad"
)
count() {
  valgrind --tool=callgrind --callgrind-out-file="$out/$1" --collect-atstart=no \
    "--toggle-collect=(anonymous namespace)::Step(std::function<void ()> const&)" \
    "$bench" "--benchmark_filter=^$1\$" --benchmark_min_time=0.001 >/dev/null 2>&1
  callgrind_annotate "$out/$1" 2>/dev/null | awk '/PROGRAM TOTALS/ && !done {gsub(",", "", $1); print $1; done = 1}'
}
for p in "${pairs[@]}"; do
  read -r name window canvas <<<"$p"
  w=$(count "$window") c=$(count "$canvas")
  awk -v n="$name" -v w="$w" -v c="$c" 'BEGIN { printf "instructions window_%s_vs_canvas %.3f (%d / %d)\n", n, (c > 0 ? w / c : 0), w, c }'
done
