// korvi_svpwm: one library svpwm instance in a batch of its own, evaluated through the library's
// routines. The code model's differential inputs are written as the positive terminal's voltage
// over a grounded negative one; the law reads only the differences. Each gate is the root of its
// branch equation f = lambda * g + v(tkn) - v(tk), so with both gate terminals at 0 V the value
// written into stamp 0 is the gate source's voltage.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "batch_setup.hpp"
#include "gate_ramp.hpp"
#include "instance_advice.hpp"
#include "korvi_client/svpwm_run_observer.hpp"
#include "korvi_glue.h"
#include "switching_edge.hpp"

using namespace korvi_ngspice;

extern "C" int cm_message_send(char* message);

namespace {

constexpr uint32_t nodes = 22, unknowns = 6, sources = 2, outputs = KORVI_SVPWM_OUTPUTS;
constexpr uint32_t record_length = unknowns + sources + nodes;
constexpr uint32_t gates = KORVI_SVPWM_GATES;
// tz_out, the PWM period 1/pwm_freq, in the library's output order.
constexpr std::size_t period_output = 14;
// The thresholds t1_internq to t6_internq, in the library's output order, that gates 1 to 6
// compare the carrier with.
constexpr std::array<std::size_t, KORVI_SVPWM_GATES> threshold_outputs{3, 15, 4, 16, 5, 17};
// The positive terminal of each input, in the order va, vb, vc, vdc, vtr.
constexpr std::array<uint32_t, KORVI_SVPWM_INPUTS> input_nodes{0, 2, 4, 6, 20};
// Entries of stamps 0 to 6: branch values, their lambda and node derivatives; the rest are empty.
constexpr std::array<uint32_t, 7> stamp_entries{gates, 0, gates, 72, 0, 0, 0};
const char* const source_names[sources] = {"korvi_continuation_source", "korvi_time_source"};

// The arguments of the last call of a kind, compared bit for bit: Newton's later iterations at
// a time point see the inputs of the one before, and then the library is not asked again (in a
// step that holds an edge, that saves the search for it, some five evaluations).
struct transient_arguments {
    double t_before, t_now, lambda, ttol, tedge, max_step, next_break;
    korvi_svpwm_point before;
    double inputs[KORVI_SVPWM_INPUTS];
};
// What a step's forecast of the next edge depends on but the inputs at the present point: Newton's
// later iterations move those within its tolerance only, and the forecast just places a breakpoint
// ahead, so it is kept from the step's first evaluation (in the steps before an edge, that saves
// a search of some five evaluations per iteration).
struct forecast_arguments {
    double t_before, t_now, lambda, tedge, max_step;
    std::array<double, KORVI_SVPWM_GATES> levels;
};
struct output_arguments {
    double inputs[KORVI_SVPWM_INPUTS];
    double lambda, time;
    int transient;
};

template <class Arguments>
bool same_call(const std::optional<Arguments>& last, const Arguments& now) {
    return last && std::memcmp(&*last, &now, sizeof now) == 0;
}

}  // namespace

struct korvi_svpwm_instance {
    const library_access* library = nullptr;
    std::unique_ptr<owned_batch> batch;
    // The gates are read from the branch values alone (their derivatives are zero), which the
    // right-hand-side kinds write for less than the full ones.
    korvi_routine static_values = nullptr, transient_values = nullptr, static_outputs = nullptr,
                  transient_outputs = nullptr;
    std::vector<std::string> bound_sources;
    std::array<uint32_t, record_length> record{};
    std::array<double, nodes + unknowns> solution{};
    std::array<double, sources> source_values{};
    std::array<double, gates> branch_values{};
    std::array<double, 1> no_entries{};
    std::array<double, outputs> output_values{};
    std::optional<korvi::client::svpwm_run_observer> observer;
    std::optional<transient_arguments> last_transient;
    std::optional<forecast_arguments> last_forecast_call;
    std::optional<double> last_forecast;
    // After a gate change, the thresholds' lines through the step tell when the next one can come
    // at the earliest: until then, while the gates and lambda stay, neither the step's gates nor
    // the forecast ask the library. quiet_since is the time of the step that found the change: a
    // step from an accepted point before it (that change's step taken back) asks as before.
    double quiet_until = -HUGE_VAL, quiet_since = HUGE_VAL, quiet_lambda = 0.0;
    std::array<double, gates> quiet_levels{};
    double last_observed = -HUGE_VAL;
    gate_ramps last_ramps{};
    std::array<double, gates> last_levels{};
    std::optional<double> last_breakpoint;
    std::optional<output_arguments> last_outputs;
    std::array<double, outputs> last_output_values{};
    std::optional<std::array<double, KORVI_SVPWM_INPUTS>> last_inputs;

