"""The client layer through libkorvi_client.so: parameter units, meanings and ranges, the advice
as `.warnings`, and requests the C interface must refuse without harm."""
import json

import pytest

import korvi_models as km
from korvi_models import _client, _library

client = _client.client(_library.load())
pytestmark = pytest.mark.skipif(client is None, reason="libkorvi_client.so is not beside the model library")


def test_parameters_carry_unit_meaning_and_range():
    described = {p.name: p for p in km.parameters("psk_iq_source")}
    assert described["Fb"].unit == "bit/s" and "bit rate" in described["Fb"].meaning
    assert described["M"].range.startswith("an integer power of 2")
    assert {p.name: p.unit for p in km.parameters("svpwm")} == {"vout_mag": "V", "pwm_freq": "Hz",
                                                                   "dead_time_igbt": "s"}


@pytest.mark.filterwarnings("ignore::korvi_models.LibraryWarning")
@pytest.mark.parametrize("call, expected", [
    (lambda: km.iq_waveform("psk_iq_source", M=4, seed=1), ["iq: without .tran", "for 100 symbols"]),
    (lambda: km.iq_waveform("psk_iq_source", M=4, seed=1, symbols=8), []),
    (lambda: km.svpwm_gates(0, 0, 0, 2, 0.5), ["dead_time_igbt = 0.001 s is not below the PWM period",
                                               "make dead_time_igbt less than 0.001 s"]),
    (lambda: km.svpwm_gates(0, 0, 0, 2, 0.5, dead_time_igbt=1e-6), []),
])
def test_advice_becomes_warnings(call, expected):
    warnings = call().warnings
    assert len(warnings) == (1 if expected else 0)
    for fragment in expected:
        assert fragment in warnings[0]


@pytest.mark.parametrize("request_text", [
    b"not json", b"[]", b'{"instance": "x"}', b'{"model": 4}', b'{"model": "svpwm", "parameters": {"M": {}}}',
b'{"model": "psk_iq_source", "handed": 1}', b"",
])
def test_malformed_advice_requests_answer_nothing(request_text):
    assert client.answer(client.handle.korvi_client_advice_json(request_text, None, None, None, 0)) is None


def test_advice_skips_values_json_cannot_hold_and_unknown_descriptions():
    request = {"model": "svpwm", "parameters": {"pwm_freq": None, "dead_time_igbt": 1.0}}
    answer = client.handle.korvi_client_advice_json(json.dumps(request).encode(), None, None, None, 0)
    assert client.answer(answer) == []
    assert client.answer(client.handle.korvi_client_parameter_json(b"svpwm", b"no_such")) is None
    assert client.answer(client.handle.korvi_client_parameter_json(None, b"M")) is None
    assert client.answer(client.handle.korvi_client_parameter_json(b"SVPWM", b"PWM_FREQ"))["unit"] == "Hz"
