#!/usr/bin/env bash
# How late a 10 ms GUI timer gets while run_search stores 350 rows on a fresh database.
# The databases are made under the build folder (the project's disk, not a memory file
# system). BENCH_RUNS sets the number of measured runs (3, after one warm-up run).
# Run: bench/run search_stall [--sync-delay-ms N]
# Last line: search_stall: max_ms=<float> p99_ms=<float> delayed_syncs=<count>
set -euo pipefail
build_dir=${BENCH_BUILD_DIR:-build-bench}
work_dir=$(mktemp -d "$build_dir/search_stall.XXXXXX")
trap 'rm -rf "$work_dir"' EXIT
BENCH_WORK_DIR=$work_dir "$build_dir/bench/bench_search_stall" "$@"
