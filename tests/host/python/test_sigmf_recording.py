"""korvi-host --sigmf: the recording read back with numpy holds the handed-off samples and says
what they are."""
import json
import os
import unittest

import numpy as np

import korvi_run
import signal_quality as sq


class SigmfRecording(unittest.TestCase):
    def test_samples_and_metadata_read_back(self):
        out = korvi_run.run(
            "sigmf\nXq q 0 psk_iq_source M=8 Fb=30k upChoice=1 upfactor=10 filtChoice=1 nTaps=31 "
            'bitlist="#000001010011100101110111" fc=2.4meg noisevec=[1 2]\nRq q 0 50\n.tran 10n 1m\n', "--sigmf")
        samples = np.fromfile(os.path.join(out, "Xq.sigmf-data"), dtype="<c16")
        handed_off = sq.read_csv(os.path.join(out, "Xq_iq.csv"))
        self.assertEqual(len(samples), len(handed_off["I"]))
        np.testing.assert_array_equal(samples.real, handed_off["I"])
        np.testing.assert_array_equal(samples.imag, handed_off["Q"])

        with open(os.path.join(out, "Xq.sigmf-meta")) as f:
            meta = json.load(f)
        glob = meta["global"]
        self.assertEqual(glob["core:datatype"], "cf64_le")
        self.assertEqual(glob["core:sample_rate"], 30e3 * 10 / 3)
        self.assertEqual(glob["core:version"], "1.0.0")
        self.assertIn({"name": "korvi", "version": "1.0.0", "optional": True}, glob["core:extensions"])
        self.assertEqual(glob["korvi:model"], "psk_iq_source")
        self.assertEqual(glob["korvi:instance"], "Xq")
        parameters = glob["korvi:parameters"]
        self.assertEqual(parameters["M"], 8)
        self.assertEqual(parameters["nTaps"], 31)
        self.assertEqual(parameters["bitlist"], "#000001010011100101110111")
        self.assertEqual(parameters["noisevec"], [1, 2])
        self.assertEqual(parameters["seed"], 1.7976931348623157e308)  # not given
        self.assertEqual(meta["captures"], [{"core:sample_start": 0, "core:frequency": 2.4e6}])
        self.assertEqual(meta["annotations"], [])


if __name__ == "__main__":
    unittest.main()
