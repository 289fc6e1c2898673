#!/usr/bin/python3
"""Signal-quality report of a korvi-host run.

Usage: signal_report.py DIR

Reads DIR/plots.json, which korvi-host writes with --report, and the CSV files it names, and
writes DIR/report.md, DIR/report.json and per instance a PNG: <name>_spectrum.png for each I/Q
source (Welch spectrum with the ideal shape of its pulse), <name>_duty.png for each pulse-width
modulator (each leg's duty cycle against the space-vector ideal).
"""
import json
import math
import os
import sys
import warnings
from urllib.parse import quote

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (the backend must be chosen first)
import numpy as np  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import signal_quality as sq  # noqa: E402


# A Welch spectrum averages at least eight segments; below that many symbols it says nothing.
SPECTRUM_SYMBOLS = 8


def measure_iq(folder, source):
    data = sq.read_csv(os.path.join(folder, source["csv"]))
    s = sq.settings(source)
    rs, fs = s["symbol_rate"], s["sample_rate"]
    x = data["I"] + 1j * data["Q"]
    result = {
        "model": source["model"],
        "samples": len(x),
        "symbol_rate_hz": rs,
        "sample_rate_hz": fs,
        "papr_db": sq.peak_to_average_power(x) if len(x) else math.nan,
        "not_measured": {},
    }
    skipped = result["not_measured"]

    def stop_time_for(samples):
        """The advice for a waveform of `samples` samples: whole symbols, one more than tstop / T."""
        return f"make the .tran stop time at least {math.ceil(samples / s['up']) / rs:.6g} s"

    symbols = len(x) // s["up"]
    if symbols < SPECTRUM_SYMBOLS:
        skipped["spectrum, 99 % bandwidth, PSD at Rs/2, ACPR"] = (
            f"the waveform holds {len(x)} samples, {symbols} symbol{'s' if symbols != 1 else ''} of "
            f"{s['up']}, and a spectrum needs at least {SPECTRUM_SYMBOLS} symbols: "
            + stop_time_for(SPECTRUM_SYMBOLS * s["up"]))
    else:
        f, psd = sq.welch_psd(x, fs, s["up"])
        channel = sq.channel_bandwidth(source)
        result["acpr_channel_bandwidth_hz"] = channel
        if sq.band_power(f, psd, -channel / 2, channel / 2) > 0:
            bandwidth, low, high = sq.occupied_bandwidth(f, psd)
            result["acpr_lower_db"], result["acpr_upper_db"] = sq.adjacent_channel_power_ratio(f, psd, channel)
            result.update({"occupied_bandwidth_99_hz": bandwidth, "occupied_bandwidth_99_symbol_rates": bandwidth / rs,
                           "psd_at_half_symbol_rate_db": sq.level_at(f, psd, rs / 2, rs)})
            ideal = sq.ideal_psd(f, source)
            if ideal is not None:
                result["ideal_psd_at_half_symbol_rate_db"] = 10 * math.log10(
                    max(float(np.interp(rs / 2, f, ideal)), 1e-300))
            draw_spectrum(folder, source, f, psd, ideal, (low, high), channel)
        else:
            skipped["spectrum, 99 % bandwidth, PSD at Rs/2, ACPR"] = "the waveform holds no power in its channel"
    first, count = sq.symbol_offset(source), len(x)
    if sq.is_cpm(source):
        worst, rms = sq.envelope_deviation(x)
        p = source["parameters"]
        result.update({
            "envelope_deviation_max": worst,
            "envelope_deviation_rms": rms,
            "modulation_index_textbook": 2 * p["freq_deviation"] / rs,
        })
        if len(sq.symbol_instants(count, source)) >= 2:
            result["modulation_index_measured"] = sq.measured_modulation_index(x, source)
        else:
            skipped["modulation index"] = (
                f"it needs two instants where a symbol's frequency pulse has been taken in whole, the first at "
                f"sample {first} and one every {s['up']} samples on; the waveform holds {count}: "
                + stop_time_for(first + s["up"] + 1))
    else:
        values = sq.symbol_values(sq.received(data["I"], data["Q"], source), source)
        result["evm_after_matched_filter"] = sq.matched_filtered(source)
        if len(values):
            result["evm_percent"] = sq.error_vector_magnitude(values, sq.reference_constellation(source))
            result["evm_symbols"] = len(values)
        else:
            skipped["EVM"] = (
                f"no symbol centre lies inside the waveform: the filter puts the first at sample {first}, the "
                f"waveform holds {count}: " + stop_time_for(first + 1))
    return result


