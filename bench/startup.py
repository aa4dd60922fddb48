"""Start-up benchmark; prints `startup: ratio=... rows_effect=...` last."""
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
RUNS = int(os.environ.get("BENCH_RUNS", "15"))
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def timed(cmd, cwd):
    start = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def median_time(cmd, cwd):
    timed(cmd, cwd)  # warm the caches
    return statistics.median(timed(cmd, cwd) for _ in range(RUNS))


def main():
    probe = os.path.abspath(PROBE)
    bare = os.path.abspath(BARE)
    with tempfile.TemporaryDirectory() as empty, tempfile.TemporaryDirectory() as full:
        # The program finds its sounds under the working directory, as when started from
        # the project folder.
        for folder in (empty, full):
            os.makedirs(os.path.join(folder, "app", "assets"))
            shutil.copytree(os.path.join(ROOT, "app", "assets", "sounds"),
                            os.path.join(folder, "app", "assets", "sounds"))
        timed([probe], full)  # creates the database and its tables
        db = sqlite3.connect(os.path.join(full, "data", "ombrelis_pro.sqlite3"))
        db.executemany(
            "INSERT INTO results(search_id, title, url, snippet, source_type, score, created_at)"
            " VALUES (1, ?, ?, ?, 'web', 50, '2026-01-01T00:00:00')",
            ((f"Titre {i}", f"https://site{i}.example/page?q={i}", f"Extrait {i}")
             for i in range(100_000)))
        db.commit()
        db.close()
        # A database that already exists, created by the first run, for the empty case too.
        timed([probe], empty)

        t_bare = median_time([bare], empty)
        t_empty = median_time([probe], empty)
        t_full = median_time([probe], full)

    print(f"bare={t_bare * 1000:.1f}ms empty={t_empty * 1000:.1f}ms rows100k={t_full * 1000:.1f}ms")
    print(f"startup: ratio={t_empty / t_bare:.2f} rows_effect={t_full / t_empty:.2f}")


if __name__ == "__main__":
    sys.exit(main())
