/*
 * Looks up an instance's parameters, derives the I/Q symbol and sample rates from them, and runs
 * the listed checks over the same input. The checks share one vector, to which they append their
 * warnings.
 */
#include "korvi_client/advice.hpp"

#include <cmath>

#include "advice/checks.hpp"
#include "korvi_client/parameter_name.hpp"

namespace korvi::client {
namespace {}  // namespace

// The first match wins; the pointer refers into parameters and lasts only while that vector is
// unchanged.
const parameter_value* advice_input::find(std::string_view name) const {
    for (const parameter_value& p : parameters)
        if (same_parameter_name(p.name, name)) return &p;
    return nullptr;
}

std::optional<double> advice_input::real(std::string_view name) const {
    const parameter_value* p = find(name);
    if (!p || p->type != parameter_value::kind::real) return std::nullopt;
    return p->real;
}

const std::vector<advice_check>& advice_checks() {
    // Each entry of checks.def becomes a name and a function pointer, and its place there sets the
    // order of the checks.
    static const std::vector<advice_check> checks = {
#define KORVI_ADVICE_CHECK(name) {#name, &advice::name},
#include "advice/checks.def"
#undef KORVI_ADVICE_CHECK
    };
    return checks;
}

std::vector<warning> advise(const advice_input& input) {
    std::vector<warning> warnings;
    for (const advice_check& c : advice_checks()) c.check(input, warnings);
    return warnings;
}

// Bits per symbol round up: M = 4 gives 2, M = 5 gives 3. With M = 4, Fb = 1228800 and upfactor =
// 10 the rates are 614400 and 6144000.
iq_timing iq_timing_of(double M, double Fb, double upfactor) {
    double bits = std::ceil(std::log(M) / std::log(2.0));
    return {bits, Fb / bits, Fb * upfactor / bits};
}

std::optional<iq_timing> iq_timing_of(const advice_input& input) {
    auto m = input.real("M"), fb = input.real("Fb"), upfactor = input.real("upfactor");
    if (!m || !fb || !upfactor) return std::nullopt;
    iq_timing t = iq_timing_of(*m, *fb, *upfactor);
    // M = 1 gives zero bits and so infinite rates, which are turned away here.
    bool usable =
        std::isfinite(t.symbol_rate) && std::isfinite(t.sample_rate) && t.symbol_rate > 0.0 && t.sample_rate > 0.0;
    return usable ? std::optional<iq_timing>(t) : std::nullopt;
}

namespace advice {

bool is_iq_source(const advice_input& input) {
    return input.model == "psk_iq_source" || input.model == "qam_iq_source" || input.model == "cpm_iq_source";
}

}  // namespace advice
}  // namespace korvi::client
