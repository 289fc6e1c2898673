"""The korvi code models inside ngspice -b, against the reference host and against the library.

end_to_end.py --ngspice NGSPICE --cm KORVI_CM --host KORVI_HOST --edges KORVI_SVPWM_EDGES --root REPO

Prints one line per check and closes with "N passed, M failed"; exits 1 when any check failed.
"""
import argparse
import csv
import ctypes
import re
import subprocess
import sys
import tempfile
import time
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
        with open(path, newline="") as f:
            names = next(csv.reader(f))  # a quoted "v(a,b)" holds a comma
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


# The examples of examples/ that ngspice runs too, their twins in twins/: the reference host's fixed
# step; for svpwm the gate columns with their gate level, and the period of a sawtooth carrier,
# whose drop the two hosts place differently at the end of each period (saw against PULSE).
TWINS = [
    ("psk_iq_source", 1e-6, [], 0.0, None),
    ("qam_iq_source", 1e-6, [], 0.0, None),
    ("cpm_iq_source", 1e-6, [], 0.0, None),
    ("svpwm", 2e-6, ["v(t1,t1n)", "v(t2,t2n)"], 12.0, None),
    ("demo", 1e-6, [f"v(g{k})" for k in range(1, 7)], 15.0, 200e-6),
]


def ngspice_column(host_column):
    """The reference host prints an output as INSTANCE:NAME; the twins bring it out on node NAME."""
    return f"v({host_column.split(':')[1]})" if ":" in host_column else host_column


def gate_transitions(t, g, vout):
    change = np.nonzero(np.abs(np.diff(g)) > vout / 2)[0]
    return t[change], t[change + 1]


def check_twins(r):
    twin_tables = {}
    for name, step, gates, vout, saw_period in TWINS:
        names, ref = r.host(r.args.root / "examples" / f"{name}.cir")
        status, log = r.ngspice(HERE / "twins" / f"{name}.cir", step)
        if status != 0:
            r.check(f"{name} twin", False, f"ngspice exit {status}: {log[-400:]}")
            continue
        ng_names, ng = r.table(f"{name}.dat")
        twin_tables[name] = (ng_names, ng)
        mine, grid = on_grid(ng[:, 0], step, len(ref))
        covered = len(np.unique(grid)) / len(ref)
        worst, worst_column, same, compared = 0.0, "", 0, 0
        for k, column in enumerate(names[1:], start=1):
            if column in gates:
                continue
            theirs = ref[grid, k]
            ours = ng[mine, ng_names.index(ngspice_column(column))]
            if column == "v(car)" and saw_period:
                cycles = ref[grid, 0] / saw_period
                away = np.abs(cycles - np.rint(cycles)) * saw_period > 1e-12
                theirs, ours = theirs[away], ours[away]
            relative = np.abs(ours - theirs) / np.maximum(1.0, np.abs(theirs))
            same += int(np.sum(ours == theirs))
            compared += len(ours)
            if relative.max() >= worst:
                worst, worst_column = relative.max(), column
        r.check(f"{name}: node voltages and outputs vs reference host", covered > 0.99 and worst <= 1e-8,
                f"{len(grid)} grid points ({covered:.0%} of the grid), {compared} values, {same} bit-identical, "
                f"largest difference {worst:.3g} (relative to max(1, |v|)) in {worst_column}")
        for gate in gates:
            ours, theirs = ng[mine, ng_names.index(gate)], ref[grid, names.index(gate)]
            differ = np.nonzero(ours != theirs)[0]
            # A gate may differ only where it switches on the grid point itself: there the two
            # hosts' carriers, equal but for rounding, decide.
            before, after = gate_transitions(ng[:, 0], ng[:, ng_names.index(gate)], vout)
            at_edge = [np.any((after >= tg - 1e-12) & (before <= tg + 1e-12)) for tg in ref[grid[differ], 0]]
            r.check(f"{name}: gate {gate} vs reference host", all(at_edge),
                    f"{len(grid) - len(differ)} of {len(grid)} grid points equal, {len(differ)} differ, "
                    f"{len(differ) - sum(at_edge)} of them away from a switching instant")
    return twin_tables.get("svpwm")