    // The carrier and bus sense of an accepted time point go to the run observer; what it finds is
    // shown once, on the simulator's output under the ngspice instance's name.
    void observe(double time, const double* inputs) {
        if (!observer || !(time > last_observed)) return;
        last_observed = time;
        observer->accept(time, inputs[4], inputs[3]);
        for (const korvi::client::warning& w : observer->take_new()) {
            std::string line = "warning: " + w.text;
            cm_message_send(line.data());
        }
    }

    void evaluate(korvi_routine routine, const double* inputs, double lambda, double time) {
        solution.fill(0.0);
        for (std::size_t k = 0; k < input_nodes.size(); ++k) solution[input_nodes[k]] = inputs[k];
        source_values = {lambda, time};
        korvi_evaluation_frame frame{};
        for (auto& cursor : frame.stamp_cursor) cursor = no_entries.data();
        frame.stamp_cursor[0] = branch_values.data();
        frame.sources = source_values.data();
        frame.solution = solution.data();
        frame.outputs = output_values.data();
        routine(batch->get(), &frame, record.data());
    }

    std::array<double, gates> gate_levels(const double* inputs, double lambda, bool transient) {
        evaluate(transient ? transient_values : static_values, inputs, lambda, 0.0);
        return branch_values;
    }

    // Each threshold less the carrier: what guides the search for a gate change.
    gate_margins margins(const double* inputs, double lambda) {
        evaluate(transient_outputs, inputs, lambda, 0.0);
        gate_margins m{};
        for (std::size_t k = 0; k < m.size(); ++k) m[k] = output_values[threshold_outputs[k]] - inputs[4];
        return m;
    }
};

namespace {

void bind_source(void* handle, const char* name, void*) {
    if (handle) static_cast<korvi_svpwm_instance*>(handle)->bound_sources.emplace_back(name ? name : "");
}

// Empty when the batch's answers are the ones this code model is laid out for.
std::string layout_problem(const library_access& library, korvi_svpwm_instance& pwm) {
    void* batch = pwm.batch->get();
    void* topology = library.get_topology(batch, 0);
    if (!topology || library.num_nodes(topology) != nodes || library.num_unknowns(topology) != unknowns ||
        library.num_sources(topology) != sources || library.num_outputs(topology) != outputs)
        return "the library's svpwm has another footprint than this code model";
    for (uint32_t k = 0; k < stamp_entries.size(); ++k) {
        void* stamp = library.stamp_at(topology, k);
        if (!stamp || library.num_entries(stamp) != stamp_entries[k])
            return "the library's svpwm writes another stamp layout than this code model";
    }
    auto offered = [&](uint32_t kind) {
        return library.preferred_evaluation_kind(batch, kind, kind) == kind ? library.evaluation_routine(batch, kind)
                                                                            : nullptr;
    };
    pwm.static_values = offered(KORVI_EVAL_NO_DIFF_T_RHS);
    pwm.transient_values = offered(KORVI_EVAL_SINGLE_TIME_DOMAIN_RHS);
    pwm.static_outputs = offered(KORVI_EVAL_NO_DIFF_T_OUTPUT);
    pwm.transient_outputs = offered(KORVI_EVAL_TIME_DOMAIN_OUTPUT);
    if (!pwm.static_values || !pwm.transient_values || !pwm.static_outputs || !pwm.transient_outputs)
        return "the library's svpwm offers not every evaluation kind this code model uses";
    if (pwm.bound_sources != std::vector<std::string>(std::begin(source_names), std::end(source_names)))
        return "svpwm bound other sources than the continuation and time sources";
    return "";
}

}  // namespace

