#!/usr/bin/env bash
# What the evidence matching adds to the page analysis, single thread, on the generated
# extraction corpus: every form of a phone, an e-mail and a name looked for in each page's
# content and title, against ContactFinder::find of the same page.
# Run: bench/run evidence
# Last line: evidence: overhead=<matching time / extraction time> mb_per_s=<matching alone>
#            (goal: overhead <= 0.10)
set -euo pipefail
build_dir=${BENCH_BUILD_DIR:-build-bench}
exec "$build_dir/bench/bench_evidence" "$@"
