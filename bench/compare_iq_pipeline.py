#!/usr/bin/python3
"""Times the I/Q synthesis against the same pipelines written with numpy and scipy, in one run.

Usage: compare_iq_pipeline.py BUILD_BENCH_DIR [--repetitions N] [--sizes N ...] [--fresh-memory]

BUILD_BENCH_DIR is the build's bench folder (build/release/bench). Both sides start from drawn symbol
indices and end with the I, Q and time sequences of the source (M 4, Fb 1228800, zero stuffing,
raised-cosine taps with rollOff 0.35, h 1), in two filter set-ups: the defaults (31 taps, upfactor 10)
and 49 taps at upfactor 8. The numpy side filters with scipy.signal.upfirdn and uses the taps our
design prints (iq/korvi_iq_taps). Ours is timed twice: the synthesis alone (iq/korvi_iq_bench) and a
whole instance commit through the hook servers to a host that plays the tables in place
(iq_models/korvi_iq_model_bench, which also designs the taps and draws the symbols). Every figure is
the median of the repetitions; the table gives numpy's time over ours (the speed-up) with the goal:
3 for PSK and QAM commits, 2 for CPM, and 4 for CPM commits on the 4 threads a host announces
(iq_models/korvi_iq_model_bench's threaded commits).

Where GNU Radio is installed (it is no dependency of the build), its pipeline is timed beside numpy's:
the symbols from a vector source through interp_fir_filter_ccf (PSK, QAM) or interp_fir_filter_fff and
frequency_modulator_fc (CPM) with firdes root-raised-cosine taps of the same length, into a file sink
on /dev/shm. The flow graph is built before the clock starts; its blocks run on their own threads, so
pin the script to one core (taskset) to compare single-threaded work. Goal for CPM: at least as fast.

By default glibc hands a freed buffer of up to 32 MB back to the next run, so the smaller sizes
measure mostly computation. --fresh-memory makes every buffer above 128 KiB come straight from the
kernel, for both sides, as a first commit sees it (the commit benchmark always does so).
"""

import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.signal import upfirdn

ALPHABET = 4
SETUPS = {"defaults": (31, 10), "taps_49_upfactor_8": (49, 8)}
TRUNCATED_TWO_PI = 6.283185306
PSK_TRUNCATED_TWO_PI = 6.28318
MODULATION_INDEX = 1.0
LEVEL_SPACING = 2.0
# Speed-ups (their time over ours) to reach; a column without a goal for a model prints none.
GOAL = {"numpy/commit": {"psk": 3.0, "qam": 3.0, "cpm": 2.0},
        "gnuradio/commit": {"cpm": 1.0},
        "numpy/threaded": {"cpm": 4.0}}
FRESH_MEMORY_ENVIRONMENT = {"MALLOC_MMAP_THRESHOLD_": "131072"}


def read_taps(helper, taps, upfactor):
    output = subprocess.run([helper, str(taps), str(upfactor)], check=True, capture_output=True, text=True).stdout
    values = [float(line) for line in output.split()]
    return np.array(values[:-1]), values[-1]


def shaped(symbols, taps, upfactor):
    # upfirdn keeps the filter's tail; the waveform ends with the last upsampled sample.
    return upfirdn(taps, symbols, up=upfactor)[:symbols.size * upfactor]


def time_grid(samples, sample_rate):
    return np.arange(samples, dtype=np.float64) * (1.0 / sample_rate)


def psk(indices, taps, upfactor, sample_rate):
    angles = np.arange(ALPHABET) * PSK_TRUNCATED_TWO_PI / ALPHABET
    table = np.sqrt(0.5) * np.exp(1j * angles)
    points = table[indices]
    i = shaped(points.real, taps, upfactor) * upfactor
    q = shaped(points.imag, taps, upfactor) * upfactor
    return i, q, time_grid(i.size, sample_rate)


