"""The C++ client layer's parameter description and advice, reached through libkorvi_client.so's
JSON functions. The library is looked for beside the model library, then through the loader."""
import ctypes
import json
import os
from ctypes import c_char_p, c_void_p

CLIENT_LIBRARY = "libkorvi_client.so"


class _Client:
    def __init__(self, path):
        self.handle = ctypes.CDLL(path)
        for name in ("korvi_client_parameters_json", "korvi_client_advice_json"):
            function = getattr(self.handle, name)
            function.restype, function.argtypes = c_void_p, (c_char_p,)
        self.handle.korvi_client_free.restype, self.handle.korvi_client_free.argtypes = None, (c_void_p,)

    def call(self, name, argument):
        text = getattr(self.handle, name)(argument.encode())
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


def parameter_description(model_library, model):
    """{name: {"unit", "meaning", "range"}} of a model, empty without the client library."""
    c = client(model_library)
    found = c.call("korvi_client_parameters_json", model) if c else None
    return {p["name"]: p for p in found or []}


def advice(model_library, request):
    """The advice component's warnings about one instance, each {"parameter", "value", "text"}."""
    c = client(model_library)
    return (c.call("korvi_client_advice_json", json.dumps(request)) or []) if c else []
