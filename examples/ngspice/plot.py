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

    names, rows = tables["svpwm_bridge"]
    t = rows[:, 0]
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(9, 6))
    for k, phase in enumerate("abc"):
        amplitude = fundamental(t, rows[:, 1 + k], 50.0, 0.04)
        top.plot(t * 1e3, rows[:, 1 + k], lw=0.7, label=f"i{phase}: fundamental {amplitude:.2f} A")
    top.set(ylabel="A", title="svpwm bridge: phase currents of the star RL load")
    top.legend(loc="upper right")
    window = (t >= 0.040) & (t <= 0.041)
    bottom.plot(t[window] * 1e3, rows[window, 4], lw=0.7, label="v(a): leg a over five PWM periods")
    bottom.set(xlabel="time (ms)", ylabel="V")
    bottom.legend(loc="upper right")
    fig.savefig(out / "svpwm_bridge.png", dpi=120, bbox_inches="tight")
    print(f"figures in {out}")


if __name__ == "__main__":
    main(sys.argv[1])