def draw_spectrum(folder, source, f, psd, ideal, edges, channel):
    rs = sq.settings(source)["symbol_rate"]
    in_band = np.mean(psd[np.abs(f) < 0.1 * rs])
    fig, axis = plt.subplots(figsize=(10, 5))
    axis.plot(f / rs, 10 * np.log10(np.maximum(psd / in_band, 1e-30)), label="measured (Welch)")
    if ideal is not None:
        axis.plot(f / rs, 10 * np.log10(np.maximum(ideal, 1e-30)), "--", label="ideal shape of the pulse")
    for edge in edges:
        axis.axvline(edge / rs, color="gray", linestyle=":")
    for centre in (-channel, channel):
        axis.axvspan((centre - channel / 2) / rs, (centre + channel / 2) / rs, color="tab:red", alpha=0.08)
    axis.set_ylim(-100, 10)
    axis.set_xlim(-4, 4)
    axis.set_xlabel("frequency / symbol rate (baseband)")
    axis.set_ylabel("power spectral density (dB, in-band = 0)")
    axis.set_title(f'{source["name"]} ({source["model"]}): 99 % bandwidth dotted, adjacent channels shaded')
    axis.legend(loc="upper right")
    axis.grid(True)
    fig.tight_layout()
    sq.save_figure(fig, os.path.join(folder, f'{source["stem"]}_spectrum.png'))
    plt.close(fig)


def summary(values):
    if not len(values):
        return {"count": 0}
    return {"count": len(values), "min": float(np.min(values)), "mean": float(np.mean(values)),
            "max": float(np.max(values))}


def measure_pwm(folder, modulator):
    data = sq.read_csv(os.path.join(folder, modulator["csv"]))
    t = data["time"]
    p = modulator["parameters"]
    span = float(t[-1] - t[0]) if len(t) >= 2 else 0.0
    result = {
        "pwm_freq_hz": p["pwm_freq"],
        "dead_time_igbt_s": p["dead_time_igbt"],
        "time_resolution_s": float(np.median(np.diff(t))) if len(t) >= 2 else math.nan,
        "switching_frequency_hz": [],
        "dead_time_s": {},
        "duty_cycle": {},
        "line_to_line_fundamental": {},
        "not_measured": {},
    }
    skipped = result["not_measured"]
    pwm_period = 1 / p["pwm_freq"] if p["pwm_freq"] > 0 else math.inf
    if not span >= pwm_period:
        skipped["switching, dead times, duty cycles, line-to-line fundamental"] = (
            f"the run of {span:.6g} s is shorter than one PWM period 1/pwm_freq = {pwm_period:.6g} s: make the "
            f".tran stop time at least {2 * pwm_period:.6g} s")
        return result
    states = sq.switch_states([data[f"g{k}"] for k in range(1, 7)])
    frequencies = [sq.switching_frequency(t, s) for s in states]
    result["switching_frequency_hz"] = frequencies
    legs = {"a": (0, 1), "b": (2, 3), "c": (4, 5)}
    for upper, lower in legs.values():
        u, w = f"g{upper + 1}", f"g{lower + 1}"
        result["dead_time_s"][f"{u}_off_to_{w}_on"] = summary(sq.dead_times(t, states[upper], states[lower]))
        result["dead_time_s"][f"{w}_off_to_{u}_on"] = summary(sq.dead_times(t, states[lower], states[upper]))
    if not np.any(np.isfinite(frequencies)):
        skipped["duty cycles, line-to-line fundamental"] = "no switch turned on twice during the run"
        return result
    try:
        amplitude, reference_frequency, _ = sq.fitted_sine(t, data["va"])
    except (RuntimeError, ValueError, TypeError):
        skipped["duty cycles, line-to-line fundamental"] = "the phase-a reference fits no sinusoid over the run"
        return result
    result["reference_frequency_hz"], result["reference_amplitude_v"] = reference_frequency, amplitude
    # The fitted frequency may come out a hair above the reference's own over a run of exactly one period.
    if not span * reference_frequency >= 0.99:
        skipped["duty cycles, line-to-line fundamental"] = (
            f"the run of {span:.6g} s is shorter than one reference period of {1 / reference_frequency:.6g} s: make "
            f"the .tran stop time at least {1 / reference_frequency:.6g} s")
        return result

    period = 1 / np.nanmean(frequencies)
    vdc = data["vdc"]
    centres, duties = [], {}
    for leg, (upper, _) in legs.items():
        centres, duties[leg] = sq.duty_per_period(t, states[upper], period)
    # The last whole reference period, or all of the run when it is shorter.
    start = max(t[0], t[-1] - 1 / reference_frequency)
    shown = centres >= start - 0.5 * period
    at = {name: np.interp(centres, t, data[name]) for name in ("va", "vb", "vc", "vdc")}
    ideal = dict(zip(legs, sq.ideal_duty(at["va"], at["vb"], at["vc"], at["vdc"])))
    for leg in legs:
        result["duty_cycle"][leg] = {
            "min": float(np.min(duties[leg][shown])), "mean": float(np.mean(duties[leg][shown])),
            "max": float(np.max(duties[leg][shown])),
            "max_error_against_ideal": float(np.max(np.abs(duties[leg][shown] - ideal[leg][shown]))),
        }
    leg_voltage = {leg: vdc * states[upper] for leg, (upper, _) in legs.items()}
    for a, b, ra, rb in (("a", "b", "va", "vb"), ("b", "c", "vb", "vc"), ("c", "a", "vc", "va")):
        measured, periods = sq.fundamental(t, leg_voltage[a] - leg_voltage[b], reference_frequency)
        reference, _ = sq.fundamental(t, data[ra] - data[rb], reference_frequency)
        result["line_to_line_fundamental"][f"v{a}{b}"] = {
            "measured_amplitude_v": float(abs(measured)), "reference_amplitude_v": float(abs(reference)),
            "ratio": float(abs(measured) / abs(reference)),
            "phase_difference_deg": float(np.degrees(np.angle(measured / reference))),
            "reference_periods": periods,
        }
    draw_duty(folder, modulator, centres[shown], {k: v[shown] for k, v in duties.items()},
              {k: v[shown] for k, v in ideal.items()})
    return result