extern "C" korvi_svpwm_instance* korvi_svpwm_commit(const char* instance, const korvi_parameter* parameters,
                                                    size_t count, const char** problem) {
    try {
        std::string why;
        const library_access* library = korvi_library(why);
        if (!library) {
            *problem = refusal_text(why);
            return nullptr;
        }
        auto pwm = std::make_unique<korvi_svpwm_instance>();
        pwm->library = library;
        pwm->batch = std::make_unique<owned_batch>(*library, library->get_device_batch("svpwm"));
        void* batch = pwm->batch->get();
        korvi::client::batch_callbacks callbacks{library->set_host_callback, batch};
        callbacks.install<KORVI_CB_PARENT_HANDLE>(pwm.get());
        callbacks.install<KORVI_CB_BIND_SOURCE>(&bind_source);
        committed_instance committed = commit_instance(*library, batch, "svpwm", instance, parameters, count);
        if (!committed.problem.empty()) {
            *problem = refusal_text(committed.problem);
            return nullptr;
        }
        library->notify(batch, KORVI_EVENT_BREAK_DOWN, "");
        std::string layout = layout_problem(*library, *pwm);
        if (layout.empty() && library->request_output(batch, &committed.id) != 1)
            layout = "svpwm refused the output request";
        if (!layout.empty()) {
            *problem = refusal_text(layout);
            return nullptr;
        }
        // Unknowns after the nodes in the solution; sources in binding order; nodes in terminal order.
        for (uint32_t k = 0; k < unknowns; ++k) pwm->record[k] = nodes + k;
        for (uint32_t k = 0; k < sources; ++k) pwm->record[unknowns + k] = k;
        for (uint32_t k = 0; k < nodes; ++k) pwm->record[unknowns + sources + k] = k;
        // The period as the library committed it (defaults included) tells the observer pwm_freq.
        const double zero_inputs[KORVI_SVPWM_INPUTS] = {};
        pwm->evaluate(pwm->static_outputs, zero_inputs, 1.0, 0.0);
        pwm->observer.emplace(instance, 1.0 / pwm->output_values[period_output]);
        print_advice(*library, batch, committed.id, "svpwm", instance, korvi::client::analysis_settings{}, nullptr,
                     parameters, count);
        return pwm.release();
    } catch (const std::bad_alloc&) {
        *problem = "out of memory while committing the instance";
        return nullptr;
    }
}

extern "C" void korvi_svpwm_gates(korvi_svpwm_instance* pwm, const double* inputs, double lambda, int transient,
                                  double* levels) {
    std::array<double, gates> g = pwm->gate_levels(inputs, lambda, transient != 0);
    std::copy(g.begin(), g.end(), levels);
}

extern "C" void korvi_svpwm_outputs(korvi_svpwm_instance* pwm, const double* inputs, double lambda, double time,
                                    int transient, double* values) {
    output_arguments call{};
    std::copy(inputs, inputs + KORVI_SVPWM_INPUTS, call.inputs);
    call.lambda = lambda;
    call.time = time;
    call.transient = transient;
    if (!same_call(pwm->last_outputs, call)) {
        pwm->last_outputs.reset();
        pwm->evaluate(transient ? pwm->transient_outputs : pwm->static_outputs, inputs, lambda, time);
        pwm->last_output_values = pwm->output_values;  // the gate evaluations share output_values
        pwm->last_outputs = call;
    }
    std::copy(pwm->last_output_values.begin(), pwm->last_output_values.end(), values);
}

extern "C" void korvi_svpwm_last_outputs(const korvi_svpwm_instance* pwm, double* values) {
    std::copy(pwm->last_output_values.begin(), pwm->last_output_values.end(), values);
}

extern "C" int korvi_svpwm_inputs_settled(korvi_svpwm_instance* pwm, const double* inputs) {
    bool settled = pwm->last_inputs.has_value();
    std::array<double, KORVI_SVPWM_INPUTS> now{};
    for (std::size_t k = 0; k < now.size(); ++k) {
        now[k] = inputs[k];
        if (settled)
            settled = std::abs(inputs[k] - (*pwm->last_inputs)[k]) <= 1e-12 * std::max(1.0, std::abs(inputs[k]));
    }
    pwm->last_inputs = now;
    return settled ? 1 : 0;
}

