"""The advice component's warnings: settings that run but mislead, each naming the parameter and
the value that fixes it. The package keeps every handed sample, so no time step can skip one."""
from . import _client


def check(library, model, instance, parameters, given, stop_time=None, source=None):
    """The warnings about one committed instance, as texts; `source` is the VsiqSource an I/Q
    instance handed its waveform to."""
    request = {
        "model": model,
        "instance": instance,
        "parameters": parameters,
        "given": sorted(given),
        "analysis": {"transient": stop_time is not None, "stop_time": stop_time or 0.0, "breaks_at_samples": True},
    }
    samples = None
    if source is not None:
        request["handed"] = {k: _client.finite(source.reals[k]) for k in ("fc", "td", "V0", "V") if k in source.reals}
        samples = (source.vectors["times"], source.vectors["I_t"], source.vectors["Q_t"])
    return [w["text"] for w in _client.advice(library, request, samples)]
