"""Finding and loading libkorvi_models.so, and its C functions with their exact types: the eight
exports and the forwarding functions of the hook servers."""
import ctypes
import os
from ctypes import POINTER, c_bool, c_char_p, c_double, c_int32, c_uint32, c_void_p

from . import _abi, _location

u32 = c_uint32
u32_p = POINTER(c_uint32)
double_p = POINTER(c_double)

ENVIRONMENT_VARIABLE = "KORVI_MODELS_LIBRARY"
# What the dynamic loader is asked for last; the major version is the ABI's.
LOADER_NAME = f"libkorvi_models.so.{_abi.KORVI_VERSION >> 16}"


class LibraryError(OSError):
    """The model library cannot be found or loaded, or is not the one this package speaks to."""


LibraryError.__module__ = "korvi_models"


def candidates(explicit=None):
    """Where the library is looked for, in order: the explicit path, next to this package in its
    prefix, KORVI_MODELS_LIBRARY, then the dynamic loader's search."""
    if explicit:
        return [os.fspath(explicit)]
    found = []
    beside = os.path.normpath(os.path.join(os.path.dirname(__file__), _location.LIBRARY_FROM_PACKAGE))
    if os.path.exists(beside):
        found.append(beside)
    if os.environ.get(ENVIRONMENT_VARIABLE):
        found.append(os.environ[ENVIRONMENT_VARIABLE])
    found.append(LOADER_NAME)
    return found


def _function(address, restype, *argtypes):
    if not address:
        raise LibraryError("the library serves no function for an entry this package needs")
    return ctypes.CFUNCTYPE(restype, *argtypes)(address)


class _Table:
    """The forwarding functions of one hook-server kind, named after their entries."""

    def __init__(self, library, kind, entries):
        for name, (index, restype, argtypes) in entries.items():
            address = library.get_library_hook_server(kind, index)
            setattr(self, name, _function(address, restype, c_void_p, *argtypes))


_BATCH = {
    "get_topology": (_abi.KORVI_BATCH_GET_TOPOLOGY, c_void_p, (u32,)),
    "new_model": (_abi.KORVI_BATCH_NEW_MODEL, c_void_p, ()),
    "new_instance": (_abi.KORVI_BATCH_NEW_INSTANCE, c_void_p, (u32_p,)),
    "read_instance": (_abi.KORVI_BATCH_READ_INSTANCE, c_void_p, (u32_p,)),
    "instance_ordinal": (_abi.KORVI_BATCH_INSTANCE_ORDINAL, u32, (u32_p,)),
    "notify": (_abi.KORVI_BATCH_NOTIFY, None, (c_int32, c_char_p)),
    "evaluation_routine": (_abi.KORVI_BATCH_EVALUATION_ROUTINE, c_void_p, (u32,)),
    "preferred_evaluation_kind": (_abi.KORVI_BATCH_PREFERRED_EVALUATION_KIND, u32, (u32, u32)),
    "set_host_callback": (_abi.KORVI_BATCH_SET_HOST_CALLBACK, c_void_p, (u32, c_void_p)),
    "request_output": (_abi.KORVI_BATCH_REQUEST_OUTPUT, u32, (u32_p,)),
    "model_type_name": (_abi.KORVI_BATCH_MODEL_TYPE_NAME, c_char_p, ()),
}
_TOPOLOGY = {
    "header_count": (_abi.KORVI_TOPOLOGY_HEADER_COUNT, u32, (u32,)),
    "num_unknowns": (_abi.KORVI_TOPOLOGY_NUM_UNKNOWNS, u32, ()),
    "num_sources": (_abi.KORVI_TOPOLOGY_NUM_SOURCES, u32, ()),
    "num_nodes": (_abi.KORVI_TOPOLOGY_NUM_NODES, u32, ()),
    "num_parameters": (_abi.KORVI_TOPOLOGY_NUM_PARAMETERS, u32, ()),
    "num_outputs": (_abi.KORVI_TOPOLOGY_NUM_OUTPUTS, u32, ()),
    "node_name": (_abi.KORVI_TOPOLOGY_NODE_NAME, c_char_p, (u32,)),
    "source_name": (_abi.KORVI_TOPOLOGY_SOURCE_NAME, c_char_p, (u32,)),
    "parameter_name": (_abi.KORVI_TOPOLOGY_PARAMETER_NAME, c_char_p, (u32,)),
    "output_name": (_abi.KORVI_TOPOLOGY_OUTPUT_NAME, c_char_p, (u32,)),
    "stamp_at": (_abi.KORVI_TOPOLOGY_STAMP_AT, c_void_p, (u32,)),
}
_STAMP = {
    "num_entries": (_abi.KORVI_STAMP_NUM_ENTRIES, u32, ()),
}
_MODIFIER = {
    "set_real": (_abi.KORVI_MODIFIER_SET_REAL, c_int32, (c_char_p, c_double)),
    "set_text": (_abi.KORVI_MODIFIER_SET_TEXT, c_int32, (c_char_p, c_char_p)),
    "set_vector_element": (_abi.KORVI_MODIFIER_SET_VECTOR_ELEMENT, c_int32, (c_char_p, c_double, u32)),
    "resize_vector": (_abi.KORVI_MODIFIER_RESIZE_VECTOR, c_int32, (c_char_p, u32)),
    "commit_model": (_abi.KORVI_MODIFIER_COMMIT_MODEL, u32, ()),
    "commit_instance": (_abi.KORVI_MODIFIER_COMMIT_INSTANCE, u32, ()),
    "has_parameter": (_abi.KORVI_MODIFIER_HAS_PARAMETER, u32, (c_char_p,)),
    "set_name": (_abi.KORVI_MODIFIER_SET_NAME, None, (c_char_p,)),
}
_READER = {
    "get_real": (_abi.KORVI_READER_GET_REAL, c_bool, (c_char_p, double_p)),
    "get_text": (_abi.KORVI_READER_GET_TEXT, c_bool, (c_char_p, POINTER(c_char_p))),
    "get_vector_element": (_abi.KORVI_READER_GET_VECTOR_ELEMENT, c_bool, (c_char_p, double_p, u32)),
}


