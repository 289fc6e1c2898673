"""The advice component's warnings: traps in a set of parameters that run but mislead, each naming
the parameter and the value that fixes it."""
from . import _client


def check(model, parameters, stop_time, library):
    """The warnings about one committed instance, as texts."""
    request = {"model": model, "parameters": parameters, "stop_time": stop_time}
    return [w["text"] if isinstance(w, dict) else str(w) for w in _client.advice(library, request)]
