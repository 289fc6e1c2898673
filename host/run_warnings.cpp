#include "run_warnings.hpp"

#include <cmath>

#include "iq_timing.hpp"
#include "number_text.hpp"

namespace korvi_host {
namespace {

void check_iq_source(const committed_instance& i, const vsiq_source& source, const netlist& nets,
                     std::vector<run_warning>& out) {
    const std::string& name = i.element->name;
    iq_timing timing = timing_of(i);
    double symbol_period = 1.0 / timing.symbol_rate;
    if (!nets.tran) {
        out.push_back({i.element->line, name + ": without .tran the I/Q source synthesises one symbol of " +
                                            number_text(symbol_period) + " s; add for instance .tran " +
                                            at_most_text(1.0 / timing.sample_rate) + " " +
                                            at_least_text(100.0 * symbol_period) + " for 100 symbols"});
        return;
    }
    double tstep = nets.tran->tstep;
    double fc = std::abs(source.real("fc", 0.0));
    if (fc > 0.5 / tstep)
        out.push_back({i.element->line, name + ": the carrier fc = " + number_text(fc) +
                                            " Hz is above half the transient's sample rate 1/tstep = " +
                                            number_text(1.0 / tstep) + " Hz and aliases; make tstep at most " +
                                            at_most_text(0.5 / fc) + " s, or set fc=0 to play the baseband"});
    const std::vector<double>& times = source.samples("times");
    double sample_period = times.size() >= 2 ? times[1] - times[0] : 1.0 / timing.sample_rate;
    // 125n read as text lands an ulp away from the sample period 1/(Fb*upfactor/k): equal within rounding.
    if (sample_period < tstep * (1.0 - 1e-9))
        out.push_back({i.element->line, name + ": the waveform's sample period " + number_text(sample_period) +
                                            " s is shorter than tstep = " + number_text(tstep) +
                                            " s, so the transient steps over samples; make tstep at most " +
                                            at_most_text(sample_period) + " s"});
}

void check_dead_time(const committed_instance& i, std::vector<run_warning>& out) {
    auto dead_time = i.batch->read_real(i.id, "DEAD_TIME_IGBT");
    auto pwm_freq = i.batch->read_real(i.id, "PWM_FREQ");
    if (!dead_time || !pwm_freq || !(*pwm_freq > 0.0)) return;
    double period = 1.0 / *pwm_freq;
    if (*dead_time < period) return;
    out.push_back({i.element->line, i.element->name + ": dead_time_igbt = " + number_text(*dead_time) +
                                        " s is not below the PWM period 1/pwm_freq = " + number_text(period) +
                                        " s, so the lower switches are never on; make dead_time_igbt less than " +
                                        at_most_text(period) + " s"});
}

}  // namespace

std::vector<run_warning> run_warnings(const netlist& nets, const elaboration& devices) {
    std::vector<run_warning> warnings;
    for (const committed_instance& i : devices.instances()) {
        for (const vsiq_source* source : i.scope->created) check_iq_source(i, *source, nets, warnings);
        check_dead_time(i, warnings);
    }
    return warnings;
}

}  // namespace korvi_host