def draw_duty(folder, modulator, centres, duties, ideal):
    fig, axis = plt.subplots(figsize=(10, 5))
    for leg, colour in zip(duties, ("tab:blue", "tab:orange", "tab:green")):
        axis.plot(centres * 1e3, duties[leg], ".", color=colour, label=f"leg {leg} (upper switch)")
        axis.plot(centres * 1e3, ideal[leg], "-", color=colour, alpha=0.5, label=f"leg {leg} space-vector ideal")
    axis.set_xlabel("time (ms)")
    axis.set_ylabel("duty cycle per PWM period (0 to 1)")
    axis.set_title(f'{modulator["name"]} (svpwm): duty cycles over a reference period')
    axis.legend(loc="upper right", ncol=2, fontsize="small")
    axis.grid(True)
    fig.tight_layout()
    sq.save_figure(fig, os.path.join(folder, f'{modulator["stem"]}_duty.png'))
    plt.close(fig)


def not_measured_lines(r):
    """What a short run could not give, and why; empty when everything was measured."""
    lines = [f"- not measured: {what}: {why}" for what, why in r["not_measured"].items()]
    return lines + [""] if lines else []


def iq_markdown(name, stem, r):
    lines = [f"## {name} ({r['model']})", ""]
    if "occupied_bandwidth_99_hz" in r:
        lines += [f"![spectrum]({quote(stem)}_spectrum.png)", ""]
    lines += ["| measure | value |", "|---|---|",
              f"| symbol rate | {r['symbol_rate_hz']:.6g} Hz |",
              f"| sample rate | {r['sample_rate_hz']:.6g} Hz ({r['samples']} samples) |"]
    if "occupied_bandwidth_99_hz" in r:
        lines += [f"| 99 % occupied bandwidth | {r['occupied_bandwidth_99_hz']:.6g} Hz "
                  f"({r['occupied_bandwidth_99_symbol_rates']:.4f} Rs) |",
                  f"| PSD at Rs/2 against in-band | {r['psd_at_half_symbol_rate_db']:.2f} dB"
                  + (f" (ideal {r['ideal_psd_at_half_symbol_rate_db']:.2f} dB)"
                     if "ideal_psd_at_half_symbol_rate_db" in r else "") + " |",
                  f"| ACPR, channels of {r['acpr_channel_bandwidth_hz']:.6g} Hz at +-that | "
                  f"lower {r['acpr_lower_db']:.1f} dB, upper {r['acpr_upper_db']:.1f} dB |"]
    lines.append(f"| peak-to-average power | {r['papr_db']:.2f} dB |")
    if "evm_percent" in r:
        where = "after a textbook matched root-raised-cosine filter" if r["evm_after_matched_filter"] else \
            "at the pulse centres"
        lines.append(f"| EVM over {r['evm_symbols']} symbols, {where} | {r['evm_percent']:.3f} % |")
    if "envelope_deviation_max" in r:
        lines.append(f"| envelope deviation, largest and RMS | {r['envelope_deviation_max']:.3g}, "
                     f"{r['envelope_deviation_rms']:.3g} |")
    if "modulation_index_measured" in r:
        lines.append(f"| modulation index, measured (textbook 2 freq_deviation T) | "
                     f"{r['modulation_index_measured']:.4f} ({r['modulation_index_textbook']:.4f}) |")
    return lines + [""] + not_measured_lines(r)


