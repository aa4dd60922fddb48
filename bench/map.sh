#!/usr/bin/env bash
# The drawn propagation map: layout, scene and first paint for 50 and 500 domains.
# Run: bench/run map
# Last line: map: ms_50=<float> ms_500=<float>   (goal: ms_500 <= 100)
set -euo pipefail
exec "$BENCH_BUILD_DIR/bench/bench_map"