def qam(indices, taps, upfactor, sample_rate):
    half = int(np.log2(ALPHABET)) // 2
    levels_per_axis = int(np.ceil(np.sqrt(ALPHABET)))
    levels = (2 * np.arange(levels_per_axis) + 1 - levels_per_axis) * LEVEL_SPACING / 2
    i = shaped(levels[indices >> half], taps, upfactor) * upfactor
    q = shaped(levels[indices & ((1 << half) - 1)], taps, upfactor) * upfactor
    return i, q, time_grid(i.size, sample_rate)


def cpm(indices, taps, upfactor, sample_rate):
    amplitudes = 2.0 * indices - ALPHABET + 1.0
    frequency = shaped(amplitudes, taps, upfactor) * (TRUNCATED_TWO_PI * MODULATION_INDEX)
    phase = np.empty(frequency.size)
    phase[0] = 0.0
    np.cumsum(frequency[:-1] / sample_rate, out=phase[1:])
    return np.cos(phase), np.sin(phase), time_grid(phase.size, sample_rate)


def time_numpy(pipeline, indices, taps, upfactor, sample_rate, repetitions):
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        pipeline(indices, taps, upfactor, sample_rate)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def gnuradio_pipelines():
    """GNU Radio's flow-graph builders by model, or None where it is not installed."""
    try:
        from gnuradio import analog, blocks, filter as gr_filter, gr
        from gnuradio.filter import firdes
    except ImportError:
        return None
    sink_path = f"/dev/shm/korvi_compare_{os.getpid()}.bin"

    def interpolated(points, taps, upfactor):
        graph = gr.top_block()
        graph.connect(blocks.vector_source_c(points.astype(np.complex64), False),
                      gr_filter.interp_fir_filter_ccf(upfactor, taps),
                      blocks.file_sink(gr.sizeof_gr_complex, sink_path))
        return graph

    def psk_graph(indices, taps, upfactor, sample_rate):
        angles = np.arange(ALPHABET) * PSK_TRUNCATED_TWO_PI / ALPHABET
        return interpolated((np.sqrt(0.5) * np.exp(1j * angles))[indices], taps, upfactor)

    def qam_graph(indices, taps, upfactor, sample_rate):
        half = int(np.log2(ALPHABET)) // 2
        levels_per_axis = int(np.ceil(np.sqrt(ALPHABET)))
        levels = (2 * np.arange(levels_per_axis) + 1 - levels_per_axis) * LEVEL_SPACING / 2
        return interpolated(levels[indices >> half] + 1j * levels[indices & ((1 << half) - 1)], taps, upfactor)

    def cpm_graph(indices, taps, upfactor, sample_rate):
        graph = gr.top_block()
        graph.connect(blocks.vector_source_f((2.0 * indices - ALPHABET + 1.0).astype(np.float32), False),
                      gr_filter.interp_fir_filter_fff(upfactor, taps),
                      analog.frequency_modulator_fc(TRUNCATED_TWO_PI * MODULATION_INDEX / sample_rate),
                      blocks.file_sink(gr.sizeof_gr_complex, sink_path))
        return graph

    def timed(build):
        def run(indices, tap_count, upfactor, sample_rate, repetitions):
            taps = firdes.root_raised_cosine(1.0, float(upfactor), 1.0, 0.35, tap_count)
            times = []
            for _ in range(repetitions):
                graph = build(indices, taps, upfactor, sample_rate)
                start = time.perf_counter()
                graph.run()
                times.append(time.perf_counter() - start)
            os.remove(sink_path)
            return statistics.median(times)
        return run

    return {"psk": timed(psk_graph), "qam": timed(qam_graph), "cpm": timed(cpm_graph)}


