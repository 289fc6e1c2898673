#!/usr/bin/env python3
"""Plays a QPSK waveform of psk_iq_source into a file sink, headless: the recording GNU Radio's File
Source (complex, float32) reads back, the same samples a circuit simulation of the model plays.

    PYTHONPATH=build/release/python python3 examples/gnuradio/qpsk_to_file.py [OUT] [ITEMS]
"""
import sys

from gnuradio import blocks, gr

import korvi_models.gnuradio


class qpsk_to_file(gr.top_block):  # noqa: N801
    def __init__(self, path, items):
        gr.top_block.__init__(self, "korvi QPSK to file")
        self.source = korvi_models.gnuradio.iq_source("psk_iq_source", M=4, Fb=1e6, seed=1, upfactor=8,
                                                      filtChoice=2, nTaps=65, rollOff=0.35, symbols=256,
                                                      scale="peak")
        self.head = blocks.head(gr.sizeof_gr_complex, items)
        self.sink = blocks.file_sink(gr.sizeof_gr_complex, path, False)
        self.sink.set_unbuffered(False)
        self.connect(self.source, self.head, self.sink)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "qpsk.cf32"
    items = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    flowgraph = qpsk_to_file(path, items)
    flowgraph.run()
    rate = flowgraph.source.sample_rate
    print(f"wrote {items} complex64 items to {path}: QPSK at {rate:.6g} S/s "
          f"({len(flowgraph.source.samples)}-sample waveform, repeated)")


if __name__ == "__main__":
    main()
