#!/usr/bin/env python3
"""Wall time and time points of korvi_svpwm against the behavioural SVPWM netlist on the 10 kHz,
100 ms R-L-back-EMF bridge with a maximum step of 1 us.

bridge_speed.py [--cm KORVI_CM] [--runs 5]

Runs the netlists in turn, RUNS times each: korvi_svpwm as in examples/ngspice/svpwm_motor.cir
(its 18 outputs connected), the same with the output vector null (gates only, as the behavioural
netlist makes), and the behavioural netlist. Prints each one's median wall time, its time points,
ngspice's attempted points, those taken back for a breakpoint (redone up to a gate edge or a ramp
end), those rejected for convergence or truncation error, its Newton iterations per attempted point,
and the ratios against the behavioural netlist. A benchmark, not a test: it asserts nothing.
"""
import argparse
import re
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
FIGURES = "let npts = length(time)\nprint npts\nrusage all"


def korvi_netlist(work, name, outputs):
    text = (ROOT / "examples" / "ngspice" / "svpwm_motor.cir").read_text()
    text = re.sub(r"^\.tran .*$", ".tran 1u 100m 0 1u", text, count=1, flags=re.M)
    text = re.sub(r"^wrdata .*$", FIGURES, text, count=1, flags=re.M)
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


def run(netlist, work):
    started = time.monotonic()
    done = subprocess.run(["ngspice", "-b", str(netlist)], cwd=work, capture_output=True, text=True, check=True)
    wall = time.monotonic() - started

    def figure(pattern):
        return int(float(re.search(pattern + r" = (\S+)", done.stdout).group(1)))

    attempted = figure("Transient timepoints")
    points, rejected = figure("npts"), figure("Rejected timepoints")
    return wall, {"points": points, "attempted": attempted, "redone": attempted - points - rejected,
                  "rejected": rejected, "iterations": figure("Transient iterations")}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cm", default=str(ROOT / "build" / "ngspice" / "ngspice" / "korvi.cm"))
    p.add_argument("--runs", type=int, default=5)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        (Path(work) / ".spiceinit").write_text(f"codemodel {args.cm}\n")
        netlists = {"korvi_svpwm": korvi_netlist(work, "korvi_motor.cir", True),
                    "korvi gates": korvi_netlist(work, "korvi_gates.cir", False),
                    "behavioural": behavioural_netlist(work)}
        walls = {name: [] for name in netlists}
        figures = {}
        for _ in range(args.runs):
            for name, netlist in netlists.items():
                wall, figures[name] = run(netlist, work)
                walls[name].append(wall)
    median = {name: statistics.median(w) for name, w in walls.items()}
    anchor = "behavioural"
    for name in netlists:
        f = figures[name]
        print(f"{name:12s} median {median[name]:.2f} s of {args.runs} ({' '.join(f'{w:.2f}' for w in walls[name])}), "
              f"{f['points']} time points, {f['attempted']} attempted, {f['redone']} redone, {f['rejected']} rejected, "
              f"{f['iterations'] / f['attempted']:.2f} iterations per attempt")
    for name in netlists:
        if name != anchor:
            print(f"ratio {name} / {anchor}: wall {median[name] / median[anchor]:.2f}, "
                  f"time points {figures[name]['points'] / figures[anchor]['points']:.2f}")


if __name__ == "__main__":
    main()
