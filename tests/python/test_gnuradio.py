"""The GNU Radio block streams exactly .complex64() of the same waveform; the GRC definition
compiles into a flowgraph that runs. Skipped, saying so, when gnuradio is not installed."""
import os
import pathlib
import subprocess
import sys

import numpy as np
import pytest

try:
    from gnuradio import blocks, gr
except ImportError:
    pytest.skip("gnuradio is not installed (Debian package gnuradio)", allow_module_level=True)

import korvi_models as km
import korvi_models.gnuradio

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples" / "gnuradio"
QPSK = dict(M=4, Fb=1e6, seed=1, upfactor=8, symbols=100)


def run_block(block, items):
    flowgraph = gr.top_block()
    sink = blocks.vector_sink_c()
    if items is None:
        flowgraph.connect(block, sink)
    else:
        flowgraph.connect(block, blocks.head(gr.sizeof_gr_complex, items), sink)
    flowgraph.run()
    return np.array(sink.data(), dtype=np.complex64)


@pytest.mark.parametrize("repeat, items", [(True, 2500), (False, None)])
def test_first_items_equal_complex64(repeat, items):
    source = korvi_models.gnuradio.iq_source("psk_iq_source", repeat=repeat, **QPSK)
    expected = km.iq_waveform("psk_iq_source", **QPSK).complex64()
    assert source.sample_rate == 4e6
    streamed = run_block(source, items)
    if repeat:
        np.testing.assert_array_equal(streamed, np.tile(expected, items // len(expected) + 1)[:items])
    else:
        np.testing.assert_array_equal(streamed, expected)  # then the flowgraph ends by itself


def test_peak_scale_and_errors():
    source = korvi_models.gnuradio.iq_source("qam_iq_source", scale="peak", M=64, seed=2, symbols=50)
    assert np.max(np.abs(source.samples)) == pytest.approx(1.0, abs=1e-6)
    with pytest.raises(km.ParameterError, match="did you mean upfactor"):
        korvi_models.gnuradio.iq_source("psk_iq_source", upfactr=4)


def test_grc_definition_compiles_and_the_examples_run(tmp_path):
    blocks_path = pathlib.Path(korvi_models.gnuradio.__file__).parent
    env = dict(os.environ, GRC_BLOCKS_PATH=str(blocks_path))
    compiled = subprocess.run(["grcc", "-o", str(tmp_path), str(EXAMPLES / "qpsk_to_file.grc")], env=env,
                              capture_output=True, text=True)
    assert compiled.returncode == 0, compiled.stdout + compiled.stderr
    grc_out, script_out = tmp_path / "grc.cf32", tmp_path / "script.cf32"
    ran = subprocess.run([sys.executable, str(tmp_path / "qpsk_to_file_grc.py"), "--out-path", str(grc_out)],
                         capture_output=True, text=True)
    assert ran.returncode == 0, ran.stderr
    ran = subprocess.run([sys.executable, str(EXAMPLES / "qpsk_to_file.py"), str(script_out), "3000"],
                         capture_output=True, text=True)
    assert ran.returncode == 0, ran.stderr
    wave = km.iq_waveform("psk_iq_source", M=4, Fb=1e6, seed=1, upfactor=8, symbols=256)
    peak = wave.complex128() / np.max(np.abs(wave.complex128()))
    np.testing.assert_array_equal(np.fromfile(grc_out, dtype=np.complex64), np.tile(peak, 5)[:10000].astype("<c8"))
    assert len(np.fromfile(script_out, dtype=np.complex64)) == 3000
