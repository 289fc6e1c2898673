// SPICE reads M as milli and MEG as mega: Fb=2M is 0.002 bit/s. No bit rate below 1 bit/s and no
// frequency below 1 Hz is plausible in these models, a factor 1e9 too small is.
#include <cmath>

#include "checks.hpp"
#include "korvi_client/number_text.hpp"

namespace korvi::client::advice {
namespace {

struct rate {
    const char* model;  // "iq" for the three I/Q sources
    const char* name;
    const char* unit;
};

const rate rates[] = {
    {"iq", "Fb", "bit/s"},
    {"iq", "fc", "Hz"},
    {"cpm_iq_source", "freq_deviation", "Hz"},
    {"svpwm", "pwm_freq", "Hz"},
};

// 0.002 read for 2M is meant as 2MEG: the number before the suffix, then MEG.
std::string written_as_mega(double value) {
    double mega = value * 1e3;
    return number_text(mega) + "MEG";
}

}  // namespace

void milli_read_for_mega(const advice_input& input, std::vector<warning>& out) {
    for (const rate& r : rates) {
        if (std::string_view(r.model) == "iq" ? !is_iq_source(input) : input.model != r.model) continue;
        const parameter_value* p = input.find(r.name);
        if (!p || !p->given || p->type != parameter_value::kind::real) continue;
        if (!(p->real > 0.0 && p->real < 1.0)) continue;
        std::string fix = written_as_mega(p->real);
        out.push_back({input.instance, p->name, fix,
                       input.instance + ": " + p->name + " = " + number_text(p->real) + " " + r.unit + " is below 1 " +
                           r.unit + "; SPICE reads the suffix M as milli: for " + number_text(p->real * 1e9) + " " +
                           r.unit + " write " + p->name + "=" + fix});
    }
}

}  // namespace korvi::client::advice
