"""Runs korvi-host on a netlist in a fresh folder, for the tests that read its files with numpy."""
import json
import os
import subprocess
import sys
import tempfile

HOST = os.environ["KORVI_HOST"]
LIBRARY = os.environ["KORVI_LIBRARY"]
sys.path.insert(0, os.environ["KORVI_HOST_SCRIPTS"])


def run(netlist, *args):
    """Writes `netlist` as run.cir in a new folder, runs korvi-host there with `args` and returns
    the results folder; fails with korvi-host's output when it exits with an error."""
    folder = tempfile.mkdtemp(prefix="korvi_host_py_")
    with open(os.path.join(folder, "run.cir"), "w") as f:
        f.write(netlist)
    out = os.path.join(folder, "out")
    done = subprocess.run([HOST, "run.cir", "--out", out, "--library", LIBRARY, "--quiet", *args], cwd=folder,
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(f"korvi-host exited with {done.returncode}:\n{done.stdout}{done.stderr}")
    return out


def read_json(folder, name):
    with open(os.path.join(folder, name)) as f:
        return json.load(f)
