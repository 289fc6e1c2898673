#!/usr/bin/python3
"""Figures of a korvi-host run.

Usage: plot_results.py DIR

Reads DIR/plots.json, which korvi-host writes with --plot, and the CSV files it names, and writes
one PNG per I/Q source (waveforms, constellation at the symbol instants, eye diagram) and one per
pulse-width modulator (gate signals with their dead band, carrier against the thresholds, sector).
"""
import json
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (the backend must be chosen first)
import numpy as np  # noqa: E402


def read_csv(path):
    with open(path) as f:
        names = f.readline().strip().split(",")
    values = np.loadtxt(path, delimiter=",", skiprows=1, ndmin=2)
    return {name: values[:, k] for k, name in enumerate(names)}


def symbol_instants(count, upfactor, offset):
    return np.arange(int(offset), count, int(upfactor))


def draw_iq(folder, source):
    data = read_csv(os.path.join(folder, source["csv"]))
    t, i, q = data["time"], data["I"], data["Q"]
    up = max(1, int(source["upfactor"]))
    instants = symbol_instants(len(t), up, source["symbol_offset"])

    fig, (waves, constellation, eye) = plt.subplots(1, 3, figsize=(16, 4.8))
    fig.suptitle(f'{source["name"]} ({source["model"]})')
    shown = slice(0, min(len(t), 24 * up))
    waves.plot(t[shown] * 1e3, i[shown], label="I")
    waves.plot(t[shown] * 1e3, q[shown], label="Q")
    waves.plot(t[instants[instants < shown.stop]] * 1e3, i[instants[instants < shown.stop]], "k.", label="symbol instants")
    waves.set_xlabel("time (ms)")
    waves.set_title("I and Q")
    waves.legend(loc="upper right")
    waves.grid(True)

    constellation.plot(i[instants], q[instants], "o", alpha=0.5)
    constellation.set_aspect("equal", adjustable="datalim")
    constellation.axhline(0, color="gray", linewidth=0.5)
    constellation.axvline(0, color="gray", linewidth=0.5)
    constellation.set_xlabel("I")
    constellation.set_ylabel("Q")
    constellation.set_title(f"constellation ({len(instants)} symbols)")
    constellation.grid(True)

    # Two symbols around each symbol instant, overlaid.
    window = np.arange(-up, up + 1)
    for k in instants:
        if k - up < 0 or k + up >= len(t):
            continue
        eye.plot(window / up, i[k + window], color="tab:blue", alpha=0.3, linewidth=0.8)
        eye.plot(window / up, q[k + window], color="tab:orange", alpha=0.3, linewidth=0.8)
    eye.set_xlabel("symbols from the symbol instant")
    eye.set_title("eye diagram (I blue, Q orange)")
    eye.grid(True)

    fig.tight_layout()
    fig.savefig(os.path.join(folder, f'{source["name"]}_iq.png'), dpi=110)
    plt.close(fig)


def draw_pwm(folder, modulator):
    data = read_csv(os.path.join(folder, modulator["csv"]))
    t = data["time"]
    period = 1.0 / modulator["pwm_freq"] if modulator["pwm_freq"] > 0 else t[-1]
    two_periods = t <= t[0] + 2 * period
    gates = [data[f"g{k}"] for k in range(1, 7)]
    high = max(max(float(np.max(np.abs(g))) for g in gates), 1e-12)

    fig, axes = plt.subplots(4, 1, figsize=(12, 13))
    fig.suptitle(f'{modulator["name"]} (svpwm)')
    carrier = axes[0]
    carrier.plot(t[two_periods] * 1e3, data["carrier"][two_periods], "k", label="carrier")
    for k in range(1, 7):
        carrier.plot(t[two_periods] * 1e3, data[f"t{k}_internq"][two_periods], label=f"q{k}",
                     linestyle="-" if k % 2 else "--")
    carrier.set_title("carrier against the switching thresholds")
    carrier.set_xlabel("time (ms)")
    carrier.legend(loc="upper right", ncol=7, fontsize="small")
    carrier.grid(True)

    stacked = axes[1]
    for k, g in enumerate(gates):
        stacked.plot(t[two_periods] * 1e3, g[two_periods] / high + 1.5 * (5 - k), drawstyle="steps-post")
    stacked.set_yticks([1.5 * (5 - k) + 0.5 for k in range(6)], [f"g{k + 1}" for k in range(6)])
    stacked.set_title("gate signals")
    stacked.set_xlabel("time (ms)")
    stacked.grid(True)

    # The first switching of g1 with its partner g2, close enough to see the dead band.
    zoom = axes[2]
    edges = np.nonzero(np.diff(gates[0] != 0))[0]
    centre = t[edges[0]] if len(edges) else t[0]
    near = np.abs(t - centre) <= period / 20
    zoom.step(t[near] * 1e6, gates[0][near], where="post", label="g1")
    zoom.step(t[near] * 1e6, gates[1][near], where="post", label="g2", linestyle="--")
    zoom.set_title("dead band of the phase-a pair: both switches off")
    zoom.set_xlabel("time (us)")
    zoom.legend(loc="upper right")
    zoom.grid(True)

    sector = axes[3]
    sector.step(t * 1e3, data["sector_out"], where="post")
    sector.set_title("sector")
    sector.set_xlabel("time (ms)")
    sector.set_yticks(range(1, 7))
    sector.grid(True)

    fig.tight_layout()
    fig.savefig(os.path.join(folder, f'{modulator["name"]}_pwm.png'), dpi=110)
    plt.close(fig)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = argv[1]
    with open(os.path.join(folder, "plots.json")) as f:
        manifest = json.load(f)
    for source in manifest["iq"]:
        draw_iq(folder, source)
    for modulator in manifest["pwm"]:
        draw_pwm(folder, modulator)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
