#!/usr/bin/python3
"""Times the I/Q synthesis pipelines against the same pipelines written with numpy and scipy.

Usage: compare_iq_pipeline.py KORVI_IQ_BENCH [--taps KORVI_IQ_TAPS] [--min-time SECONDS] [--fresh-memory]

Both sides start from drawn symbol indices and end with the I, Q and time sequences of the default
source (M 4, Fb 1228800, upfactor 10, zero stuffing, 31 raised-cosine taps, rollOff 0.35, h 1). The
numpy side filters with scipy.signal.upfirdn and uses the taps our design prints (korvi_iq_taps, next
to the benchmark by default); ours designs its taps inside each run as well. Prints, for every
pipeline and size, both times and the ratio of ours to theirs.

By default glibc hands a freed buffer of up to 32 MB back to the next run, so the smaller sizes
measure mostly computation. --fresh-memory makes every buffer above 128 KiB come straight from the
kernel, for both sides, as a first commit sees it: the runs then include the page faults, which on
a virtual machine can cost more than the computation.
"""

import argparse
import json
import os
import pathlib
import subprocess
import sys
import time

import numpy as np
from scipy.signal import upfirdn

ALPHABET = 4
UPFACTOR = 10
SIZES = (1_000, 10_000, 100_000, 1_000_000)
TRUNCATED_TWO_PI = 6.283185306
PSK_TRUNCATED_TWO_PI = 6.28318
MODULATION_INDEX = 1.0
LEVEL_SPACING = 2.0
FRESH_MEMORY_ENVIRONMENT = {"MALLOC_MMAP_THRESHOLD_": "131072"}


def read_taps(helper):
    values = [float(line) for line in subprocess.run([helper], check=True, capture_output=True, text=True).stdout.split()]
    return np.array(values[:-1]), values[-1]


def shaped(symbols, taps, samples):
    # upfirdn keeps the filter's tail; the waveform ends with the last upsampled sample.
    return upfirdn(taps, symbols, up=UPFACTOR)[:samples]


def time_grid(samples, sample_rate):
    return np.arange(samples, dtype=np.float64) * (1.0 / sample_rate)


def psk(indices, taps, sample_rate):
    angles = np.arange(ALPHABET) * PSK_TRUNCATED_TWO_PI / ALPHABET
    table = np.sqrt(0.5) * np.exp(1j * angles)
    points = table[indices]
    samples = indices.size * UPFACTOR
    i = shaped(points.real, taps, samples) * UPFACTOR
    q = shaped(points.imag, taps, samples) * UPFACTOR
    return i, q, time_grid(samples, sample_rate)


def qam(indices, taps, sample_rate):
    half = int(np.log2(ALPHABET)) // 2
    levels_per_axis = int(np.ceil(np.sqrt(ALPHABET)))
    levels = (2 * np.arange(levels_per_axis) + 1 - levels_per_axis) * LEVEL_SPACING / 2
    i_index = indices >> half
    q_index = indices & ((1 << half) - 1)
    samples = indices.size * UPFACTOR
    i = shaped(levels[i_index], taps, samples) * UPFACTOR
    q = shaped(levels[q_index], taps, samples) * UPFACTOR
    return i, q, time_grid(samples, sample_rate)


def cpm(indices, taps, sample_rate):
    amplitudes = 2.0 * indices - ALPHABET + 1.0
    samples = indices.size * UPFACTOR
    frequency = shaped(amplitudes, taps, samples) * (TRUNCATED_TWO_PI * MODULATION_INDEX)
    phase = np.empty(samples)
    phase[0] = 0.0
    np.cumsum(frequency[:-1] / sample_rate, out=phase[1:])
    return np.cos(phase), np.sin(phase), time_grid(samples, sample_rate)


def time_numpy(pipeline, indices, taps, sample_rate, min_time):
    runs = 0
    start = time.perf_counter()
    while True:
        pipeline(indices, taps, sample_rate)
        runs += 1
        elapsed = time.perf_counter() - start
        if elapsed >= min_time and runs >= 3:
            return elapsed / runs


def time_ours(bench, min_time):
    output = subprocess.run(
        [bench, "--benchmark_format=json", f"--benchmark_min_time={min_time}", "--benchmark_filter=_pipeline/"],
        check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return {entry["name"]: entry["real_time"] * scale[entry["time_unit"]] for entry in json.loads(output)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bench", type=pathlib.Path, help="the korvi_iq_bench executable")
    parser.add_argument("--taps", type=pathlib.Path, help="the korvi_iq_taps executable (default: beside the benchmark)")
    parser.add_argument("--min-time", type=float, default=0.5, help="seconds each measurement runs at least")
    parser.add_argument("--fresh-memory", action="store_true", help="take every large buffer fresh from the kernel")
    arguments = parser.parse_args()
    if arguments.fresh_memory and any(os.environ.get(k) != v for k, v in FRESH_MEMORY_ENVIRONMENT.items()):
        # glibc reads the setting at start-up, so this process starts again with it; the benchmark inherits it.
        os.execve(sys.executable, [sys.executable, *sys.argv], {**os.environ, **FRESH_MEMORY_ENVIRONMENT})

    taps, sample_rate = read_taps(arguments.taps or arguments.bench.with_name("korvi_iq_taps"))
    ours = time_ours(arguments.bench, arguments.min_time)
    generator = np.random.default_rng(1)

    print(f"{'pipeline':<8} {'symbols':>9} {'ours ms':>10} {'numpy ms':>10} {'ours/numpy':>11} {'our samples/s':>14}")
    for name, pipeline in (("psk", psk), ("qam", qam), ("cpm", cpm)):
        for size in SIZES:
            indices = generator.integers(0, ALPHABET, size)
            theirs = time_numpy(pipeline, indices, taps, sample_rate, arguments.min_time)
            mine = ours[f"{name}_pipeline/{size}"]
            print(f"{name:<8} {size:>9} {mine * 1e3:>10.3f} {theirs * 1e3:>10.3f} {mine / theirs:>11.2f} "
                  f"{size * UPFACTOR / mine:>14.3e}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
