#!/usr/bin/env python3
"""Prints each benchmark pair as one line: `name: ours / yardstick = R`.

Runs the two benchmarks of every pair in one process, their repetitions interleaved at random so
that a machine whose speed drifts during the run slows both alike, and compares the medians.
A ratio below 1 means ours takes less time than the yardstick.

    scripts/bench-ratios.py [build/release] [--repetitions N] [--min-time S] [--table]

--table prints the pairs as the rows of the table in docs/performance.md instead.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

# name, binary, ours, yardstick, what is compared, goal (largest ratio that meets it; 0: the
# pair is shown for comparison and has no goal of its own), goal text
PAIRS = [
    ("chain pass", "bench_board", "BM_ChainPass", "BM_BarePolylineLoop", "per_ball", 4.0,
     "≤ 4× the bare polyline loop"),
    ("path point-at-distance", "bench_yardstick_path", "BM_PathPointAtDistance_Ours",
     "BM_PathPointAtDistance_Lib2geom", "real_time", 1 / 3, "≥ 3× faster than lib2geom"),
    ("path point-at-distance, ball steps (hinted)", "bench_yardstick_path",
     "BM_PathPointAtDistanceBallSteps_Ours", "BM_PathPointAtDistanceBallSteps_Lib2geom",
     "real_time", 1 / 3, "≥ 3× faster than lib2geom"),
    ("path closest distance", "bench_yardstick_path", "BM_PathClosestDistance_Ours",
     "BM_PathClosestDistance_Lib2geom", "real_time", 1 / 3, "≥ 3× faster than lib2geom"),
    ("asset GET, 256 KiB bundle (time per request)", "bench_server",
     "BM_AssetGetBundle_PellixServer", "BM_AssetGetBundle_Nginx", "s_per_request", 2.0,
     "≥ 0.5× nginx's requests per second"),
    ("asset GET, 2 KiB file (time per request)", "bench_server", "BM_AssetGetSmall_PellixServer",
     "BM_AssetGetSmall_Nginx", "s_per_request", 2.0, "≥ 0.5× nginx's requests per second"),
    ("start-up to the first frame", "bench_render", "StartupFirstPresent", "StartupBareSdl",
     "real_time", 1.5, "≤ 1.5× a bare SDL program presenting once"),
    ("start-up to the first drawn board frame (window)", "bench_render", "StartupBoardWindow",
     "StartupBareSdlWindow", "real_time", 1.5, "≤ 1.5× a bare SDL program presenting once"),
    ("start-up to the home screen drawn (window)", "bench_render", "StartupHomeWindow",
     "StartupBareSdlWindow", "real_time", 1.5, "≤ 1.5× a bare SDL program presenting once"),
    ("start-up to the first drawn board frame (offscreen)", "bench_render", "StartupBoard",
     "StartupBareSdl", "real_time", 1.5, "≤ 1.5× a bare SDL program presenting once"),
    ("start-up to the home screen drawn", "bench_render", "StartupHome", "StartupBareSdl",
     "real_time", 1.5, "≤ 1.5× a bare SDL program presenting once"),
    ("peak RSS, home screen then a board (offscreen)", "bench_render", "PeakRssHomeAndBoard",
     "PeakRssBareSdl", "rss_mb", None, "under 120 MB"),
    ("peak RSS, home screen then a board (window)", "bench_render", "PeakRssWindowHomeAndBoard",
     "PeakRssWindowBareSdl", "rss_mb", 1.3, "≤ 1.3× a bare SDL program's window"),
    ("peak RSS, home screen then a board (window), against a bare program drawing a picture",
     "bench_render", "PeakRssWindowHomeAndBoard", "PeakRssWindowBareSdlPicture", "rss_mb", 0,
     "none (shown beside the goal above)"),
    ("save", "bench_save", "BM_SavePlayerDataSqlite", "BM_RawSqliteUpsert", "real_time", 1.2,
     "≤ 1.2× a raw SQLite upsert"),
    ("animal bundle verify, the Tiger's bundle", "bench_animal_bundle", "BM_VerifyBundle",
     "BM_BareUnzip", "real_time", 5.0, "≤ 5× libzip inflating it unchecked"),
    ("peak RSS, home screen with the Tiger", "bench_game_rss", "BM_PeakRssHomeWithTiger",
     "BM_PeakRssBareScreen", "peak_rss", 120 * 2**20, "under 120 MiB"),
    ("peak RSS, board with the Tiger riding", "bench_game_rss", "BM_PeakRssBoardWithTiger",
     "BM_PeakRssBareScreen", "peak_rss", 120 * 2**20, "under 120 MiB"),
]

# Counters that are amounts, not times: compared as they stand and printed in their own unit;
# their goal is an amount of ours (the yardstick shows what the bare program takes).
AMOUNTS = {"peak_rss": (1 / 2**20, "MiB")}

# A save waits for the disk, whose delays on a shared machine scatter far more than computing
# does: its pair runs more repetitions before the medians are taken.
REPETITION_FACTOR = {"bench_save": 3}

# Pairs compared on a counter that is no time: its unit, and the largest value of ours that meets
# the goal when the pair has no ratio goal (the ratio to the yardstick is printed beside it).
ABSOLUTE = {"rss_mb": ("MB", 120.0)}

TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def run(binary, names, repetitions, min_time):
    # Whole-process benchmarks run a fixed number of iterations, which Google Benchmark adds to
    # their names ("/iterations:10").
    cmd = [binary, "--benchmark_filter=^(%s)(/iterations:[0-9]+)?$" % "|".join(names),
           "--benchmark_repetitions=%d" % repetitions,
           "--benchmark_enable_random_interleaving=true",
           "--benchmark_min_time=%g" % min_time, "--benchmark_format=json"]
    out = subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         text=True).stdout
    return json.loads(out)["benchmarks"]


def median_ns(runs, name, field):
    values = []
    errors = {}
    for r in runs:
        run_name = r.get("run_name", r["name"]).split("/iterations:")[0]
        if r.get("run_type") != "iteration" or run_name != name:
            continue
        if r.get("error_occurred"):
            raise RuntimeError("%s: %s" % (name, r.get("error_message", "failed")))
        if field == "real_time":
            values.append(r["real_time"] * TO_NS[r["time_unit"]])
        elif field in ABSOLUTE or field in AMOUNTS:
            values.append(r[field])
        else:
            values.append(r[field] * 1e9)  # an inverted rate counter: seconds per item
        for key in ("max_err", "mean_err"):
            if key in r:
                errors[key] = r[key]
    if not values:
        raise RuntimeError("%s did not run" % name)
    return statistics.median(values), errors


def fmt_ns(ns):
    if ns >= 1e6:
        return "%.3g ms" % (ns / 1e6)
    if ns >= 1e3:
        return "%.3g µs" % (ns / 1e3)
    return "%.3g ns" % ns


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", nargs="?", default="build/release")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--min-time", type=float, default=0.2)
    parser.add_argument("--table", action="store_true")
    args = parser.parse_args()

    by_binary = {}
    for pair in PAIRS:
        by_binary.setdefault(pair[1], []).extend(pair[2:4])
    results = {}
    for binary, names in by_binary.items():
        path = os.path.join(args.build_dir, binary)
        if not os.access(path, os.X_OK):
            results[binary] = "%s is not built" % binary
            continue
        try:
            repetitions = args.repetitions * REPETITION_FACTOR.get(binary, 1)
            results[binary] = run(path, names, repetitions, args.min_time)
        except (subprocess.CalledProcessError, ValueError, KeyError) as e:
            results[binary] = "%s failed: %s" % (binary, e)

    failed = False
    for name, binary, ours, yard, field, goal, goal_text in PAIRS:
        runs = results[binary]
        if isinstance(runs, str):
            line = "%s: not measured (%s)" % (name, runs)
            print("| %s | %s | not measured | |" % (name, goal_text) if args.table else line)
            continue
        try:
            a, a_err = median_ns(runs, ours, field)
            b, b_err = median_ns(runs, yard, field)
        except RuntimeError as e:
            print("%s: not measured (%s)" % (name, e))
            failed = True
            continue
        ratio = a / b
        if field in ABSOLUTE:
            unit, limit = ABSOLUTE[field]
            meets = a <= limit if goal is None else (goal == 0 or ratio <= goal)
            detail = "ours %.1f %s, yardstick %.1f %s" % (a, unit, b, unit)
        elif field in AMOUNTS:
            scale, unit = AMOUNTS[field]
            meets = a <= goal
            detail = "ours %.1f %s, yardstick %.1f %s" % (a * scale, unit, b * scale, unit)
        else:
            meets = ratio <= goal
            detail = "ours %s, yardstick %s" % (fmt_ns(a), fmt_ns(b))
        verdict = ("no goal" if goal == 0 else
                   "meets the goal" if meets else "misses the goal")
        if "max_err" in a_err and "max_err" in b_err:
            detail += "; max error %.2g vs %.2g" % (a_err["max_err"], b_err["max_err"])
        if args.table:
            print("| %s | %s | %.2f (%s) | %s |" % (name, goal_text, ratio, detail,
                                                    "—" if goal == 0 else
                                                    "passes" if meets else "misses"))
        else:
            print("%s: ours / yardstick = %.2f (%s, %s; %s)" % (name, ratio, verdict,
                                                               goal_text, detail))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