def time_ours(bench, benchmark_filter, repetitions):
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        subprocess.run(
            [bench, f"--benchmark_out={report.name}", "--benchmark_out_format=json", "--benchmark_min_time=0.05",
             f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true",
             f"--benchmark_filter={benchmark_filter}"],
            check=True, capture_output=True, text=True)
        benchmarks = json.load(report)["benchmarks"]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return {entry["run_name"]: entry["real_time"] * scale[entry["time_unit"]]
            for entry in benchmarks if entry.get("aggregate_name") == "median"}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bench_dir", type=pathlib.Path, help="the build's bench folder")
    parser.add_argument("--repetitions", type=int, default=21, help="runs whose median each figure is")
    parser.add_argument("--sizes", type=int, nargs="+", default=[100_000, 1_000_000], help="symbol counts")
    parser.add_argument("--fresh-memory", action="store_true", help="take every large buffer fresh from the kernel")
    arguments = parser.parse_args()
    if arguments.fresh_memory and any(os.environ.get(k) != v for k, v in FRESH_MEMORY_ENVIRONMENT.items()):
        # glibc reads the setting at start-up, so this process starts again with it; the benchmarks inherit it.
        os.execve(sys.executable, [sys.executable, *sys.argv], {**os.environ, **FRESH_MEMORY_ENVIRONMENT})

    sizes = "|".join(str(size) for size in arguments.sizes)
    pipelines = time_ours(arguments.bench_dir / "iq" / "korvi_iq_bench", f"_pipeline/.*/({sizes})$",
                          arguments.repetitions)
    commits = time_ours(arguments.bench_dir / "iq_models" / "korvi_iq_model_bench",
                        f"_(in_place|threaded)/.*/({sizes})$", arguments.repetitions)
    gnuradio = gnuradio_pipelines()
    if gnuradio is None:
        print("GNU Radio is not installed: its pipeline is left out")
    generator = np.random.default_rng(1)

    def speed_up(column, model, theirs, ours):
        goal = GOAL[column].get(model)
        if theirs is None or ours is None:
            return f"{'-':>16}"
        figure = theirs / ours
        verdict = "" if goal is None else f" ({goal:.0f}{' met' if figure >= goal else ' MISSED'})"
        return f"{figure:>6.2f}{verdict:<10}"

    print(f"{'model':<5} {'filter set-up':<19} {'symbols':>9} {'numpy ms':>9} {'gnuradio ms':>12} "
          f"{'synthesis ms':>13} {'commit ms':>10} {'threaded ms':>12} {'numpy/synthesis':>16} "
          f"{'numpy/commit':>16} {'gnuradio/commit':>16} {'numpy/threaded':>16}")
    for setup, (tap_count, upfactor) in SETUPS.items():
        taps, sample_rate = read_taps(arguments.bench_dir / "iq" / "korvi_iq_taps", tap_count, upfactor)
        for name, pipeline in (("psk", psk), ("qam", qam), ("cpm", cpm)):
            for size in arguments.sizes:
                indices = generator.integers(0, ALPHABET, size)
                theirs = time_numpy(pipeline, indices, taps, upfactor, sample_rate, arguments.repetitions)
                radio = None if gnuradio is None else gnuradio[name](indices, tap_count, upfactor, sample_rate,
                                                                     arguments.repetitions)
                synthesis = pipelines[f"{name}_pipeline/{setup}/{size}"]
                commit = commits[f"{name}_in_place/{setup}/{size}"]
                threaded = commits.get(f"{name}_threaded/{setup}/{size}")
                print(f"{name:<5} {setup:<19} {size:>9} {theirs * 1e3:>9.2f} "
                      f"{'-' if radio is None else f'{radio * 1e3:.2f}':>12} {synthesis * 1e3:>13.2f} "
                      f"{commit * 1e3:>10.2f} {'-' if threaded is None else f'{threaded * 1e3:.2f}':>12} "
                      f"{theirs / synthesis:>16.2f} {speed_up('numpy/commit', name, theirs, commit)} "
                      f"{speed_up('gnuradio/commit', name, radio, commit)} "
                      f"{speed_up('numpy/threaded', name, theirs, threaded)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
