"""korvi_models: the device models of libkorvi_models.so from Python, without a netlist.

    >>> import korvi_models as km
    >>> w = km.iq_waveform("psk_iq_source", M=4, Fb=1e6, symbols=64)
    >>> w.complex64(), w.sample_rate
    >>> w.write_sigmf("qpsk", scale="peak")
    >>> km.svpwm_gates(va=..., vb=..., vc=..., vdc=2.0, carrier=...)["t1"]
"""
from ._library import LibraryError
from .catalogue import Parameter, models, parameters
from .errors import KorviError, LibraryWarning, Message, ParameterError, RefusedError
from .svpwm import SvpwmGates, svpwm_gates
from .waveform import IqWaveform, iq_waveform

__all__ = [
    "IqWaveform", "KorviError", "LibraryError", "LibraryWarning", "Message", "Parameter", "ParameterError",
    "RefusedError", "SvpwmGates", "iq_waveform", "models", "parameters", "svpwm_gates",
]