def check_edges(r, twin):
    if twin is None:
        return
    names, ng = twin
    ttol = 1e-12
    edges = exact_edges(r)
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


def exact_edges(r):
    lines = subprocess.run([r.args.edges, "12", "2000", "5e-6", "1", "50", "2", "0.5e-3", "20e-3"], check=True,
                           capture_output=True, text=True).stdout.splitlines()[1:]
    return np.array([[float(x) for x in line.split(",")] for line in lines])


def half_level_crossings(t, g, level):
    """Where the stored gate waveform, straight between time points, passes half the gate level."""
    above = g > level / 2
    k = np.nonzero(above[1:] != above[:-1])[0]
    return t[k] + (level / 2 - g[k]) / (g[k + 1] - g[k]) * (t[k + 1] - t[k])


def ramp_errors(t, g, level, edges, tedge):
    """For each exact switching instant: how far the stored waveform's half-level crossing lies from
    the ramp's middle, the instant + tedge/2, and the nearest time point from the ramp's end. Empty
    when the crossings and the instants do not pair up one to one."""
    crossings = half_level_crossings(t, g, level)
    if len(crossings) != len(edges):
        return np.array([]), np.array([])
    middle = edges + tedge / 2
    ends = np.searchsorted(t, edges + tedge)
    end_distance = np.minimum(np.abs(t[np.minimum(ends, len(t) - 1)] - (edges + tedge)),
                              np.abs(t[np.maximum(ends - 1, 0)] - (edges + tedge)))
    return np.abs(crossings - middle), end_distance


def check_ramp_edges(r):
    """The svpwm twin with gate ramps of 100 ns: every ramp starts at the library's switching
    instant (the stored waveform crosses half the gate level tedge/2 later) and ends on a time point
    tedge later."""
    tedge, ttol = 100e-9, 1e-12
    netlist = r.work / "svpwm_ramps.cir"
    netlist.write_text((HERE / "twins" / "svpwm.cir").read_text().replace("tedge=0", f"tedge={tedge!r}"))
    status, log = r.ngspice(netlist)
    if status != 0:
        r.check("svpwm ramps start at the exact switching times", False, f"ngspice exit {status}: {log[-400:]}")
        return
    names, ng = r.table("svpwm.dat")
    edges = exact_edges(r)
    worst_middle, worst_end, counted = 0.0, 0.0, 0
    for gate in range(1, 7):
        mine = edges[edges[:, 0] == gate, 1]
        middle, end = ramp_errors(ng[:, 0], ng[:, names.index(f"v(t{gate},t{gate}n)")], 12.0, mine, tedge)
        counted += len(middle) if len(middle) else -10**6
        worst_middle = max([worst_middle, *middle])
        worst_end = max([worst_end, *end])
    r.check("svpwm ramps start at the exact switching times and last tedge", counted > 0 and worst_middle <= ttol
            and worst_end <= ttol, f"{counted} ramps of six gates, half-level crossing at most {worst_middle:.3g} s "
            f"from the exact instant + tedge/2 (ttol {ttol:g} s), ramp end at most {worst_end:.3g} s from a time point (exact instant + tedge)")


