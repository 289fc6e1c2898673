"""The library's models and their parameters: kind and default as the library reads them back,
unit, meaning and range from the client layer's parameter description."""
from dataclasses import dataclass

from . import _client, _library
from ._batch import parameter_defaults


@dataclass(frozen=True)
class Parameter:
    name: str
    kind: str  # "real", "text" or "vector"
    default: object
    unit: str = None
    meaning: str = None
    range: str = None


def models(library=None):
    """The names of the library's models."""
    return _library.load(library).model_names()


def parameters(model, library=None):
    """Every parameter of `model` (letter case ignored), in the library's order."""
    lib = _library.load(library)
    canonical = {m.lower(): m for m in lib.model_names()}.get(str(model).lower(), str(model))
    found = []
    for name, kind, default in parameter_defaults(lib, canonical):
        d = _client.parameter_description(lib, canonical, name)
        found.append(Parameter(name, kind, default, d.get("unit"), d.get("meaning"), d.get("range")))
    return found
