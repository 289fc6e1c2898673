"""The C++ client layer's parameter description and advice, reached through libkorvi_client.so's
JSON functions. It is looked for beside the model library, then through the dynamic loader."""
import ctypes
import json
import math
import os
from ctypes import POINTER, c_char_p, c_double, c_size_t, c_void_p

from . import _abi

CLIENT_LIBRARY = f"libkorvi_client.so.{_abi.KORVI_VERSION >> 16}"
double_p = POINTER(c_double)


class _Client:
    def __init__(self, path):
        self.handle = ctypes.CDLL(path)
        self.handle.korvi_client_parameter_json.restype = c_void_p
        self.handle.korvi_client_parameter_json.argtypes = (c_char_p, c_char_p)
        self.handle.korvi_client_advice_json.restype = c_void_p
        self.handle.korvi_client_advice_json.argtypes = (c_char_p, double_p, double_p, double_p, c_size_t)
        self.handle.korvi_client_free.restype, self.handle.korvi_client_free.argtypes = None, (c_void_p,)

    def answer(self, text):
        if not text:
            return None
        try:
            return json.loads(ctypes.string_at(text).decode())
        finally:
            self.handle.korvi_client_free(text)


_clients = {}


def client(model_library):
    """The client library that belongs to a loaded model library, or None when it is absent."""
    key = model_library.path
    if key not in _clients:
        _clients[key] = None
        folder = os.path.dirname(model_library.path)
        for path in ([os.path.join(folder, CLIENT_LIBRARY)] if folder else []) + [CLIENT_LIBRARY]:
            try:
                _clients[key] = _Client(path)
                break
            except (OSError, AttributeError):
                continue
    return _clients[key]


def parameter_description(model_library, model, parameter):
    """{"unit", "meaning", "range"} of one parameter; empty without the client library or a
    description."""
    c = client(model_library)
    if not c:
        return {}
    return c.answer(c.handle.korvi_client_parameter_json(model.encode(), parameter.encode())) or {}


def finite(value):
    # JSON has no infinity or NaN; the advice reads such a value as absent.
    if isinstance(value, float) and not math.isfinite(value):
        return None
    if isinstance(value, list):
        return [finite(v) for v in value]
    return value


def advice(model_library, request, samples=None):
    """The advice component's warnings about one instance, each {"instance", "parameter", "value",
    "text"}; `samples` = (times, i, q) float64 arrays handed to "vsiq_source"."""
    c = client(model_library)
    if not c:
        return []
    request = dict(request, parameters={k: finite(v) for k, v in request["parameters"].items()})
    pointers, count = (None, None, None), 0
    if samples is not None:
        pointers = tuple(a.ctypes.data_as(double_p) for a in samples)
        count = len(samples[0])
    answer = c.answer(c.handle.korvi_client_advice_json(json.dumps(request, allow_nan=False).encode(), *pointers,
                                                        count))
    return answer or []
