"""iq_waveform: the same samples korvi-host's vsiq_source receives, and errors that name the fix."""
import math
import os

import numpy as np
import pytest

import korvi_models as km
from conftest import read_csv

CASES = {
    "psk_iq_source": ("M=8 Fb=30k offset_phase=0.3927 upChoice=0 upfactor=10 symFrac=0.25 filtChoice=2 nTaps=41 "
                      "rollOff=0.5 seed=7 fc=0",
                      dict(M=8, Fb=30e3, offset_phase=0.3927, upChoice=0, upfactor=10, symFrac=0.25, filtChoice=2,
                           nTaps=41, rollOff=0.5, seed=7, fc=0)),
    "qam_iq_source": ('M=16 Fb=40k d=2 bitlist="#0001101100011011" upfactor=8 filtChoice=1 nTaps=33 noisevec=[1 2]',
                      dict(m=16, fb=40e3, D=2, BITLIST="#0001101100011011", upfactor=8, filtChoice=1, nTaps=33,
                           noisevec=[1, 2])),
    "cpm_iq_source": ("M=2 Fb=20k freq_deviation=5k filtChoice=4 BT=0.3 upfactor=16 nTaps=49 seed=3",
                      dict(M=2, Fb=20e3, freq_deviation=5e3, filtChoice=4, BT=0.3, upfactor=16, nTaps=49, seed=3)),
}
STOP_TIME = 20.3e-3


@pytest.mark.filterwarnings("ignore::korvi_models.LibraryWarning")
@pytest.mark.parametrize("model", sorted(CASES))
def test_equals_korvi_host_bit_for_bit(model, korvi_host):
    netlist_parameters, parameters = CASES[model]
    out = korvi_host(f"{model}\nX1 a 0 {model} {netlist_parameters}\nR1 a 0 1k\n.tran 10u {STOP_TIME}\n")
    host = read_csv(out / "X1_iq.csv")
    wave = km.iq_waveform(model, stop_time=STOP_TIME, **parameters)
    assert len(wave) == len(host["I"]) > 100
    for ours, theirs in ((wave.time, host["time"]), (wave.i, host["I"]), (wave.q, host["Q"])):
        assert ours.dtype == np.float64
        np.testing.assert_array_equal(ours, theirs)
    assert wave.parameters["noisevec"] == ([1.0, 2.0] if model == "qam_iq_source" else [])


@pytest.mark.parametrize("symbols, m, fb", [(1, 4, 1e6), (7, 2, 30e3), (64, 16, 1.2288e6), (1000, 8, 3e3)])
def test_symbols_sets_the_symbol_count(symbols, m, fb):
    wave = km.iq_waveform("psk_iq_source", symbols=symbols, M=m, Fb=fb, seed=1)
    bits = math.ceil(math.log2(m))
    assert wave.symbol_rate == fb / bits
    assert wave.sample_rate == fb * 10 / bits
    assert len(wave) == symbols * 10  # upfactor samples per symbol
    assert not wave.messages or all(msg.severity < 4 for msg in wave.messages)


def test_readback_rates_and_complex_forms():
    wave = km.iq_waveform("QAM_IQ_SOURCE", symbols=16, M=16, seed=5)
    assert wave.model == "qam_iq_source"
    assert wave.parameters["M"] == 16.0 and wave.parameters["seed"] == 5.0
    assert wave.complex128().dtype == np.complex128
    np.testing.assert_array_equal(wave.complex128(), wave.i + 1j * wave.q)
    np.testing.assert_array_equal(wave.complex64(), (wave.i + 1j * wave.q).astype(np.complex64))


@pytest.mark.parametrize("call, error, fragments", [
    (dict(model="psk_iq_source", upfactr=4), km.ParameterError, ["no parameter upfactr", "did you mean upfactor?"]),
    (dict(model="psk_iq_sorce"), km.ParameterError, ["no model psk_iq_sorce", "did you mean psk_iq_source?"]),
    (dict(model="qam_iq_source", freq_deviation=1e3), km.ParameterError, ["no parameter freq_deviation"]),
    (dict(model="psk_iq_source", noisefile="x.txt"), km.ParameterError, ["noisefile", "takes a number, not a text"]),
    (dict(model="psk_iq_source", M=object()), km.ParameterError, ["takes a number, a text or a list"]),
    (dict(model="psk_iq_source", bitlist="#01\x0011"), km.ParameterError, ["NUL character"]),
    (dict(model="svpwm"), km.ParameterError, ["not an I/Q source"]),
    (dict(model="psk_iq_source", symbols=0), km.ParameterError, ["symbols=0"]),
    (dict(model="psk_iq_source", M=4, m=8), km.ParameterError, ["M of psk_iq_source is given twice"]),
    (dict(model="psk_iq_source", symbols="many"), km.ParameterError, ["symbols='many'"]),
    (dict(model="psk_iq_source", symbols=4, M="four"), km.ParameterError, ["M of psk_iq_source takes a number"]),
    (dict(model="psk_iq_source", symbols=2, stop_time=1e-3), km.ParameterError, ["not both"]),
])
def test_parameter_errors(call, error, fragments):
    with pytest.raises(error) as caught:
        km.iq_waveform(**call)
    for fragment in fragments:
        assert fragment in str(caught.value)


