#!/usr/bin/env bash
# GUI stall while a scan delivers about 2,000 contacts into a database already holding
# 20,000 of each kind: how late a 10 ms probe timer on the GUI thread gets.
# Run: bench/run gui_stall [--sync-delay-ms N]
# Last line: gui_stall: max_ms=<float> p99_ms=<float> scan_end_ms=<float>   (goal: max_ms <= 100;
# with --sync-delay-ms 20: max_ms <= 50, p99_ms <= 20 and scan_end_ms at most 1.5 times the
# same benchmark's without the switch)
set -euo pipefail
exec "$BENCH_BUILD_DIR/bench/bench_gui_stall" "$@"
