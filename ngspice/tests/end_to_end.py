"""The korvi code models inside ngspice -b, against the reference host and against the library.

end_to_end.py --ngspice NGSPICE --cm KORVI_CM --host KORVI_HOST --edges KORVI_SVPWM_EDGES --root REPO

Prints one line per check and closes with "N passed, M failed"; exits 1 when any check failed.
"""
import argparse
import ctypes
import re
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np

HERE = Path(__file__).resolve().parent


class Runner:
    def __init__(self, args, work):
        self.args = args
        self.work = Path(work)
        # ngspice reads .spiceinit from its working folder: the code models load before the netlist.
        (self.work / ".spiceinit").write_text(f"codemodel {args.cm}\n")
        self.passed = self.failed = 0

    def ngspice(self, netlist, grid_step=None):
        """Runs a netlist; with grid_step, a copy whose extra PWL source puts a breakpoint on every
        time point of the reference host's fixed grid, so ngspice lands on it."""
        if grid_step is not None:
            text = Path(netlist).read_text()
            stop = float(re.search(r"^\.tran\s+\S+\s+(\S+)", text, re.M).group(1).replace("m", "e-3"))
            points = [f"{i * grid_step!r} {i % 2}" for i in range(int(round(stop / grid_step)) + 1)]
            lines = ["Vgrid korvi_grid 0 pwl(" + points[0]] + ["+ " + " ".join(points[k:k + 8])
                                                              for k in range(1, len(points), 8)]
            text = text.replace("\n.tran", "\n" + "\n".join(lines) + ")\nRgrid korvi_grid 0 1\n.tran", 1)
            netlist = self.work / Path(netlist).name
            netlist.write_text(text)
        run = subprocess.run([self.args.ngspice, "-b", str(netlist)], cwd=self.work, capture_output=True,
                             text=True, timeout=600)
        return run.returncode, run.stdout + run.stderr

    def table(self, name):
        path = self.work / name
        with open(path) as f:
            names = f.readline().split()
        return names, np.loadtxt(path, skiprows=1, ndmin=2)

    def host(self, example):
        out = self.work / ("host-" + Path(example).stem)
        subprocess.run([self.args.host, str(example), "--out", str(out), "--quiet"], check=True, timeout=600)
        path = out / "tran.csv"
        with open(path) as f:
            names = re.findall(r"(?:[^,(]|\([^)]*\))+", f.readline().strip())  # v(a,b) holds a comma
        return names, np.loadtxt(path, delimiter=",", skiprows=1, ndmin=2)

    def check(self, name, ok, detail):
        print(f"{'ok  ' if ok else 'FAIL'} {name}: {detail}")
        if ok:
            self.passed += 1
        else:
            self.failed += 1


def on_grid(t_ngspice, step, rows):
    """Indices of ngspice's points that land on the reference host's grid, and the grid rows."""
    index = np.rint(t_ngspice / step).astype(int)
    close = (np.abs(t_ngspice - index * step) <= 1e-9 * step) & (index < rows)
    return np.nonzero(close)[0], index[close]


def check_iq_twins(r):
    for model in ("psk_iq_source", "qam_iq_source", "cpm_iq_source"):
        _, ref = r.host(r.args.root / "examples" / f"{model}.cir")
        status, log = r.ngspice(HERE / "twins" / f"{model}.cir", 1e-6)
        if status != 0:
            r.check(f"{model} twin", False, f"ngspice exit {status}: {log[-400:]}")
            continue
        _, ng = r.table(f"{model}.dat")
        mine, grid = on_grid(ng[:, 0], 1e-6, len(ref))
        diff = np.abs(ng[mine, 1] - ref[grid, 1])
        same = int(np.sum(diff == 0.0))
        covered = len(np.unique(grid)) / len(ref)
        r.check(f"{model} node voltage vs reference host", covered > 0.9 and diff.max() <= 1e-12,
                f"{len(grid)} grid points ({covered:.0%} of the grid), max |dv| {diff.max():.3g} V, "
                f"{same} bit-identical (the others differ by ngspice's rounding of the time itself)")


def gate_transitions(t, g, vout):
    change = np.nonzero(np.abs(np.diff(g)) > vout / 2)[0]
    return t[change], t[change + 1]


def check_svpwm_twin(r):
    names, ref = r.host(r.args.root / "examples" / "svpwm.cir")
    status, log = r.ngspice(HERE / "twins" / "svpwm.cir", 2e-6)
    if status != 0:
        r.check("svpwm twin", False, f"ngspice exit {status}: {log[-400:]}")
        return None
    ng_names, ng = r.table("svpwm.dat")
    col = {n: i for i, n in enumerate(ng_names)}
    rcol = {n: i for i, n in enumerate(names)}
    mine, grid = on_grid(ng[:, 0], 2e-6, len(ref))
    carrier = np.abs(ng[mine, col["v(car)"]] - ref[grid, rcol["v(car)"]])
    outputs = ["alpha_out", "beta_out", "sector_out", "angle_out", "t_a_out", "t_b_out", "t_0_out", "mag_out",
               "tz_out", "time_out", "t1_internq", "t2_internq"]
    relative = {o: np.max(np.abs(ng[mine, col[f"v({o})"]] - ref[grid, rcol[f"Xsv:{o}"]]) /
                          np.maximum(1.0, np.abs(ref[grid, rcol[f"Xsv:{o}"]]))) for o in outputs}
    worst = max(relative.values())
    r.check("svpwm outputs and carrier vs reference host", carrier.max() <= 1e-10 and worst <= 1e-9,
            f"{len(grid)} grid points, carrier max |dv| {carrier.max():.3g} V, outputs max relative "
            f"difference {worst:.3g}")
    for gate, threshold in (("v(t1,t1n)", "Xsv:t1_internq"), ("v(t2,t2n)", "Xsv:t2_internq")):
        differ = np.nonzero(ng[mine, col[gate]] != ref[grid, rcol[gate]])[0]
        # Where the carrier sits on the threshold, the two carriers' rounding decides the gate.
        at_edge = np.abs(ref[grid[differ], rcol["v(car)"]] - ref[grid[differ], rcol[threshold]]) <= 1e-9
        r.check(f"svpwm gate {gate} vs reference host", bool(np.all(at_edge)),
                f"{len(grid) - len(differ)} of {len(grid)} grid points equal, {len(differ)} differ, "
                f"{int(np.sum(~at_edge))} of them away from a carrier-threshold crossing")
    return ng_names, ng