def check_bridge_edges(r):
    """The motor bridge's gates over 10 ms (outputs null): near a phase current's zero the step from
    a ramp's start to its end is rejected and ramps are held short of their crossing, yet every gate
    still crosses half its level at the exact instant + tedge/2 (within ttol, 1 ps)."""
    tedge, ttol = 150e-9, 1e-12
    text = (r.args.root / "examples" / "ngspice" / "svpwm_motor.cir").read_text()
    text = re.sub(r"^\.tran .*$", ".tran 1u 10m 0 1u", text, count=1, flags=re.M)
    text = re.sub(r"^wrdata .*$", "set numdgt=15\nwrdata bridge_gates.dat v(g1) v(g2) v(g3) v(g4) v(g5) v(g6)", text,
                  count=1, flags=re.M)
    text = re.sub(r"^\+ %vd\(car 0\) \[.*\] pwm$", "+ %vd(car 0) null pwm", text, count=1, flags=re.M)
    netlist = r.work / "bridge_gates.cir"
    netlist.write_text(text)
    status, log = r.ngspice(netlist)
    if status != 0:
        r.check("bridge gates cross half their level at the exact instants", False, f"ngspice exit {status}: {log[-400:]}")
        return
    names, ng = r.table("bridge_gates.dat")
    # The motor example's drive: gate level, pwm_freq, dead time, reference, bus, carrier period and top.
    lines = subprocess.run([r.args.edges, "15", "10e3", "2e-6", "200", "50", "400", "100e-6", "10e-3", "10e-9"],
                           check=True, capture_output=True, text=True).stdout.splitlines()[1:]
    edges = np.array([[float(x) for x in line.split(",")] for line in lines])
    worst, counted = 0.0, 0
    for gate in range(1, 7):
        middle, _ = ramp_errors(ng[:, 0], ng[:, names.index(f"v(g{gate})")], 15.0, edges[edges[:, 0] == gate, 1], tedge)
        counted += len(middle) if len(middle) else -10**6
        worst = max([worst, *middle])
    r.check("bridge gates cross half their level at the exact instants", counted == len(edges) and worst <= ttol,
            f"{counted} of {len(edges)} edges, half-level crossing at most {worst:.3g} s from the exact instant + "
            f"tedge/2 (ttol {ttol:g} s)")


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


# The four bridge loads at 10 kHz, 100 ms, with the code model's defaults (no ttol, no tedge): the
# examples, and the RL example with its star point held by 1 GOhm to ground.
LOADS = [
    ("star RL", "svpwm_bridge", ""),
    ("star RL, 1 GOhm to ground", "svpwm_bridge", "Rn n 0 1G\n"),
    ("R-L-back-EMF", "svpwm_motor", ""),
    ("LC sine filter", "svpwm_sine_filter", ""),
]


def bridge_netlist(r, example, extra, tstop, file_name):
    text = (r.args.root / "examples" / "ngspice" / f"{example}.cir").read_text()
    text = re.sub(r"^\.tran .*$", f".tran 1u {tstop} 0 1u", text, count=1, flags=re.M)
    text = re.sub(r"^wrdata .*$", "let npts = length(time)\nprint npts\nprint time[length(time)-1]", text,
                  count=1, flags=re.M)
    text = text.replace("\n.tran", "\n" + extra + ".tran", 1)
    netlist = r.work / file_name
    netlist.write_text(text)
    return netlist


def check_convergence(r):
    for name, example, extra in LOADS:
        netlist = bridge_netlist(r, example, extra, "100m", "load.cir")
        started = time.monotonic()
        status, log = r.ngspice(netlist)
        wall = time.monotonic() - started
        points = re.search(r"npts = (\S+)", log)
        reached = re.search(r"time\[length\(time\)-1\] = (\S+)", log)
        reached = float(reached.group(1)) if reached else 0.0
        r.check(f"bridge with {name} load converges for 100 ms at the defaults", status == 0 and reached >= 0.1 * (1 - 1e-9),
                f"exit {status}, reached {reached:g} s, {points.group(1) if points else '?'} time points, {wall:.1f} s")


