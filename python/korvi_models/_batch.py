"""One device batch driven from Python: its topology's names, one model card, instances with their
parameters set by name, and the parameters read back."""
import ctypes
import difflib
from ctypes import c_char_p, c_double

import numpy as np

from . import _abi
from ._host import HostSession, captured_stdout, collecting_messages
from .errors import ParameterError

def _names(library, topology, count, name_of):
    return [name_of(topology, i).decode() for i in range(count(topology))]


def did_you_mean(name, candidates):
    lowered = {c.lower(): c for c in candidates}
    close = difflib.get_close_matches(name.lower(), list(lowered), n=1, cutoff=0.6)
    return f" (did you mean {lowered[close[0]]}?)" if close else ""


class Topology:
    """The names a model's topology gives: terminals, parameters and outputs, in its order."""

    def __init__(self, library, batch):
        t = library.topology
        handle = library.batch.get_topology(batch, 0)
        self.nodes = _names(library, handle, t.num_nodes, t.node_name)
        self.sources = _names(library, handle, t.num_sources, t.source_name)
        self.parameters = _names(library, handle, t.num_parameters, t.parameter_name)
        self.outputs = _names(library, handle, t.num_outputs, t.output_name)
        self.num_unknowns = t.num_unknowns(handle)
        self.stamp_entries = [library.stamp.num_entries(t.stamp_at(handle, k))
                              for k in range(_abi.KORVI_STAMP_COUNT)]


def _is_vector(value):
    return isinstance(value, (list, tuple, np.ndarray))


class DeviceBatch:
    """A batch of one model with the package's host installed; close() destroys it."""

    def __init__(self, library, model, stop_time=None):
        self.library = library
        self.handle = library.get_device_batch(model.encode())
        if not self.handle:
            known = library.model_names()
            raise ParameterError(f"the library has no model {model}{did_you_mean(model, known)}; its models: "
                                 + ", ".join(known), parameter="model")
        self.model = library.batch.model_type_name(self.handle).decode()
        self.topology = Topology(library, self.handle)
        self.host = HostSession(stop_time)
        self.host.install(library, self.handle)
        card = library.batch.new_model(self.handle)
        library.modifier.set_name(card, self.model.encode())
        self.card = ctypes.c_uint32(library.modifier.commit_model(card))
        self.stdout = ""

    def close(self):
        if self.handle:
            self.library.destroy_device_batch(self.handle)
            self.handle = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def canonical_name(self, name):
        """The model's spelling of a parameter name given in any letter case."""
        for known in self.topology.parameters:
            if known.lower() == name.lower():
                return known
        raise ParameterError(f"model {self.model} has no parameter {name}"
                             f"{did_you_mean(name, self.topology.parameters)}", parameter=name)

    def _set(self, modifier, name, value):
        m = self.library.modifier
        key = name.encode()
        if isinstance(value, str):
            if "\0" in value:
                raise ParameterError(f"parameter {name} of {self.model}: the text holds a NUL character, which "
                                     "would cut it short", parameter=name)
            status, given = m.set_text(modifier, key, value.encode()), "a text"
        elif _is_vector(value):
            elements = np.asarray(value, dtype=float).ravel()
            status, given = m.resize_vector(modifier, key, len(elements)), "a list of numbers"
            for i, element in enumerate(elements):
                if status == _abi.KORVI_STATUS_ACCEPTED:
                    status = m.set_vector_element(modifier, key, float(element), i)
        else:
            try:
                number = float(value)
            except (TypeError, ValueError):
                raise ParameterError(f"parameter {name} of {self.model} takes a number, a text or a list of "
                                     f"numbers, not {type(value).__name__}", parameter=name) from None
            status, given = m.set_real(modifier, key, number), "a number"
        if status == _abi.KORVI_STATUS_NOT_VALID:
            raise ParameterError(f"parameter {name} of {self.model} takes a number, not a text ({name}={value!r})",
                                 parameter=name)
        if status != _abi.KORVI_STATUS_ACCEPTED:
            raise ParameterError(f"parameter {name} of {self.model} does not take {given} ({name}={value!r})",
                                 parameter=name)

    def commit_instance(self, name, parameters):
        """Creates and commits one instance; the library's standard output meanwhile goes to
        `stdout`. Answers the instance id, KORVI_NONE when refused."""
        named = {}
        for given, value in parameters.items():
            key = self.canonical_name(given)
            if key in named:
                raise ParameterError(f"parameter {key} of {self.model} is given twice (letter case is ignored)",
                                     parameter=key)
            named[key] = value
        modifier = self.library.batch.new_instance(self.handle, ctypes.byref(self.card))
        self.library.modifier.set_name(modifier, name.encode())
        for key, value in named.items():
            self._set(modifier, key, value)
        with captured_stdout() as output:
            instance = self.library.modifier.commit_instance(modifier)
        self.stdout += output.text
        return instance

    def _parameter_kinds(self, instance):
        # A reader answers a real by its upper-case key; empty texts and vectors answer nothing, so a
        # fresh, never committed modifier is asked whether the name takes a text.
        kinds = {}
        for name in self.topology.parameters:
            if self._read_real(instance, name) is not None:
                kinds[name] = "real"
                continue
            modifier = self.library.batch.new_instance(self.handle, ctypes.byref(self.card))
            takes_text = self.library.modifier.set_text(modifier, name.encode(), b"") == _abi.KORVI_STATUS_ACCEPTED
            kinds[name] = "text" if takes_text else "vector"
        return kinds

    def _read_real(self, instance, name):
        reader = self.library.batch.read_instance(self.handle, ctypes.byref(ctypes.c_uint32(instance)))
        value = c_double()
        found = reader and self.library.reader.get_real(reader, name.upper().encode(), ctypes.byref(value))
        return value.value if found else None

    def read_parameters(self, instance):
        """Every parameter of a committed instance, as the library's reader gives it back."""
        values = {}
        for name, kind in self._parameter_kinds(instance).items():
            if kind == "real":
                values[name] = self._read_real(instance, name)
                continue
            reader = self.library.batch.read_instance(self.handle, ctypes.byref(ctypes.c_uint32(instance)))
            if kind == "text":
                text = c_char_p()
                found = self.library.reader.get_text(reader, name.encode(), ctypes.byref(text))
                values[name] = text.value.decode("utf-8", "replace") if found and text.value else ""
            else:
                elements, element = [], c_double()
                while self.library.reader.get_vector_element(reader, name.encode(), ctypes.byref(element),
                                                             len(elements)):
                    elements.append(element.value)
                values[name] = elements
        return values


def parameter_defaults(library, model):
    """(name, kind, default) of every parameter of a model, as a new instance reads them back."""
    with DeviceBatch(library, model) as batch, collecting_messages():
        # A new instance starts at the defaults; committing it unchanged shows them, except that
        # random bits write the clock's seed back: a second instance with a bit list keeps the seed.
        plain = batch.commit_instance("defaults", {})
        names = batch.topology.parameters
        with_bits = batch.commit_instance("defaults_with_bits", {"bitlist": "#0"}) if "bitlist" in names else plain
        if _abi.KORVI_NONE in (plain, with_bits):
            raise ParameterError(f"the library refused an instance of {model} with its default parameters")
        kinds = batch._parameter_kinds(plain)
        texts, reals = batch.read_parameters(plain), batch.read_parameters(with_bits)
        return [(n, kinds[n], reals[n] if kinds[n] == "real" else texts[n]) for n in names]
