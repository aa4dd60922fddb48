#!/usr/bin/env bash
# Page analysis throughput, single thread: the e-mail, phone and address extractors, one
# HTML parse and the mailto:/tel: anchor walk, as the site crawl does for each page.
# Run: bench/run extract          generated corpus, pages of 10 KB to 2 MB
#      bench/run extract DIR      every .html file under DIR instead
# (bench_extract --write-corpus DIR writes the generated corpus out as .html files.)
# Last line: extract: mb_per_s=<float> peak_rss_mb=<float>   (goal: mb_per_s >= 12)
set -euo pipefail
build_dir=${BENCH_BUILD_DIR:-build-bench}
exec "$build_dir/bench/bench_extract" "$@"
