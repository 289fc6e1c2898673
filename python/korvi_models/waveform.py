"""An I/Q source's waveform as numpy arrays, without a netlist: the package plays the host, commits
one instance and keeps exactly what the library hands to the host's "vsiq_source"."""
import math
import warnings

import numpy as np

from . import _abi, _client, _library, advice
from ._batch import DeviceBatch
from ._host import collecting_messages
from ._refusals import MISSING_BIT_FILE, REFUSED_PARAMETERS
from .errors import LibraryWarning, ParameterError, RefusedError
from .sigmf import write_recording

IQ_MODELS = ("cpm_iq_source", "psk_iq_source", "qam_iq_source")
# The instance name the library sees, and strips from the front of its messages.
INSTANCE_NAME = "iq"
WARNING_SEVERITY = 2


class IqWaveform:
    """The samples one I/Q instance handed off: `time`, `i`, `q` (float64, exactly the library's
    vectors), the rates, every parameter as read back, the library's messages and the advice."""

    def __init__(self, model, source, parameters, messages, advice_warnings, log, stop_time):
        self.model = model
        self.time = source.vectors["times"]
        self.i = source.vectors["I_t"]
        self.q = source.vectors["Q_t"]
        self.parameters = parameters
        self.messages = messages
        self.warnings = advice_warnings
        self.log = log
        self.stop_time = stop_time
        self.carrier = source.reals.get("fc", 0.0)
        self.bits_per_symbol = math.ceil(math.log(parameters["M"]) / math.log(2.0))
        self.symbol_rate = parameters["Fb"] / self.bits_per_symbol
        self.sample_rate = parameters["Fb"] * parameters["upfactor"] / self.bits_per_symbol

    def __len__(self):
        return len(self.i)

    def __repr__(self):
        return (f"<IqWaveform {self.model}: {len(self)} samples at {self.sample_rate:.6g} S/s, "
                f"{len(self) / self.sample_rate:.6g} s>")

    def complex128(self):
        return self.i + 1j * self.q

    def complex64(self):
        return self.complex128().astype(np.complex64)

    def write_sigmf(self, path, datatype="cf32_le", scale=None):
        """Writes PATH.sigmf-data and PATH.sigmf-meta; scale="peak" maps the largest |I + jQ| to 1
        and records the factor. Answers the two paths."""
        return write_recording(path, self.i, self.q, datatype=datatype, scale=scale, sample_rate=self.sample_rate,
                               frequency=self.carrier, model=self.model, parameters=self.parameters,
                               recorder="korvi_models (Python)",
                               description=f"{self.model} from korvi_models.iq_waveform: the complex baseband it "
                                           "handed off")


def _stop_time_for(symbols, parameters, batch):
    """A stop time whose symbol count trunc(stop / (k / Fb) + 1) is `symbols`: half a symbol short
    of the last symbol's start, far from any rounding edge."""
    try:
        whole = not isinstance(symbols, bool) and int(symbols) == symbols and symbols >= 1
    except (TypeError, ValueError, OverflowError):
        whole = False
    if not whole:
        raise ParameterError(f"symbols={symbols!r}: give a whole number of symbols, 1 or more", parameter="symbols")
    named = {batch.canonical_name(k): v for k, v in parameters.items()}
    try:
        m, fb = float(named.get("M", 4.0)), float(named.get("Fb", 1228800.0))
    except (TypeError, ValueError):
        return 0.0  # setting the parameter names the value it does not take
    if not (m > 0 and fb > 0 and math.isfinite(m) and math.isfinite(fb)):
        return 0.0  # the library refuses M or Fb itself, with its own message
    bits = math.ceil(math.log(m) / math.log(2.0))
    return (int(symbols) - 0.5) * bits / fb


def _strip(text):
    prefix = INSTANCE_NAME + " - "
    return text[len(prefix):] if text.startswith(prefix) else text


def _refusal(messages, parameters, host_problems, refused, accepted_range):
    fatal = [m for m in messages if m.severity >= 4 or m.key == MISSING_BIT_FILE]
    texts = [_strip(m.text) for m in fatal] + host_problems
    if not refused and not texts:
        return None
    parameter = value = None
    for m in fatal:
        if m.key in REFUSED_PARAMETERS:
            parameter = REFUSED_PARAMETERS[m.key]
            value = next((v for k, v in parameters.items() if k.lower() == parameter.lower()), None)
            break
    shown = "; ".join(texts) or "no message"
    if parameter is not None and value is not None:
        accepted = accepted_range(parameter)
        shown += f" ({parameter} = {value!r}" + (f"; {parameter} takes {accepted})" if accepted else ")")
    return RefusedError(("the library refused the instance: " if refused else "") + shown, messages, parameter,
                        value)


def iq_waveform(model, *, symbols=None, stop_time=None, library=None, **parameters):
    """The waveform an I/Q source hands off. `symbols=N` makes it hold at least N symbols;
    `stop_time` is the transient's stop time as in a netlist's .tran. Parameter names as in a
    netlist, in any letter case."""
    if symbols is not None and stop_time is not None:
        raise ParameterError("give symbols= or stop_time=, not both", parameter="symbols")
    lib = _library.load(library)
    canonical = {m.lower(): m for m in lib.model_names()}.get(str(model).lower(), model)
    if canonical in lib.model_names() and canonical not in IQ_MODELS:
        raise ParameterError(f"{canonical} is not an I/Q source; iq_waveform takes " + ", ".join(IQ_MODELS),
                             parameter="model")
    with collecting_messages() as messages, DeviceBatch(lib, canonical) as batch:
        if symbols is not None:
            stop_time = _stop_time_for(symbols, parameters, batch)
        batch.host.stop_time = None if stop_time is None else float(stop_time)
        instance = batch.commit_instance(INSTANCE_NAME, parameters)
        sources = batch.host.sources
        problems = list(batch.host.problems)
        if instance != _abi.KORVI_NONE and len(sources) == 1 and sources[0].problem():
            problems.append(sources[0].problem())
        elif instance != _abi.KORVI_NONE and len(sources) != 1:
            problems.append(f"the library created {len(sources)} host instances, one expected")
        collected = list(messages)
        error = _refusal(collected, parameters, problems, instance == _abi.KORVI_NONE,
                         lambda name: _client.parameter_description(lib, canonical, name).get("range"))
        if error:
            raise error
        read_back = batch.read_parameters(instance)
        named = [batch.canonical_name(k) for k in parameters]
        log = batch.stdout
    for m in collected:
        if WARNING_SEVERITY <= m.severity < 4:
            warnings.warn(f"{canonical}: {_strip(m.text)}", LibraryWarning, stacklevel=2)
    if stop_time is None:
        warnings.warn(f"{canonical}: no symbols= or stop_time= given, so the waveform holds one symbol "
                      "(a netlist without .tran); pass symbols=N", LibraryWarning, stacklevel=2)
    advised = advice.check(lib, canonical, INSTANCE_NAME, read_back, named, stop_time, sources[0])
    return IqWaveform(canonical, sources[0], read_back, collected, advised, log, stop_time)
