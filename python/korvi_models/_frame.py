"""The evaluation frame the routines read and advance in place, laid out as the C header states."""
import ctypes
from ctypes import POINTER, c_uint8, c_uint32, c_void_p

from . import _abi


class EvaluationFrame(ctypes.Structure):
    _fields_ = [
        ("not_read_0", c_uint8 * 8),
        ("stamp_cursor", c_void_p * _abi.KORVI_STAMP_CURSOR_COUNT),
        ("not_read_64", c_uint8 * 16),
        ("flag", c_uint8),
        ("padding_81", c_uint8 * 7),
        ("sources", c_void_p),
        ("solution", c_void_p),
        ("outputs", c_void_p),
        ("point_count", c_uint32),
        ("padding_116", c_uint32),
    ]


for _field, _offset in (("flag", _abi.KORVI_FRAME_FLAG_OFFSET), ("sources", _abi.KORVI_FRAME_SOURCES_OFFSET),
                        ("solution", _abi.KORVI_FRAME_SOLUTION_OFFSET), ("outputs", _abi.KORVI_FRAME_OUTPUTS_OFFSET),
                        ("point_count", _abi.KORVI_FRAME_POINT_COUNT_OFFSET)):
    assert getattr(EvaluationFrame, _field).offset == _offset, f"frame field {_field} is not at offset {_offset}"

Routine = ctypes.CFUNCTYPE(None, c_void_p, POINTER(EvaluationFrame), POINTER(c_uint32))
