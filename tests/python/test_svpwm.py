"""svpwm_gates: the library's gate law on arrays equals what korvi-host's transient finds at its
time points, and the worked example of the law."""
import numpy as np
import pytest

import korvi_models as km
from conftest import read_csv

GATES = ["t1", "t2", "t3", "t4", "t5", "t6"]
OUTPUTS = ["sector_out", "angle_out", "alpha_out", "beta_out", "t_a_out", "t_b_out", "t_0_out", "mag_out", "tz_out",
           "time_out", "t1_internq", "t2_internq", "t3_internq", "t4_internq", "t5_internq", "t6_internq"]
NETLIST = f"""svpwm
Va va 0 sin(0 1 50)
Vb vb 0 sin(0 1 50 0 0 -120)
Vc vc 0 sin(0 1 50 0 0 120)
Vbus bus 0 dc 2
Vcar car 0 saw(0 1 2k)
Xsv va 0 vb 0 vc 0 bus 0 t1 0 t2 0 t3 0 t4 0 t5 0 t6 0 car 0 svpwm vout_mag=12 pwm_freq=2k dead_time_igbt=2e-5
R1 t1 0 1k
R2 t2 0 1k
R3 t3 0 1k
R4 t4 0 1k
R5 t5 0 1k
R6 t6 0 1k
.tran 5u 20m
.print v(va) v(vb) v(vc) v(bus) v(car) {" ".join(f"v({g})" for g in GATES)} {" ".join("Xsv:" + o for o in OUTPUTS)}
"""


def test_equals_korvi_host_at_its_time_points(korvi_host):
    host = read_csv(korvi_host(NETLIST) / "tran.csv")
    law = km.svpwm_gates(host["v(va)"], host["v(vb)"], host["v(vc)"], host["v(bus)"], host["v(car)"],
                         time=host["time"], VOUT_MAG=12, pwm_freq=2e3, dead_time_igbt=2e-5)
    assert len(host["time"]) == 4001
    for gate in GATES:
        np.testing.assert_array_equal(law[gate], host[f"v({gate})"], err_msg=gate)
        assert set(np.unique(law[gate])) == {0.0, 12.0}
    for output in OUTPUTS:
        np.testing.assert_array_equal(law[output], host[f"Xsv:{output}"], err_msg=output)
    assert law.parameters == {"vout_mag": 12.0, "pwm_freq": 2e3, "dead_time_igbt": 2e-5}


def test_worked_example_and_broadcasting():
    # A unit reference at 30 degrees on a 2 V bus, carrier at 0.6.
    refs = np.cos(np.radians([30.0, -90.0, 150.0]))
    law = km.svpwm_gates(*refs, vdc=2.0, carrier=np.array([[0.6, 0.6], [0.6, 0.6]]), vout_mag=15, pwm_freq=1e3,
                         dead_time_igbt=1e-6)
    assert law["t1"].shape == (2, 2)
    assert [float(law[g][0, 0]) for g in GATES] == [15.0, 0.0, 15.0, 0.0, 0.0, 15.0]
    assert float(law["sector_out"][1, 1]) == 1.0
    q1 = float(law["t1_internq"][0, 0])
    assert q1 == pytest.approx((1 - np.sqrt(3) / 2) / 2, abs=1e-7)
    assert float(law["t2_internq"][0, 0]) == pytest.approx(q1 - 1e-3, abs=1e-12)


def test_continuation_scales_nothing_in_the_gate_levels_and_errors_name_the_fix():
    off = km.svpwm_gates(0.0, 0.0, 0.0, 2.0, np.linspace(0, 1, 5), continuation=0.0)
    np.testing.assert_array_equal(off["t1"], [0, 0, 1, 1, 1])  # the levels, not lambda times them
    with pytest.raises(km.ParameterError, match="did you mean pwm_freq"):
        km.svpwm_gates(0, 0, 0, 2, 0.5, pwm_freqq=1e3)