def check_failed_analysis(r):
    # LC filter whose capacitors float on a star point of their own: "Timestep too small" at 0.25 ms.
    floating = ("La a1 fa 1m\nLb b1 fb 1m\nLc c1 fc 1m\nCa fa s 10u\nCb fb s 10u\nCc fc s 10u\n"
                "Rfa fa s 10\nRfb fb s 10\nRfc fc s 10\n")
    text = bridge_netlist(r, "svpwm_sine_filter", "", "2m", "failing.cir").read_text()
    text = re.sub(r"^La a1 fa 1m\n.*?Rc fc n 10\n", floating, text, count=1, flags=re.M | re.S)
    netlist = r.work / "failing.cir"
    netlist.write_text(text)
    status, log = r.ngspice(netlist)
    r.check("a failed analysis ends ngspice -b with exit status 1", status == 1 and "simulation(s) aborted" in log,
            f"exit {status}, {'aborted' if 'aborted' in log else 'no abort'} in the log")


PWM_CONNECTIONS = "%vd(va 0) %vd(vb 0) %vd(vc 0) %vd(p 0) %vd(g1 0) %vd(g2 0) %vd(g3 0) %vd(g4 0) %vd(g5 0) %vd(g6 0)"
CHECKED = [
    ("a misspelt korvi_svpwm parameter", ".model card korvi_svpwm(vout_mag=15 pwm_freq=10k dead_time=2u)\n",
     "unknown parameter dead_time; did you mean dead_time_igbt?"),
    ("a misspelt korvi_iq parameter", '.model card korvi_iq(model="psk_iq_source" upfactr=8)\n',
     "unknown parameter upfactr; did you mean upfactor?"),
    ("a null carrier", f".model card korvi_svpwm(pwm_freq=10k)\na1 {PWM_CONNECTIONS} null card\n",
     "a1 (korvi_svpwm): port vtr (carrier) may not be null"),
    ("a port left out", f".model card korvi_svpwm(pwm_freq=10k)\na1 {PWM_CONNECTIONS} [o1] card\n",
     "port vtr (carrier), connection 11, takes a single connection such as %vd(a b), not [o1]"),
]


def check_netlist_checker(r):
    for name, body, message in CHECKED:
        netlist = r.work / "checked.cir"
        netlist.write_text(f"checked\n{body}.end\n")
        run = subprocess.run([sys.executable, str(r.args.root / "ngspice" / "check_netlist.py"), str(netlist)],
                             capture_output=True, text=True)
        r.check(f"the netlist check stops on {name}", run.returncode == 1 and message in run.stderr,
                f"exit {run.returncode}: {run.stderr.strip()}")


# The run observer's warnings in ngspice's output: the bridge example over 2 ms, changed into each trap.
RUN_WARNINGS = [
    ("a 0-10 V carrier", "pulse(0 1 0 49.995u", "pulse(0 10 0 49.995u", "vtr",
     "the carrier (vtrp - vtrm) spans 0 to 10 V"),
    ("a carrier at twice pwm_freq", "pwm_freq=10k", "pwm_freq=5k", "pwm_freq", "set pwm_freq=10000"),
    ("a reversed bus sense", "%vd(p 0) %vd(g1 0)", "%vd(0 p) %vd(g1 0)", "vdc", "every duty d becomes 1 - d"),
    ("a sound drive", "", "", None, ""),
]


def check_run_warnings(r):
    for name, old, new, parameter, says in RUN_WARNINGS:
        netlist = bridge_netlist(r, "svpwm_bridge", "", "2m", "warned.cir")
        netlist.write_text(netlist.read_text().replace(old, new, 1))
        status, log = r.ngspice(netlist)
        shown = [line for line in log.splitlines() if "Message: warning: svpwm at g1:" in line]
        ok = status == 0 and (len(shown) == 1 and says in shown[0] if parameter else not shown)
        what = f"the run warning for {name} once" if parameter else f"no run warning for {name}"
        r.check(f"ngspice shows {what}", ok, f"exit {status}: {shown}")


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


