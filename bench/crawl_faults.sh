#!/usr/bin/env bash
# What a dead site and a blocked engine cost: one find() of a site that never answers (page
# time-out 5 s), and the GETs reaching an engine that answers CAPTCHA over a scan holding 8
# of its URLs. Loopback only. About 6 s.
# Run: bench/run crawl_faults
# Last line: crawl_faults: dead_site_s=<float> blocked_engine_gets=<int>
#            (goals: dead_site_s <= 6.0, that is 1.2 x the time-out; blocked_engine_gets <= 2)
set -euo pipefail
build_dir=${BENCH_BUILD_DIR:-build-bench}
# The test servers listen on loopback, which the HTTP client refuses unless allowed.
OMBRELIS_ALLOWED_PRIVATE_ADDRESSES=127.0.0.0/8,::1 exec "$build_dir/bench/bench_crawl_faults" "$@"