extern "C" void korvi_svpwm_static(korvi_svpwm_instance* pwm, korvi_svpwm_point* now, double lambda, int transient,
                                   double* levels) {
    const std::array<double, gates> g = pwm->gate_levels(now->inputs, lambda, transient != 0);
    for (uint32_t k = 0; k < gates; ++k) {
        now->ramps[k] = settled_ramp(g[k]);
        levels[k] = g[k];
    }
}

namespace {

// The inputs at time t, taken linear through the accepted point and the present one (between them
// an interpolation, after t_now a forecast: the carrier is piecewise linear, the references slow).
struct input_line {
    double t_before, t_now;
    const double* before;
    const double* now;

    std::array<double, KORVI_SVPWM_INPUTS> at(double t) const {
        const double w = (t - t_before) / (t_now - t_before);
        std::array<double, KORVI_SVPWM_INPUTS> inputs{};
        for (std::size_t k = 0; k < inputs.size(); ++k) inputs[k] = before[k] + w * (now[k] - before[k]);
        return inputs;
    }
};

// The breakpoint that lands a time point just after the next gate change the inputs' line foresees
// within the simulator's next two steps, if any: a step that would pass the change is then not
// taken back, and the step into the change's ramp is long enough for the ramp's end to follow it.
std::optional<double> foreseen_change(korvi_svpwm_instance& pwm, const input_line& line, double lambda, double tedge,
                                      double reach, const std::array<double, gates>& now) {
    const double shortest = 0.5 * tedge, window = ramp_start_window(tedge);
    auto same_as_now = [&](double t) { return pwm.gate_levels(line.at(t).data(), lambda, true) == now; };
    auto margins_at = [&](double t) { return pwm.margins(line.at(t).data(), lambda); };
    const double far = line.t_now + reach + shortest;
    if (far < pwm.quiet_until && now == pwm.quiet_levels && lambda == pwm.quiet_lambda) return std::nullopt;
    if (same_as_now(far)) return std::nullopt;
    edge_bracket edge = bracket_change_guided(line.t_now, far, 0.125 * window, same_as_now, margins_at);
    return foreseen_edge_breakpoint(line.t_now, edge.after, reach, shortest, window);
}

// The ramps and gate voltages at t_now after the accepted point `before`, and the breakpoint the
// step asks for, if any.
std::optional<double> transient_step(korvi_svpwm_instance& pwm, double t_before, const korvi_svpwm_point& before,
                                     double t_now, const double* inputs, double lambda, double ttol, double tedge,
                                     double max_step, double next_break, gate_ramps& ramps,
                                     std::array<double, gates>& levels) {
    std::copy(std::begin(before.ramps), std::end(before.ramps), ramps.begin());
    if (tedge > 0.0) ramps = hold_short_of_crossing(ramps, t_before, t_now, tedge);
    std::array<double, gates> earlier{};
    for (uint32_t k = 0; k < gates; ++k) earlier[k] = ramps[k].to;
    const bool quiet = tedge > 0.0 && t_before >= pwm.quiet_since && t_now < pwm.quiet_until &&
                       earlier == pwm.quiet_levels && lambda == pwm.quiet_lambda;
    const std::array<double, gates> target = quiet ? earlier : pwm.gate_levels(inputs, lambda, true);
    const input_line line{t_before, t_now, before.inputs, inputs};
    const double window = ramp_start_window(tedge);
    std::optional<double> landing;
    if (target != earlier && t_now > t_before) {
        auto same_as_before = [&](double t) { return pwm.gate_levels(line.at(t).data(), lambda, true) == earlier; };
        gate_margins at_before{}, at_now{};
        auto margins_at = [&](double t) {
            const gate_margins m = pwm.margins(line.at(t).data(), lambda);
            if (t == t_before) at_before = m;
            if (t == t_now) at_now = m;
            return m;
        };
        if (tedge > 0.0) {
            // The ramp starts at the first time found with the new levels (within half of ttol), on
            // the accepted point when that is as close, or between the points when the present one
            // lies at most the window after it; a step that passed the change further is taken
            // back to land half the window after it.
            const double half = 0.5 * ttol;
            edge_bracket edge = bracket_change_guided(t_before, t_now, half, same_as_before, margins_at);
            double start = edge.after;
            if (edge.after - t_before <= half)
                start = t_before;
            else if (t_now - edge.after > window)
                landing = edge.after + 0.5 * window;
            ramps = start_ramps(ramps, target.data(), start, tedge);
            pwm.quiet_until = std::min(quiet_until(t_before, at_before, t_now, at_now, next_break),
                                       carrier_turn(t_before, before.inputs[4], t_now, inputs[4]));
            pwm.quiet_since = t_now;
            pwm.quiet_levels = target;
            pwm.quiet_lambda = lambda;
        } else {
            // Half the tolerance on each side keeps both bracketing time points within ttol of the step.
            edge_bracket edge = bracket_change_guided(t_before, t_now, 0.5 * ttol, same_as_before, margins_at);
            landing = edge_breakpoint(t_before, t_now, edge, 0.5 * ttol);
            ramps = start_ramps(ramps, target.data(), edge.after, 0.0);
        }
    }
    for (uint32_t k = 0; k < gates; ++k) levels[k] = ramp_level(ramps[k], t_now);
    if (landing || !(tedge > 0.0)) return landing;
    const double end = next_ramp_end(ramps, t_before + ttol);
    // The simulator's next step is at most twice this one, and at most its maximum step.
    const double reach = max_step > 0.0 ? std::min(2.0 * (t_now - t_before), max_step) : 2.0 * (t_now - t_before);
    std::optional<double> foreseen;
    if (t_now > t_before) {
        const forecast_arguments call{t_before, t_now, lambda, tedge, max_step, target};
        if (!same_call(pwm.last_forecast_call, call)) {
            pwm.last_forecast_call.reset();
            pwm.last_forecast = foreseen_change(pwm, line, lambda, tedge, reach, target);
            pwm.last_forecast_call = call;
        }
        foreseen = pwm.last_forecast;
    }
    if (!foreseen && end < 0.0)
        return t_now > t_before ? even_approach(t_now, next_break, reach, 0.5 * tedge) : std::nullopt;
    if (!foreseen) return end;
    if (end < 0.0) return foreseen;
    return merged_breakpoint(end, *foreseen, window);
}

}  // namespace

