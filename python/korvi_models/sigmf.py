"""SigMF recordings of an I/Q waveform: cf32_le, which GNU Radio's file and SigMF sources and most
SDR tools read as complex float32, or cf64_le; optionally scaled so the peak |I + jQ| is 1."""
import json
import math
import os
import tempfile

import numpy as np

DATATYPES = {"cf32_le": "<c8", "cf64_le": "<c16"}
SCALES = (None, "peak")


def base_path(path):
    path = os.fspath(path)
    for suffix in (".sigmf-data", ".sigmf-meta", ".sigmf"):
        if path.endswith(suffix):
            return path[: -len(suffix)]
    return path


def scale_factor(i, q, scale):
    """The factor the samples are multiplied by: 1, or 1 / max |I + jQ| for "peak"."""
    if scale not in SCALES:
        raise ValueError(f"scale={scale!r}: give scale=None or scale='peak'")
    if scale is None:
        return 1.0
    peak = float(np.max(np.hypot(i, q))) if len(i) else 0.0
    if not (peak > 0.0 and math.isfinite(peak)):
        raise ValueError(f"scale='peak' needs a finite, non-zero peak; this waveform's peak |I + jQ| is {peak}")
    return 1.0 / peak


def _write_atomically(path, write):
    # A reader never finds a half-written file: the content goes to a neighbour first.
    folder = os.path.dirname(os.path.abspath(path))
    handle, temporary = tempfile.mkstemp(dir=folder, prefix=".korvi_sigmf_")
    try:
        with os.fdopen(handle, "wb") as f:
            write(f)
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temporary, 0o666 & ~umask)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def write_recording(path, i, q, *, datatype, scale, sample_rate, frequency, model, parameters, recorder,
                    description):
    """Writes BASE.sigmf-data and BASE.sigmf-meta and answers their paths."""
    if datatype not in DATATYPES:
        raise ValueError(f"datatype={datatype!r}: give one of " + ", ".join(DATATYPES))
    factor = scale_factor(i, q, scale)
    samples = np.empty(len(i), dtype=DATATYPES[datatype])
    samples.real = np.asarray(i, dtype=float) * factor
    samples.imag = np.asarray(q, dtype=float) * factor
    base = base_path(path)
    meta = {
        "global": {
            "core:datatype": datatype,
            "core:sample_rate": sample_rate,
            "core:version": "1.0.0",
            "core:recorder": recorder,
            "core:description": description,
            "core:extensions": [{"name": "korvi", "version": "1.0.0", "optional": True}],
            "korvi:model": model,
            "korvi:parameters": parameters,
            "korvi:scale": "peak" if scale else "none",
            "korvi:scale_factor": factor,
        },
        "captures": [{"core:sample_start": 0, "core:frequency": frequency}],
        "annotations": [],
    }
    data_path, meta_path = base + ".sigmf-data", base + ".sigmf-meta"
    _write_atomically(data_path, lambda f: f.write(samples.tobytes()))
    _write_atomically(meta_path, lambda f: f.write((json.dumps(meta, indent=2) + "\n").encode()))
    return data_path, meta_path
