"""Writes the Python module of the ABI numbers from the public C header, so the header stays the one
place they are written. Usage: generate_abi.py HEADER OUTPUT"""
import re
import sys

ENUMERATOR = re.compile(r"^\s*(KORVI_\w+)\s*=\s*(-?\w+)\s*,?")
DEFINE = re.compile(r"^#define\s+(KORVI_\w+)\s+(0x[0-9A-Fa-f]+|[0-9]+)u?\s*$")


def numbers(header_text):
    found = {}
    for line in header_text.splitlines():
        match = ENUMERATOR.match(line) or DEFINE.match(line)
        if not match:
            continue
        name, value = match.groups()
        value = value.rstrip("u")
        found[name] = found[value] if value in found else int(value, 0)
    return found


def main(header, output):
    with open(header) as f:
        found = numbers(f.read())
    lines = ['"""The ABI numbers of include/korvi_models.h, generated from it at build time."""']
    lines += [f"{name} = {value:#x}" if value > 0xFFFF else f"{name} = {value}" for name, value in found.items()]
    with open(output, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
