"""SigMF recordings read back with numpy: both datatypes, the peak scale, and the same bytes from
the package and from korvi-host."""
import json
import subprocess
import sys

import numpy as np
import pytest

import korvi_models as km
from conftest import read_csv

NETLIST = "sigmf\nX1 a 0 qam_iq_source M=64 Fb=60k seed=11 upfactor=8 fc=2.4meg\nR1 a 0 1k\n.tran 1u 2m\n"


@pytest.fixture(scope="module")
def wave():
    return km.iq_waveform("qam_iq_source", M=64, Fb=60e3, seed=11, upfactor=8, fc=2.4e6, stop_time=2e-3)


@pytest.mark.parametrize("datatype, dtype", [("cf32_le", "<c8"), ("cf64_le", "<c16")])
@pytest.mark.parametrize("scale", [None, "peak"])
def test_read_back_with_numpy(wave, tmp_path, datatype, dtype, scale):
    data, meta_path = wave.write_sigmf(tmp_path / "qam64", datatype=datatype, scale=scale)
    samples = np.fromfile(data, dtype=dtype)
    meta = json.loads(open(meta_path).read())["global"]
    factor = meta["korvi:scale_factor"]
    assert (meta["core:datatype"], meta["korvi:scale"]) == (datatype, scale or "none")
    assert meta["core:sample_rate"] == wave.sample_rate == 60e3 * 8 / 6
    expected = (wave.complex128() * factor).astype(dtype)
    np.testing.assert_array_equal(samples, expected)
    if scale:
        peak = np.max(np.abs(wave.complex128()))
        assert peak > 10  # 64-QAM's corners lie far beyond SDR full scale
        assert factor == 1.0 / peak
        assert abs(np.max(np.abs(samples)) - 1.0) < (1e-6 if datatype == "cf32_le" else 1e-15)
    else:
        assert factor == 1.0


def test_korvi_host_writes_the_same_recording(wave, korvi_host, tmp_path):
    out = korvi_host(NETLIST, "--sigmf", "--sigmf-datatype", "cf32_le", "--sigmf-scale", "peak")
    ours, _ = wave.write_sigmf(tmp_path / "ours", scale="peak")
    assert open(out / "X1.sigmf-data", "rb").read() == open(ours, "rb").read()
    host_meta = json.loads((out / "X1.sigmf-meta").read_text())
    assert host_meta["global"]["core:datatype"] == "cf32_le"
    assert host_meta["global"]["korvi:scale"] == "peak"
    assert host_meta["global"]["korvi:scale_factor"] == 1.0 / np.max(np.abs(wave.complex128()))
    assert host_meta["captures"][0]["core:frequency"] == 2.4e6
    handed_off = read_csv(out / "X1_iq.csv")
    np.testing.assert_array_equal(handed_off["I"], wave.i)


@pytest.mark.parametrize("call, message", [
    (dict(datatype="ci16_le"), "datatype='ci16_le'"),
    (dict(scale="rms"), "scale='rms'"),
])
def test_bad_recording_options(wave, tmp_path, call, message):
    with pytest.raises(ValueError, match=message):
        wave.write_sigmf(tmp_path / "x", **call)
    assert list(tmp_path.iterdir()) == []


@pytest.mark.filterwarnings("ignore::korvi_models.LibraryWarning")
def test_command_line_writes_a_recording(tmp_path):
    out = tmp_path / "qpsk"
    done = subprocess.run([sys.executable, "-m", "korvi_models", "iq", "psk_iq_source", "M=4", "Fb=1e6", 'bitlist="#0110"', "--symbols", "32", "--sigmf", str(out), "--scale",
                           "peak"], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert "cyclic repetition" in done.stderr and "wrote" in done.stdout
    samples = np.fromfile(f"{out}.sigmf-data", dtype="<c8")
    wave = km.iq_waveform("psk_iq_source", M=4, Fb=1e6, bitlist="#0110", symbols=32)
    np.testing.assert_array_equal(samples, (wave.complex128() / np.max(np.abs(wave.complex128()))).astype("<c8"))

    listing = subprocess.run([sys.executable, "-m", "korvi_models", "params", "svpwm"], capture_output=True, text=True)
    assert listing.returncode == 0
    assert [line.split()[:3] for line in listing.stdout.splitlines()[1:]] == [
        ["vout_mag", "real", "1"], ["pwm_freq", "real", "1000"], ["dead_time_igbt", "real", "0.001"]]

    misspelt = subprocess.run([sys.executable, "-m", "korvi_models", "iq", "psk_iq_source", "upfactr=4", "--sigmf",
                               str(out)], capture_output=True, text=True)
    assert misspelt.returncode == 1 and "did you mean upfactor?" in misspelt.stderr
