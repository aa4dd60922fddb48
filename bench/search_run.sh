#!/usr/bin/env bash
# run_search for "+33 6 12 34 56 78" (350 rows) on a fresh database, beside the same inserts
# done in one transaction. The databases are made under the build folder (the project's
# disk, not a memory file system). BENCH_RUNS sets the number of measured runs (15).
set -euo pipefail
build_dir=${BENCH_BUILD_DIR:-build-bench}
work_dir=$(mktemp -d "$build_dir/search_run.XXXXXX")
trap 'rm -rf "$work_dir"' EXIT
# Qt's own warnings (no sound device, offscreen platform) are shown only on failure.
if ! BENCH_WORK_DIR=$work_dir "$build_dir/bench/bench_search_run" "$@" 2>"$work_dir/stderr"; then
    cat "$work_dir/stderr" >&2
    exit 1
fi
