#!/usr/bin/env python3
"""Wall time and time points of korvi_svpwm against the behavioural SVPWM netlist on the 10 kHz,
100 ms R-L-back-EMF bridge with a maximum step of 1 us.

bridge_speed.py [--cm KORVI_CM] [--runs 5]

Runs the two netlists alternately, RUNS times each, and prints each one's median wall time, its
time points and the ratio korvi / behavioural. A benchmark, not a test: it asserts nothing.
"""
import argparse
import re
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def korvi_netlist(work):
    text = (ROOT / "examples" / "ngspice" / "svpwm_motor.cir").read_text()
    text = re.sub(r"^\.tran .*$", ".tran 1u 100m 0 1u", text, count=1, flags=re.M)
    text = re.sub(r"^wrdata .*$", "let npts = length(time)\nprint npts", text, count=1, flags=re.M)
    path = Path(work) / "korvi_motor.cir"
    path.write_text(text)
    return path


def run(netlist, work):
    started = time.monotonic()
    done = subprocess.run(["ngspice", "-b", str(netlist)], cwd=work, capture_output=True, text=True, check=True)
    wall = time.monotonic() - started
    return wall, int(float(re.search(r"npts = (\S+)", done.stdout).group(1)))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cm", default=str(ROOT / "build" / "ngspice" / "ngspice" / "korvi.cm"))
    p.add_argument("--runs", type=int, default=5)
    args = p.parse_args()
    with tempfile.TemporaryDirectory() as work:
        (Path(work) / ".spiceinit").write_text(f"codemodel {args.cm}\n")
        netlists = {"korvi_svpwm": korvi_netlist(work),
                    "behavioural": Path(__file__).resolve().parent / "behavioural_svpwm_motor.cir"}
        walls = {name: [] for name in netlists}
        points = {}
        for _ in range(args.runs):
            for name, netlist in netlists.items():
                wall, points[name] = run(netlist, work)
                walls[name].append(wall)
    median = {name: statistics.median(w) for name, w in walls.items()}
    for name in netlists:
        print(f"{name:12s} median {median[name]:.2f} s of {args.runs} ({' '.join(f'{w:.2f}' for w in walls[name])}), "
              f"{points[name]} time points")
    print(f"ratio korvi_svpwm / behavioural: wall {median['korvi_svpwm'] / median['behavioural']:.2f}, "
          f"time points {points['korvi_svpwm'] / points['behavioural']:.2f}")


if __name__ == "__main__":
    main()
