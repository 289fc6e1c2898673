"""The package's own host: the callback table it installs on a device batch, the host source model
"vsiq_source" that receives a handed-off waveform, the message sink and the transient stop time.

The library keeps its message callbacks (28, 29, 30) process-wide, so one sink serves every batch
and one lock sets up a single batch at a time, so that each message reaches the call that caused it."""
import contextlib
import ctypes
import os
import sys
import tempfile
import threading
from ctypes import CFUNCTYPE, POINTER, c_bool, c_char_p, c_double, c_uint32, c_void_p

import numpy as np

from . import _abi
from .errors import Message

_create_t = CFUNCTYPE(c_void_p, c_void_p, c_char_p, c_char_p, c_void_p)
_set_real_t = CFUNCTYPE(None, c_void_p, c_char_p, c_double)
_set_text_t = CFUNCTYPE(None, c_void_p, c_char_p, c_char_p)
_set_vector_t = CFUNCTYPE(None, c_void_p, c_char_p, POINTER(c_double), c_uint32)
_bind_terminal_t = CFUNCTYPE(None, c_void_p, c_uint32)
_bind_source_t = CFUNCTYPE(None, c_void_p, c_char_p, c_void_p)
_commit_t = CFUNCTYPE(None, c_void_p, c_void_p)
_register_category_t = CFUNCTYPE(c_uint32, c_char_p, c_uint32)
_filter_t = CFUNCTYPE(c_bool, c_uint32, c_uint32)
_sink_t = CFUNCTYPE(None, c_uint32, c_uint32, c_char_p, c_void_p)
_query_t = CFUNCTYPE(None, c_char_p, POINTER(c_double))
_stop_time_t = CFUNCTYPE(None, c_void_p, POINTER(c_double))

# Category ids start at 2: 0 means none and 1 stands for the library's current category.
_FIRST_CATEGORY = 2
# The parent handle and the host context are plain tokens; host instances are numbered after them.
_PARENT_HANDLE = 1
_FIRST_SOURCE_HANDLE = 16

_session_lock = threading.RLock()
_categories = []
_collected = None  # the message list of the batch being set up


def _text(raw):
    return raw.decode("utf-8", "replace") if raw else ""


def _register_category(name, _parent):
    text = _text(name)
    if text not in _categories:
        _categories.append(text)
    return _FIRST_CATEGORY + _categories.index(text)


def _category_name(category):
    index = category - _FIRST_CATEGORY
    return _categories[index] if 0 <= index < len(_categories) else "library"


def _sink(category, severity, text, key):
    if _collected is not None:
        template = _text(ctypes.string_at(key)) if key else ""
        _collected.append(Message(int(severity), _category_name(category), _text(text), template))


def _query(name, value):
    # Every evaluation runs on the calling thread.
    if name == b"num_threads" and value:
        value[0] = 1.0


_process_callbacks = {
    _abi.KORVI_CB_REGISTER_CATEGORY: _register_category_t(_register_category),
    _abi.KORVI_CB_MESSAGE_FILTER: _filter_t(lambda _category, _severity: True),
    _abi.KORVI_CB_MESSAGE_SINK: _sink_t(_sink),
    _abi.KORVI_CB_QUERY: _query_t(_query),
}


class VsiqSource:
    """What the library handed to one "vsiq_source" instance."""

    def __init__(self):
        self.reals, self.texts, self.vectors = {}, {}, {}
        self.terminals = []
        self.committed = False

    def problem(self):
        """Empty when the hand-off is complete, else what is wrong with it."""
        i = self.vectors.get("I_t")
        if i is None or len(i) == 0:
            return "no I_t samples were handed off"
        if len(self.vectors.get("Q_t", ())) != len(i) or len(self.vectors.get("times", ())) != len(i):
            return "I_t, Q_t and times differ in length"
        if self.terminals != [0, 1]:
            return "terminals 0 and 1 were not bound in that order"
        if not self.committed:
            return "the host instance was not committed"
        return ""


