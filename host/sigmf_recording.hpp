// An I/Q source's waveform as a SigMF recording: <instance>.sigmf-data holds the samples as
// cf64_le (I and Q as little-endian doubles, interleaved) or cf32_le (floats, what GNU Radio and
// most SDR tools read), optionally scaled so the largest |I + jQ| is 1, and <instance>.sigmf-meta
// the sample rate, the carrier as the capture's frequency, the scale, and the model with its
// parameters under "korvi:".
#pragma once

#include <filesystem>
#include <string>

#include "elaboration.hpp"

namespace korvi_host {

struct sigmf_format {
    std::string datatype = "cf64_le";  // or "cf32_le"
    bool peak_scale = false;
};

// Writes one recording per vsiq_source the instance created; the recordings' base names (the
// instance name, with a counter when it created several).
std::vector<std::string> write_sigmf_recordings(const committed_instance& source, const std::string& netlist_name,
                                                const std::filesystem::path& out_dir, const sigmf_format& format);

}  // namespace korvi_host
