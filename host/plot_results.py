#!/usr/bin/python3
"""Figures of a korvi-host run.

Usage: plot_results.py DIR

Reads DIR/plots.json, which korvi-host writes with --plot, and the CSV files it names, and writes
one PNG per I/Q source (waveforms, constellation at the symbol instants, eye diagram), one per
pulse-width modulator (carrier against the switching thresholds, gate signals, both edges of the
phase-a dead band, sector) and tran.png with every printed trace of the transient.
"""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (the backend must be chosen first)
import numpy as np  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import signal_quality as sq  # noqa: E402

SCALED = "(x V, the source's amplitude)"


def draw_iq(folder, source):
    data = sq.read_csv(os.path.join(folder, source["csv"]))
    t = data["time"]
    up = sq.settings(source)["up"]
    x = sq.received(data["I"], data["Q"], source)
    instants = sq.symbol_instants(len(t), source)
    after_filter = " after a matched root-raised-cosine filter" if sq.matched_filtered(source) else ""
    where = "where the phase has settled" if sq.is_cpm(source) else "at the pulse centres"

    fig, (waves, constellation, eye) = plt.subplots(1, 3, figsize=(16, 4.8))
    fig.suptitle(f'{source["name"]} ({source["model"]})')
    shown = slice(0, min(len(t), 24 * up))
    marked = instants[instants < shown.stop]
    waves.plot(t[shown] * 1e3, data["I"][shown], label="I")
    waves.plot(t[shown] * 1e3, data["Q"][shown], label="Q")
    if not sq.matched_filtered(source):
        waves.plot(t[marked] * 1e3, data["I"][marked], "k.", label="symbol instants")
    waves.set_xlabel("time (ms)")
    waves.set_ylabel(f"I, Q {SCALED}")
    waves.set_title("I and Q as handed off")
    waves.legend(loc="upper right")
    waves.grid(True)

    values = sq.symbol_values(x, source)
    constellation.plot(values.real, values.imag, "o", alpha=0.5)
    constellation.set_aspect("equal", adjustable="datalim")
    constellation.axhline(0, color="gray", linewidth=0.5)
    constellation.axvline(0, color="gray", linewidth=0.5)
    constellation.set_xlabel(f"I {SCALED}")
    constellation.set_ylabel(f"Q {SCALED}")
    constellation.set_title(f"constellation{after_filter}\n{len(values)} symbols {where}", fontsize="medium")
    constellation.grid(True)

    # Two symbols around each symbol instant, overlaid.
    window = np.arange(-up, up + 1)
    for k in instants:
        if k - up < 0 or k + up >= len(t):
            continue
        eye.plot(window / up, x[k + window].real, color="tab:blue", alpha=0.3, linewidth=0.8)
        eye.plot(window / up, x[k + window].imag, color="tab:orange", alpha=0.3, linewidth=0.8)
    eye.set_xlabel("symbols from the symbol instant")
    eye.set_ylabel(f"I (blue), Q (orange) {SCALED}")
    eye.set_title(f"eye diagram{after_filter}", fontsize="medium")
    eye.grid(True)

    fig.tight_layout()
    sq.save_figure(fig, os.path.join(folder, f'{source["stem"]}_iq.png'))
    plt.close(fig)


def draw_edge(axis, t, upper, lower, off_edge, names, period):
    """Both gates of a pair around the first time `off_edge` of them turns off."""
    offs = sq.edges(t, off_edge, False)
    centre = offs[0] if len(offs) else t[0]
    near = np.abs(t - centre) <= period / 40
    axis.step(t[near] * 1e6, upper[near], where="post", label=names[0])
    axis.step(t[near] * 1e6, lower[near], where="post", label=names[1], linestyle="--")
    axis.set_xlabel("time (us)")
    axis.set_ylabel("gate (V)")
    axis.legend(loc="upper right")
    axis.grid(True)


