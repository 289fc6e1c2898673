// Advice that needs the run itself: svpwm's carrier and bus sense as the transient finds them.
// The control law compares the carrier with thresholds between 0 and 1, computes its dwell times
// and dead band for the period 1/pwm_freq, and divides by the bus sense; a carrier of another
// range or period, or a bus sense that is reversed or zero, runs without a word and gives wrong
// gates.
//
// How a host uses it: one observer per svpwm instance, fed the carrier (vtrp - vtrm) and the bus
// sense (vdcp - vdcm) at every accepted time point of a transient, in time order; print what
// take_new() answers (each warning once) while the run goes on, and call finish() at its end.
#pragma once

#include <string>
#include <vector>

#include "korvi_client/advice.hpp"

namespace korvi::client {

class svpwm_run_observer {
public:
    // The first PWM periods the range and the bus are judged over, and the most the carrier's
    // period is looked for over.
    static constexpr double judged_periods = 3.0, period_search_periods = 100.0;
    // A measured carrier frequency within this fraction of pwm_freq is taken as equal.
    static constexpr double frequency_tolerance = 0.01;

    svpwm_run_observer(std::string instance, double pwm_freq);

    // An accepted time point; a time not later than the last one is ignored.
    void accept(double time, double carrier, double bus);
    // The run ended: judges what was seen if the run was shorter than the observation.
    void finish();
    // Warnings found since the last call.
    std::vector<warning> take_new();

private:
    void judge_range_and_bus();
    void judge_period();

    std::string instance_;
    double pwm_freq_;
    bool seen_ = false, range_judged_ = false, period_judged_ = false;
    double last_time_ = 0.0, last_carrier_ = 0.0;
    double carrier_min_ = 0.0, carrier_max_ = 0.0, bus_min_ = 0.0, bus_max_ = 0.0;
    std::vector<double> rising_;  // times the carrier rose through 0.5
    std::vector<warning> found_;
};

}  // namespace korvi::client