extern "C" int korvi_svpwm_transient(korvi_svpwm_instance* pwm, double t_before, const korvi_svpwm_point* before,
                                     double t_now, korvi_svpwm_point* now, double lambda, double ttol, double tedge,
                                     double max_step, double next_break, double* levels, double* breakpoint) {
    // An accepted point before the last one seen starts another analysis: no change foreseen in
    // the one before holds.
    if (t_before < pwm->last_observed) pwm->quiet_until = -HUGE_VAL;
    pwm->observe(t_before, before->inputs);
    transient_arguments call{t_before, t_now, lambda, ttol, tedge, max_step, next_break, *before, {}};
    std::copy(now->inputs, now->inputs + KORVI_SVPWM_INPUTS, call.inputs);
    if (!same_call(pwm->last_transient, call)) {
        pwm->last_transient.reset();
        pwm->last_breakpoint = transient_step(*pwm, t_before, *before, t_now, now->inputs, lambda, ttol, tedge,
                                              max_step, next_break, pwm->last_ramps, pwm->last_levels);
        pwm->last_transient = call;
    }
    std::copy(pwm->last_ramps.begin(), pwm->last_ramps.end(), now->ramps);
    std::copy(pwm->last_levels.begin(), pwm->last_levels.end(), levels);
    if (!pwm->last_breakpoint) return 0;
    *breakpoint = *pwm->last_breakpoint;
    return 1;
}

extern "C" void korvi_svpwm_carry(const korvi_svpwm_point* before, double t_now, korvi_svpwm_point* now,
                                  double* levels) {
    for (uint32_t k = 0; k < gates; ++k) {
        now->ramps[k] = before->ramps[k];
        levels[k] = ramp_level(before->ramps[k], t_now);
    }
}

extern "C" void korvi_svpwm_release(korvi_svpwm_instance* pwm) { delete pwm; }
