/*
 * Watches the carrier and bus voltages of one instance point by point during a run and turns what
 * it saw into warnings. accept keeps the extremes and the times at which the carrier rises through
 * its middle; once enough PWM periods have passed, one judgement checks the ranges and another the
 * period. finish makes whichever judgement a short run has not reached, so take_new needs a call
 * after it to collect those warnings.
 */
#include "korvi_client/svpwm_run_observer.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "korvi_client/number_text.hpp"

namespace korvi::client {

namespace {

// The middle of the carrier's documented range: a triangle or sawtooth rises through it once a period.
constexpr double carrier_middle = 0.5;
// Beyond the range 0..1 by more than this the carrier is off; one spanning less than half of it
// too (a looser bound, as time points may miss a peak).
constexpr double range_slack = 0.01, least_span = 0.5;

}  // namespace

svpwm_run_observer::svpwm_run_observer(std::string instance, double pwm_freq)
    : instance_(std::move(instance)), pwm_freq_(pwm_freq) {}

void svpwm_run_observer::accept(double time, double carrier, double bus) {
    // Times must strictly increase: a repeated or earlier point would spoil the interpolation and
    // the crossing order.
    if (seen_ && !(time > last_time_)) return;
    if (!seen_) {
        carrier_min_ = carrier_max_ = carrier;
        bus_min_ = bus_max_ = bus;
    } else {
        // Strictly below, then at or above: a point exactly at 0.5 counts once and the divisor
        // stays positive. Carrier 0.4 at 1 us and 0.6 at 2 us gives a crossing at 1 + 0.1 * 1 /
        // 0.2 = 1.5 us.
        if (last_carrier_ < carrier_middle && carrier >= carrier_middle)
            rising_.push_back(last_time_ +
                              (carrier_middle - last_carrier_) * (time - last_time_) / (carrier - last_carrier_));
    }
    seen_ = true;
    last_time_ = time;
    last_carrier_ = carrier;
    if (!(pwm_freq_ > 0.0) || !std::isfinite(pwm_freq_)) return;  // the library refuses such an instance
    const double period = 1.0 / pwm_freq_;
    // The extremes include the point that ends the window, then freeze, so later excursions are
    // not judged.
    if (!range_judged_) {
        carrier_min_ = std::min(carrier_min_, carrier);
        carrier_max_ = std::max(carrier_max_, carrier);
        bus_min_ = std::min(bus_min_, bus);
        bus_max_ = std::max(bus_max_, bus);
        if (time >= judged_periods * period) judge_range_and_bus();
    }
    // Three crossings give two whole periods to average. A carrier too slow for that is judged at
    // period_search_periods with what it has.
    if (!period_judged_ &&
        ((time >= judged_periods * period && rising_.size() >= 3) || time >= period_search_periods * period))
        judge_period();
}

void svpwm_run_observer::finish() {
    if (!seen_ || !(pwm_freq_ > 0.0) || !std::isfinite(pwm_freq_)) return;
    if (!range_judged_) judge_range_and_bus();
    if (!period_judged_) judge_period();
}

// The exchange leaves found_ empty, so each warning is handed out once.
std::vector<warning> svpwm_run_observer::take_new() { return std::exchange(found_, {}); }

void svpwm_run_observer::judge_range_and_bus() {
    range_judged_ = true;
    const std::string seen =
        " over the first " + number_text(std::min(judged_periods, last_time_ * pwm_freq_)) + " PWM periods";
    // A run shorter than the judged periods may not have seen the carrier's whole swing.
    const bool whole_swing_seen = last_time_ * pwm_freq_ >= judged_periods;
    // A carrier from 0.2 to 0.6 V stays in range but spans only 0.4, so it is warned about, though
    // only after the whole swing could be seen.
    if (carrier_min_ < -range_slack || carrier_max_ > 1.0 + range_slack ||
        (whole_swing_seen && carrier_max_ - carrier_min_ < least_span))
        found_.push_back({instance_, "vtr", "0 to 1 V",
                          instance_ + ": the carrier (vtrp - vtrm) spans " + number_text(carrier_min_) + " to " +
                              number_text(carrier_max_) + " V" + seen +
                              ", but the law compares it with switching thresholds between 0 and 1, so the "
                              "duties are wrong; make the carrier run from 0 to 1 V, e.g. pulse(0 1 ...)"});
    // The maximum below 0 means that every judged point was negative; a single positive point
    // silences both bus warnings.
    if (bus_max_ < 0.0)
        found_.push_back({instance_, "vdc", "swap vdcp and vdcm",
                          instance_ + ": the bus sense (vdcp - vdcm) is negative (" + number_text(bus_min_) + " to " +
                              number_text(bus_max_) + " V" + seen +
                              "): the connection is reversed and every duty d becomes 1 - d; swap the two nodes "
                              "of the bus-sense port"});
    else if (bus_max_ <= 0.0)
        found_.push_back({instance_, "vdc", "the bus voltage",
                          instance_ + ": the bus sense (vdcp - vdcm) is not positive (" + number_text(bus_max_) + " V" +
                              seen +
                              "): the law divides by it and the gates do not modulate; connect the bus voltage "
                              "to the bus-sense port, positive node first"});
}

void svpwm_run_observer::judge_period() {
    period_judged_ = true;
    if (rising_.size() < 2) return;  // a carrier that does not cross its middle: the range warning says it
    // n crossings enclose n - 1 periods: 50, 150 and 250 us give 200 / 2 = 100 us, or 10 kHz.
    // Against a pwm_freq of 20 kHz the relative error below is 0.5.
    const double measured = (rising_.back() - rising_.front()) / static_cast<double>(rising_.size() - 1);
    const double carrier_freq = 1.0 / measured;
    if (std::abs(carrier_freq * (1.0 / pwm_freq_) - 1.0) <= frequency_tolerance) return;
    found_.push_back({instance_, "pwm_freq", number_text(carrier_freq),
                      instance_ + ": the carrier repeats every " + number_text(measured) + " s (" +
                          number_text(carrier_freq) + " Hz), but pwm_freq = " + number_text(pwm_freq_) +
                          " Hz: the gates switch at the carrier's rate with dwell times and dead band made for "
                          "pwm_freq; set pwm_freq=" +
                          number_text(carrier_freq) +
                          " or give the carrier the period 1/pwm_freq = " + number_text(1.0 / pwm_freq_) + " s"});
}

}  // namespace korvi::client
