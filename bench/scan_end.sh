#!/usr/bin/env bash
# The end of a scan in the window after 10, 100 and 1,000 earlier searches of distinct terms. The
# databases are made under the build folder (the project's disk, not a memory file system).
set -euo pipefail
build_dir=${BENCH_BUILD_DIR:-build-bench}
work_dir=$(mktemp -d "$build_dir/scan_end.XXXXXX")
trap 'rm -rf "$work_dir"' EXIT
BENCH_WORK_DIR=$work_dir "$build_dir/bench/bench_scan_end" "$@"