def draw_pwm(folder, modulator):
    data = sq.read_csv(os.path.join(folder, modulator["csv"]))
    t = data["time"]
    pwm_freq = modulator["parameters"]["pwm_freq"]
    period = 1.0 / pwm_freq if pwm_freq > 0 else t[-1]
    two_periods = t <= t[0] + 2 * period
    gates = [data[f"g{k}"] for k in range(1, 7)]
    states = sq.switch_states(gates)
    high = max(max(float(np.max(np.abs(g))) for g in gates), 1e-12)

    fig = plt.figure(figsize=(12, 15))
    grid = fig.add_gridspec(5, 2)
    fig.suptitle(f'{modulator["name"]} (svpwm)')
    carrier = fig.add_subplot(grid[0, :])
    carrier.plot(t[two_periods] * 1e3, data["carrier"][two_periods], "k", label="carrier")
    for k in range(1, 7):
        carrier.plot(t[two_periods] * 1e3, data[f"t{k}_internq"][two_periods], label=f"t{k}_internq",
                     linestyle="-" if k % 2 else "--")
    carrier.set_title("carrier against the switching thresholds")
    carrier.set_xlabel("time (ms)")
    carrier.set_ylabel("carrier (V), thresholds")
    carrier.legend(loc="upper right", ncol=7, fontsize="small")
    carrier.grid(True)

    stacked = fig.add_subplot(grid[1, :])
    for k, g in enumerate(gates):
        stacked.plot(t[two_periods] * 1e3, g[two_periods] / high + 1.5 * (5 - k), drawstyle="steps-post")
    stacked.set_yticks([1.5 * (5 - k) + 0.5 for k in range(6)], [f"g{k + 1}" for k in range(6)])
    stacked.set_title(f"gate signals, each 0 to {high:g} V")
    stacked.set_xlabel("time (ms)")
    stacked.set_ylabel("gate (stacked)")
    stacked.grid(True)

    falling = fig.add_subplot(grid[2, 0])
    draw_edge(falling, t, gates[0], gates[1], states[0], ("g1", "g2"), period)
    falling.set_title("dead band, g1 off then g2 on", fontsize="medium")
    rising = fig.add_subplot(grid[2, 1])
    draw_edge(rising, t, gates[0], gates[1], states[1], ("g1", "g2"), period)
    rising.set_title("dead band, g2 off then g1 on", fontsize="medium")

    references = fig.add_subplot(grid[3, :])
    for name in ("va", "vb", "vc", "vdc"):
        references.plot(t * 1e3, data[name], label=name)
    references.set_title("phase references and bus")
    references.set_xlabel("time (ms)")
    references.set_ylabel("voltage (V)")
    references.legend(loc="upper right", ncol=4)
    references.grid(True)

    sector = fig.add_subplot(grid[4, :])
    sector.step(t * 1e3, data["sector_out"], where="post")
    sector.set_title("sector_out")
    sector.set_xlabel("time (ms)")
    sector.set_ylabel("sector (1 to 6)")
    sector.set_yticks(range(1, 7))
    sector.grid(True)

    fig.tight_layout()
    sq.save_figure(fig, os.path.join(folder, f'{modulator["stem"]}_pwm.png'))
    plt.close(fig)


def unit_of(column):
    return "V" if column.startswith("v(") else "value"


def draw_traces(folder, transient):
    data = sq.read_csv(os.path.join(folder, transient["csv"]))
    columns = transient["columns"]
    if not columns:
        return
    fig, axes = plt.subplots(len(columns), 1, figsize=(12, 1.9 * len(columns) + 1), sharex=True, squeeze=False)
    fig.suptitle(f'printed traces ({transient["csv"]})')
    for axis, column in zip(axes[:, 0], columns):
        axis.plot(data["time"] * 1e3, data[column], linewidth=0.7)
        axis.set_ylabel(f"{column} ({unit_of(column)})", fontsize="small")
        axis.grid(True)
    axes[-1, 0].set_xlabel("time (ms)")
    fig.tight_layout()
    sq.save_figure(fig, os.path.join(folder, "tran.png"))
    plt.close(fig)


def main(argv):
    folder, manifest = sq.manifest_from_command_line(argv, __doc__)
    if manifest is None:
        return 2
    for source in manifest["iq"]:
        draw_iq(folder, source)
    for modulator in manifest["pwm"]:
        draw_pwm(folder, modulator)
    if manifest["transient"]:
        draw_traces(folder, manifest["transient"])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
