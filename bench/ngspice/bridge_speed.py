#!/usr/bin/env python3
"""Wall time and time points of korvi_svpwm against the behavioural SVPWM netlist on the 10 kHz,
100 ms R-L-back-EMF bridge with a maximum step of 1 us.

bridge_speed.py [--cm KORVI_CM] [--against OTHER_CM] [--runs 5] [--edges KORVI_SVPWM_EDGES] [--xtrtol N]

Runs the netlists in turn, RUNS times each: korvi_svpwm as in examples/ngspice/svpwm_motor.cir
(its 18 outputs connected), the same with the output vector null (gates only, as the behavioural
netlist makes), and the behavioural netlist; with --against, the two korvi netlists once more
with another build of the code models, so that two builds alternate in one session. Prints each
one's median wall time and CPU time, its time points, ngspice's attempted points, those taken back for a
breakpoint (redone up to a gate edge or a ramp end), those rejected for convergence or truncation
error, its Newton iterations per attempted point, and the ratios against the behavioural netlist
(of the medians, and the median of each round's ratio).
With --edges (the korvi_svpwm_edges tool), it also runs the gates-only netlist once with its gates
written out and prints the edge error: how far the stored waveform's half-level crossing of each
gate lies from the library's exact switching instant + tedge/2, where the ramp of tedge that starts
at the instant crosses it. ngspice lowers the truncation-error tolerance trtol from 7 to 1 in any
circuit that holds an XSPICE device (and says "Reducing trtol to 1 for xspice 'A' devices"), so the
korvi netlists run with a tolerance seven times as tight as the behavioural one's; --xtrtol N sets
ngspice's xtrtol variable in them before the run (7: the same trtol as the behavioural netlist).
A benchmark, not a test: it asserts nothing.
"""
import argparse
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "ngspice" / "tests"))
from end_to_end import ramp_errors  # noqa: E402

FIGURES = "let npts = length(time)\nprint npts\nrusage all"
GATES = "set numdgt=15\nwrdata gates.dat v(g1) v(g2) v(g3) v(g4) v(g5) v(g6)"
# The motor example's drive, in the order korvi_svpwm_edges takes it: gate level, pwm_freq,
# dead_time_igbt, reference amplitude and frequency, bus, carrier period, stop time, carrier top.
DRIVE = ["15", "10e3", "2e-6", "200", "50", "400", "100e-6", "100e-3", "10e-9"]
TEDGE = 150e-9


def korvi_netlist(work, name, outputs, figures=FIGURES, xtrtol=None):
    text = (ROOT / "examples" / "ngspice" / "svpwm_motor.cir").read_text()
    if xtrtol is not None:
        text = re.sub(r"^run$", f"set xtrtol={xtrtol}\nrun", text, count=1, flags=re.M)
    text = re.sub(r"^\.tran .*$", ".tran 1u 100m 0 1u", text, count=1, flags=re.M)
    text = re.sub(r"^wrdata .*$", figures, text, count=1, flags=re.M)
    if not outputs:
        text = re.sub(r"^\+ %vd\(car 0\) \[.*\] pwm$", "+ %vd(car 0) null pwm", text, count=1, flags=re.M)
    path = Path(work) / name
    path.write_text(text)
    return path


def behavioural_netlist(work):
    text = (Path(__file__).resolve().parent / "behavioural_svpwm_motor.cir").read_text()
    path = Path(work) / "behavioural.cir"
    path.write_text(text.replace("let npts = length(time)\nprint npts", FIGURES, 1))
    return path


def cpu_seconds():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime


def run(netlist, work):
    started, cpu_before = time.monotonic(), cpu_seconds()
    done = subprocess.run(["ngspice", "-b", str(netlist)], cwd=work, capture_output=True, text=True, check=True)
    wall = time.monotonic() - started

    def figure(pattern):
        return int(float(re.search(pattern + r" = (\S+)", done.stdout).group(1)))

    attempted = figure("Transient timepoints")
    points, rejected = figure("npts"), figure("Rejected timepoints")
    return wall, {"cpu": cpu_seconds() - cpu_before, "points": points, "attempted": attempted, "redone": attempted - points - rejected,
                  "rejected": rejected, "iterations": figure("Transient iterations")}


