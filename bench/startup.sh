#!/usr/bin/env bash
# Start-up: process start to main window shown (offscreen), on an empty database and on
# one holding 100,000 result rows, beside a bare Qt window shown the same way.
set -euo pipefail
exec python3 "$(dirname "$0")/startup.py"
