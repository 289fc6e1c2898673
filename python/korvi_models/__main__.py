"""python3 -m korvi_models iq MODEL NAME=VALUE ... --symbols N --sigmf OUT [--datatype cf32_le] [--scale peak]
python3 -m korvi_models params MODEL"""
import argparse
import sys
import warnings

from . import _library, catalogue, sigmf
from .errors import KorviError
from .waveform import iq_waveform


def parameter_value(text):
    """NAME=VALUE as a netlist writes it: a number, [a b c] a list, anything else a text."""
    if text.startswith("[") and text.endswith("]"):
        return [float(v) for v in text[1:-1].replace(",", " ").split()]
    try:
        return float(text)
    except ValueError:
        return text[1:-1] if len(text) >= 2 and text[0] == text[-1] == '"' else text


def parse_assignments(items):
    values = {}
    for item in items:
        name, equals, value = item.partition("=")
        if not equals or not name:
            raise KorviError(f"'{item}' lacks '=': write NAME=VALUE")
        values[name] = parameter_value(value)
    return values


def show(value):
    if isinstance(value, float) and value == 1.7976931348623157e308:
        return "not given"
    if isinstance(value, str):
        return f'"{value}"'
    return f"{value:.17g}" if isinstance(value, float) else str(value)


def run_params(args):
    rows = [("parameter", "kind", "default", "unit", "range", "meaning")]
    for p in catalogue.parameters(args.model, library=args.library):
        rows.append((p.name, p.kind, show(p.default), p.unit or "", p.range or "", p.meaning or ""))
    widths = [max(len(r[k]) for r in rows) for k in range(5)]
    for r in rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)) + "  " + r[5])


def run_iq(args):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        wave = iq_waveform(args.model, symbols=args.symbols, stop_time=args.stop_time, library=args.library,
                           **parse_assignments(args.parameters))
    for w in caught:
        print(f"warning: {w.message}", file=sys.stderr)
    for text in wave.warnings:
        print(f"advice: {text}", file=sys.stderr)
    data, meta = wave.write_sigmf(args.sigmf, datatype=args.datatype, scale=args.scale)
    print(f"wrote {meta} and {data}: {len(wave)} samples at {wave.sample_rate:.17g} S/s")


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m korvi_models",
                                     description="The I/Q waveforms and parameters of libkorvi_models.so.")
    parser.add_argument("--library", help="the model library (default: beside the package, then "
                                          f"${_library.ENVIRONMENT_VARIABLE}, then the loader)")
    commands = parser.add_subparsers(dest="command", required=True)
    iq = commands.add_parser("iq", help="write an I/Q source's waveform as a SigMF recording")
    iq.add_argument("model")
    iq.add_argument("parameters", nargs="*", metavar="NAME=VALUE")
    length = iq.add_mutually_exclusive_group()
    length.add_argument("--symbols", type=int, help="hold at least N symbols")
    length.add_argument("--stop-time", type=float, help="the transient stop time, as a netlist's .tran gives it")
    iq.add_argument("--sigmf", required=True, metavar="OUT", help="writes OUT.sigmf-data and OUT.sigmf-meta")
    iq.add_argument("--datatype", default="cf32_le", choices=sorted(sigmf.DATATYPES))
    iq.add_argument("--scale", choices=["peak"], help="peak: the largest |I + jQ| becomes 1")
    params = commands.add_parser("params", help="list a model's parameters")
    params.add_argument("model")
    args = parser.parse_args(argv)
    try:
        (run_iq if args.command == "iq" else run_params)(args)
    except (KorviError, OSError, ValueError) as error:
        print(f"korvi_models: error: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