def edge_error(work, edges_tool, xtrtol):
    """The worst distance, over every gate edge, of the stored half-level crossing from the exact
    instant + tedge/2, and the number of edges."""
    netlist = korvi_netlist(work, "korvi_gates_written.cir", False, GATES, xtrtol)
    subprocess.run(["ngspice", "-b", str(netlist)], cwd=work, capture_output=True, check=True)
    with open(Path(work) / "gates.dat") as f:
        names = f.readline().split()
    d = np.loadtxt(Path(work) / "gates.dat", skiprows=1)
    lines = subprocess.run([edges_tool, *DRIVE], check=True, capture_output=True, text=True).stdout.splitlines()[1:]
    exact = np.array([[float(x) for x in line.split(",")] for line in lines])
    worst, counted = 0.0, 0
    for gate in range(1, 7):
        middle, _ = ramp_errors(d[:, 0], d[:, names.index(f"v(g{gate})")], 15.0, exact[exact[:, 0] == gate, 1], TEDGE)
        if not len(middle):
            return float("nan"), 0
        worst, counted = max(worst, middle.max()), counted + len(middle)
    return worst, counted


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cm", default=str(ROOT / "build" / "ngspice" / "ngspice" / "korvi.cm"))
    p.add_argument("--against", help="another korvi.cm, run alternately with --cm")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--edges", help="the korvi_svpwm_edges tool: also measure the edge error")
    p.add_argument("--xtrtol", type=int, help="set ngspice's xtrtol in the korvi netlists")
    args = p.parse_args()
    builds = {"": args.cm, **({" (against)": args.against} if args.against else {})}
    with tempfile.TemporaryDirectory() as top:
        netlists = {}
        for suffix, cm in builds.items():
            work = Path(top) / f"build{len(netlists)}"
            work.mkdir()
            (work / ".spiceinit").write_text(f"codemodel {cm}\n")
            netlists["korvi_svpwm" + suffix] = (work, korvi_netlist(work, "korvi_motor.cir", True, xtrtol=args.xtrtol))
            netlists["korvi gates" + suffix] = (work, korvi_netlist(work, "korvi_gates.cir", False, xtrtol=args.xtrtol))
        netlists["behavioural"] = (Path(top), behavioural_netlist(top))
        walls = {name: [] for name in netlists}
        cpus = {name: [] for name in netlists}
        figures = {}
        for _ in range(args.runs):
            for name, (work, netlist) in netlists.items():
                wall, figures[name] = run(netlist, work)
                walls[name].append(wall)
                cpus[name].append(figures[name]["cpu"])
        edges = {suffix: edge_error(netlists["korvi gates" + suffix][0], args.edges, args.xtrtol) for suffix in builds} \
            if args.edges else {}
    median = {name: statistics.median(w) for name, w in walls.items()}
    median_cpu = {name: statistics.median(c) for name, c in cpus.items()}
    anchor = "behavioural"
    for name in netlists:
        f = figures[name]
        print(f"{name:23s} median {median[name]:.2f} s of {args.runs} ({' '.join(f'{w:.2f}' for w in walls[name])}), "
              f"CPU {median_cpu[name]:.2f} s, "
              f"{f['points']} time points, {f['attempted']} attempted, {f['redone']} redone, {f['rejected']} rejected, "
              f"{f['iterations'] / f['attempted']:.2f} iterations per attempt")
    for name in netlists:
        if name != anchor:
            # The machine's speed drifts between rounds: the ratio within each round, then its median.
            per_round = statistics.median(w / a for w, a in zip(walls[name], walls[anchor]))
            print(f"ratio {name} / {anchor}: wall {median[name] / median[anchor]:.2f} "
                  f"(median of the rounds' ratios {per_round:.2f}), CPU {median_cpu[name] / median_cpu[anchor]:.2f}, "
                  f"time points {figures[name]['points'] / figures[anchor]['points']:.2f}")
    for suffix, (worst, counted) in edges.items():
        print(f"edge error{suffix}: {counted} edges, stored half-level crossing at most {worst:.3g} s from the "
              f"exact instant + tedge/2")


if __name__ == "__main__":
    main()
