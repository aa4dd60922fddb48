"""Start-up benchmark; prints `startup: ratio=... rows_effect=...` last.

Each figure is the median time from starting the process to its window shown (the probe
reports the moment on the monotonic clock once its event loop has gone round once), so
the tear-down at exit is left out. The three programs take turns in every round, so that
a change of machine load weighs on all of them alike.
"""
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = os.environ.get("BENCH_BUILD_DIR", "build-bench")
PROBE = os.path.join(BUILD, "bench", "bench_startup_probe")
BARE = os.path.join(BUILD, "bench", "bench_bare_window")
RUNS = int(os.environ.get("BENCH_RUNS", "21"))
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROWS = 100_000


def time_to_shown(cmd, cwd):
    """Seconds from process start to the `shown_ns=` moment the program prints."""
    start = time.monotonic_ns()
    done = subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
    for line in done.stdout.splitlines():
        if line.startswith("shown_ns="):
            return (int(line.split("=", 1)[1]) - start) / 1e9
    raise RuntimeError(f"{cmd[0]} did not report its window shown")


def fill_results(path):
    db = sqlite3.connect(path)
    db.executemany(
        "INSERT INTO results(search_id, title, url, snippet, source_type, score, created_at)"
        " VALUES (1, ?, ?, ?, 'web', 50, '2026-01-01T00:00:00')",
        ((f"Titre {i}", f"https://site{i}.example/page?q={i}", f"Extrait {i}")
         for i in range(ROWS)))
    db.commit()
    count = db.execute("SELECT COUNT(*) FROM results").fetchone()[0]
    db.close()
    if count != ROWS:
        raise RuntimeError(f"results holds {count} rows, expected {ROWS}")


def main():
    probe = os.path.abspath(PROBE)
    bare = os.path.abspath(BARE)
    with tempfile.TemporaryDirectory() as empty, tempfile.TemporaryDirectory() as full:
        # The program finds its sounds under the working directory, as when started from
        # the project folder.
        for folder in (empty, full):
            shutil.copytree(os.path.join(ROOT, "app", "assets", "sounds"),
                            os.path.join(folder, "app", "assets", "sounds"))
            time_to_shown([probe], folder)  # creates the database and its tables
        fill_results(os.path.join(full, "data", "ombrelis_pro.sqlite3"))

        cases = {"bare": ([bare], empty), "empty": ([probe], empty), "full": ([probe], full)}
        for cmd, cwd in cases.values():
            time_to_shown(cmd, cwd)  # warm the caches
        times = {name: [] for name in cases}
        for _ in range(RUNS):
            for name, (cmd, cwd) in cases.items():
                times[name].append(time_to_shown(cmd, cwd))
        t_bare, t_empty, t_full = (statistics.median(times[name]) for name in cases)

    print(f"bare={t_bare * 1000:.1f}ms empty={t_empty * 1000:.1f}ms "
          f"rows100k={t_full * 1000:.1f}ms (medians of {RUNS})")
    print(f"startup: ratio={t_empty / t_bare:.2f} rows_effect={t_full / t_empty:.2f}")


if __name__ == "__main__":
    sys.exit(main())