class Library:
    """One loaded model library with its typed exports and hook tables."""

    def __init__(self, path):
        try:
            self.handle = ctypes.CDLL(path)
        except OSError as error:
            raise LibraryError(f"cannot load {path}: {error}") from None
        self.path = path
        exports = {
            "num_models_supported": (u32, ()),
            "model_name": (c_char_p, (u32,)),
            "get_device_batch": (c_void_p, (c_char_p,)),
            "destroy_device_batch": (None, (c_void_p,)),
            "get_library_hook_server": (c_void_p, (u32, u32)),
            "get_version": (u32, ()),
        }
        for name, (restype, argtypes) in exports.items():
            try:
                function = getattr(self.handle, name)
            except AttributeError:
                raise LibraryError(f"{path} is not a korvi model library: it exports no {name}") from None
            function.restype, function.argtypes = restype, argtypes
            setattr(self, name, function)
        version = self.get_version()
        if version >> 16 != _abi.KORVI_VERSION >> 16:
            raise LibraryError(f"{path} speaks interface version {version:#x}; this package speaks "
                               f"{_abi.KORVI_VERSION:#x}")
        self.batch = _Table(self, _abi.KORVI_HOOK_BATCH, _BATCH)
        self.topology = _Table(self, _abi.KORVI_HOOK_TOPOLOGY, _TOPOLOGY)
        self.stamp = _Table(self, _abi.KORVI_HOOK_STAMP, _STAMP)
        self.modifier = _Table(self, _abi.KORVI_HOOK_MODIFIER, _MODIFIER)
        self.reader = _Table(self, _abi.KORVI_HOOK_READER, _READER)

    def model_names(self):
        return [self.model_name(i).decode() for i in range(self.num_models_supported())]


_loaded = {}


def load(explicit=None):
    """The library, loaded once per path: the first candidate that loads."""
    problems = []
    for path in candidates(explicit):
        if path in _loaded:
            return _loaded[path]
        try:
            _loaded[path] = Library(path)
            return _loaded[path]
        except LibraryError as error:
            problems.append(str(error))
    raise LibraryError("no model library could be loaded (pass library=PATH or set "
                       f"{ENVIRONMENT_VARIABLE}):\n  " + "\n  ".join(problems))
