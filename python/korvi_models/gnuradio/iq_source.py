"""A GNU Radio source that streams an I/Q source's waveform, the same samples a circuit simulation
of the model plays: computed once at construction, then streamed as complex64."""
import numpy as np
from gnuradio import gr

from ..waveform import iq_waveform


class iq_source(gr.sync_block):  # noqa: N801 (GNU Radio's block naming)
    """iq_source(model, repeat=True, scale=None, **parameters): `parameters` as
    korvi_models.iq_waveform takes them (symbols=, stop_time=, M=, Fb=, ...); scale="peak" maps the
    largest |I + jQ| to 1. With repeat=False the flowgraph ends after the last sample."""

    def __init__(self, model="psk_iq_source", repeat=True, scale=None, **parameters):
        gr.sync_block.__init__(self, name="korvi_iq_source", in_sig=None, out_sig=[np.complex64])
        if scale not in (None, "peak"):
            raise ValueError(f"scale={scale!r}: give scale=None or scale='peak'")
        self.waveform = iq_waveform(model, **parameters)
        samples = self.waveform.complex128()
        if scale == "peak":
            samples = samples / np.max(np.abs(samples))
        self.samples = samples.astype(np.complex64)
        self.sample_rate = self.waveform.sample_rate
        self.repeat = repeat
        self.position = 0

    def work(self, input_items, output_items):
        out = output_items[0]
        total = len(self.samples)
        if not self.repeat and self.position >= total:
            return -1  # WORK_DONE
        written = 0
        while written < len(out) and (self.repeat or self.position < total):
            start = self.position % total
            count = min(len(out) - written, total - start)
            out[written:written + count] = self.samples[start:start + count]
            written += count
            self.position += count
        return written