@pytest.mark.parametrize("parameters, parameter, value, text, accepted", [
    (dict(Fb=-20000), "Fb", -20000, "Bitrate,Fb, is either negative or 0", "Fb takes above 0"),
    (dict(M=6), "M", 6, "M is not an integer power of 2", "M takes an integer power of 2"),
    (dict(rollOff=1.5), "rollOff", 1.5, "Roll Off cannot be greater than 1", "rollOff takes from 0 to 1"),
])
def test_refusal_carries_messages_value_and_range(parameters, parameter, value, text, accepted):
    with pytest.raises(km.RefusedError) as caught:
        km.iq_waveform("psk_iq_source", symbols=4, **parameters)
    refused = caught.value
    assert (refused.parameter, refused.value) == (parameter, value)
    assert text in str(refused) and f"({parameter} = {value!r}; {accepted}" in str(refused)
    assert any(m.severity == 4 and m.key.strip() == text.strip() for m in refused.messages)


def test_missing_bit_file_is_refused(tmp_path):
    with pytest.raises(km.RefusedError, match="not found"):
        km.iq_waveform("psk_iq_source", symbols=4, bitfile=str(tmp_path / "absent.txt"), bitlist="#01")


def test_library_warnings_and_standard_output(tmp_path, capfd):
    bits = tmp_path / "bits.txt"
    bits.write_text("#01 10\n11\n")
    with pytest.warns(km.LibraryWarning, match="shorter than tstop, using cyclic repetition"):
        wave = km.iq_waveform("psk_iq_source", symbols=8, bitfile=str(bits))
    out, _ = capfd.readouterr()
    assert out == ""  # the library's echo of the bit text is caught, not printed
    assert wave.log.startswith("#011011\n")
    assert [m.severity for m in wave.messages if "cyclic" in m.text] == [3]


def test_no_length_given_warns_and_gives_one_symbol():
    with pytest.warns(km.LibraryWarning, match="pass symbols=N"):
        wave = km.iq_waveform("psk_iq_source", M=2, seed=1)
    assert len(wave) == 10


def test_models_and_parameters():
    assert km.models() == ["cpm_iq_source", "psk_iq_source", "qam_iq_source", "svpwm"]
    described = {p.name: p for p in km.parameters("PSK_IQ_SOURCE")}
    assert list(described)[:3] == ["M", "Fb", "seed"]
    assert (described["M"].kind, described["M"].default) == ("real", 4.0)
    assert described["seed"].default == 1.7976931348623157e308  # not given
    assert (described["bitlist"].kind, described["bitlist"].default) == ("text", "")
    assert (described["noisevec"].kind, described["noisevec"].default) == ("vector", [])
    assert [p.default for p in km.parameters("svpwm")] == [1.0, 1000.0, 0.001]


def test_library_is_found_by_explicit_path_and_refused_when_absent(tmp_path, monkeypatch):
    from korvi_models import _library, _location
    found = _library.load()
    assert km.models(library=found.path) == km.models()
    assert _library.candidates()[0] == found.path  # beside the package comes first
    monkeypatch.setattr(_location, "LIBRARY_FROM_PACKAGE", "no/such/libkorvi_models.so")
    monkeypatch.setenv("KORVI_MODELS_LIBRARY", "/opt/elsewhere/libkorvi_models.so")
    assert _library.candidates() == ["/opt/elsewhere/libkorvi_models.so", "libkorvi_models.so.6"]
    monkeypatch.delenv("KORVI_MODELS_LIBRARY")
    with pytest.raises(km.LibraryError, match="KORVI_MODELS_LIBRARY"):
        km.models(library=os.fspath(tmp_path / "libnothing.so"))
