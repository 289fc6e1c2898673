"""Signal-quality measures of korvi-host's waveforms, as pure functions over numpy arrays.

Shared by plot_results.py (figures) and signal_report.py (report.md, report.json). Each I/Q source
is described by its entry in plots.json: its model, its parameters as the library reads them back
and its timing (bits_per_symbol, symbol_rate, sample_rate).
"""
import csv
import json
import math
import os
import sys
import tempfile

import numpy as np
from scipy import optimize, signal, special

RAISED_COSINE, ROOT_RAISED_COSINE, COSINE, GAUSSIAN_OR_RECTANGULAR = 1, 2, 3, 4


def manifest_from_command_line(argv, usage):
    """The folder named by `script DIR` and its plots.json; (None, None) after the usage."""
    if len(argv) != 2:
        print(usage, file=sys.stderr)
        return None, None
    with open(os.path.join(argv[1], "plots.json")) as f:
        return argv[1], json.load(f)


def write_replacing(path, write, mode="wb"):
    """Writes `path` whole through a temporary file beside it, so a symbolic link at `path` is
    replaced rather than followed and a failed write leaves no half file."""
    fd, temporary = tempfile.mkstemp(dir=os.path.dirname(path) or ".", prefix="." + os.path.basename(path) + ".part-")
    try:
        with os.fdopen(fd, mode) as f:
            write(f)
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temporary, 0o666 & ~umask)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def save_figure(fig, path):
    write_replacing(path, lambda f: fig.savefig(f, format="png", dpi=110))


def read_csv(path):
    """korvi-host's CSV (RFC 4180): a header whose names may be quoted, v(t1,t1n) being one column,
    then rows of numbers."""
    with open(path, newline="") as f:
        names = next(csv.reader(f))
    values = np.loadtxt(path, delimiter=",", skiprows=1, ndmin=2)
    if values.size and values.shape[1] != len(names):
        raise ValueError(f"{path}: {len(names)} names in the header, {values.shape[1]} values per row")
    return {name: values[:, k] if values.size else np.empty(0) for k, name in enumerate(names)}


# ---------------------------------------------------------------- I/Q sources: timing

def settings(source):
    """The integers and reals the synthesis worked with."""
    p = source["parameters"]
    return {
        "M": int(p["M"]),
        "up": max(1, int(p["upfactor"])),
        "hold": int(p["upChoice"]) == 0,
        "filter": int(p["filtChoice"]),
        "taps": max(1, int(p["nTaps"])),
        "roll_off": float(p.get("rollOff", 0.0)),
        "bt": float(p.get("BT", 0.0)),
        "delay_q": int(p["upfactor"] * p.get("symFrac", 0.0)),
        "symbol_rate": float(source["symbol_rate"]),
        "sample_rate": float(source["sample_rate"]),
    }


def is_cpm(source):
    return source["model"] == "cpm_iq_source"


def matched_filtered(source):
    """Root-raised-cosine pulses are judged after a matched filter, as a receiver sees them."""
    return not is_cpm(source) and settings(source)["filter"] == ROOT_RAISED_COSINE


def symbol_offset(source):
    """The sample, counted from a symbol's first, at which the symbol is read.

    PSK and QAM: the pulse's centre, (nTaps - 1) / 2 samples of filter delay, rounded down for an
    even count; after a matched filter of the same length the two half-delays add up to nTaps - 1,
    a whole sample for every count. Half a symbol further for held symbols. CPM: the sample where
    the phase has taken the symbol's whole frequency pulse, nTaps samples on (Us - 1 more for held
    symbols).
    """
    s = settings(source)
    hold = s["up"] - 1 if s["hold"] else 0
    if is_cpm(source):
        return s["taps"] + hold
    delay = s["taps"] - 1 if matched_filtered(source) else (s["taps"] - 1) // 2
    return delay + hold // 2


def symbol_instants(count, source):
    return np.arange(symbol_offset(source), count, settings(source)["up"])


def root_raised_cosine_pulse(taps, samples_per_symbol, beta):
    """The textbook root-raised-cosine impulse response over `taps` samples, centred. Its taps sum
    to 1, so after the source's own root-raised-cosine pulse the symbols come out at their own
    scale."""
    t = (np.arange(taps) - (taps - 1) / 2) / samples_per_symbol
    h = np.empty(taps)
    for k, x in enumerate(t):
        if abs(x) < 1e-12:
            h[k] = 1 + beta * (4 / math.pi - 1)
        elif beta > 0 and abs(abs(x) - 1 / (4 * beta)) < 1e-9:
            h[k] = beta / math.sqrt(2) * ((1 + 2 / math.pi) * math.sin(math.pi / (4 * beta))
                                          + (1 - 2 / math.pi) * math.cos(math.pi / (4 * beta)))
        else:
            h[k] = (math.sin(math.pi * x * (1 - beta)) + 4 * beta * x * math.cos(math.pi * x * (1 + beta))) / (
                math.pi * x * (1 - (4 * beta * x) ** 2))
    return h / np.sum(h)