def check_advice(r):
    # 16-QAM on a 100 kHz carrier with time points 7 us apart: the trap the advice names, once.
    netlist = r.work / "aliased.cir"
    netlist.write_text("aliased\n.model src korvi_iq(model=\"qam_iq_source\" m=16 fb=40k upfactor=4 seed=1 fc=100k)\n"
                       "a1 %vd(out 0) src\nR1 out 0 1k\n.tran 7u 1m\n"
                       ".control\nrun\nquit 0\n.endc\n.end\n")
    status, log = r.ngspice(netlist)
    warning = "the carrier fc = 100000 Hz is above half the transient's sample rate 1/tmax"
    count = log.count(warning)
    fix = re.search(r"make tmax at most (\S+) s", log)
    r.check("advice names an aliased carrier once", status == 0 and count == 1 and fix is not None
            and float(fix.group(1)) <= 5e-6, f"exit {status}, warned {count} times, fix {fix and fix.group(1)}")


def check_commit_log(r):
    # A bit file's echo goes to the instance's log next to the run; ngspice's output names it once.
    # 1000 QPSK symbols from a 100-bit file: the library echoes about a line per bit it repeats.
    symbols = 1000
    (r.work / "qpsk_bits.txt").write_text("#" + "0110" * 25 + "\n")
    netlist = r.work / "echo.cir"
    netlist.write_text("echo\n.model src korvi_iq(model=\"psk_iq_source\" m=4 fb=20k bitfile=\"qpsk_bits.txt\" "
                       "upchoice=0 upfactor=2 ntaps=1 fc=0)\n"
                       f"a1 %vd(out 0) src\nR1 out 0 1k\n.tran 10u {symbols * 1e-4!r}\n"
                       ".control\nrun\nquit 0\n.endc\n.end\n")
    status, output = r.ngspice(netlist)
    log = r.work / "psk_iq_source%20at%20out.log"
    logged = log.read_text().splitlines() if log.exists() else []
    named = re.findall(r"during the commit \((\d+) lines\) is in (\S+)", output)
    echoed = len({line.strip() for line in logged} & {line.strip() for line in output.splitlines()} - {""})
    r.check("a bit file's echo goes to the commit's log", status == 0 and len(logged) >= symbols
            and named == [(str(len(logged)), log.name)] and echoed == 0,
            f"exit {status}, {len(logged)} lines logged, named {named}, {echoed} logged lines on ngspice's output, "
            f"{len(output.splitlines())} lines there")
    # A log that cannot be made (a folder holds its name): the commit goes on and says why.
    log.unlink()
    log.mkdir()
    status, output = r.ngspice(netlist)
    log.rmdir()
    says = "cannot replace psk_iq_source%20at%20out.log: Is a directory; the library's standard output stays on ngspice's"
    r.check("a log that cannot be made is named with the reason", status == 0 and says in output,
            f"exit {status}, reason {'shown' if says in output else 'missing'}")


def check_foreign_simulator(r):
    # Loaded by anything but the ngspice it was built for, the library offers no device.
    code_models = ctypes.CDLL(str(r.args.cm))
    count = code_models.CMdevNum
    count.restype = ctypes.POINTER(ctypes.c_int)
    offered = count().contents.value
    r.check("refuses a simulator it was not built for", offered == 0, f"{offered} devices offered to python")


def main():
    p = argparse.ArgumentParser()
    for option in ("ngspice", "cm", "host", "edges", "root"):
        p.add_argument("--" + option, required=True, type=Path)
    args = p.parse_args()
    for option in ("cm", "host", "edges", "root"):
        setattr(args, option, getattr(args, option).resolve())
    with tempfile.TemporaryDirectory() as work:
        r = Runner(args, work)
        check_edges(r, check_twins(r))
        check_ramp_edges(r)
        check_bridge_edges(r)
        check_bridge(r)
        check_failures(r)
        check_convergence(r)
        check_failed_analysis(r)
        check_netlist_checker(r)
        check_run_warnings(r)
        check_advice(r)
        check_commit_log(r)
        check_foreign_simulator(r)
    print(f"{r.passed} passed, {r.failed} failed")
    return 1 if r.failed else 0


if __name__ == "__main__":
    sys.exit(main())
