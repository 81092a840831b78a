#!/usr/bin/env python3
"""Runs a benchmark binary and prints each routine's cost against its baseline; for benchmarks run
at 1 and 8 MiB also the throughput ratio and the cost of 8 MiB against 1 MiB.
Usage: ratios.py BINARY [--benchmark_filter=REGEX] [PAIR ...], PAIR as ours=baseline."""
import json
import re
import subprocess
import sys


def main():
    binary, args = sys.argv[1], sys.argv[2:]
    flags = [a for a in args if a.startswith("--")]
    pairs = [a.split("=") for a in args if not a.startswith("--")]
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=true"] + flags,
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            # Names without Google Benchmark's suffixes for how a benchmark runs.
            name = re.sub(r"/(min_time:[^/]*|real_time|manual_time|iterations:\d+)", "",
                          b["run_name"])
            times[name] = b["real_time"]
    for ours, base in pairs:
        if ours in times and base in times:
            print(f"{ours}: {times[ours] / times[base]:.2f}x the time of {base}")
            continue
        if f"{base}/1" not in times:
            print(f"{ours}: not measured (see the benchmark's error)")
            continue
        for size in ("1", "8"):
            ratio = times[f"{base}/{size}"] / times[f"{ours}/{size}"]
            print(f"{ours}/{size} MiB: {ratio:.2f} of {base}'s throughput")
        scale = times[f"{ours}/8"] / times[f"{ours}/1"]
        base_scale = times[f"{base}/8"] / times[f"{base}/1"]
        print(f"{ours}: 8 MiB costs {scale:.2f}x the time of 1 MiB "
              f"({base}: {base_scale:.2f}x)")


if __name__ == "__main__":
    main()