def received(i, q, source):
    """The complex baseband as a receiver reads it: after the matched filter for root-raised-cosine
    pulses, else as handed off. The length stays that of the waveform."""
    x = i + 1j * q
    if not matched_filtered(source):
        return x
    s = settings(source)
    h = root_raised_cosine_pulse(s["taps"], s["sample_rate"] / s["symbol_rate"], s["roll_off"])
    return np.convolve(x, h)[: len(x)]


# ---------------------------------------------------------------- spectra

def welch_psd(x, sample_rate, samples_per_symbol):
    """Two-sided power spectral density of a complex baseband, frequencies ascending. Segments of
    64 symbols resolve a pulse's spectrum to a 64th of the symbol rate; a short waveform gets
    shorter segments so that at least eight are averaged."""
    wanted = 2 ** math.ceil(math.log2(64 * samples_per_symbol))
    segment = min(wanted, 2 ** math.floor(math.log2(max(64, len(x) // 8))), len(x))
    f, p = signal.welch(x, fs=sample_rate, window="hann", nperseg=segment, return_onesided=False,
                        detrend=False, scaling="density")
    order = np.argsort(f)
    return f[order], p[order]


def occupied_bandwidth(f, psd, fraction=0.99):
    """The band holding `fraction` of the power, (1 - fraction) / 2 left out on either side."""
    cumulative = np.cumsum(psd)
    cumulative = cumulative / cumulative[-1]
    tail = (1 - fraction) / 2
    low = float(np.interp(tail, cumulative, f))
    high = float(np.interp(1 - tail, cumulative, f))
    return high - low, low, high


def band_power(f, psd, low, high):
    inside = (f >= low) & (f <= high)
    return float(np.sum(psd[inside]))


def adjacent_channel_power_ratio(f, psd, bandwidth):
    """Power in the channels of width `bandwidth` centred at +-bandwidth against the main channel
    centred at 0, in dB: (lower, upper)."""
    main = band_power(f, psd, -bandwidth / 2, bandwidth / 2)
    lower = band_power(f, psd, -1.5 * bandwidth, -0.5 * bandwidth)
    upper = band_power(f, psd, 0.5 * bandwidth, 1.5 * bandwidth)
    return tuple(10 * math.log10(max(p, 1e-300) / main) for p in (lower, upper))


def channel_bandwidth(source):
    """The width each channel of the ACPR is given: (1 + roll-off) Rs for the raised-cosine
    spectra, whose spectrum ends there; Rs for every other pulse (and a single tap, which shapes
    nothing)."""
    s = settings(source)
    if s["filter"] in (RAISED_COSINE, ROOT_RAISED_COSINE) and s["taps"] > 1 and not is_cpm(source):
        return (1 + s["roll_off"]) * s["symbol_rate"]
    return s["symbol_rate"]


def raised_cosine_spectrum(f, symbol_rate, beta):
    """Amplitude of the raised-cosine spectrum: 1 in band, cos^2 over the roll-off, 0 beyond."""
    a = np.abs(f) / symbol_rate
    low, high = (1 - beta) / 2, (1 + beta) / 2
    h = np.where(a <= low, 1.0, 0.0)
    if beta > 0:
        middle = (a > low) & (a <= high)
        h = np.where(middle, np.cos((a - low) * math.pi / (2 * beta)) ** 2, h)
    return h


def pulse_taps(source):
    """The cosine and Gaussian pulses of PSK and QAM, from their textbook forms over nTaps samples."""
    s = settings(source)
    ts = 1 / s["sample_rate"]
    period = 1 / s["symbol_rate"]
    n = np.arange(s["taps"])
    length = max(1, int((s["taps"] - 1) / (period / ts)))
    if s["filter"] == COSINE:
        return 1 - np.cos(2 * math.pi * n * ts / (length * period))
    b = s["bt"] / period
    centre = length * period / 2
    scale = 2 * math.pi * b / math.sqrt(math.log(2))
    t = n * ts
    return 0.5 * (special.erf((t - centre + period / 2) * scale / math.sqrt(2))
                  - special.erf((t - centre - period / 2) * scale / math.sqrt(2)))


def ideal_psd(f, source):
    """The spectrum the pulse shape alone gives independent symbols, 1 at f = 0; None for CPM,
    whose spectrum has no closed form of its pulse."""
    if is_cpm(source):
        return None
    s = settings(source)
    if s["taps"] == 1:
        amplitude = np.ones_like(f)  # one tap of 1 whatever the design
    elif s["filter"] == RAISED_COSINE:
        amplitude = raised_cosine_spectrum(f, s["symbol_rate"], s["roll_off"])
    elif s["filter"] == ROOT_RAISED_COSINE:
        amplitude = np.sqrt(raised_cosine_spectrum(f, s["symbol_rate"], s["roll_off"]))
    else:
        taps = pulse_taps(source)
        phase = np.exp(-2j * math.pi * np.outer(f / s["sample_rate"], np.arange(len(taps))))
        amplitude = np.abs(phase @ taps) / abs(np.sum(taps))
    if s["hold"]:
        x = f / s["sample_rate"]
        with np.errstate(invalid="ignore", divide="ignore"):
            dirichlet = np.sin(math.pi * x * s["up"]) / (s["up"] * np.sin(math.pi * x))
        amplitude = amplitude * np.where(np.abs(np.sin(math.pi * x)) < 1e-12, 1.0, dirichlet)
    return amplitude ** 2


def level_at(f, psd, frequency, symbol_rate):
    """The PSD at `frequency` against its in-band level (the mean over |f| < 0.1 Rs), in dB. A
    spectrum estimated from random symbols scatters from bin to bin, so the level is read off a
    parabola fitted in dB over +-Rs/16, which also follows a bending roll-off without bias."""
    in_band = np.mean(psd[np.abs(f) < max(0.1 * symbol_rate, f[1] - f[0])])
    # At least five bins, however coarse the spectrum of a short waveform is.
    near = np.abs(f - frequency) <= max(symbol_rate / 16, 2.5 * (f[1] - f[0]))
    level = 10 * np.log10(np.maximum(psd[near], 1e-300) / in_band)
    fit = np.polyfit((f[near] - frequency) / symbol_rate, level, 2)
    return float(fit[-1])


# ---------------------------------------------------------------- constellations

def reference_constellation(source):
    """The ideal points of PSK (on the unit circle, turned by offset_phase) and QAM (the square
    grid), scaled to unit mean power."""
    s = settings(source)
    if source["model"] == "psk_iq_source":
        angles = 2 * math.pi * np.arange(s["M"]) / s["M"] + float(source["parameters"].get("offset_phase", 0.0))
        points = np.exp(1j * angles)
    else:
        levels = np.arange(math.ceil(math.sqrt(s["M"])))
        levels = 2 * levels + 1 - len(levels)
        points = (levels[:, None] + 1j * levels[None, :]).ravel()
    return points / math.sqrt(np.mean(np.abs(points) ** 2))


def symbol_values(x, source):
    """The samples at the symbol instants; Q is read D samples later when it is delayed."""
    instants = symbol_instants(len(x), source)
    delay = settings(source)["delay_q"]
    instants = instants[instants + delay < len(x)]
    return x[instants].real + 1j * x[instants + delay].imag


def nearest_points(values, points, chunk=65536):
    """The ideal point nearest to each value, decided a chunk at a time to bound the memory."""
    decided = np.empty_like(values)
    for start in range(0, len(values), chunk):
        part = values[start:start + chunk]
        decided[start:start + chunk] = points[np.argmin(np.abs(part[:, None] - points[None, :]), axis=1)]
    return decided


def error_vector_magnitude(values, points):
    """RMS error against the nearest ideal points after the best complex gain, in percent of the
    ideal points' RMS; two passes of decision and least-squares gain."""
    gain = math.sqrt(np.mean(np.abs(points) ** 2) / max(np.mean(np.abs(values) ** 2), 1e-300))
    for _ in range(2):
        decided = nearest_points(gain * values, points)
        gain = np.vdot(values, decided) / max(np.vdot(values, values).real, 1e-300)
    error = gain * values - decided
    return 100 * math.sqrt(np.mean(np.abs(error) ** 2) / np.mean(np.abs(decided) ** 2))


def peak_to_average_power(x):
    power = np.abs(x) ** 2
    return 10 * math.log10(float(np.max(power) / np.mean(power)))


# ---------------------------------------------------------------- CPM

def envelope_deviation(x):
    """Largest and RMS departure of |I + jQ| from 1."""
    d = np.abs(x) - 1
    return float(np.max(np.abs(d))), float(math.sqrt(np.mean(d * d)))


def measured_modulation_index(x, source):
    """The largest phase change over one symbol between settled instants, over pi (M - 1): exact
    when the bits hold a run of extreme symbols as long as the pulse."""
    s = settings(source)
    phase = np.unwrap(np.angle(x))
    instants = symbol_instants(len(x), source)
    if len(instants) < 2:
        return float("nan")
    steps = np.diff(phase[instants])
    return float(np.max(np.abs(steps)) / (math.pi * (s["M"] - 1)))


# ---------------------------------------------------------------- svpwm

def switch_states(gates):
    """Each gate as on (True) or off, against half the highest gate level seen."""
    high = max(float(np.max(np.abs(g))) for g in gates)
    return [np.abs(g) > 0.5 * high for g in gates]


def edges(t, state, rising):
    """Times of the first sample in the new state after each switching."""
    change = np.nonzero(np.diff(state.astype(int)) == (1 if rising else -1))[0] + 1
    return t[change]


def switching_frequency(t, state):
    on = edges(t, state, True)
    if len(on) < 2:
        return float("nan")
    return (len(on) - 1) / float(on[-1] - on[0])


def dead_times(t, first_off_state, then_on_state):
    """For each turn-off of one switch, the time until its partner turns on, when that comes before
    the first switch turns on again."""
    offs = edges(t, first_off_state, False)
    ons = edges(t, then_on_state, True)
    back = edges(t, first_off_state, True)
    next_on = np.searchsorted(ons, offs, side="left")
    next_back = np.searchsorted(back, offs, side="right")
    has_on = next_on < len(ons)
    on_at = ons[np.minimum(next_on, len(ons) - 1)] if len(ons) else np.full(len(offs), np.inf)
    back_at = back[np.minimum(next_back, len(back) - 1)] if len(back) else np.full(len(offs), np.inf)
    back_at = np.where(next_back < len(back), back_at, np.inf)
    keep = has_on & (back_at >= on_at)
    return on_at[keep] - offs[keep]


def fitted_sine(t, v):
    """Amplitude, frequency and phase of the sinusoid that best fits v(t)."""
    # A long transient is thinned for the fit: 200 000 samples pin a sinusoid down.
    stride = max(1, len(t) // 200000)
    t, v = t[::stride], v[::stride] - np.mean(v)
    span = t[-1] - t[0]
    crossings = np.count_nonzero(np.diff(np.signbit(v).astype(int)))
    guess = max(crossings, 1) / (2 * span)
    grid = np.linspace(0.5 * guess, 1.5 * guess, 201)
    best = grid[np.argmax([abs(np.sum(v * np.exp(-2j * math.pi * f * t))) for f in grid])]

    def model(t, a, f, phase):
        return a * np.sin(2 * math.pi * f * t + phase)

    a0 = math.sqrt(2 * np.mean(v * v))
    (a, f, phase), _ = optimize.curve_fit(model, t, v, p0=[a0, best, 0.0])
    return abs(a), abs(f), phase


def fundamental(t, v, frequency):
    """Complex amplitude of v at `frequency`, over the whole periods that end at the last sample."""
    period = 1 / frequency
    # A fitted frequency a hair off still counts a run of whole periods as whole.
    periods = math.floor((t[-1] - t[0]) / period + 1e-3)
    start = t[-1] - periods * period if periods >= 1 else t[0]
    inside = t >= start - 1e-12 * period
    tt, vv = t[inside], v[inside]
    span = tt[-1] - tt[0]
    return 2 / span * np.trapz(vv * np.exp(-2j * math.pi * frequency * tt), tt), periods


def duty_per_period(t, state, period):
    """The on fraction of each whole PWM period, with the period's centre time."""
    count = math.floor((t[-1] - t[0]) / period * (1 + 1e-9))
    bounds = np.searchsorted(t, t[0] + np.arange(count + 1) * period)
    on = np.concatenate([[0], np.cumsum(state)])
    samples = np.maximum(np.diff(bounds), 1)
    centres = t[0] + (np.arange(count) + 0.5) * period
    return centres, (on[bounds[1:]] - on[bounds[:-1]]) / samples


def ideal_duty(va, vb, vc, vdc):
    """Space-vector duty of each leg: 1/2 + (v - (max + min) / 2) / vdc for the three references."""
    references = np.vstack([va, vb, vc])
    offset = -(references.max(axis=0) + references.min(axis=0)) / 2
    return 0.5 + (references + offset) / vdc