def check_edges(r, twin):
    if twin is None:
        return
    names, ng = twin
    ttol = 1e-12
    exact = subprocess.run([r.args.edges, "12", "2000", "5e-6", "1", "50", "2", "0.5e-3", "20e-3"], check=True,
                           capture_output=True, text=True).stdout.splitlines()[1:]
    edges = np.array([[float(x) for x in line.split(",")] for line in exact])
    t = ng[:, 0]
    worst, counts_match = 0.0, True
    for gate in range(1, 7):
        before, after = gate_transitions(t, ng[:, gate], 12.0)
        mine = edges[edges[:, 0] == gate, 1]
        counts_match = counts_match and len(mine) == len(before)
        for a, b in zip(before, after):
            e = mine[np.argmin(np.abs(mine - a))]
            worst = max(worst, e - a, b - e)
    r.check("svpwm gate edges vs the library's exact switching times", counts_match and worst <= ttol,
            f"{len(edges)} edges of six gates, worst distance of a bracketing time point {worst:.3g} s "
            f"(ttol {ttol:g} s)")


def check_bridge(r):
    status, log = r.ngspice(r.args.root / "examples" / "ngspice" / "svpwm_bridge.cir")
    if status != 0:
        r.check("svpwm bridge", False, f"ngspice exit {status}: {log[-400:]}")
        return
    names, d = r.table("svpwm_bridge.dat")
    t = d[:, 0]
    grid = np.arange(40e-3, 60e-3, 1e-6)
    # m * Vdc / sqrt(3) with m = |V| * sqrt(3) / vdc: the 200 V reference amplitude, over R + j w L.
    m = 200.0 * np.sqrt(3.0) / 400.0
    expected = m * 400.0 / np.sqrt(3.0) / abs(10.0 + 2j * np.pi * 50.0 * 10e-3)
    for phase, column in (("a", "i(vma)"), ("b", "i(vmb)"), ("c", "i(vmc)")):
        i = np.interp(grid, t, d[:, names.index(column)])
        amplitude = abs(2.0 * np.mean(i * np.exp(-2j * np.pi * 50.0 * grid)))
        error = amplitude / expected - 1.0
        r.check(f"bridge phase {phase} current fundamental", abs(error) <= 0.03,
                f"{amplitude:.4f} A against m Vdc / sqrt(3) / |Z| = {expected:.4f} A ({error:+.2%})")


FAILURES = [
    ("missing bit file", 'bitfile="no_such_bits.txt"', "Bitfile(no_such_bits.txt) not found."),
    ("parameter the model lacks", "d=2", "model psk_iq_source has no parameter d"),
    ("value the library refuses", "m=3", "M is not an integer power of 2"),
]


def check_failures(r):
    for name, parameter, message in FAILURES:
        netlist = r.work / "refused.cir"
        netlist.write_text(f"refused\n.model src korvi_iq(model=\"psk_iq_source\" {parameter})\n"
                           "a1 %vd(out 0) src\nR1 out 0 1k\n.tran 1u 10u\n"
                           ".control\nrun\nquit 0\n.endc\n.end\n")
        status, log = r.ngspice(netlist)
        r.check(f"stops on a {name}", status != 0 and message in log,
                f"exit {status}, message {'shown' if message in log else 'missing'}")


def check_foreign_simulator(r):
    # Loaded by anything but the ngspice it was built for, the library offers no device.
    code_models = ctypes.CDLL(str(r.args.cm))
    count = code_models.CMdevNum
    count.restype = ctypes.POINTER(ctypes.c_int)
    r.check("refuses a simulator it was not built for", count().contents.value == 0,
            f"{count().contents.value} devices offered to python")


def main():
    p = argparse.ArgumentParser()
    for option in ("ngspice", "cm", "host", "edges", "root"):
        p.add_argument("--" + option, required=True, type=Path)
    args = p.parse_args()
    for option in ("cm", "host", "edges", "root"):
        setattr(args, option, getattr(args, option).resolve())
    with tempfile.TemporaryDirectory() as work:
        r = Runner(args, work)
        check_iq_twins(r)
        check_edges(r, check_svpwm_twin(r))
        check_bridge(r)
        check_failures(r)
        check_foreign_simulator(r)
    print(f"{r.passed} passed, {r.failed} failed")
    return 1 if r.failed else 0


if __name__ == "__main__":
    sys.exit(main())
