"""korvi-host --report against cases with known answers."""
import math
import os
import unittest

import numpy as np

import korvi_run
import signal_quality as sq

# 8000 QPSK symbols at 10 ksymbol/s from a fixed seed; the transient only sizes the bit stream.
QPSK = ("qpsk\nXs s 0 psk_iq_source M=4 Fb=20k seed=7 upChoice={up_choice} upfactor={up} filtChoice={filt} "
        "nTaps={taps} rollOff=0.35 fc=0\nRs s 0 50\n.tran 100u 0.8\n")


def iq_report(netlist):
    out = korvi_run.run(netlist, "--report")
    for name in ("report.md", "report.json", "Xs_spectrum.png"):
        assert os.path.getsize(os.path.join(out, name)) > 0, name
    return korvi_run.read_json(out, "report.json")["iq"]["Xs"]


class RaisedCosineSpectra(unittest.TestCase):
    def test_raised_cosine_qpsk(self):
        r = iq_report(QPSK.format(up_choice=1, up=8, filt=1, taps=129))
        self.assertAlmostEqual(r["ideal_psd_at_half_symbol_rate_db"], -6.02, places=2)
        self.assertAlmostEqual(r["psd_at_half_symbol_rate_db"], -6.02, delta=0.5)
        self.assertAlmostEqual(r["occupied_bandwidth_99_symbol_rates"], 1.055, delta=0.02)
        self.assertLess(max(r["acpr_lower_db"], r["acpr_upper_db"]), -50)  # nothing beyond (1 + rollOff) Rs / 2
        self.assertLess(r["evm_percent"], 0.5)  # a Nyquist pulse: no interference at the centres
        self.assertFalse(r["evm_after_matched_filter"])
        self.assertEqual(r["evm_symbols"], 8001 - 64 // 8)

    def test_root_raised_cosine_qpsk_after_a_matched_filter(self):
        r = iq_report(QPSK.format(up_choice=1, up=8, filt=2, taps=129))
        self.assertAlmostEqual(r["ideal_psd_at_half_symbol_rate_db"], -3.01, places=2)
        self.assertAlmostEqual(r["psd_at_half_symbol_rate_db"], -3.01, delta=0.5)
        self.assertAlmostEqual(r["occupied_bandwidth_99_symbol_rates"], 1.167, delta=0.02)
        self.assertLess(max(r["acpr_lower_db"], r["acpr_upper_db"]), -40)
        self.assertTrue(r["evm_after_matched_filter"])
        self.assertLess(r["evm_percent"], 0.5)

    def test_matched_filter_centre_for_an_even_tap_count(self):
        # Two filters of 96 taps delay by 95 samples together; reading at 94 gave 17 % EVM.
        r = iq_report(QPSK.format(up_choice=1, up=8, filt=2, taps=96))
        self.assertLess(r["evm_percent"], 0.5)


class HeldSymbols(unittest.TestCase):
    def test_held_qpsk_has_the_spectrum_of_its_hold(self):
        r = iq_report(QPSK.format(up_choice=0, up=16, filt=1, taps=1))
        self.assertLess(r["evm_percent"], 1e-3)
        self.assertLess(abs(r["papr_db"]), 1e-9)  # every sample on the unit circle
        self.assertAlmostEqual(r["psd_at_half_symbol_rate_db"], r["ideal_psd_at_half_symbol_rate_db"], delta=0.5)
        # The hold's own spectrum, summed over the main and the adjacent channels of width Rs.
        rs, fs = r["symbol_rate_hz"], r["sample_rate_hz"]
        f = np.linspace(-fs / 2, fs / 2, 400001)
        source = {"model": "psk_iq_source", "symbol_rate": rs, "sample_rate": fs,
                  "parameters": {"M": 4, "upfactor": 16, "upChoice": 0, "filtChoice": 1, "nTaps": 1}}
        expected = sq.adjacent_channel_power_ratio(f, sq.ideal_psd(f, source), rs)
        self.assertAlmostEqual(r["acpr_upper_db"], expected[1], delta=0.3)
        self.assertAlmostEqual(r["acpr_lower_db"], expected[0], delta=0.3)

    def test_held_16qam_peak_to_average(self):
        # The 16 symbols once each, twice over (32 symbols of 100 us): mean power 10, peak 18.
        bits = "".join(format(k, "04b") for k in range(16))
        r = iq_report(f'qam\nXs s 0 qam_iq_source M=16 Fb=40k d=2 upChoice=0 upfactor=8 nTaps=1 fc=0 bitlist="#{bits}"\n'
                      "Rs s 0 50\n.tran 10u 3.15m\n")
        self.assertAlmostEqual(r["papr_db"], 10 * math.log10(18 / 10), places=9)
        self.assertLess(r["evm_percent"], 1e-9)


class ContinuousPhase(unittest.TestCase):
    def test_rectangular_pulse_over_one_symbol(self):
        # A pulse of area 1/2 over exactly one symbol: each symbol turns the phase by pi h a.
        r = iq_report("cpm\nXs s 0 cpm_iq_source M=2 Fb=10k seed=7 upChoice=1 upfactor=8 filtChoice=4 nTaps=8 "
                      "freq_deviation=2.5k fc=0\nRs s 0 50\n.tran 100u 0.2\n")
        self.assertAlmostEqual(r["modulation_index_textbook"], 0.5, places=12)
        self.assertAlmostEqual(r["modulation_index_measured"], 0.5, places=6)
        self.assertLess(r["envelope_deviation_max"], 1e-12)
        self.assertLess(abs(r["papr_db"]), 1e-9)
        self.assertNotIn("evm_percent", r)


# A 50 Hz reference of 1 V against a 2 V bus, a 2 kHz carrier from 0 to 1 V and a 10 us dead time,
# stepped at 1 us for one reference period.
SVPWM = ("svpwm\nVa va 0 sin(0 1 50)\nVb vb 0 sin(0 1 50 0 0 -120)\nVc vc 0 sin(0 1 50 0 0 120)\nVbus bus 0 dc 2\n"
         "Vcar car 0 {carrier}(0 1 2k)\n"
         "Xsv va 0 vb 0 vc 0 bus 0 t1 0 t2 0 t3 0 t4 0 t5 0 t6 0 car 0 svpwm vout_mag=15 pwm_freq=2k "
         "dead_time_igbt=10u\n"
         "R1 t1 0 1k\nR2 t2 0 1k\nR3 t3 0 1k\nR4 t4 0 1k\nR5 t5 0 1k\nR6 t6 0 1k\n.tran 1u 20m\n")


def pwm_report(carrier):
    out = korvi_run.run(SVPWM.format(carrier=carrier), "--report")
    assert os.path.getsize(os.path.join(out, "Xsv_duty.png")) > 0
    return korvi_run.read_json(out, "report.json")["pwm"]["Xsv"]


class SpaceVectorModulator(unittest.TestCase):
    def test_sawtooth_carrier(self):
        r = pwm_report("saw")
        self.assertAlmostEqual(r["reference_frequency_hz"], 50, delta=0.01)
        self.assertAlmostEqual(r["reference_amplitude_v"], 1, delta=1e-3)
        for f in r["switching_frequency_hz"]:
            self.assertAlmostEqual(f, 2000, delta=10)
        # The carrier rises through the dead band before the upper switch turns on and falls back
        # to 0 at once: only that edge keeps the switches apart.
        for upper, lower in (("g1", "g2"), ("g3", "g4"), ("g5", "g6")):
            rising = r["dead_time_s"][f"{lower}_off_to_{upper}_on"]
            self.assertAlmostEqual(rising["mean"], 10e-6, delta=1e-6)
            # Edges land on 1 us steps, and the thresholds drift a little while the carrier crosses.
            self.assertGreaterEqual(rising["min"], 8e-6 - 1e-12)
            self.assertLessEqual(rising["max"], 12e-6 + 1e-12)
            self.assertLessEqual(r["dead_time_s"][f"{upper}_off_to_{lower}_on"]["max"], 0)
        # Space-vector duty: 1/2 + (v + offset) / vdc spans 1/2 +- (sqrt(3)/2) (1 V / 2 V).
        for leg in r["duty_cycle"].values():
            self.assertAlmostEqual(leg["max"], 0.5 + math.sqrt(3) / 4, delta=0.01)
            self.assertAlmostEqual(leg["min"], 0.5 - math.sqrt(3) / 4, delta=0.01)
            self.assertAlmostEqual(leg["mean"], 0.5, delta=0.02)
            # The reference turns 9 degrees within one carrier period, the law follows it throughout.
            self.assertLess(leg["max_error_against_ideal"], 0.05)
        for pair in r["line_to_line_fundamental"].values():
            self.assertAlmostEqual(pair["reference_amplitude_v"], math.sqrt(3), delta=1e-3)
            self.assertAlmostEqual(pair["ratio"], 1, delta=0.01)
            self.assertAlmostEqual(pair["phase_difference_deg"], 0, delta=1)
            self.assertEqual(pair["reference_periods"], 1)

    def test_triangle_carrier_crosses_the_dead_band_in_half_the_dead_time(self):
        # The band is dead_time_igbt / period in carrier volts; a triangle sweeps 2 V per period.
        r = pwm_report("tri")
        for edge in r["dead_time_s"].values():
            self.assertAlmostEqual(edge["mean"], 5e-6, delta=1e-6)


# svpwm with fixed references over 200 us, less than one 500 us PWM period.
SHORT_PWM = ("short pwm\nVa va 0 dc 0.5\nVb vb 0 dc 0\nVc vc 0 dc -0.5\nVbus bus 0 dc 2\nVcar car 0 tri(0 1 2k)\n"
             "Xsv va 0 vb 0 vc 0 bus 0 t1 0 t2 0 t3 0 t4 0 t5 0 t6 0 car 0 svpwm vout_mag=12 pwm_freq=2k "
             "dead_time_igbt=5u\n" + "".join(f"R{k} t{k} 0 1k\n" for k in range(1, 7)) + ".tran 1u 200u\n")


class ShortRuns(unittest.TestCase):
    """A valid netlist whose run is too short for some measures: the report says which and why."""

    def test_what_cannot_be_measured_is_named(self):
        cases = [  # netlist, section, instance, the measures left out
            ("psk\nXs s 0 psk_iq_source M=4 Fb=20k seed=7 fc=0\nRs s 0 50\n.tran 1u 50u\n", "iq", "Xs",
             ("spectrum, 99 % bandwidth, PSD at Rs/2, ACPR", "EVM")),
            ("cpm\nXs s 0 cpm_iq_source M=2 Fb=20k seed=7 fc=0\nRs s 0 50\n.tran 1u 10u\n", "iq", "Xs",
             ("spectrum, 99 % bandwidth, PSD at Rs/2, ACPR", "modulation index")),
            (SHORT_PWM, "pwm", "Xsv", ("switching, dead times, duty cycles, line-to-line fundamental",)),
        ]
        for netlist, section, name, left_out in cases:
            with self.subTest(netlist=netlist.split("\n")[0]):
                out = korvi_run.run(netlist, "--report", "--plot")
                r = korvi_run.read_json(out, "report.json")[section][name]
                self.assertEqual(tuple(r["not_measured"]), left_out)
                self.assertTrue(all("stop time at least" in why for why in r["not_measured"].values()))
                with open(os.path.join(out, "report.md")) as f:
                    self.assertIn("- not measured: ", f.read())

    def test_the_advised_stop_time_gives_the_measure(self):
        out = korvi_run.run("psk\nXs s 0 psk_iq_source M=4 Fb=20k seed=7 fc=0\nRs s 0 50\n.tran 1u 50u\n", "--report")
        why = korvi_run.read_json(out, "report.json")["iq"]["Xs"]["not_measured"]["EVM"]
        stop = why.rsplit("at least ", 1)[1].split(" s")[0]
        out = korvi_run.run(f"psk\nXs s 0 psk_iq_source M=4 Fb=20k seed=7 fc=0\nRs s 0 50\n.tran 1u {stop}\n", "--report")
        r = korvi_run.read_json(out, "report.json")["iq"]["Xs"]
        self.assertIn("evm_percent", r)
        self.assertNotIn("EVM", r["not_measured"])


if __name__ == "__main__":
    unittest.main()
