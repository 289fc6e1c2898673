#pragma once

#include <vector>

namespace korvi::iq {

// Per-symbol constellation points of PSK and QAM, one I and one Q value per symbol.
struct iq_symbols {
    std::vector<double> i;
    std::vector<double> q;
};

}  // namespace korvi::iq
