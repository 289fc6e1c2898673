"""The svpwm gate law on numpy arrays: the library's own evaluation routines, fed the terminal
voltages and the carrier point by point, with no circuit around them."""
import ctypes

import numpy as np

from . import _abi, _library, advice
from ._batch import DeviceBatch
from ._frame import EvaluationFrame, Routine
from ._host import collecting_messages
from .errors import RefusedError

MODEL = "svpwm"
GATES = ("t1", "t2", "t3", "t4", "t5", "t6")
# The terminal each input drives against its partner, which stays at 0 V.
INPUT_TERMINALS = {"va": "vap", "vb": "vbp", "vc": "vcp", "vdc": "vdcp", "carrier": "vtrp"}
HOST_SOURCES = {"continuation": "korvi_continuation_source", "time": "korvi_time_source"}


class SvpwmGates:
    """The six gate levels (`gates`, by switch name t1..t6, each 0 or vout_mag) and the eighteen
    outputs (`outputs`, by the model's output names) at every input point."""

    def __init__(self, gates, outputs, parameters, advice_warnings):
        self.gates = gates
        self.outputs = outputs
        self.parameters = parameters
        self.warnings = advice_warnings  # the advice component's, as texts

    def __getitem__(self, name):
        return self.gates[name] if name in self.gates else self.outputs[name]

    def __repr__(self):
        return f"<SvpwmGates {np.size(self.gates['t1'])} points, outputs {', '.join(self.outputs)}>"


def _pointers(arrays):
    return (ctypes.c_void_p * len(arrays))(*[a.ctypes.data for a in arrays])


class _Evaluator:
    def __init__(self, batch):
        self.batch = batch
        self.lib = batch.library
        t = batch.topology
        self.length = len(t.nodes) + t.num_unknowns  # solution: the nodes, then the internal unknowns
        record = [len(t.nodes) + u for u in range(t.num_unknowns)]
        record += list(range(len(t.sources))) + list(range(len(t.nodes)))
        self.record = (ctypes.c_uint32 * len(record))(*record)

    def routine(self, kind):
        if self.lib.batch.preferred_evaluation_kind(self.batch.handle, kind, kind) != kind:
            raise RefusedError(f"{MODEL} offers no evaluation kind {kind}")
        return Routine(self.lib.batch.evaluation_routine(self.batch.handle, kind))

    def gates(self, solution, sources):
        """Kind 6 over every point at once; answers the λ-derivatives, which are the gate levels."""
        points = solution.shape[1]
        entries = self.batch.topology.stamp_entries
        gates = [np.zeros(points) for _ in range(entries[_abi.KORVI_STAMP_UNKNOWN_DERIVATIVES])]
        scratch = np.zeros(max(points, 1))  # the equation values and node derivatives are not kept
        cursors = []
        for k in range(_abi.KORVI_STAMP_CURSOR_COUNT):
            targets = gates if k == _abi.KORVI_STAMP_UNKNOWN_DERIVATIVES else [scratch] * entries[k]
            cursors.append(_pointers(targets or [scratch]))
        frame = EvaluationFrame()
        for k, c in enumerate(cursors):
            frame.stamp_cursor[k] = ctypes.addressof(c)
        rows = [np.ascontiguousarray(r) for r in solution]
        source_rows = [np.ascontiguousarray(r) for r in sources]
        solution_pointers, source_pointers = _pointers(rows), _pointers(source_rows)
        frame.solution, frame.sources = ctypes.addressof(solution_pointers), ctypes.addressof(source_pointers)
        frame.point_count = points
        self.routine(_abi.KORVI_EVAL_MULTIPLE_TIME_DOMAIN)(self.batch.handle, ctypes.byref(frame), self.record)
        moved = frame.stamp_cursor[_abi.KORVI_STAMP_UNKNOWN_DERIVATIVES] - ctypes.addressof(
            cursors[_abi.KORVI_STAMP_UNKNOWN_DERIVATIVES])
        if moved != len(gates) * ctypes.sizeof(ctypes.c_void_p):
            raise RefusedError(f"{MODEL}: the evaluation moved its gate cursor by {moved} bytes")
        return gates

    def outputs(self, solution, sources):
        """The output kind point by point (it takes one point per call)."""
        count = len(self.batch.topology.outputs)
        values = np.zeros((solution.shape[1], count))
        routine = self.routine(_abi.KORVI_EVAL_TIME_DOMAIN_OUTPUT)
        at = np.zeros(solution.shape[0])
        source_at = np.zeros(sources.shape[0])
        frame = EvaluationFrame()
        frame.solution, frame.sources = at.ctypes.data, source_at.ctypes.data
        for p in range(solution.shape[1]):
            at[:] = solution[:, p]
            source_at[:] = sources[:, p]
            frame.outputs = values[p].ctypes.data
            routine(self.batch.handle, ctypes.byref(frame), self.record)
            if frame.outputs != values[p].ctypes.data + count * 8:
                raise RefusedError(f"{MODEL}: the output evaluation wrote no outputs")
        return values.T


def svpwm_gates(va, vb, vc, vdc, carrier, *, time=0.0, continuation=1.0, library=None, **parameters):
    """The gate law at every point of the inputs (numpy arrays or numbers, broadcast together):
    the phase references va, vb, vc, the bus voltage vdc and the carrier, each as the voltage of a
    terminal pair; `time` feeds the output time_out, `continuation` the gate sources' factor.
    Parameters vout_mag, pwm_freq, dead_time_igbt as in a netlist, in any letter case."""
    inputs = dict(zip(list(INPUT_TERMINALS) + ["time", "continuation"],
                      np.broadcast_arrays(*[np.asarray(v, dtype=float) for v in (va, vb, vc, vdc, carrier, time,
                                                                                 continuation)])))
    shape = inputs["va"].shape
    lib = _library.load(library)
    with collecting_messages() as messages, DeviceBatch(lib, MODEL) as batch:
        instance = batch.commit_instance(MODEL, parameters)
        if instance == _abi.KORVI_NONE:
            raise RefusedError("the library refused the svpwm instance: " + "; ".join(m.text for m in messages),
                               messages)
        read_back = batch.read_parameters(instance)
        given = [batch.canonical_name(k) for k in parameters]
        lib.batch.notify(batch.handle, _abi.KORVI_EVENT_BREAK_DOWN, b"")
        if lib.batch.request_output(batch.handle, ctypes.byref(ctypes.c_uint32(instance))) != 1:
            raise RefusedError("the library refused the output request of the svpwm instance", messages)
        t = batch.topology
        solution = np.zeros((len(t.nodes) + t.num_unknowns, inputs["va"].size))
        for name, terminal in INPUT_TERMINALS.items():
            solution[t.nodes.index(terminal)] = inputs[name].ravel()
        bound = batch.host.bound_sources
        if sorted(bound) != sorted(HOST_SOURCES.values()):
            raise RefusedError(f"{MODEL} bound the host sources {bound}, expected " + ", ".join(HOST_SOURCES.values()))
        sources = np.array([inputs[next(k for k, v in HOST_SOURCES.items() if v == b)].ravel() for b in bound])
        evaluator = _Evaluator(batch)
        gates = evaluator.gates(solution, sources)
        outputs = evaluator.outputs(solution, sources)
    return SvpwmGates({g: gates[k].reshape(shape) for k, g in enumerate(GATES)},
                      {name: outputs[k].reshape(shape) for k, name in enumerate(t.outputs)}, read_back,
                      advice.check(lib, MODEL, MODEL, read_back, given))