class HostSession:
    """The host's side of one device batch: install() hands the library every callback it uses."""

    def __init__(self, stop_time=None):
        self.stop_time = stop_time
        self.sources = []
        self.bound_sources = []
        self.problems = []
        self._callbacks = {
            _abi.KORVI_CB_CREATE_INSTANCE: _create_t(self._create),
            _abi.KORVI_CB_SET_REAL: _set_real_t(self._set_real),
            _abi.KORVI_CB_SET_TEXT: _set_text_t(self._set_text),
            _abi.KORVI_CB_SET_REAL_VECTOR: _set_vector_t(self._set_vector),
            _abi.KORVI_CB_BIND_TERMINAL: _bind_terminal_t(self._bind_terminal),
            _abi.KORVI_CB_BIND_SOURCE: _bind_source_t(self._bind_source),
            _abi.KORVI_CB_COMMIT_INSTANCE: _commit_t(self._commit),
            _abi.KORVI_CB_TRANSIENT_STOP_TIME: _stop_time_t(self._transient_stop_time),
        }

    def install(self, library, batch):
        set_callback = library.batch.set_host_callback
        set_callback(batch, _abi.KORVI_CB_HOST_CONTEXT, _PARENT_HANDLE)
        set_callback(batch, _abi.KORVI_CB_PARENT_HANDLE, _PARENT_HANDLE)
        for index, function in {**_process_callbacks, **self._callbacks}.items():
            set_callback(batch, index, ctypes.cast(function, c_void_p))

    def _source(self, handle, what):
        index = (handle or 0) - _FIRST_SOURCE_HANDLE
        if 0 <= index < len(self.sources):
            return self.sources[index]
        self.problems.append(f"{what} was called on a handle the host never gave out")
        return None

    def _create(self, _context, _name, model, parent):
        if parent != _PARENT_HANDLE:
            self.problems.append("a host instance was requested under an unknown parent")
            return None
        if model != b"vsiq_source":
            self.problems.append(f'the host has no model "{_text(model)}"')
            return None
        self.sources.append(VsiqSource())
        return _FIRST_SOURCE_HANDLE + len(self.sources) - 1

    def _set_real(self, handle, name, value):
        if source := self._source(handle, "set real parameter"):
            source.reals[_text(name)] = value

    def _set_text(self, handle, name, value):
        if source := self._source(handle, "set text parameter"):
            source.texts[_text(name)] = _text(value)

    def _set_vector(self, handle, name, data, count):
        if source := self._source(handle, "set vector parameter"):
            values = np.ctypeslib.as_array(data, shape=(count,)).copy() if count else np.empty(0)
            source.vectors[_text(name)] = values

    def _bind_terminal(self, handle, terminal):
        if source := self._source(handle, "bind terminal"):
            source.terminals.append(int(terminal))

    def _bind_source(self, handle, name, _zero):
        if handle == _PARENT_HANDLE:
            self.bound_sources.append(_text(name))
        else:
            self.problems.append("a source was bound to something other than the parent handle")

    def _commit(self, _context, handle):
        if source := self._source(handle, "commit host instance"):
            source.committed = True

    def _transient_stop_time(self, _context, stop_time):
        if stop_time and self.stop_time is not None:
            stop_time[0] = self.stop_time


@contextlib.contextmanager
def collecting_messages():
    """Holds the session lock and collects every library message issued meanwhile."""
    global _collected
    with _session_lock:
        previous, _collected = _collected, []
        try:
            yield _collected
        finally:
            _collected = previous


_libc = ctypes.CDLL(None)


class CapturedOutput:
    text = ""


@contextlib.contextmanager
def captured_stdout():
    """Catches what the library writes on standard output (file descriptor 1) into `.text`, so
    nothing reaches the user's terminal or a pipe the user reads."""
    captured = CapturedOutput()
    for stream in (sys.stdout, sys.__stdout__):
        if stream is not None:
            with contextlib.suppress(Exception):
                stream.flush()
    saved = os.dup(1)
    with tempfile.TemporaryFile() as spill:
        os.dup2(spill.fileno(), 1)
        try:
            yield captured
        finally:
            _libc.fflush(None)
            os.dup2(saved, 1)
            os.close(saved)
            spill.seek(0)
            captured.text = spill.read().decode("utf-8", "replace")
