"""Turns the ngspice examples' wrdata tables into CSV files and figures: plot.py OUT."""
import csv
import sys
from pathlib import Path

import numpy as np
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt


def read_table(path):
    with open(path) as f:
        names = f.readline().split()
    return names, np.loadtxt(path, skiprows=1, ndmin=2)


def write_csv(path, names, rows):
    with open(path, "w", newline="") as f:
        out = csv.writer(f)
        out.writerow(names)
        out.writerows(rows.tolist())


def fundamental(t, x, f, start):
    """Amplitude of the component at f over whole periods from `start` on, on an even grid."""
    grid = np.arange(start, t[-1], 1.0 / (f * 2000.0))
    grid = grid[: int((len(grid) // 2000) * 2000)]
    return abs(2.0 * np.mean(np.interp(grid, t, x) * np.exp(-2j * np.pi * f * grid)))


def harmonic_spectrum(t, x, f, start, periods):
    """Amplitudes of the harmonics of f (index k: k f) over whole periods from `start`."""
    n = 4096 * periods
    grid = start + np.arange(n) * (periods / f / n)
    spectrum = np.fft.rfft(np.interp(grid, t, x)) * 2.0 / n
    return np.abs(spectrum[::periods])


def crossings(t, x, level, rising):
    """Times where x crosses level, interpolated between time points."""
    above = x > level
    k = np.nonzero((above[1:] & ~above[:-1]) if rising else (~above[1:] & above[:-1]))[0]
    return t[k] + (level - x[k]) * (t[k + 1] - t[k]) / (x[k + 1] - x[k])


# Phase currents against theory: the fundamental phase voltage m Vdc / sqrt(3) = 200 V over the
# load's impedance at 50 Hz (the EMF of 150 V in phase with it leaves 50 V over R + jwL).
W = 2j * np.pi * 50.0
BRIDGES = [
    ("svpwm_bridge", "star RL load (10 ohm, 10 mH)", 200.0 / abs(10.0 + W * 10e-3)),
    ("svpwm_motor", "R-L-back-EMF load (2 ohm, 5 mH, 150 V)", 50.0 / abs(2.0 + W * 5e-3)),
    ("svpwm_sine_filter", "LC sine filter (1 mH, 10 uF) into 10 ohm",
     200.0 / abs(W * 1e-3 + 1.0 / (1.0 / 10.0 + W * 10e-6))),
]


def bridge_figure(out, name, title, expected, names, rows):
    t = rows[:, 0]
    g1, g2 = rows[:, names.index("v(g1)")], rows[:, names.index("v(g2)")]
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(9, 6.5))
    print(f"{name}: {len(t)} time points; fundamental expected {expected:.3f} A")
    for k, phase in enumerate("abc"):
        spectrum = harmonic_spectrum(t, rows[:, 1 + k], 50.0, 0.02, 2)
        thd = np.sqrt(np.sum(spectrum[2:] ** 2)) / spectrum[1]
        print(f"  i{phase}: fundamental {spectrum[1]:.3f} A ({spectrum[1] / expected - 1:+.2%}), THD {thd:.2%}")
        top.plot(t * 1e3, rows[:, 1 + k], lw=0.6,
                 label=f"i{phase}: fundamental {spectrum[1]:.2f} A (theory {expected:.2f}), THD {thd:.1%}")
    top.set(xlabel="time (ms)", ylabel="A", title=f"svpwm bridge, {title}: phase currents")
    top.legend(loc="upper right", fontsize=8)
    # Dead time per edge: from the upper gate's fall to the lower gate's rise through half the level.
    off, on = crossings(t, g1, 7.5, False), crossings(t, g2, 7.5, True)
    dead = np.array([on[on > x][0] - x for x in off if np.any(on > x)])
    print(f"  dead time upper-off to lower-on: {dead.min() * 1e6:.4f} .. {dead.max() * 1e6:.4f} us over {len(dead)} edges")
    edge = off[np.searchsorted(off, 0.04)]
    window = (t >= edge - 0.5e-6) & (t <= edge + 1.8e-6)
    bottom.plot((t[window] - edge) * 1e6, g1[window], "o-", ms=3, lw=0.8, label="v(g1), upper switch")
    bottom.plot((t[window] - edge) * 1e6, g2[window], "s-", ms=3, lw=0.8, label="v(g2), lower switch")
    bottom.set(xlabel=f"time from the edge at {edge * 1e3:.6f} ms (us), markers at time points", ylabel="V",
               title=f"one edge of leg a: dead time {dead.mean() * 1e6:.3f} us")
    bottom.legend(loc="center right", fontsize=8)
    fig.tight_layout()
    fig.savefig(out / f"{name}.png", dpi=120, bbox_inches="tight")


def main(out):
    out = Path(out)
    tables = {}
    for dat in sorted(out.glob("*.dat")):
        names, rows = read_table(dat)
        write_csv(dat.with_suffix(".csv"), names, rows)
        tables[dat.stem] = (names, rows)
        print(f"wrote {dat.with_suffix('.csv')} ({len(rows)} rows)")

    names, rows = tables["qpsk_rc"]
    fig, ax = plt.subplots(figsize=(9, 4))
    ax.plot(rows[:, 0] * 1e3, rows[:, 1], label="v(src): I of the QPSK source", lw=0.8)
    ax.plot(rows[:, 0] * 1e3, rows[:, 2], label="v(out): after the RC low-pass", lw=0.8)
    ax.set(xlabel="time (ms)", ylabel="V", title="QPSK through an RC low-pass")
    ax.legend(loc="upper right")
    fig.savefig(out / "qpsk_rc.png", dpi=120, bbox_inches="tight")

    names, rows = tables["qam16_tuned"]
    fig, ax = plt.subplots(figsize=(9, 4))
    ax.plot(rows[:, 0] * 1e3, rows[:, 1], label="v(src): 16-QAM on 100 kHz", lw=0.5)
    ax.plot(rows[:, 0] * 1e3, rows[:, 2], label="v(tank): tuned circuit", lw=0.5)
    ax.set(xlabel="time (ms)", ylabel="V", title="16-QAM into a tuned circuit")
    ax.legend(loc="upper right")
    fig.savefig(out / "qam16_tuned.png", dpi=120, bbox_inches="tight")

    for name, title, expected in BRIDGES:
        bridge_figure(out, name, title, expected, *tables[name])
    print(f"figures in {out}")


if __name__ == "__main__":
    main(sys.argv[1])
