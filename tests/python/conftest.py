"""Runs korvi-host on small netlists, for the tests that hold the package to the reference host."""
import csv
import os
import subprocess

import numpy as np
import pytest

HOST = os.environ.get("KORVI_HOST")


@pytest.fixture
def korvi_host(tmp_path):
    """run(netlist, *options) -> the results folder of korvi-host on `netlist`."""
    if not HOST:
        pytest.skip("KORVI_HOST names no korvi-host")

    def run(netlist, *options):
        (tmp_path / "run.cir").write_text(netlist)
        out = tmp_path / "out"
        done = subprocess.run([HOST, "run.cir", "--out", str(out), "--quiet", *options], cwd=tmp_path,
                              capture_output=True, text=True)
        assert done.returncode == 0, done.stdout + done.stderr
        return out

    return run


def read_csv(path):
    """Columns by header name; float() reads korvi-host's shortest round-trip numbers exactly."""
    with open(path) as f:
        rows = list(csv.reader(f))
    return {name: np.array([float(r[k]) for r in rows[1:]]) for k, name in enumerate(rows[0])}