def pwm_markdown(name, stem, r):
    lines = [f"## {name} (svpwm)", ""]
    if r["duty_cycle"]:
        lines += [f"![duty cycles]({quote(stem)}_duty.png)", ""]
    reference = (f"Reference {r['reference_amplitude_v']:.4g} V at {r['reference_frequency_hz']:.4g} Hz; "
                 if "reference_frequency_hz" in r else "")
    lines += [f"{reference}pwm_freq {r['pwm_freq_hz']:.6g} Hz; dead_time_igbt {r['dead_time_igbt_s']:.4g} s; "
              f"times resolved to {r['time_resolution_s']:.3g} s.", ""]
    if r["switching_frequency_hz"]:
        lines += ["| switch | switching frequency |", "|---|---|"]
        lines += [f"| g{k + 1} | {f:.6g} Hz |" for k, f in enumerate(r["switching_frequency_hz"])]
        lines += ["", "| edge | dead time min / mean / max | edges |", "|---|---|---|"]
        for edge, d in r["dead_time_s"].items():
            value = f"{d['min']:.4g} / {d['mean']:.4g} / {d['max']:.4g} s" if d["count"] else "never"
            lines.append(f"| {edge.replace('_', ' ')} | {value} | {d['count']} |")
        lines.append("")
    if r["duty_cycle"]:
        lines += ["| leg | duty min / mean / max | largest error against the ideal |", "|---|---|---|"]
        for leg, d in r["duty_cycle"].items():
            lines.append(f"| {leg} | {d['min']:.4f} / {d['mean']:.4f} / {d['max']:.4f} | "
                         f"{d['max_error_against_ideal']:.4f} |")
        lines += ["", "| line to line | fundamental measured | reference | ratio | phase | periods |",
                  "|---|---|---|---|---|---|"]
        for pair, d in r["line_to_line_fundamental"].items():
            lines.append(f"| {pair} | {d['measured_amplitude_v']:.4g} V | {d['reference_amplitude_v']:.4g} V | "
                         f"{d['ratio']:.4f} | {d['phase_difference_deg']:.2f} deg | {d['reference_periods']} |")
        lines.append("")
    return lines + not_measured_lines(r)


def markdown(report, stems):
    """stems: the file-name stem of each instance name; a link holds it %-encoded."""
    lines = ["# Signal-quality report", ""]
    for name, r in report["iq"].items():
        lines += iq_markdown(name, stems[name], r)
    for name, r in report["pwm"].items():
        lines += pwm_markdown(name, stems[name], r)
    lines += ["Measures: Welch spectrum (Hann window) of I + jQ as handed off; the 99 % bandwidth leaves 0.5 % "
              "of the power out on either side; ACPR compares the channels centred at +-B with the one at 0, "
              "B = (1 + rollOff) Rs for the raised-cosine spectra, else Rs; EVM after the least-squares complex "
              "gain against the nearest ideal points; the leg voltages of svpwm are vdc while the upper switch "
              "is on and 0 otherwise.", ""]
    return "\n".join(lines)


def finite_or_null(value):
    """JSON has no NaN: a measure that a waveform too short cannot give is written as null."""
    if isinstance(value, dict):
        return {k: finite_or_null(v) for k, v in value.items()}
    if isinstance(value, list):
        return [finite_or_null(v) for v in value]
    if isinstance(value, float) and not math.isfinite(value):
        return None
    return value


def main(argv):
    folder, manifest = sq.manifest_from_command_line(argv, __doc__)
    if manifest is None:
        return 2
    # A waveform of a few symbols gives measures of little meaning, not errors; numpy's remarks on
    # them would only clutter korvi-host's output.
    warnings.simplefilter("ignore")
    report = {"iq": {s["name"]: measure_iq(folder, s) for s in manifest["iq"]},
              "pwm": {m["name"]: measure_pwm(folder, m) for m in manifest["pwm"]}}
    text = json.dumps(finite_or_null(report), indent=2, allow_nan=False)
    sq.write_replacing(os.path.join(folder, "report.json"), lambda f: f.write(text), "w")
    stems = {s["name"]: s["stem"] for s in manifest["iq"] + manifest["pwm"]}
    sq.write_replacing(os.path.join(folder, "report.md"), lambda f: f.write(markdown(report, stems)), "w")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
