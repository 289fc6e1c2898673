// Result file names from instance names (<stem>_iq.csv, <stem>.sigmf-meta, ...), and the refusal
// of two names whose files would be one.
#pragma once

#include <string>
#include <vector>

#include "korvi_client/file_stem.hpp"

namespace korvi_host {

using korvi::client::file_stem;
using korvi::client::max_stem_bytes;

struct named_line {
    std::string name;
    int line = 0;
};

// Throws netlist_error at the later line when two names give stems that differ at most in letter
// case (a case-insensitive file system would make them one file).
void refuse_colliding_stems(const std::vector<named_line>& instances);

}  // namespace korvi_host
