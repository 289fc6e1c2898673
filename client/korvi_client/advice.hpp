// Advice: warnings about netlists that run but would not show what their author meant (a carrier
// the time step aliases, a dead time that keeps the lower switches off, ...). Each warning names
// the instance, the parameter or analysis setting to change, and the value that fixes it.
//
// How a host uses it: after an instance's commit, fill an advice_input with the model and
// instance names, the instance's parameters as read back from the library (marking those the user
// gave), the analysis settings and, for an I/Q source, the waveform it handed to "vsiq_source";
// call advise() and print every warning's text. korvi-host and the ngspice code models print the
// same warnings. A check is one file under client/advice/ plus one line in client/advice/checks.def.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvi_models.hpp"

namespace korvi::client {

// One parameter of an instance as the host read it back from the library.
struct parameter_value {
    enum class kind { real, text, vector };
    std::string name;  // as the topology lists it
    kind type = kind::real;
    double real = 0.0;
    std::string text;
    std::vector<double> elements;
    bool given = false;  // the user set it; otherwise it holds the library's default
};

// What the analysis asks of the instance's host source.
struct analysis_settings {
    bool transient = false;  // false: no transient analysis (operating point, sweeps only)
    double stop_time = 0.0;  // s
    double step = 0.0;       // s, the transient's step; 0 when not known
    double max_step = 0.0;   // s, the largest step the simulator may take; 0 when not given
    // The setting a warning asks to change for a smaller step, as the host's users write it.
    std::string step_name = "tstep";
    // The host puts a time point at every handed sample, so no sample is stepped over.
    bool breaks_at_samples = false;

    // The largest interval between two time points: the maximum step when given, else the step.
    double largest_step() const { return max_step > 0.0 ? max_step : step; }
};

struct advice_input {
    std::string model;     // the library's model name, e.g. "psk_iq_source"
    std::string instance;  // the host's instance name, e.g. "a1" or "x_src"
    std::vector<parameter_value> parameters;
    analysis_settings analysis;
    // The waveform an I/Q source handed to its "vsiq_source" (with its fc, td, V0 and V); null
    // before the commit and for models that hand none.
    const vsiq_waveform* handed = nullptr;

    // The parameter of that name, letter case ignored; null when the instance has none.
    const parameter_value* find(std::string_view name) const;
    // Its real value; empty when there is no real parameter of that name.
    std::optional<double> real(std::string_view name) const;
};

struct warning {
    std::string instance;
    std::string parameter;  // the parameter or analysis setting to change
    std::string value;      // what to set it to, e.g. "at most 5e-07" or "0"
    std::string text;       // the whole warning, instance name first
};

// A named check; it appends a warning for each trap it finds.
struct advice_check {
    const char* name;
    void (*check)(const advice_input& input, std::vector<warning>& out);
};

// Every check, in the order of client/advice/checks.def.
const std::vector<advice_check>& advice_checks();

// The warnings of every check for one instance.
std::vector<warning> advise(const advice_input& input);

// The timing of an I/Q source from its parameters: k = ceil(log2 M) bits per symbol, symbol rate
// Fb / k, sample rate Fb * upfactor / k. Empty for a model without M, Fb and upfactor or values
// that give no finite positive rate.
struct iq_timing {
    double bits_per_symbol = 1.0;
    double symbol_rate = 1.0;
    double sample_rate = 1.0;
};
iq_timing iq_timing_of(double M, double Fb, double upfactor);
std::optional<iq_timing> iq_timing_of(const advice_input& input);

}  // namespace korvi::client
