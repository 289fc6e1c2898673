#!/usr/bin/env python3
"""Checks the .model cards and instances of the korvi code models in ngspice netlists before a run.

check_netlist.py NETLIST...

ngspice reads an unknown .model parameter of a code model as "MIF: unrecognized parameter (...)
- ignored" and runs on the default, and it tells the code model nothing of it. This checker reads
the parameter names of korvi_iq and korvi_svpwm from their interface files and stops with exit
status 1, naming the card, the parameter and the nearest known name, when a card gives another.
A code-model instance with a connection missing gets only ngspice's "NULL connection found" or
"Scalar connection expected"; the checker names the port each of its connections fills and the
one that is missing. Follows .include and .lib files; joins '+' continuation lines.
"""
import difflib
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
MODELS = ("korvi_iq", "korvi_svpwm")


def interface_parameters(model):
    text = (HERE / model / "interface.ifs").read_text()
    names = []
    for line in re.findall(r"^Parameter_Name:(.*)$", text, re.M):
        names += line.split()
    return names


def interface_ports(model):
    """(name, description, vector, null allowed) of each port, in order."""
    text = (HERE / model / "interface.ifs").read_text()
    ports = []
    for table in text.split("PORT_TABLE:")[1:]:
        table = table.split("PARAMETER_TABLE:")[0]
        rows = {key: value for key, value in re.findall(r"^(\w+):(.*)$", table, re.M)}
        names = rows["Port_Name"].split()
        descriptions = re.findall(r'"([^"]*)"', rows["Description"])
        vectors, nulls = rows["Vector"].split(), rows["Null_Allowed"].split()
        ports += [(n, d, v == "yes", a == "yes") for n, d, v, a in zip(names, descriptions, vectors, nulls)]
    return ports


def connection_problem(ports, connections):
    """Why the connections do not fill the ports, naming the port; None when they do."""
    for k, (name, description, vector, null_allowed) in enumerate(ports):
        if k >= len(connections):
            if vector and null_allowed:
                return f"port {name} ({description}) is missing: give [ ... ] or null"
            return f"port {name} ({description}), connection {k + 1} of {len(ports)}, is missing"
        given = connections[k]
        if given.lower() == "null":
            if not null_allowed:
                return f"port {name} ({description}) may not be null"
        elif vector != given.startswith("["):
            kind = "a vector [ ... ]" if vector else "a single connection such as %vd(a b)"
            return f"port {name} ({description}), connection {k + 1}, takes {kind}, not {given}"
    if len(connections) > len(ports):
        return f"{len(connections)} connections for {len(ports)} ports ({' '.join(p[0] for p in ports)})"
    return None


def logical_lines(path, seen):
    """The netlist's lines with continuations joined and included files inlined, with their origin."""
    path = Path(path).resolve()
    if path in seen:
        return
    seen.add(path)
    joined, origin = None, None
    for number, raw in enumerate(path.read_text(errors="replace").splitlines(), start=1):
        line = raw.strip()
        if line.startswith("+") and joined is not None:
            joined += " " + line[1:]
            continue
        if joined is not None:
            yield origin, joined
        joined, origin = line, f"{path}:{number}"
    if joined is not None:
        yield origin, joined


def cards(path, seen=None):
    seen = set() if seen is None else seen
    for origin, line in logical_lines(path, seen):
        include = re.match(r"\.(?:include|inc|lib)\s+\"?([^\"\s]+)\"?", line, re.I)
        if include:
            target = (Path(path).resolve().parent / include.group(1))
            if target.is_file():
                yield from cards(target, seen)
            continue
        yield origin, line


def check(path):
    known = {model: interface_parameters(model) for model in MODELS}
    ports = {model: interface_ports(model) for model in MODELS}
    problems = []
    lines = list(cards(path))
    cards_of = {}  # .model name -> code model
    for origin, line in lines:
        card = re.match(r"\.model\s+(\S+)\s+(korvi_iq|korvi_svpwm)\b", line, re.I)
        if card:
            cards_of[card.group(1).lower()] = card.group(2).lower()
    for origin, line in lines:
        instance = re.match(r"([aA]\S*)\s+(.*\S)\s+(\S+)\s*$", line)
        if not instance or instance.group(3).lower() not in cards_of:
            continue
        model = cards_of[instance.group(3).lower()]
        connections = re.findall(r"%\w+\s*\([^)]*\)|\[[^\]]*\]|\S+", instance.group(2))
        problem = connection_problem(ports[model], connections)
        if problem:
            problems.append(f"{origin}: {instance.group(1)} ({model}): {problem}")
    for origin, line in lines:
        card = re.match(r"\.model\s+(\S+)\s+(korvi_iq|korvi_svpwm)\s*\(?(.*?)\)?\s*$", line, re.I)
        if not card:
            continue
        name, model, body = card.group(1), card.group(2).lower(), card.group(3)
        body = re.sub(r"\"[^\"]*\"", "\"\"", body)  # texts may hold anything
        for given in re.findall(r"([A-Za-z_][A-Za-z0-9_]*)\s*=", body):
            if given.lower() in known[model]:
                continue
            near = difflib.get_close_matches(given.lower(), known[model], n=1, cutoff=0.6)
            hint = f"; did you mean {near[0]}?" if near else f"; {model} has: {' '.join(known[model])}"
            problems.append(f"{origin}: .model {name} {model}: unknown parameter {given}{hint}")
    return problems


def main(paths):
    if not paths:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    problems = []
    for path in paths:
        problems += check(path)
    for p in problems:
        print(f"error: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
