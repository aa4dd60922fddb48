#!/usr/bin/env bash
# A scan of 80 URLs (20 result pages, 60 sites: 4,660 GETs on 180 hosts) by the real scan
# worker and contact finder with 3 workers, over loopback HTTP to a server that delays each
# response by 8 ms and each new connection by 25 ms; then the same scan against a server
# that closes every connection after one response. About 70 s.
# Run: bench/run crawl
#      bench/run crawl --response-ms N --connect-ms M     other delays (N < M)
# Last line: crawl: ratio=<wall / ideal> reuse_gain=<wall without reuse / wall with it>
#            peak_rss_mb=<float>   (goals: ratio <= 1.15, reuse_gain >= 1.5, peak_rss_mb <= 150)
# ideal = (GETs x response delay + hosts x connection delay) / 3.
set -euo pipefail
build_dir=${BENCH_BUILD_DIR:-build-bench}
# The test servers listen on loopback, which the HTTP client refuses unless allowed.
OMBRELIS_ALLOWED_PRIVATE_ADDRESSES=127.0.0.0/8,::1 exec "$build_dir/bench/bench_crawl" "$@"
